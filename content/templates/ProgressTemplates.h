#pragma once

namespace epoch {

class ContentLibrary;

// Makes the era-progress components available to templates and levels, together
// with the interface pieces their world-space bars are made of (a world canvas,
// rectangles and pictures).
void RegisterProgressTemplates(ContentLibrary& library);

}  // namespace epoch
