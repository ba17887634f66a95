#pragma once

namespace epoch {

class ContentLibrary;

// Makes the era-progress components available to templates and levels.
void RegisterProgressTemplates(ContentLibrary& library);

}  // namespace epoch
