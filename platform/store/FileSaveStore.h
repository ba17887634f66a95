#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/DataDirectory.h"
#include "platform/store/FileSystemOps.h"
#include "platform/store/SaveStore.h"

namespace epoch {

// Save store that keeps each record as "<key>.json" in a data folder,
// pretty-printed and replaced atomically and durably on every save (see
// DataDirectory). A file that is not a JSON object is renamed to
// "<key>.json.bad-<UTC time>" and treated as absent; a readable record with
// fields that did not fit is copied to such a name before it is next saved.
class FileSaveStore final : public SaveStore {
public:
    // A null `ops` uses the real file system; tests pass one that fails on purpose.
    FileSaveStore(std::filesystem::path directory, Log& storeLog,
                  std::unique_ptr<FileSystemOps> ops = nullptr);

    const std::filesystem::path& Directory() const { return files.Path(); }
    // Where the record of a (valid) key lives.
    std::filesystem::path PathOf(std::string_view key) const { return files.PathOf(FileName(key)); }

protected:
    std::optional<std::string> Read(std::string_view key) override { return files.Read(FileName(key)); }
    bool Write(std::string_view key, std::string_view bytes) override {
        return files.WriteAtomically(FileName(key), bytes);
    }
    bool Remove(std::string_view key) override { return files.Remove(FileName(key)); }
    bool Exists(std::string_view key) override { return files.Exists(FileName(key)); }
    bool SetAside(std::string_view key) override { return files.MoveAside(FileName(key)); }
    bool KeepCopy(std::string_view key) override { return files.CopyAside(FileName(key)); }

private:
    static std::string FileName(std::string_view key) { return std::string(key) + ".json"; }

    DataDirectory files;
};

}  // namespace epoch
