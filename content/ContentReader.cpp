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

bool ContentReader::ParseColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
        std::uint32_t rgba = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return false;
            rgba = rgba * 16 + static_cast<std::uint32_t>(digit);
        }
        if (text.size() == 7) rgba = rgba * 256 + 255;
        out = Color::FromHex(rgba);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        const float v = j[i].get<float>();
        if (!(v >= 0.0f && v <= 1.0f)) return false;
        channels[i] = v;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace epoch
