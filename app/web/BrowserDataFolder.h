#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/web/KeyValueStorage.h"
#include "platform/base/Log.h"
#include "platform/store/FileSystemOps.h"

namespace epoch {

// The web build's data folder: a folder of the page's in-memory file system
// whose files are kept in the browser's storage (see MirroredFileSystemOps).
// At boot, Restore() writes the kept files back into the folder; the stores are
// then made over it with MakeFileOps(), exactly as on a desktop's disk.
class BrowserDataFolder {
public:
    static constexpr const char* kDefaultPrefix = "epoch-runner/data/";

    BrowserDataFolder(KeyValueStorage& storage, std::filesystem::path folder, Log& log,
                      std::string keyPrefix = kDefaultPrefix);

    const std::filesystem::path& Path() const { return folder; }
    // Writes every kept file into the folder (made if missing); returns how many.
    // Keys that are not plain file names are logged and skipped.
    int Restore();
    // The file steps for one store over this folder.
    std::unique_ptr<FileSystemOps> MakeFileOps();
    // The names of the kept files, sorted.
    std::vector<std::string> KeptFiles();

private:
    KeyValueStorage& storage;
    std::filesystem::path folder;
    Log& log;
    std::string prefix;
};

}  // namespace epoch
