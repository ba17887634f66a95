/*
 * Reads, replaces, removes and sets aside the files of one folder, with disk access going through
 * a FileSystemOps. WriteAtomically fills and syncs a temporary file, renames it over the target
 * and then syncs the folder, so a save that fails before the rename leaves the old contents.
 * CopyAside and MoveAside take an unused name from AsideName; the first writes a second file
 * through WriteAtomically, the second only renames.
 */
#include "platform/store/DataDirectory.h"

#include <chrono>
#include <ctime>

namespace epoch {

namespace {

// Gives text such as 20240305T070809Z, which has no colons and so can be part of a file name on
// systems that refuse them.
std::string UtcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text, length);
}

}  // namespace

DataDirectory::DataDirectory(std::filesystem::path folder, Log& storeLog, std::string prefix,
                             std::unique_ptr<FileSystemOps> fileOps)
    : directory(std::move(folder)),
      log(storeLog),
      logPrefix(std::move(prefix)),
      ops(fileOps ? std::move(fileOps) : std::make_unique<FileSystemOps>()) {}

bool DataDirectory::Exists(std::string_view fileName) {
    return ops->Exists(PathOf(fileName));
}

// An empty optional stands for both a missing and an unreadable file, and only the second is
// logged. A file of zero bytes comes back as an empty string instead.
std::optional<std::string> DataDirectory::Read(std::string_view fileName) {
    const std::filesystem::path path = PathOf(fileName);
    std::string bytes;
    std::string error;
    switch (ops->ReadFile(path, bytes, error)) {
        case FileReadStatus::Ok:
            return bytes;
        case FileReadStatus::Missing:
            return std::nullopt;
        case FileReadStatus::Failed:
            break;
    }
    LogError("could not read", path, error);
    return std::nullopt;
}

// For save.json the temporary file is .save.json.tmp beside it, which keeps the rename within one
// file system. The name is fixed, so two writes of the same file must not overlap.
DataDirectory::WritePaths DataDirectory::PathsOf(std::string_view fileName) const {
    return {PathOf(fileName), PathOf("." + std::string(fileName) + ".tmp")};
}

bool DataDirectory::WriteAtomically(std::string_view fileName, std::string_view bytes) {
    return WriteAtomically(PathsOf(fileName), bytes);
}

bool DataDirectory::WriteAtomically(const WritePaths& paths, std::string_view bytes) {
    const std::filesystem::path& target = paths.target;
    const std::filesystem::path& temporary = paths.temporary;
    std::string error;
    if (!ops->CreateDirectories(directory, error)) {
        LogError("could not create the folder", directory, error);
        return false;
    }

    // Until the rename the old file is untouched, so any failure before it only
    // has to clean up the temporary file.
    auto abandon = [&](std::string_view step) {
        // The lambda captures error by reference and logs its text at the time of the call, so
        // each step must have put its reason there first.
        LogError(step, temporary, error + "; " + target.filename().string() + " was not changed");
        std::string ignored;
        ops->RemoveFile(temporary, ignored);
        return false;
    };
    // A temporary file left by a run that was killed mid-save (or anything planted
    // there) is removed first: the create below is exclusive and follows no link.
    std::string staleError;
    // The result is not checked: there is usually nothing to remove, and a file that stays makes
    // the exclusive create fail with a reason of its own.
    ops->RemoveFile(temporary, staleError);
    std::FILE* file = ops->OpenForWrite(temporary, error);
    if (!file) return abandon("could not create");
    const bool written = ops->WriteBytes(file, bytes, error);
    // Synced before the rename; otherwise a power loss could leave the target's name on contents
    // that never reached the disk.
    const bool synced = written && ops->SyncFile(file, error);
    std::string closeError;
    // Closed whether or not the steps above worked, so the handle does not leak. The separate
    // error string keeps an earlier write or sync reason from being overwritten.
    const bool closed = ops->Close(file, closeError);
    if (!written) return abandon("could not write");
    if (!synced) return abandon("could not sync");
    if (!closed) {
        error = closeError;
        return abandon("could not close");
    }
    if (!ops->Rename(temporary, target, error)) return abandon("could not rename");

    // The rename is a change to the folder, so it needs a sync of its own. By now the new contents
    // are in place, so false from here does not mean that the old file is still there.
    if (!ops->SyncDirectory(directory, error)) {
        LogError(
            "could not sync the folder", directory,
            error + "; " + target.filename().string() + " was replaced but may not survive a power loss");
        return false;
    }
    return true;
}

bool DataDirectory::Remove(std::string_view fileName) {
    const std::filesystem::path path = PathOf(fileName);
    // A file that is already absent counts as removed, so a repeated call succeeds.
    if (!ops->Exists(path)) return true;
    std::string error;
    if (!ops->RemoveFile(path, error)) {
        LogError("could not remove", path, error);
        return false;
    }
    if (!ops->SyncDirectory(directory, error)) {
        LogError("could not sync the folder", directory, error);
        return false;
    }
    return true;
}

std::filesystem::path DataDirectory::AsideName(std::string_view fileName) {
    const std::string base = std::string(fileName) + ".bad-" + UtcTimestamp();
    std::filesystem::path aside = PathOf(base);
    // A second file set aside within the same second gets -2 at the end, the next -3. The name is
    // only found free, not reserved.
    for (int copy = 2; ops->Exists(aside); ++copy) aside = PathOf(base + "-" + std::to_string(copy));
    return aside;
}

bool DataDirectory::CopyAside(std::string_view fileName) {
    const std::filesystem::path source = PathOf(fileName);
    std::string bytes;
    std::string error;
    // Unlike in Read, a missing file is a logged failure here, and it may come without a reason
    // text.
    if (ops->ReadFile(source, bytes, error) != FileReadStatus::Ok) {
        LogError("could not copy aside", source, error.empty() ? "the file is gone" : error);
        return false;
    }
    const std::filesystem::path aside = AsideName(fileName);
    if (!WriteAtomically(aside.filename().string(), bytes)) return false;
    log.Info(logPrefix + ": kept the file " + source.filename().string() + " as found, in " +
             aside.filename().string());
    return true;
}

bool DataDirectory::MoveAside(std::string_view fileName) {
    const std::filesystem::path source = PathOf(fileName);
    const std::filesystem::path aside = AsideName(fileName);
    std::string error;
    if (!ops->Rename(source, aside, error)) {
        LogError("could not move aside", source, error);
        return false;
    }
    log.Info(logPrefix + ": moved the damaged file " + source.filename().string() + " aside to " +
             aside.filename().string());
    // The file has already moved by this point, so a failed sync is logged but the result stays
    // true.
    if (!ops->SyncDirectory(directory, error)) LogError("could not sync the folder", directory, error);
    return true;
}

void DataDirectory::LogError(std::string_view what, const std::filesystem::path& path,
                             const std::string& reason) {
    std::string line = logPrefix;
    line.append(": ").append(what).append(" \"").append(path.string()).append("\": ").append(reason);
    log.Error(line);
}

}  // namespace epoch
