// Writes the game's shipped models into a folder (content/models/ by default):
//   modelgen [OUTPUT_DIR]
// Files are only rewritten when their bytes change, so a rebuild touches nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/modelgen/Models.h"

// Returns 1 at the first folder or file that fails; files written before that stay. Files in the
// folder that match no built model are left alone.
int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "content/models";
    std::error_code error;
    // A folder that already exists is not an error here, and the error code overload reports
    // failure without throwing.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "modelgen: cannot make %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    int written = 0;
    std::size_t total = 0;
    const auto models = epoch::modelgen::BuildModels();
    for (const auto& model : models) {
        const std::vector<std::uint8_t> bytes = model.writer.Write();
        // Counted before the comparison, so the printed size covers unchanged models too.
        total += bytes.size();
        const std::filesystem::path path = folder / (model.name + ".glb");
        // A missing file reads as empty, so it differs from the new bytes and gets written like a
        // changed one.
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
        if (old == bytes) continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "modelgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
        ++written;
    }
    // The size is rounded down to whole KiB: 5000 bytes print as 4.
    std::printf("modelgen: %zu models (%zu KiB), %d rewritten in %s\n", models.size(), total / 1024, written,
                folder.string().c_str());
    return 0;
}
