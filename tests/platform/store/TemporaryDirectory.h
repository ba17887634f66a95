/*
 * Gives a test its own scratch folder on disk for the length of a scope, with static helpers that
 * read, write and list whole files. The constructor creates the folder and the destructor deletes
 * the tree, so paths built from Path() go stale once the object is gone.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace epoch::test {

// A fresh folder under the system temp folder, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "epoch-store-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a mutable buffer. On failure
        // path stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing filesystem_error,
        // which would terminate the process from a destructor.
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return path; }

    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Names of the entries in a folder, sorted; empty when it does not exist.
    static std::vector<std::string> List(const std::filesystem::path& directory) {
        std::vector<std::string> names;
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(directory, code))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order; sorting lets a test compare against a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path;
};

}  // namespace epoch::test
