/*
 * Forwards each line first, so an error reaches the console before being recorded.
 */
#include "app/web/WebLogSink.h"

namespace epoch {

void WebLogSink::Write(LogLevel level, std::string_view line) {
    console.Write(level, line);
    if (level != LogLevel::Error) return;
    ++errors;
    lastError = line;
}

}  // namespace epoch
