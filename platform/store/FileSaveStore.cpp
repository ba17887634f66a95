/*
 * Routes record operations to DataDirectory, directly or through a background writer when `behind`
 * exists. In that mode Write only queues the bytes, and the other operations call Flush first so
 * that they act on files that are up to date. The writer's log lines collect in HeldLines and
 * reach the store's own log from Flush or the next Write.
 */
#include "platform/store/FileSaveStore.h"

#include <utility>

namespace epoch {

void FileSaveStore::HeldLines::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(level, std::string(line));
}

void FileSaveStore::HeldLines::PassOn(Log& to) {
    std::vector<std::pair<LogLevel, std::string>> taken;
    {
        // The lines are swapped out under the lock and passed on after it is released, so a slow
        // log does not hold up the writer thread.
        std::lock_guard lock(mutex);
        taken.swap(lines);
    }
    for (const auto& [level, line] : taken) to.Write(level, line);
}

// `log` and `files` here are Behind's own members, not the store's. The writer is declared last,
// so it is destroyed before the folder, log and sink it works with.
FileSaveStore::Behind::Behind(const std::filesystem::path& folder)
    : files(folder, log, "Save store"), writer(files) {
    log.SetSink(&held);
}

FileSaveStore::FileSaveStore(std::filesystem::path directory, Log& storeLog,
                             std::unique_ptr<FileSystemOps> ops, Writes writes)
    : SaveStore(storeLog),
      log(storeLog),
      files(std::move(directory), storeLog, "Save store", std::move(ops)) {
#ifdef __EMSCRIPTEN__
    writes = Writes::Immediate;  // no threads in the browser build
#endif
    if (writes == Writes::Behind) behind = std::make_unique<Behind>(files.Path());
}

FileSaveStore::~FileSaveStore() {
    Flush();
}

void FileSaveStore::Flush() {
    if (!behind) return;
    // Draining comes first, so that errors from the last queued writes are already held when
    // PassOn collects them.
    behind->writer.Drain();
    behind->held.PassOn(log);
}

std::optional<std::string> FileSaveStore::Read(std::string_view key) {
    Flush();
    return files.Read(FileName(key));
}

bool FileSaveStore::Write(std::string_view key, std::string_view bytes) {
    if (!behind) return files.WriteAtomically(FileName(key), bytes);
    behind->held.PassOn(log);
    // The file's name in a kept buffer: a save makes no new string.
    fileName.assign(key);
    fileName += ".json";
    behind->writer.Queue(fileName, bytes);
    return true;
}

bool FileSaveStore::Remove(std::string_view key) {
    Flush();
    return files.Remove(FileName(key));
}

bool FileSaveStore::Exists(std::string_view key) {
    Flush();
    return files.Exists(FileName(key));
}

bool FileSaveStore::SetAside(std::string_view key) {
    Flush();
    return files.MoveAside(FileName(key));
}

bool FileSaveStore::KeepCopy(std::string_view key) {
    Flush();
    return files.CopyAside(FileName(key));
}

}  // namespace epoch
