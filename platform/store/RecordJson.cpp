/*
 * Builds and logs FromJson's error outside the template, quoting the context as given.
 */
#include "platform/store/RecordJson.h"

#include <string>

namespace epoch {

void RecordJson::LogNotAnObject(Log& log, std::string_view context) {
    std::string line = "Save store: \"";
    line.append(context).append("\" is not a JSON object; nothing was loaded");
    log.Error(line);
}

}  // namespace epoch
