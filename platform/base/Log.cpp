/*
 * Passes each line straight to one current sink, either the console sink held inside the Log or
 * one installed from outside. The capturing sink stores the lines in order and answers questions
 * about them by linear search.
 */
#include "platform/base/Log.h"

#include <cstdio>

namespace epoch {

void ConsoleLogSink::Write(LogLevel level, std::string_view line) {
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // An error line is flushed at once, so it has left the buffer even if the process dies next.
    if (level == LogLevel::Error) std::fflush(out);
}

void CapturingLogSink::Write(LogLevel level, std::string_view line) {
    // The view may not outlive the call, so its text is copied.
    entries.push_back({level, std::string(line)});
}

bool CapturingLogSink::Contains(std::string_view line) const {
    for (const Entry& entry : entries)
        if (entry.line == line) return true;
    return false;
}

// A part of the line is enough here, unlike Contains, which compares whole lines of either level.
bool CapturingLogSink::ContainsError(std::string_view fragment) const {
    for (const Entry& entry : entries)
        if (entry.level == LogLevel::Error && entry.line.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t CapturingLogSink::CountErrors() const {
    std::size_t count = 0;
    for (const Entry& entry : entries)
        if (entry.level == LogLevel::Error) ++count;
    return count;
}

Log::Log() : sink(&console) {}

void Log::Info(std::string_view line) {
    sink->Write(LogLevel::Info, line);
}

void Log::Error(std::string_view line) {
    sink->Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    sink->Write(level, line);
}

void Log::SetSink(LogSink* newSink) {
    // Falling back to the member keeps sink non-null, which the writing methods rely on: they use
    // it unchecked.
    sink = newSink ? newSink : &console;
}

}  // namespace epoch
