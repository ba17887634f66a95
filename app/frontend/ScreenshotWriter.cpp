#include "app/frontend/ScreenshotWriter.h"

#include <GLES3/gl3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#ifdef EPOCH_HAS_ZLIB
#include <zlib.h>

#include <cstdlib>

namespace {
// The encoder's own deflate, even at its lowest level, stores the rows almost as
// they are (a 1.5 MB file for 540x960); zlib's fastest level makes a file of a
// few dozen kilobytes in less time. Returns memory the encoder frees with free().
unsigned char* DeflateFast(unsigned char* data, int length, int* outLength, int /*quality*/) {
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    const uLong bound = deflateBound(&stream, static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(bound);
    const bool done = out && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    *outLength = static_cast<int>(stream.total_out);
    deflateEnd(&stream);
    if (done) return out;
    std::free(out);
    return nullptr;
}
}  // namespace
#define STBIW_ZLIB_COMPRESS DeflateFast
#endif

// The PNG encoder is compiled into this file only, with internal linkage. It lives
// under the system include path, which keeps its warnings out of ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace epoch {

ScreenshotWriter::Picture ScreenshotWriter::Capture(int width, int height) {
    Picture picture;
    if (width <= 0 || height <= 0) return picture;
    picture.width = width;
    picture.height = height;
    // RGBA is the one read-back format every GLES 3 device must offer.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    picture.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        // GL's rows start at the bottom.
        const std::uint8_t* from =
            &rgba[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4];
        std::uint8_t* to = &picture.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3];
        for (int x = 0; x < width; ++x) {
            to[x * 3] = from[x * 4];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    return picture;
}

bool ScreenshotWriter::WritePng(const Picture& picture, const std::string& path, Log& log) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3) {
        log.Error("Screenshot: nothing to write to " + path);
        return false;
    }
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    // Fast deflate, and every row filtered against the row above instead of trying
    // all five filters on each (two thirds of the encoder's time): the pixels are the
    // same, and writing the file no longer weighs on a screenshot run's start-to-file time.
    stbi_write_png_compression_level = 1;
    stbi_write_force_png_filter = 2;
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3)) {
        log.Error("Screenshot: cannot write " + path);
        return false;
    }
    return true;
}

std::string ScreenshotWriter::NextPath(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path base = std::filesystem::path(folder) / ("screenshot-" + std::string(stamp));
    std::string candidate = base.string() + ".png";
    for (int n = 2; std::filesystem::exists(candidate); ++n)
        candidate = base.string() + "-" + std::to_string(n) + ".png";
    return candidate;
}

}  // namespace epoch
