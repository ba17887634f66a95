#pragma once

namespace epoch {

class ContentLibrary;

// Makes the era-progress components available to templates and levels, and the
// animator, whose controller a template names by its file in animations/.
void RegisterProgressTemplates(ContentLibrary& library);

}  // namespace epoch
