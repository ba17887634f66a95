#include "content/ContentReader.h"

#include <fstream>
#include <sstream>

namespace epoch {

bool ContentReader::ReadFile(const std::filesystem::path& path, const std::string& name, nlohmann::json& out,
                             ContentReport& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.Add(name, "", "cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        out = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        report.Add(name, "", std::string("is not valid JSON: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace epoch
