#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace epoch {

// Pictures of the frame as PNG files: reads the drawn framebuffer back and writes
// it top row first, RGB (the window's alpha says nothing about the picture).
class ScreenshotWriter {
public:
    struct Picture {
        int width = 0;
        int height = 0;
        // Three bytes a pixel, the top row first.
        std::vector<std::uint8_t> rgb;
    };

    // The bound framebuffer's pixels (call before the buffers are swapped).
    static Picture Capture(int width, int height);
    // False (logged) when the file cannot be written; makes missing folders.
    static bool WritePng(const Picture& picture, const std::string& path, Log& log);
    // A file name in `folder` that does not exist yet: screenshot-YYYYMMDD-HHMMSS.png,
    // with -2, -3... added when several are taken within a second.
    static std::string NextPath(const std::string& folder);
};

}  // namespace epoch
