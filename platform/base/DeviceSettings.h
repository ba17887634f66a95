#pragma once

#include <string>
#include <utility>

namespace epoch {

// A rectangle in screen pixels, origin at the bottom left.
struct PixelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// What the game may ask of the device it runs on. Headless runs use the
// defaults: a 1080x1920 portrait screen whose safe area is the whole screen.
class DeviceSettings {
public:
    DeviceSettings() { SetScreenSize(1080, 1920); }

    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    // Sets the screen size; the safe area becomes the whole screen.
    void SetScreenSize(int width, int height);

    const PixelRect& SafeArea() const { return safeArea; }
    void SetSafeArea(const PixelRect& rect) { safeArea = rect; }

    // The decimal separator of the device's number format (counters use it).
    const std::string& DecimalSeparator() const { return decimalSeparator; }
    void SetDecimalSeparator(std::string separator) { decimalSeparator = std::move(separator); }

    bool MultiTouchEnabled() const { return multiTouchEnabled; }
    void SetMultiTouchEnabled(bool enabled) { multiTouchEnabled = enabled; }

private:
    int screenWidth = 0;
    int screenHeight = 0;
    PixelRect safeArea;
    std::string decimalSeparator = ".";
    bool multiTouchEnabled = true;
};

}  // namespace epoch
