#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/RegularFile.h"

namespace epoch {

// The file-system steps behind the stores' durable writes, one virtual call
// per step so that tests can make a chosen step fail (a full disk half-way
// through a write, a rename that is refused) and check what is left on disk.
// The default implementation uses the real POSIX calls. Each call returns
// false (or Failed) and sets `error` to a short reason when it does not succeed.
class FileSystemOps {
public:
    virtual ~FileSystemOps() = default;

    // Creates the directory and any missing parents; true when it exists afterwards.
    virtual bool CreateDirectories(const std::filesystem::path& directory, std::string& error);
    // Creates a new file for writing: exclusive create that follows no symbolic link,
    // so nothing planted at the path (a link, an old file) is ever written through.
    virtual std::FILE* OpenForWrite(const std::filesystem::path& file, std::string& error);
    // Writes all bytes and flushes them from the stdio buffer to the kernel.
    virtual bool WriteBytes(std::FILE* file, std::string_view bytes, std::string& error);
    // Asks the kernel to put the file's data on the storage device.
    virtual bool SyncFile(std::FILE* file, std::string& error);
    // Closes the file; the handle is gone afterwards even when this fails.
    virtual bool Close(std::FILE* file, std::string& error);
    // Renames within one directory, replacing any file at `to` in one step.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string& error);
    // Puts the directory's entries (a rename, a removal) on the storage device.
    virtual bool SyncDirectory(const std::filesystem::path& directory, std::string& error);
    // Removes a file; true when no file is there afterwards.
    virtual bool RemoveFile(const std::filesystem::path& file, std::string& error);
    // Reads a regular file of at most kRecordMaxBytes (see ReadRegularFile).
    virtual FileReadStatus ReadFile(const std::filesystem::path& file, std::string& bytes,
                                    std::string& error);
    virtual bool Exists(const std::filesystem::path& path);
};

}  // namespace epoch
