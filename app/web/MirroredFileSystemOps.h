#pragma once

#include <filesystem>
#include <string>

#include "app/web/KeyValueStorage.h"
#include "platform/store/FileSystemOps.h"

namespace epoch {

// The stores' file steps in a folder of the page's in-memory file system, with
// every finished file copied at once into the browser's durable storage under
// "<prefix><file name>". A store's atomic rename is the moment its data becomes
// durable on a disk, so it is the moment of the copy here: a rename whose copy
// the storage refuses fails, and the store logs and reports the save as lost.
// A rename away from a name (a damaged file moved aside) drops the old key only
// after the new one is stored, so no copy is ever lost in between.
class MirroredFileSystemOps final : public FileSystemOps {
public:
    MirroredFileSystemOps(KeyValueStorage& storage, std::string keyPrefix);

    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error) override;
    bool RemoveFile(const std::filesystem::path& file, std::string& error) override;
    // The folder lives in memory: there is nothing to flush, the copy made at the
    // rename is what lasts.
    bool SyncDirectory(const std::filesystem::path& directory, std::string& error) override;

    std::string KeyOf(const std::filesystem::path& file) const;

private:
    KeyValueStorage& storage;
    std::string prefix;
};

}  // namespace epoch
