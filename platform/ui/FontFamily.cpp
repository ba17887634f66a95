/*
 * Holds the two faces and creates the engine's shared family as a service when none is installed
 * yet.
 */
#include "platform/ui/FontFamily.h"

#include "platform/scene/Engine.h"

namespace epoch {

FontFamily::FontFamily(Log& log, std::string regularPath, std::string boldPath)
    : regular(std::make_unique<FontMetrics>(log, std::move(regularPath))),
      bold(std::make_unique<FontMetrics>(log, std::move(boldPath))),
      boldLoaded(bold->IsLoaded()) {}

FontFamily& FontFamily::Of(Engine& engine) {
    if (FontFamily* family = engine.Services().Get<FontFamily>()) return *family;
    return engine.Services().Add(std::make_unique<FontFamily>(engine.GetLog()));
}

}  // namespace epoch
