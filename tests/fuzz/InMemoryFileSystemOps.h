#pragma once

#include <cstdio>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/FileSystemOps.h"

namespace epoch::fuzz {

// The stores' file steps without a disk: every read gives the fuzz input, every
// write goes to /dev/null, every rename and sync succeeds. Keeps the stores'
// whole logic (set aside, copy aside, checks before writing) in the loop at
// memory speed.
class InMemoryFileSystemOps final : public FileSystemOps {
public:
    explicit InMemoryFileSystemOps(std::string input) : bytes(std::move(input)) {}

    bool CreateDirectories(const std::filesystem::path&, std::string&) override { return true; }
    std::FILE* OpenForWrite(const std::filesystem::path&, std::string& error) override {
        std::FILE* sink = std::fopen("/dev/null", "wb");
        if (!sink) error = "no /dev/null";
        return sink;
    }
    bool SyncFile(std::FILE*, std::string&) override { return true; }
    bool Rename(const std::filesystem::path&, const std::filesystem::path&, std::string&) override {
        return true;
    }
    bool SyncDirectory(const std::filesystem::path&, std::string&) override { return true; }
    bool RemoveFile(const std::filesystem::path&, std::string&) override { return true; }
    FileReadStatus ReadFile(const std::filesystem::path& file, std::string& out, std::string&) override {
        // Only the store's own file holds the input; names set aside are free.
        if (file.filename().string().find(".bad-") != std::string::npos) return FileReadStatus::Missing;
        out = bytes;
        return FileReadStatus::Ok;
    }
    bool Exists(const std::filesystem::path& path) override {
        return path.filename().string().find(".bad-") == std::string::npos;
    }

private:
    std::string bytes;
};

// A log that keeps nothing: the targets look for crashes, not for lines.
class QuietSink final : public LogSink {
public:
    void Write(LogLevel, std::string_view) override {}
};

}  // namespace epoch::fuzz
