/*
 * Builds the log line for a stored field that did not fit and adds to the problem count, which
 * nested readers share through the same pointer.
 */
#include "platform/store/JsonFieldReader.h"

namespace epoch {

void JsonFieldReader::Report(DecodeStatus status, const std::string& path, const std::string& kept) {
    const char* problem = "has the wrong type";
    if (status == DecodeStatus::Null) problem = "is null";
    if (status == DecodeStatus::OutOfRange) problem = "is out of range";
    std::string line = "Save store: \"";
    line.append(context).append("\" field \"").append(path).append("\" ").append(problem);
    line.append("; keeping ").append(kept);
    log.Error(line);
    if (problems) ++*problems;
}

}  // namespace epoch
