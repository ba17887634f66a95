/*
 * Carries out the single steps of a durable file replacement with POSIX and standard library
 * calls, turning a failure into false or null plus the system's message. The methods keep no state
 * of their own: the FILE* from OpenForWrite is handed to WriteBytes, SyncFile and Close in turn.
 * Where errno supplies the message, it is read before another call can change it.
 */
#include "platform/store/FileSystemOps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace epoch {

namespace {

std::string ErrnoText(int number) {
    return std::error_code(number, std::generic_category()).message();
}

}  // namespace

bool FileSystemOps::CreateDirectories(const std::filesystem::path& directory, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    // Success depends on a directory being there, whatever create_directories reported. The
    // fallback text covers a failure that left no error code.
    if (std::filesystem::is_directory(directory)) return true;
    error = code ? code.message() : "a file of that name is in the way";
    return false;
}

std::FILE* FileSystemOps::OpenForWrite(const std::filesystem::path& file, std::string& error) {
    // O_EXCL fails when anything already has this name, so a leftover temporary file must be
    // removed before the call. O_CLOEXEC keeps the descriptor from leaking into programs started
    // with exec.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = ErrnoText(errno);
        return nullptr;
    }
    std::FILE* handle = ::fdopen(fd, "wb");
    if (!handle) {
        // The message is taken before close, which may overwrite errno. The descriptor needs its
        // own close only here; once fdopen succeeds, fclose releases it.
        error = ErrnoText(errno);
        ::close(fd);
    }
    return handle;
}

bool FileSystemOps::WriteBytes(std::FILE* file, std::string_view bytes, std::string& error) {
    // fwrite may succeed by merely filling the stdio buffer, so an error such as a full disk can
    // first appear at the flush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    return true;
}

bool FileSystemOps::SyncFile(std::FILE* file, std::string& error) {
    // fsync sees only what has reached the kernel, not the stdio buffer, so WriteBytes and its
    // flush must come before this.
    if (::fsync(::fileno(file)) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    return true;
}

bool FileSystemOps::Close(std::FILE* file, std::string& error) {
    if (std::fclose(file) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    return true;
}

bool FileSystemOps::Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    return true;
}

bool FileSystemOps::SyncDirectory(const std::filesystem::path& directory, std::string& error) {
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        error = ErrnoText(errno);
        return false;
    }
    // A read-only descriptor is enough to sync a directory. It is closed whether or not the sync
    // worked.
    const bool synced = ::fsync(handle) == 0;
    if (!synced) error = ErrnoText(errno);
    ::close(handle);
    return synced;
}

bool FileSystemOps::RemoveFile(const std::filesystem::path& file, std::string& error) {
    if (std::remove(file.c_str()) == 0 || errno == ENOENT) return true;
    error = ErrnoText(errno);
    return false;
}

FileReadStatus FileSystemOps::ReadFile(const std::filesystem::path& file, std::string& bytes,
                                       std::string& error) {
    return ReadRegularFile(file, kRecordMaxBytes, bytes, error);
}

bool FileSystemOps::Exists(const std::filesystem::path& path) {
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code code;
    return std::filesystem::exists(path, code);
}

}  // namespace epoch
