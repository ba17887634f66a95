// A model file as the model loader reads it: the input is the whole .glb, handed to the
// loader's byte reader (the file read itself is the shared regular-file path).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "content/ModelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    epoch::ModelLoader::FromBytes(std::span<const std::uint8_t>(data, size), problem);
    return 0;
}
