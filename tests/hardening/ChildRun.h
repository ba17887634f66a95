/*
 * Lets tests run a program as a child process and feed it a timed script. ChildRun forks and
 * executes in its constructor, and the parent then waits, polls or kills. Wait and Ended both reap
 * the child and set the flag that the destructor reads. The free functions build the script, read
 * files back and take settings from the environment.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace epoch::test {

// A child process running epoch-runner, its output and its errors thrown away or kept in files.
class ChildRun {
public:
    explicit ChildRun(const std::vector<std::string>& arguments, const std::string& outputFile = "/dev/null",
                      const std::string& errorFile = "/dev/null") {
        std::vector<char*> argv;
        // The pointers borrow the strings in the argument list, which outlive the constructor's
        // work. The cast is there because execv takes pointers to non-const char.
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid = ::fork();
        // Only the child enters this branch. The first argument must be the program's path, as
        // execv does not search PATH. If execv fails, _exit ends the child with 127 without
        // running the exit handlers or flushing the buffers copied from the parent.
        if (pid == 0) {
            const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) ::dup2(out, STDOUT_FILENO);
            const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;
    ~ChildRun() {
        // A child not yet reaped is killed and then waited for, so a test that stops early leaves
        // neither a running process nor a zombie.
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            Wait();
        }
    }

    // Check this before Kill, Wait or Ended: a failed fork leaves pid at -1, which kill and
    // waitpid do not take as a single process.
    bool Started() const { return pid > 0; }
    void Kill() { ::kill(pid, SIGKILL); }
    // The exit status as waitpid gives it.
    int Wait() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
        return status;
    }
    // True once the child has ended (without waiting).
    bool Ended() {
        // A reaped child cannot be waited for again, so later calls answer from the flag.
        if (reaped) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            lastStatus = status;
            return true;
        }
        return false;
    }
    // Set by Ended alone; Wait hands its status back as the return value.
    int LastStatus() const { return lastStatus; }
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
    bool reaped = false;
    int lastStatus = 0;
};

// A script that starts the run, then completes `levels` levels one after another,
// each after `playSeconds` of running.
inline nlohmann::json LevelScript(int levels, double playSeconds = 0.05, double spacing = 0.05) {
    nlohmann::json actions = nlohmann::json::array();
    double at = 0.1;
    actions.push_back({{"at", at}, {"action", "click"}, {"target", "Start Area"}});
    // With the default times, one level gives a click at 0.1, completion at 0.15, clicks at 0.2
    // and 0.25, and the end at 0.3.
    for (int i = 0; i < levels; ++i) {
        at += playSeconds;
        actions.push_back({{"at", at}, {"action", "completeLevel"}});
        at += spacing;
        actions.push_back({{"at", at}, {"action", "click"}, {"target", "Next Level Button"}});
        at += spacing;
        actions.push_back({{"at", at}, {"action", "click"}, {"target", "Start Area"}});
    }
    actions.push_back({{"at", at + spacing}, {"action", "end"}});
    return actions;
}

// A file that cannot be opened gives an empty string.
inline std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An unset or empty variable gives the fallback, but text that is not a number gives 0 through
// atoi.
inline int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

}  // namespace epoch::test
