#pragma once

namespace epoch {

class ContentLibrary;

// Registers the templates of the game core with the content library: "Marker".
void RegisterCoreTemplates(ContentLibrary& library);

}  // namespace epoch
