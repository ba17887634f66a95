/*
 * Resizing overwrites any safe area set before, so a caller with a narrower one sets it again
 * afterwards.
 */
#include "platform/base/DeviceSettings.h"

namespace epoch {

void DeviceSettings::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
    safeArea = PixelRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace epoch
