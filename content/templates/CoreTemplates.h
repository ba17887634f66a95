#pragma once

namespace epoch {

class ContentLibrary;

// Registers the engine components and the game core components that template and
// level files may use (the "Marker" template itself is content, templates/Marker.json).
void RegisterCoreTemplates(ContentLibrary& library);

}  // namespace epoch
