/*
 * Brings files kept in the browser's storage back into a folder and hands out file operations that
 * keep the two in step. Restore and MakeFileOps share one key prefix, so what the operations store
 * under it is what the next Restore finds. Restore has to run before anything reads the folder.
 */
#include "app/web/BrowserDataFolder.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "app/web/MirroredFileSystemOps.h"

namespace epoch {

namespace {

// The name is appended to the folder's path, so separators and dot names, which could lead out of
// it, are refused, as is a zero byte, which would cut the path short.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

BrowserDataFolder::BrowserDataFolder(KeyValueStorage& keyValueStorage, std::filesystem::path dataFolder,
                                     Log& storeLog, std::string keyPrefix)
    : storage(keyValueStorage), folder(std::move(dataFolder)), log(storeLog), prefix(std::move(keyPrefix)) {}

int BrowserDataFolder::Restore() {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // The folder's existence decides, not the error code, which only supplies the message.
    if (!std::filesystem::is_directory(folder)) {
        log.Error("Browser storage: cannot make the data folder " + folder.string() + ": " + code.message());
        return 0;
    }
    int restored = 0;
    for (const std::string& name : KeptFiles()) {
        const std::optional<std::string> bytes = storage.Get(prefix + name);
        if (!bytes) continue;
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        // Flushing forces buffered bytes out so that a failed write shows before the file is
        // counted. A file that could not be opened fails here too.
        if (!file.flush()) {
            log.Error("Browser storage: cannot restore " + name + " into " + folder.string());
            continue;
        }
        ++restored;
    }
    return restored;
}

std::unique_ptr<FileSystemOps> BrowserDataFolder::MakeFileOps() {
    return std::make_unique<MirroredFileSystemOps>(storage, prefix);
}

std::vector<std::string> BrowserDataFolder::KeptFiles() {
    std::vector<std::string> names;
    for (const std::string& key : storage.KeysWithPrefix(prefix)) {
        // With the default prefix, "epoch-runner/data/a.dat" gives "a.dat", while
        // "epoch-runner/data/x/a.dat" gives "x/a.dat" and is skipped.
        std::string name = key.substr(prefix.size());
        if (IsPlainFileName(name)) {
            names.push_back(std::move(name));
        } else {
            log.Error("Browser storage: skipping \"" + key + "\", which is not a file of the data folder");
        }
    }
    // The storage lists keys in no particular order; sorting makes the restore order repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace epoch
