/*
 * Loads PNG pictures and decides whether a rendered one is close enough to its golden. Check
 * either writes the picture as the new golden and returns, or loads the stored one, requires equal
 * sizes and compares pixel by pixel. A missing golden or a wrong size returns early with matches
 * still false and a message giving the reason.
 */
#include "tests/frontend/GoldenImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Log.h"

// The PNG reader, compiled into this file only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace epoch::test {

bool GoldenImage::Load(const std::string& path, ScreenshotWriter::Picture& out) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 3 makes stb_image deliver RGB whatever the file holds, which the size of the copy
    // below relies on. On failure out is left unchanged.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!pixels) return false;
    out.width = width;
    out.height = height;
    out.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    stbi_image_free(pixels);
    return true;
}

GoldenImage::Result GoldenImage::Check(const ScreenshotWriter::Picture& picture, const std::string& name,
                                       int tolerance, double maxDifferentFraction) {
    Result result;
    Log log;
    const std::string golden = std::string(EPOCH_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("EPOCH_UPDATE_GOLDENS");
    // An empty value or "0" counts as not set.
    if (update && *update && std::string(update) != "0") {
        // A golden that couldn't be written makes the update run fail.
        result.matches = ScreenshotWriter::WritePng(picture, golden, log);
        result.differentFraction = 0;
        result.message = "golden written: " + golden;
        return result;
    }
    ScreenshotWriter::Picture expected;
    if (!Load(golden, expected)) {
        result.message = "no golden image " + golden + " (run with EPOCH_UPDATE_GOLDENS=1 to make it)";
        return result;
    }
    // The loop indexes both pictures by one pixel count, so it may only run on equal sizes.
    if (expected.width != picture.width || expected.height != picture.height) {
        result.message = "golden is " + std::to_string(expected.width) + " x " +
                         std::to_string(expected.height) + ", picture is " + std::to_string(picture.width) +
                         " x " + std::to_string(picture.height);
        return result;
    }
    ScreenshotWriter::Picture diff = picture;
    std::size_t different = 0;
    const std::size_t pixels =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    for (std::size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(picture.rgb[p * 3 + c]) - int(expected.rgb[p * 3 + c])));
        // The worst channel decides, and a pixel counts once however many channels are off. With a
        // tolerance of 16, a difference of 16 passes and 17 counts.
        const bool off = worst > tolerance;
        different += off ? 1 : 0;
        // The difference map: the picture dimmed, different pixels in magenta.
        for (std::size_t c = 0; c < 3; ++c)
            diff.rgb[p * 3 + c] =
                off ? (c == 1 ? 0 : 255) : static_cast<std::uint8_t>(picture.rgb[p * 3 + c] / 4);
    }
    result.differentFraction = static_cast<double>(different) / static_cast<double>(pixels);
    // At 270 x 480 there are 129600 pixels, so the default 0.005 lets 648 of them differ.
    result.matches = result.differentFraction <= maxDifferentFraction;
    result.message = std::to_string(different) + " of " + std::to_string(pixels) +
                     " pixels differ by more than " + std::to_string(tolerance);
    if (!result.matches) {
        const std::string out = std::string(EPOCH_GOLDEN_OUTPUT_DIR) + "/" + name;
        // The folder may not exist before the first mismatch.
        std::filesystem::create_directories(EPOCH_GOLDEN_OUTPUT_DIR);
        ScreenshotWriter::WritePng(picture, out + ".actual.png", log);
        ScreenshotWriter::WritePng(diff, out + ".diff.png", log);
        result.message += "; see " + out + ".actual.png and .diff.png";
    }
    return result;
}

}  // namespace epoch::test
