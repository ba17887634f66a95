/*
 * Lets store tests break one chosen file operation. The overrides ask Fails whether their step is
 * the chosen one and otherwise pass the call to the base class. The choice can change between
 * calls, so a test can let one save succeed, break the next and then recover.
 */
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/store/FileSystemOps.h"

namespace epoch::test {

// The real file system, except that one chosen step fails the way a full disk
// or a refused call would. A failing write first writes half of the bytes.
class FailingFileSystemOps : public FileSystemOps {
public:
    enum class Step { None, CreateDirectories, Open, Write, Sync, Close, Rename, SyncDirectory };

    Step failAt = Step::None;

    bool CreateDirectories(const std::filesystem::path& directory, std::string& error) override {
        if (Fails(Step::CreateDirectories, error)) return false;
        return FileSystemOps::CreateDirectories(directory, error);
    }
    std::FILE* OpenForWrite(const std::filesystem::path& file, std::string& error) override {
        if (Fails(Step::Open, error)) return nullptr;
        return FileSystemOps::OpenForWrite(file, error);
    }
    bool WriteBytes(std::FILE* file, std::string_view bytes, std::string& error) override {
        if (failAt != Step::Write) return FileSystemOps::WriteBytes(file, bytes, error);
        // Half is rounded down, so 9 bytes leave 4 in the file. The real write comes first because
        // Fails then sets the error text the caller sees.
        FileSystemOps::WriteBytes(file, bytes.substr(0, bytes.size() / 2), error);
        return !Fails(Step::Write, error);
    }
    bool SyncFile(std::FILE* file, std::string& error) override {
        if (Fails(Step::Sync, error)) return false;
        return FileSystemOps::SyncFile(file, error);
    }
    bool Close(std::FILE* file, std::string& error) override {
        // The real close runs even when a failure is injected; otherwise the handle would stay
        // open.
        const bool closed = FileSystemOps::Close(file, error);
        return !Fails(Step::Close, error) && closed;
    }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error) override {
        if (Fails(Step::Rename, error)) return false;
        return FileSystemOps::Rename(from, to, error);
    }
    bool SyncDirectory(const std::filesystem::path& directory, std::string& error) override {
        if (Fails(Step::SyncDirectory, error)) return false;
        return FileSystemOps::SyncDirectory(directory, error);
    }

private:
    // Sets the error text just when the step matches and leaves it untouched otherwise.
    bool Fails(Step step, std::string& error) const {
        if (failAt != step) return false;
        error = "injected failure";
        return true;
    }
};

}  // namespace epoch::test
