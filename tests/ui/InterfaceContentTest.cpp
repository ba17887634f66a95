/*
 * Checks that the shipped interface files are accepted and that damaged ones are reported with the
 * file and the place of the mistake. The damaged cases parse the shipped layout and panel list,
 * change them in memory and pass them to the template builder, whose report is then searched for
 * the expected message. The remaining tests work on folders and scenes: absent files, a level
 * built with no content loaded, and a layout file nested too deeply to be read. Problems are
 * collected in a report, so one run can name several.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/ContentLibrary.h"
#include "content/ContentReader.h"
#include "content/scenes/InterfaceSetup.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "tests/core/GameFixture.h"
#include "ui/PanelManager.h"

namespace epoch {
namespace {

// Parses the file anew on each call, so a case can change its copy without affecting the next. If
// the file cannot be opened, the parser throws and the test fails there.
nlohmann::json Shipped(const char* name) {
    std::ifstream in(std::filesystem::path(EPOCH_SHIPPED_CONTENT_DIR) / "ui" / name);
    return nlohmann::json::parse(in);
}

// Puts each problem on its own line with a closing newline. The result serves for searching, for
// exact comparison and as the message of a failed check.
std::string AllProblems(const ContentReport& report) {
    std::string all;
    for (const std::string& problem : report.Problems()) all += problem + "\n";
    return all;
}

// One report passes through both steps, so a failure prints the problems of loading and of the
// interface together. The load is asserted first because the interface check relies on its
// content.
TEST(InterfaceContentTest, TheShippedInterfaceHasNoProblems) {
    Engine engine;
    ContentReport report;
    RegisterCoreTemplates(ContentLibrary::Of(engine));
    RegisterGateTemplates(ContentLibrary::Of(engine));
    ASSERT_TRUE(ContentLibrary::Of(engine).Load(EPOCH_SHIPPED_CONTENT_DIR, report)) << AllProblems(report);
    EXPECT_TRUE(ValidateInterface(engine, EPOCH_SHIPPED_CONTENT_DIR, report)) << AllProblems(report);
}

// A single mistake and the message it must cause. The text is searched for inside the report, so
// it may be just the beginning of a longer message.
struct BrokenCase {
    const char* name;
    std::function<void(nlohmann::json& layout, nlohmann::json& panels)> breakIt;
    const char* problem;
};

class BrokenInterface : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenInterface, IsReportedWithItsFileAndPath) {
    nlohmann::json layout = Shipped("layout.json");
    nlohmann::json panels = Shipped("panels.json");
    GetParam().breakIt(layout, panels);
    Engine engine;
    RegisterCoreTemplates(ContentLibrary::Of(engine));
    RegisterGateTemplates(ContentLibrary::Of(engine));
    // Problems from loading go into a report of their own, so the search below sees only what
    // building the interface has reported.
    ContentReport loaded;
    ContentLibrary::Of(engine).Load(EPOCH_SHIPPED_CONTENT_DIR, loaded);
    ContentReport report;
    BuildInterfaceTemplates(engine, layout, panels, report);
    EXPECT_NE(AllProblems(report).find(GetParam().problem), std::string::npos) << AllProblems(report);
}

// Entries of the shipped panel list, by position.
constexpr std::size_t kTopBar = 0;
// These positions are repeated as plain numbers in the expected messages, for example kShop as
// panels[2]. Reordering the shipped panel list means changing both.
constexpr std::size_t kShop = 2;
constexpr std::size_t kStart = 4;
constexpr std::size_t kPause = 6;

// Messages give the file, then a path with indices counted from zero, then the problem. A lambda
// leaves the document it does not change unnamed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenInterface,
    ::testing::Values(
        BrokenCase{
            "ChildrenNestedEightThousandDeep",
            [](auto& l, auto&) {
                // Built from the inside out: each pass wraps the chain so far in one more box.
                // Moving it avoids copying the whole growing chain 8000 times.
                nlohmann::json deepest = {{"name", "Leaf"}};
                for (int i = 0; i < 8000; ++i)
                    deepest = {{"name", "Box"}, {"children", nlohmann::json::array({std::move(deepest)})}};
                l["canvas"]["children"].push_back(std::move(deepest));
            },
            "elements nested deeper than 64 levels"},
        BrokenCase{"UnknownPanelType", [](auto&, auto& p) { p["panels"][kStart]["type"] = "StartScreen"; },
                   "ui/panels.json: panels[4].type: unknown panel type \"StartScreen\" (one of: StartPanel,"},
        BrokenCase{"PanelOnAMissingElement",
                   [](auto&, auto& p) { p["panels"][kStart]["object"] = "Nowhere"; },
                   "ui/panels.json: panels[4].object: no element \"Nowhere\" in the layout"},
        BrokenCase{"TwoPanelsOnOneElement",
                   [](auto&, auto& p) { p["panels"][kPause]["object"] = "Start Panel"; },
                   "ui/panels.json: panels[6].object: element \"Start Panel\" already carries a panel"},
        BrokenCase{
            "FieldPathNotFound",
            [](auto&, auto& p) { p["panels"][kTopBar]["fields"]["settingsButton"] = "Gear Button"; },
            "ui/panels.json: panels[0].fields.settingsButton: no element \"Gear Button\" under \"Top Bar\""},
        BrokenCase{"FieldOnTheWrongKindOfElement",
                   [](auto&, auto& p) { p["panels"][kTopBar]["fields"]["settingsButton"] = "Level"; },
                   "ui/panels.json: panels[0].fields.settingsButton: element \"Level\" has no Button"},
        BrokenCase{"UnknownField", [](auto&, auto& p) { p["panels"][kTopBar]["fields"]["colour"] = 1; },
                   "ui/panels.json: panels[0].fields.colour: unknown field"},
        BrokenCase{"UnknownMaskName",
                   [](auto&, auto& p) {
                       // The first name in the mask is a known one and the second is not, so the
                       // reported path must end in [0][1] and not stop at the mask.
                       p["panels"][kTopBar]["fields"]["activationPanels"][0] = {"StartPanel", "ShopPanel"};
                   },
                   "ui/panels.json: panels[0].fields.activationPanels[0][1]: unknown value \"ShopPanel\""},
        BrokenCase{"FewerMasksThanObjects",
                   [](auto&, auto& p) {
                       // Masks and panel objects belong together by position, so one mask for
                       // three objects has to be refused.
                       p["panels"][kTopBar]["fields"]["activationPanels"] =
                           nlohmann::json::array({"StartPanel"});
                   },
                   "ui/panels.json: panels[0].fields.activationPanels: has 1 masks for 3 panelObjects"},
        BrokenCase{
            "APanelTheGameAsksForIsMissing", [](auto&, auto& p) { p["panels"].erase(kPause); },
            "ui/panels.json: panels: no PausePanel (needed by the pause button and the app going to the "
            "background)"},
        BrokenCase{"StartingPanelNotListed", [](auto&, auto& p) { p["startingPanel"] = "HUD"; },
                   "ui/panels.json: startingPanel: \"HUD\" is not a listed panel"},
        BrokenCase{"BadSize",
                   [](auto& l, auto&) {
                       // Three numbers where a pair is expected. The chain of children indices
                       // used here is the one that must come back in the message.
                       l["canvas"]["children"][0]["children"][0]["children"][0]["size"] = {1, 2, 3};
                   },
                   "ui/layout.json: canvas.children[0].children[0].children[0].size: expected [x, y]"},
        BrokenCase{
            "WrongValueType",
            [](auto& l, auto&) {
                l["canvas"]["children"][0]["children"][0]["children"][1]["text"]["fontSize"] = "big";
            },
            "ui/layout.json: canvas.children[0].children[0].children[1].text.fontSize: wrong type: expected "
            "a number"},
        BrokenCase{
            "DuplicateSiblings", [](auto& l, auto&) { l["canvas"]["children"][1]["name"] = "Start Panel"; },
            "ui/layout.json: canvas.children[1].name: duplicate name \"Start Panel\" among its siblings"},
        BrokenCase{"NoMoneyImage", [](auto& l, auto&) { l.erase("moneyImage"); },
                   "ui/layout.json: moneyImage: missing: the money image of the fly-in is required"},
        BrokenCase{"UnknownComponentType", [](auto&, auto& p) { p["components"][0]["type"] = "ShopButton"; },
                   "ui/panels.json: components[0].type: unknown component type \"ShopButton\" (one of: "
                   "UpgradeButtonController, SliderController)"},
        BrokenCase{"UnknownUpgrade",
                   [](auto&, auto& p) { p["components"][1]["fields"]["upgradeVar"] = "Speed"; },
                   "ui/panels.json: components[1].fields.upgradeVar: no upgrade named \"Speed\" in "
                   "config/upgrades.json"},
        BrokenCase{
            "ComponentFieldPathNotFound",
            [](auto&, auto& p) { p["components"][2]["fields"]["buttonPriceText"] = "Cost"; },
            "ui/panels.json: components[2].fields.buttonPriceText: no element \"Cost\" under \"RangeGame\""},
        BrokenCase{"BadColour",
                   [](auto&, auto& p) { p["panels"][kShop]["fields"]["enabledColor"] = "white"; },
                   "ui/panels.json: panels[2].fields.enabledColor: wrong type: expected a colour"}),
    [](const ::testing::TestParamInfo<BrokenCase>& testCase) { return std::string(testCase.param.name); });

// The folder exists but is empty. Comparing the whole text proves that a missing layout does not
// keep the panel list from being checked, and that nothing else is reported.
TEST(InterfaceContentTest, MissingFilesAreReported) {
    Engine engine;
    ContentReport report;
    const auto empty = std::filesystem::temp_directory_path() / "epoch-ui-no-content";
    std::filesystem::create_directories(empty);
    EXPECT_FALSE(ValidateInterface(engine, empty, report));
    EXPECT_EQ(AllProblems(report), "ui/layout.json: cannot be read\nui/panels.json: cannot be read\n");
}

class InterfaceSceneTest : public test::GameFixture {};

TEST_F(InterfaceSceneTest, WithoutInterfaceContentTheLevelStillLoadsAndSaysWhy) {
    // Set before the level is loaded, since the load runs it. The tagged controller object must
    // already exist at that point, because both lookups are dereferenced.
    extraBuild = [](Engine& e) {
        BuildInterface(e, *e.GetWorld().FindWithTag("GameController")->GetComponent<GameController>());
    };
    LoadLevelBase();
    engine.StepFrames(2);
    EXPECT_TRUE(log.ContainsError("Content: no content folder is loaded, so there are no interface files"));
    EXPECT_TRUE(log.ContainsError("Level Base has no interface"));
    // The interface is left out while the game controller lives on, so missing content costs the
    // level its panels but not its game logic.
    EXPECT_EQ(PanelManager::Instance(engine), nullptr);
    EXPECT_NE(GameController::Instance(engine), nullptr);
}

// Works on a full copy of the shipped content in which the layout alone is replaced. The process
// id in the folder name keeps parallel runs apart, and the removal at the start clears anything
// left under the same name.
TEST(InterfaceContentTest, LayoutFileNestedPastTheReadersLimitIsAProblem) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("epoch-ui-deep-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::copy(EPOCH_SHIPPED_CONTENT_DIR, root, std::filesystem::copy_options::recursive);
    // Written as raw text because the limit under test belongs to reading the file, unlike the
    // 64-level limit on elements above. Each box opens an object and an array, so 8000 boxes add
    // 16000 levels, far beyond 256.
    std::string deep = R"({"canvas": {"name": "Canvas", "children": [)";
    for (int i = 0; i < 8000; ++i) deep += R"({"name": "Box", "children": [)";
    for (int i = 0; i < 8000; ++i) deep += "]}";
    deep += "]}}";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read below.
    std::ofstream(root / "ui" / "layout.json", std::ios::trunc) << deep;
    Engine engine;
    ContentReport report;
    EXPECT_FALSE(ValidateInterface(engine, root, report));
    EXPECT_NE(AllProblems(report).find("ui/layout.json: nested deeper than 256 levels"), std::string::npos)
        << AllProblems(report);
    // Reached even when a check above fails, because EXPECT macros let the test carry on.
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace epoch
