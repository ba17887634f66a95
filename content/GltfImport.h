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

// Reads the files the game ships the quick way: their JSON straight from the text (no
// document is built), into the parts of the model ModelLoader uses, each as the library
// would fill it (a buffer view's target is taken as the file gives it; ModelLoader does
// not read it). True only for a file of the plain form (one embedded buffer; only the
// keys and kinds of value a plain file has: no images, textures, skins, cameras,
// extensions, sparse accessors, matrices or outside files; no key given twice, no
// escapes, text in ASCII) that the library reads too; anything else is left to the
// library, so its verdict and its wording stand.
bool ReadPlainGlb(std::span<const std::uint8_t> bytes, tinygltf::Model& model);

// Parses a .glb held in memory; false with the library's error text when it is broken.
// Images in the file are skipped unread. Nothing is thrown. A plain file (ReadPlainGlb)
// is read without the library.
bool ImportGltfBinary(std::span<const std::uint8_t> bytes, tinygltf::Model& model, std::string& error,
                      std::string& warning);

}  // namespace epoch
