/*
 * Carries out renames and removals in the folder first and then repeats their effect on the stored
 * copies. Any failing step returns false before the later ones run.
 */
#include "app/web/MirroredFileSystemOps.h"

#include <utility>

namespace epoch {

MirroredFileSystemOps::MirroredFileSystemOps(KeyValueStorage& keyValueStorage, std::string keyPrefix)
    : storage(keyValueStorage), prefix(std::move(keyPrefix)) {}

std::string MirroredFileSystemOps::KeyOf(const std::filesystem::path& file) const {
    // Only the last path component counts, so files of the same name in different folders share a
    // key.
    return prefix + file.filename().string();
}

bool MirroredFileSystemOps::Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                                   std::string& error) {
    if (!FileSystemOps::Rename(from, to, error)) return false;
    std::string bytes;
    if (ReadFile(to, bytes, error) != FileReadStatus::Ok) {
        // Makes sure that a failed read-back reports some reason.
        if (error.empty()) error = "the renamed file cannot be read back";
        return false;
    }
    // On refusal the folder's rename stands and the old name's key is left untouched.
    if (!storage.Set(KeyOf(to), bytes)) {
        error = "the browser's storage refused it (full or switched off)";
        return false;
    }
    // Temporary files were never copied; removing their key costs nothing.
    storage.Remove(KeyOf(from));
    return true;
}

bool MirroredFileSystemOps::RemoveFile(const std::filesystem::path& file, std::string& error) {
    if (!FileSystemOps::RemoveFile(file, error)) return false;
    // Reached only once the file is gone, so a failed removal keeps its stored copy.
    storage.Remove(KeyOf(file));
    return true;
}

bool MirroredFileSystemOps::SyncDirectory(const std::filesystem::path&, std::string&) {
    return true;
}

}  // namespace epoch
