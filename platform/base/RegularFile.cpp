/*
 * Opens the path, asks the open descriptor what it is, then reads piece by piece into a local
 * string that reaches the caller only once the end is met. Checking the descriptor and not the
 * path means the file judged is the file read, even if the path is replaced in between. The limit
 * is applied both to the reported size and to the bytes that actually arrive.
 */
#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace epoch {

namespace {

std::string ErrnoText(int number) {
    return std::error_code(number, std::generic_category()).message();
}

// Closes the descriptor on every way out.
struct Descriptor {
    // -1 means nothing is open; a failed open leaves that value too, and the destructor then skips
    // the close.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               std::string& error) {
    out.clear();
    Descriptor file;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        // Returns before error is set, so a missing file leaves the caller's text as it was.
        if (errno == ENOENT) return FileReadStatus::Missing;
        error = ErrnoText(errno);
        return FileReadStatus::Failed;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = ErrnoText(errno);
        return FileReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return FileReadStatus::Failed;
    }
    // A file of exactly maxBytes passes.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        return FileReadStatus::Failed;
    }
    // The size may change while we read; read to the end but never past the limit.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0) {
            // A signal interrupted the read before it delivered anything, so it is simply tried
            // again.
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            return FileReadStatus::Failed;
        }
        if (count == 0) break;
        // With a limit of 100 and 90 bytes held, a piece of 20 fails; the local string is dropped
        // and out stays empty.
        if (bytes.size() + static_cast<std::size_t>(count) > maxBytes) {
            error = "larger than " + std::to_string(maxBytes) + " bytes";
            return FileReadStatus::Failed;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    out = std::move(bytes);
    return FileReadStatus::Ok;
}

}  // namespace epoch
