#include "platform/store/FileSaveStore.h"

namespace epoch {

FileSaveStore::FileSaveStore(std::filesystem::path directory, Log& storeLog,
                             std::unique_ptr<FileSystemOps> ops)
    : SaveStore(storeLog), files(std::move(directory), storeLog, "Save store", std::move(ops)) {}

}  // namespace epoch
