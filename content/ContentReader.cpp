#include "content/ContentReader.h"

#include "platform/base/SafeJson.h"

namespace epoch {

bool ContentReader::ReadFile(const std::filesystem::path& path, const std::string& name, nlohmann::json& out,
                             ContentReport& report) {
    std::string bytes;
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
    if (!std::isfinite(number) || number > largestFloat || number < -largestFloat) return false;
    value = number;
    return true;
}

}  // namespace epoch
