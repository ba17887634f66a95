#pragma once

#include <cstddef>
#include <string>

#include "platform/base/Log.h"

namespace epoch {

// The engine's log in a browser page: every line goes to the console as on a
// desktop (information to console.log, errors to console.error), and the
// errors are counted, the last one kept, so that the page can show them.
class WebLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;

    std::size_t ErrorCount() const { return errors; }
    const std::string& LastError() const { return lastError; }

private:
    ConsoleLogSink console;
    std::size_t errors = 0;
    std::string lastError;
};

}  // namespace epoch
