#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/BackgroundWriter.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/FileSystemOps.h"
#include "platform/store/SaveStore.h"

namespace epoch {

// Save store that keeps each record as "<key>.json" in a data folder,
// pretty-printed and replaced atomically and durably on every save (see
// DataDirectory). A file that is not a JSON object is renamed to
// "<key>.json.bad-<UTC time>" and treated as absent; a readable record with
// fields that did not fit is copied to such a name before it is next saved.
//
// With `Writes::Behind` a save hands its bytes to a writer thread and returns at
// once: the game does not wait for the disk's syncs. The file is still replaced
// whole or not at all; a newer save of a key that is not yet written replaces the
// older one. Every other call (a load, a delete, a copy aside) and the destructor
// first wait for the queued writes. A failed background write is logged, on the
// caller's thread, at the next call or at Flush; the save itself reported true.
class FileSaveStore final : public SaveStore {
public:
    enum class Writes { Immediate, Behind };

    // A null `ops` uses the real file system; tests pass one that fails on purpose.
    // Background writes always use the real file system.
    FileSaveStore(std::filesystem::path directory, Log& storeLog,
                  std::unique_ptr<FileSystemOps> ops = nullptr, Writes writes = Writes::Immediate);
    ~FileSaveStore() override;

    const std::filesystem::path& Directory() const { return files.Path(); }
    // Where the record of a (valid) key lives.
    std::filesystem::path PathOf(std::string_view key) const { return files.PathOf(FileName(key)); }
    // Returns when every save so far is on disk, and logs what failed.
    void Flush();

protected:
    std::optional<std::string> Read(std::string_view key) override;
    bool Write(std::string_view key, std::string_view bytes) override;
    bool Remove(std::string_view key) override;
    bool Exists(std::string_view key) override;
    bool SetAside(std::string_view key) override;
    bool KeepCopy(std::string_view key) override;

private:
    // Holds the writer thread's log lines until the caller's thread passes them on.
    class HeldLines final : public LogSink {
    public:
        void Write(LogLevel level, std::string_view line) override;
        void PassOn(Log& to);

    private:
        std::mutex mutex;
        std::vector<std::pair<LogLevel, std::string>> lines;
    };
    struct Behind {
        explicit Behind(const std::filesystem::path& folder);
        HeldLines held;
        Log log;
        DataDirectory files;
        BackgroundWriter writer;
    };

    static std::string FileName(std::string_view key) { return std::string(key) + ".json"; }

    Log& log;
    DataDirectory files;
    std::unique_ptr<Behind> behind;
    std::string fileName;
};

}  // namespace epoch
