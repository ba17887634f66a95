#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/store/DataDirectory.h"

namespace epoch {

// Writes files of one data folder on a thread of its own, each with the folder's
// durable write, so that the caller does not wait for the disk. Only the newest
// bytes queued for a file are written; files are written whole or not at all, as
// DataDirectory writes them. The folder must not be used by anyone else while
// writes are queued or running: Drain first.
//
// Each file has a slot made at its first queue (its name, its paths and two
// buffers, the queued bytes and the bytes being written, that swap), so queueing
// a file again, and writing it, allocates nothing once the buffers have grown to
// the file's size: the game saves its record on every pickup.
class BackgroundWriter {
public:
    // `files` is used only on the writer's thread (its log must take lines from there).
    explicit BackgroundWriter(DataDirectory& files);
    // Writes what is queued, then stops the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Queue(std::string_view fileName, std::string_view bytes);
    // Returns when nothing is queued or being written.
    void Drain();

private:
    struct Slot {
        std::string name;
        DataDirectory::WritePaths paths;
        std::string queued;
        std::string writing;
        bool pending = false;
    };

    void Run();

    DataDirectory& files;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // Slots never move once made (the thread writes from one without the lock).
    std::vector<std::unique_ptr<Slot>> slots;
    std::size_t pendingCount = 0;
    bool writing = false;
    bool stopping = false;
    std::thread thread;
};

}  // namespace epoch
