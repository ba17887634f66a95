/*
 * Turns the bytes of a content file into JSON and checks single numbers and colours for the field
 * reader in the header. ReadFile chains ReadText and ParseText, which add a failure to the report
 * under the designer's name for the file. ReadFloat and ParseColor report nothing: they return
 * false, and the caller, which knows the JSON path, words the problem.
 */
#include "content/ContentReader.h"

#include "platform/base/SafeJson.h"

namespace epoch {

bool ContentReader::ReadFile(const std::filesystem::path& path, const std::string& name, nlohmann::json& out,
                             ContentReport& report) {
    std::string bytes;
    // A failed read stops here, so a file yields one problem and no parse error on top.
    return ReadText(path, name, bytes, report) && ParseText(bytes, name, out, report);
}

bool ContentReader::ReadText(const std::filesystem::path& path, const std::string& name, std::string& bytes,
                             ContentReport& report) {
    std::string error;
    switch (ReadRegularFile(path, kContentMaxBytes, bytes, error)) {
        case FileReadStatus::Missing:
            report.Add(name, "", "cannot be read");
            return false;
        case FileReadStatus::Failed:
            report.Add(name, "", "cannot be read: " + error);
            return false;
        case FileReadStatus::Ok:
            break;
    }
    return true;
}

bool ContentReader::ParseText(std::string_view bytes, const std::string& name, nlohmann::json& out,
                              ContentReport& report) {
    std::string error;
    if (!SafeJson::Parse(bytes, out, error)) {
        report.Add(name, "", error);
        return false;
    }
    return true;
}

bool ContentReader::ReadFloat(const nlohmann::json& j, double& value) {
    if (!j.is_number()) return false;
    const double number = j.get<double>();
    // Beyond the float range a value would become infinity and spread through every sum it enters.
    constexpr double largestFloat = static_cast<double>(std::numeric_limits<float>::max());
    // NaN compares false with both bounds, so it needs the isfinite test.
    if (!std::isfinite(number) || number > largestFloat || number < -largestFloat) return false;
    value = number;
    return true;
}

// Writes out only on success, so a refused colour leaves the field's default in place.
bool ContentReader::ParseColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        // At most eight hex digits get through, which just fill the 32 bits of rgba.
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
        // Six digits carry no alpha, so opaque is appended: "#FF8000" gives 0xFF8000, then
        // 0xFF8000FF.
        if (text.size() == 7) rgba = rgba * 256 + 255;
        out = Color::FromHex(rgba);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // With three channels the alpha stays 1.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        const float v = j[i].get<float>();
        // Negated so that NaN is refused too.
        if (!(v >= 0.0f && v <= 1.0f)) return false;
        channels[i] = v;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace epoch
