#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/Log.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/FileSystemOps.h"
#include "platform/store/PreferenceStore.h"

namespace epoch {

// Preference store kept as one flat JSON object of key -> integer in
// "preferences.json" in the data folder. The file is read once when the store
// is made and replaced atomically and durably on every change (see
// DataDirectory). A file that is not a JSON object is moved aside to
// "preferences.json.bad-<UTC time>" and the store starts empty; entries that
// are not 32-bit integers are logged and dropped.
class FilePreferenceStore final : public PreferenceStore {
public:
    static constexpr const char* fileName = "preferences.json";

    // A null `ops` uses the real file system; tests pass one that fails on purpose.
    FilePreferenceStore(std::filesystem::path directory, Log& storeLog,
                        std::unique_ptr<FileSystemOps> ops = nullptr);

    std::filesystem::path FilePath() const { return files.PathOf(fileName); }

protected:
    bool Persist(const Values& current) override;

private:
    void LoadFile();

    Log& log;
    DataDirectory files;
    // A damaged file that could not be moved aside yet; it is not overwritten until it is.
    bool damagedFileInTheWay = false;
};

}  // namespace epoch
