#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/store/FileSystemOps.h"

namespace epoch {

// The folder where a store keeps its files, with the durable way to replace
// one. A write goes to a temporary file in the same folder (".<name>.tmp",
// a name no store key can take), which is flushed, synced and renamed over the
// old file, after which the folder itself is synced; a crash at any point
// leaves either the old or the new file whole. Every failure is logged at
// error level with the store's prefix and reported as false. The folder is
// created, with its parents, on the first write.
class DataDirectory {
public:
    // `logPrefix` starts every log line, e.g. "Save store". A null `ops` uses the real file system.
    DataDirectory(std::filesystem::path folder, Log& storeLog, std::string prefix,
                  std::unique_ptr<FileSystemOps> fileOps = nullptr);

    const std::filesystem::path& Path() const { return directory; }
    std::filesystem::path PathOf(std::string_view fileName) const { return directory / fileName; }

    bool Exists(std::string_view fileName);
    // The file's bytes; nullopt when it does not exist (silently) or cannot be read (logged).
    std::optional<std::string> Read(std::string_view fileName);
    bool WriteAtomically(std::string_view fileName, std::string_view bytes);
    // A file's path and its temporary's, worked out once for a file written again and again.
    struct WritePaths {
        std::filesystem::path target;
        std::filesystem::path temporary;
    };
    WritePaths PathsOf(std::string_view fileName) const;
    // The same durable write to paths from PathsOf: it makes no new path on success.
    bool WriteAtomically(const WritePaths& paths, std::string_view bytes);
    // True when the file is gone afterwards, including when it never existed.
    bool Remove(std::string_view fileName);
    // Renames a damaged file to "<name>.bad-<UTC time YYYYmmddTHHMMSSZ>", with "-2", "-3", ...
    // appended when that name is taken, so no earlier copy is ever replaced.
    bool MoveAside(std::string_view fileName);
    // Copies the file, durably, to such a name and leaves the file in place.
    bool CopyAside(std::string_view fileName);

private:
    std::filesystem::path AsideName(std::string_view fileName);
    void LogError(std::string_view what, const std::filesystem::path& path, const std::string& reason);

    std::filesystem::path directory;
    Log& log;
    std::string logPrefix;
    std::unique_ptr<FileSystemOps> ops;
};

}  // namespace epoch
