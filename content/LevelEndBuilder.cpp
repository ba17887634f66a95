/*
 * Lays out the end section of each level from the fields of its root object and compares it with
 * what the level file already holds. Run first reads the root template's fields, then takes the
 * level files in name order: it finds the root, overlays the level's own fields, has Section turn
 * the pieces from EndGameManager::LayOut into JSON objects, and tests whether the last row lies
 * before the end of the path. Only a section that differs is counted, and then either reported or
 * written back through Format. Problems go to the shared ContentReport, and a level that cannot be
 * handled is skipped without stopping the rest.
 */
#include "content/LevelEndBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "track/EndGameManager.h"

namespace epoch {

namespace {

namespace fs = std::filesystem;

// The fields of the level-end root that the builder reads.
struct RootFields {
    std::string endGameObstaclePrefab;
    std::string endGameBigObstaclePrefab;
    std::string bigPrizePrefab;
    bool showBigPrize = false;
    EndGameParameters parameters;
    template <class V>
    void VisitFields(V& v) {
        // The strings are the JSON keys, so a change here must be matched in the template and in
        // the level files.
        v.Field("endGameObstaclePrefab", endGameObstaclePrefab);
        v.Field("endGameBigObstaclePrefab", endGameBigObstaclePrefab);
        v.Field("bigPrizePrefab", bigPrizePrefab);
        v.Field("showBigPrize", showBigPrize);
        v.Field("parameters", parameters);
    }
};

// Whole values become integers and the rest doubles of three decimals. 1.8f widens to about
// 1.79999995; times 1000 it rounds to 1800, and divided by 1000 it gives 1.8, the same double that
// parsing "1.8" yields. Run depends on this when it compares a fresh section with one read from a
// file.
nlohmann::json Number(float value) {
    if (value == static_cast<float>(static_cast<long long>(value))) return static_cast<long long>(value);
    // Three decimals, so that 1.8 reads 1.8 in the file and not its nearest float.
    return std::round(static_cast<double>(value) * 1000) / 1000;
}

nlohmann::json Position(const Vec3& p) {
    return nlohmann::json::array({Number(p.x), Number(p.y), Number(p.z)});
}

// The objects the builder places under the root `rootId`.
nlohmann::json Section(const std::string& rootId, const RootFields& root) {
    nlohmann::json objects = nlohmann::json::array();
    const bool hasBig = !root.endGameBigObstaclePrefab.empty();
    const bool prize = root.showBigPrize && !root.bigPrizePrefab.empty();
    // With row below 0, the first obstacle opens row 0 whatever its z is, even if it equals the
    // starting lastZ.
    int row = -1;
    float lastZ = -1;
    int column = 0;
    for (const EndGameManager::Piece& piece : EndGameManager::LayOut(root.parameters, hasBig, prize)) {
        nlohmann::json object;
        if (piece.kind == EndGameManager::Piece::Kind::BigPrize) {
            object["id"] = rootId + " prize";
            object["template"] = root.bigPrizePrefab;
        } else {
            // A change of z starts a new row, so the pieces of one row must follow each other in
            // the layout with exactly equal z. Obstacles at z 10, 10 and 14 get the ids "row 0 0",
            // "row 0 1" and "row 1 0" after the root's id.
            if (row < 0 || piece.position.z != lastZ) {
                ++row;
                column = 0;
                lastZ = piece.position.z;
            }
            // A big obstacle has no column in its id and leaves the column counter alone.
            const bool big = piece.kind == EndGameManager::Piece::Kind::BigObstacle;
            object["id"] =
                rootId + " row " + std::to_string(row) + (big ? " big" : " " + std::to_string(column++));
            object["template"] = big ? root.endGameBigObstaclePrefab : root.endGameObstaclePrefab;
        }
        object["parent"] = rootId;
        object["position"] = Position(piece.position);
        // The prize gets no fields. Run tells the rows from the prize by this key when it looks
        // for the last row.
        if (piece.kind != EndGameManager::Piece::Kind::BigPrize)
            object["fields"] = {
                {"EndGameObstacleController",
                 {{"maxHealth", Number(piece.health)}, {"currentHealth", Number(piece.health)}}}};
        objects.push_back(std::move(object));
    }
    return objects;
}

// Writes the layout with one placed object per line, as the level files are kept.
std::string Format(const nlohmann::json& level) {
    // The top level is put together by hand because dump() would give either one long line or a
    // line for every nested value. Keys come out in the sorted order in which nlohmann::json keeps
    // them.
    std::string out = "{\n";
    bool first = true;
    for (auto it = level.begin(); it != level.end(); ++it) {
        out += first ? "" : ",\n";
        first = false;
        out += "  " + nlohmann::json(it.key()).dump() + ": ";
        if (it.key() == "objects" && it->is_array()) {
            out += "[\n";
            for (std::size_t i = 0; i < it->size(); ++i)
                out += "    " + (*it)[i].dump() + (i + 1 < it->size() ? ",\n" : "\n");
            out += "  ]";
        } else {
            out += it->dump();
        }
    }
    return out + "\n}\n";
}

}  // namespace

int LevelEndBuilder::Run(const fs::path& contentDir, bool write, ContentReport& report) {
    std::vector<fs::path> files;
    // With the error code, a levels folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(contentDir / "levels", ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of the reports the same from run to
    // run.
    std::sort(files.begin(), files.end());
    // The root template's own fields, which a level's fields override.
    RootFields templateFields;
    nlohmann::json rootTemplate;
    const std::string templateFile = std::string("templates/") + RootTemplate + ".json";
    if (ContentReader::ReadFile(contentDir / templateFile, templateFile, rootTemplate, report) &&
        rootTemplate.contains("components") && rootTemplate["components"].is_array())
        for (const auto& component : rootTemplate["components"])
            if (component.value("type", "") == "EndGameManager" && component.contains("fields"))
                ContentReader::Read(component["fields"], templateFields, report, templateFile,
                                    "components.fields");
    int changed = 0;
    for (const fs::path& path : files) {
        const std::string file = "levels/" + path.filename().string();
        nlohmann::json level;
        if (!ContentReader::ReadFile(path, file, level, report)) continue;
        if (!level.is_object() || !level.contains("objects") || !level["objects"].is_array()) continue;
        nlohmann::json& objects = level["objects"];
        // The root of the section.
        std::size_t rootIndex = objects.size();
        // The list's size stands for "not found". The loop does not stop at a match, so the last
        // of several roots is the one used.
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i].is_object() && objects[i].value("template", "") == RootTemplate) rootIndex = i;
        if (rootIndex == objects.size()) {
            report.Add(
                file, "objects",
                std::string("no level-end section (an object of the template \"") + RootTemplate + "\")");
            continue;
        }
        // This refers into the level's object list, so it must not be used once that list is
        // replaced at the end of the loop.
        const nlohmann::json& rootObject = objects[rootIndex];
        const std::string rootId = rootObject.value("id", "");
        const std::string at = "objects[" + std::to_string(rootIndex) + "]";
        RootFields root = templateFields;
        if (rootObject.contains("fields") && rootObject["fields"].contains("EndGameManager"))
            ContentReader::Read(rootObject["fields"]["EndGameManager"], root, report, file,
                                at + ".fields.EndGameManager");
        if (rootId.empty()) {
            report.Add(file, at + ".id", "the level-end root needs an id");
            continue;
        }
        if (root.endGameObstaclePrefab.empty()) {
            report.Add(file, at, "You did not assign obstaclePrefab. Cannot create level end.");
            continue;
        }
        // The run must end at a whole end obstacle before the path ends: the rows lie
        // before the path's last point, and the last row stands across the whole track.
        const nlohmann::json section = Section(rootId, root);
        float rootZ = 0;
        // The pieces are placed relative to the root, so the root's own z has to be added before a
        // row can be compared with the path. A root without a three-part position counts as z 0.
        if (rootObject.contains("position") && rootObject["position"].is_array() &&
            rootObject["position"].size() == 3)
            rootZ = rootObject["position"][2].get<float>();
        float pathEnd = 0;
        if (level.contains("track") && level["track"].contains("points") &&
            level["track"]["points"].is_array())
            for (const auto& point : level["track"]["points"])
                if (point.is_array() && point.size() == 3) pathEnd = std::max(pathEnd, point[2].get<float>());
        // Stays at -1 when the section holds no obstacles, which the test below reports as a level
        // without rows.
        float lastRow = -1;
        for (const auto& piece : section)
            if (piece.contains("fields")) lastRow = std::max(lastRow, piece["position"][2].get<float>());
        // The last row needs more than one unit of path behind it. With the root at z 100 and the
        // last row at 40, a path ending at 141 is reported and one ending at 142 passes. Neither
        // report keeps the section from being written.
        if (lastRow < 0)
            report.Add(file, at, "the level end has no obstacle rows: the run cannot end");
        else if (rootZ + lastRow + 1 >= pathEnd)
            report.Add(file, at,
                       "the last level-end row (z " + std::to_string(rootZ + lastRow) +
                           ") is not before the end of the path (z " + std::to_string(pathEnd) +
                           "): the run cannot end at a whole end obstacle");

        // The section as the file has it, and as the builder lays it out.
        nlohmann::json kept = nlohmann::json::array();
        // Every direct child of the root counts as part of the section, whoever placed it, and is
        // replaced on a write. All other objects go to kept in their old order.
        nlohmann::json current = nlohmann::json::array();
        for (const auto& object : objects)
            (object.is_object() && object.value("parent", "") == rootId ? current : kept).push_back(object);
        // Arrays compare in order, so the same pieces in another order count as a difference.
        if (current == section) continue;
        ++changed;
        if (!write) {
            report.Add(
                file, at,
                "the level-end rows differ from the builder's layout (run epoch-runner build-level-end)");
            continue;
        }
        // The section goes to the end of the list in layout order, so the next run collects it in
        // that same order and finds nothing to change.
        for (const auto& object : section) kept.push_back(object);
        objects = kept;
        // Binary mode keeps the plain newlines from Format on every platform.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << Format(level);
        if (!out) report.Add(file, "", "cannot write the level file");
    }
    return changed;
}

}  // namespace epoch
