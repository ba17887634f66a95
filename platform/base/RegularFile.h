#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace epoch {

enum class FileReadStatus { Ok, Missing, Failed };

// Byte limits for files read from outside the program. A record or a setting is
// small; content files (levels, layouts, models) may be larger.
inline constexpr std::size_t kRecordMaxBytes = std::size_t{16} << 20;
inline constexpr std::size_t kContentMaxBytes = std::size_t{64} << 20;

// Reads a whole regular file, at most `maxBytes` of it. The file is opened
// without blocking and checked with fstat before any byte is read, so a FIFO,
// a device or a folder in its place is refused instead of hanging the game.
// Missing is only for a path where nothing exists; every other failure
// (not a regular file, too large, an I/O error) is Failed with a short reason
// in `error`. `out` holds the bytes only when the status is Ok.
FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               std::string& error);

}  // namespace epoch
