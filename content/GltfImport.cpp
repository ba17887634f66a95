// The glTF library's implementation lives in this one file. Its writer uses file
// streams even without file access of its own, so they come first.
#include <fstream>
#define TINYGLTF_IMPLEMENTATION
#include "content/GltfImport.h"

#include <limits>

namespace epoch {

namespace {

// Models carry no pictures the game would show: images are accepted and left empty.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

}  // namespace

bool ImportGltfBinary(std::span<const std::uint8_t> bytes, tinygltf::Model& model, std::string& error,
                      std::string& warning) {
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = "file too large";
        return false;
    }
    try {
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(SkipImage, nullptr);
        return loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                           static_cast<unsigned int>(bytes.size()));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace epoch
