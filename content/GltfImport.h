#pragma once

// The glTF library, configured once for the whole game: no image decoding (models
// are painted per vertex), no file access of its own (bytes come from the game's
// file reading, and a model may not point at other files).
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <cstdint>
#include <span>
#include <string>

namespace epoch {

// Parses a .glb held in memory; false with the library's error text when it is broken.
// Images in the file are skipped unread. Nothing is thrown.
bool ImportGltfBinary(std::span<const std::uint8_t> bytes, tinygltf::Model& model, std::string& error,
                      std::string& warning);

}  // namespace epoch
