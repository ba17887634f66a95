#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/store/DataDirectory.h"

namespace epoch {

// Writes files of one data folder on a thread of its own, each with the folder's
// durable write, so that the caller does not wait for the disk. Only the newest
// bytes queued for a file are written; files are written whole or not at all, as
// DataDirectory writes them. The folder must not be used by anyone else while
// writes are queued or running: Drain first.
class BackgroundWriter {
public:
    // `files` is used only on the writer's thread (its log must take lines from there).
    explicit BackgroundWriter(DataDirectory& files);
    // Writes what is queued, then stops the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Queue(std::string fileName, std::string bytes);
    // Returns when nothing is queued or being written.
    void Drain();

private:
    void Run();

    DataDirectory& files;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<std::string, std::string> pending;
    bool writing = false;
    bool stopping = false;
    std::thread thread;
};

}  // namespace epoch
