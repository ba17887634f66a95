#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace epoch {

enum class LogLevel { Info, Error };

// Receives every log line. The console sink is the default; tests install a
// CapturingLogSink and assert on the exact lines.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes information lines to stdout and error lines to stderr, unchanged.
class ConsoleLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
};

// Keeps every line in memory, for tests.
class CapturingLogSink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string line;
    };

    void Write(LogLevel level, std::string_view line) override;

    const std::vector<Entry>& Entries() const { return entries; }
    bool Contains(std::string_view line) const;
    bool ContainsError(std::string_view fragment) const;
    std::size_t CountErrors() const;
    void Clear() { entries.clear(); }

private:
    std::vector<Entry> entries;
};

// The engine's information and error log. Lines are written exactly as the
// caller gives them; there is no prefix or timestamp, so that log lines can be
// compared verbatim. One Log belongs to one engine (no global instance).
class Log {
public:
    Log();

    void Info(std::string_view line);
    void Error(std::string_view line);
    void Write(LogLevel level, std::string_view line);

    // Replaces the sink; nullptr restores the console. The sink is not owned.
    void SetSink(LogSink* sink);
    LogSink& Sink() { return *sink; }

private:
    ConsoleLogSink console;
    LogSink* sink;
};

}  // namespace epoch
