/*
 * Loads content folders into a ContentLibrary and checks both what gets built and which problems
 * are reported. Most tests copy the shipped folder, break or add a few files, load the copy and
 * look for a problem that names the file and the JSON path. Templates are registered from code
 * before each load, and the results are reached again through ContentLibrary::Of with the same
 * engine. A load builds everything at once by default or, with OnDemand, each template and layout
 * when first asked for; several tests compare the two ways. The remaining tests hold the shipped
 * content to its own rules, such as props clear of the road and tracks within the side limits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "content/ContentLibrary.h"
#include "content/scenes/AgeEnvironments.h"
#include "content/scenes/WeaponRig.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "content/templates/TrackMarker.h"
#include "core/LevelHolder.h"
#include "platform/anim/Animator.h"
#include "platform/path/Path.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TextLabel3D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/TrackPath.h"
#include "progress/EffectEnvironmets.h"
#include "progress/EnvManager.h"

#ifndef EPOCH_SHIPPED_CONTENT_DIR
#error "the tests need the shipped content folder"
#endif

namespace epoch {
namespace {

namespace fs = std::filesystem;

// A content folder in a temporary directory, copied from the shipped one, that a
// test may break in one place.
class ContentFolder {
public:
    ContentFolder() {
        // The counter tells folders of one process apart, and the process id tells apart test
        // programs that run side by side.
        root = fs::temp_directory_path() /
               ("epoch-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::copy(EPOCH_SHIPPED_CONTENT_DIR, root, fs::copy_options::recursive);
    }
    // Runs when a failed ASSERT leaves the test early too, so no copies are left behind.
    ~ContentFolder() { fs::remove_all(root); }
    // Replaces the whole file or adds a new one. The folder it goes into must already exist,
    // because opening a stream creates no directories. The stream closes with the statement, so a
    // load that follows sees the full text.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root / relative, std::ios::binary | std::ios::trunc) << text;
    }
    fs::path root;

private:
    static inline int counter = 0;
};

class ContentLibraryTest : public ::testing::Test {
protected:
    ContentReport Load(const fs::path& root) {
        // Of gives the library that belongs to this engine, so after Load returns a test reaches
        // the same content by calling it again.
        ContentLibrary& library = ContentLibrary::Of(engine);
        // Both registrations come before the load, so that names in the files can be checked
        // against the templates that code provides.
        RegisterCoreTemplates(library);
        RegisterGateTemplates(library);
        ContentReport report;
        library.Load(root, report);
        return report;
    }
    // A substring match: an expected text may stop early, as "objects[2].template: missing" does,
    // and the real message may go on with more detail.
    static bool Has(const ContentReport& report, const std::string& text) {
        for (const std::string& p : report.Problems())
            if (p.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string All(const ContentReport& report) {
        std::string all;
        for (const std::string& p : report.Problems()) all += p + "\n";
        return all;
    }
    // A new fixture object is made for each test, so each test starts with its own engine and an
    // empty library.
    Engine engine;
};

TEST_F(ContentLibraryTest, ShippedContentIsValidAndBuildsLayouts) {
    ContentReport report = Load(EPOCH_SHIPPED_CONTENT_DIR);
    EXPECT_TRUE(report.Ok()) << All(report);
    ContentLibrary& library = ContentLibrary::Of(engine);
    EXPECT_EQ(library.Upgrades().size(), 5u);
    ASSERT_FALSE(library.Levels().empty());
    // Layouts are kept as templates: they are there to be copied into a scene and are not played
    // directly.
    SceneObject* layout = library.Levels()[0].Get();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->IsTemplate());
    EXPECT_NE(layout->GetComponent<LevelHolder>(), nullptr);
    EXPECT_TRUE(library.Tutorial());
    // Looked up by name wherever they stand, so the order of the upgrades in the file is free;
    // their number is fixed by the check above.
    const std::string names[] = {"FireRate", "RangeGame", "BulletPower", "InitialYear", "Income"};
    for (const std::string& name : names) {
        bool found = false;
        for (const auto& u : library.Upgrades()) found = found || u->UpgradeName == name;
        EXPECT_TRUE(found) << name;
    }
}

TEST_F(ContentLibraryTest, ProblemsNameTheFileAndTheJsonPath) {
    ContentFolder folder;
    // Each placed object has its own fault, so the index in a reported path shows which one was
    // meant: 0 a bad coordinate, 1 an unknown template, 2 no template, 3 bad overrides. Object 3
    // has two faults in one component, and both must be reported, so reading has to go on after
    // the first.
    folder.Write("levels/level01.json", R"({
      "name": "Level 01",
      "colour": "red",
      "objects": [
        { "id": "a", "template": "Marker", "position": [0, 0, "far"] },
        { "id": "b", "template": "Castle" },
        { "id": "c" },
        { "id": "d", "template": "Marker", "fields": { "TrackMarker": { "label": 3, "size": 2 } } }
      ],
      "portalGates": ["zz"]
    })");
    // The second upgrade has a wrong type and no name, again two problems from one entry.
    folder.Write(
        "config/upgrades.json",
        R"({ "upgrades": [ { "UpgradeName": "Income", "baseColor": "Pink" }, { "MaxValue": "lots" } ] })");
    ContentReport report = Load(folder.root);
    std::string all = All(report);
    EXPECT_TRUE(Has(report, "levels/level01.json: colour: unknown field")) << all;
    EXPECT_TRUE(Has(report, "levels/level01.json: objects[0].position: wrong type")) << all;
    EXPECT_TRUE(Has(report, "levels/level01.json: objects[1].template: unknown template \"Castle\"")) << all;
    EXPECT_TRUE(Has(report, "levels/level01.json: objects[2].template: missing")) << all;
    EXPECT_TRUE(Has(report, "levels/level01.json: objects[3].fields.TrackMarker.label: wrong type")) << all;
    EXPECT_TRUE(Has(report, "levels/level01.json: objects[3].fields.TrackMarker.size: unknown field")) << all;
    EXPECT_TRUE(Has(report, "levels/level01.json: portalGates[0]: no placed object with id \"zz\"")) << all;
    EXPECT_TRUE(Has(report, "config/upgrades.json: upgrades[0].baseColor: unknown value \"Pink\"")) << all;
    EXPECT_TRUE(Has(report, "config/upgrades.json: upgrades[1].MaxValue: wrong type")) << all;
    EXPECT_TRUE(Has(report, "config/upgrades.json: upgrades[1].UpgradeName: missing")) << all;
}

// The bot's expected outcome: read with the level, its problems named like any other,
// and no more portals than the layout has.
TEST_F(ContentLibraryTest, ExpectedOutcomeIsReadAndChecked) {
    ContentFolder folder;
    // Builds a layout with exactly one portal gate around the given expectation, so a minPortals
    // of 1 is the highest that can be met and 2 is one too many.
    const auto level = [](const std::string& expected) {
        return R"({ "name": "L", "objects": [ { "id": "p", "template": "Marker" } ], "portalGates": ["p"],
                   "expected": )" +
               expected + " }";
    };
    // The well-formed one. It asks for a run that is not completed, so the value read differs from
    // a plain "true".
    folder.Write("levels/level01.json", level(R"({"completed": false, "minPortals": 1})"));
    folder.Write("levels/level02.json", level(R"({"completed": "yes", "portals": 1})"));
    folder.Write("levels/level03.json", level(R"({"minPortals": 2})"));
    folder.Write("levels/level04.json", level(R"({"minPortals": -1})"));
    folder.Write("levels/level05.json", level("true"));
    ContentReport report = Load(folder.root);
    const std::string all = All(report);
    EXPECT_TRUE(Has(report, "levels/level02.json: expected.completed: wrong type")) << all;
    EXPECT_TRUE(Has(report, "levels/level02.json: expected.portals: unknown field")) << all;
    EXPECT_TRUE(
        Has(report, "levels/level03.json: expected.minPortals: 2 is more than the layout's 1 portal gate"))
        << all;
    EXPECT_TRUE(Has(report, "levels/level04.json: expected.minPortals: must be 0 or more")) << all;
    EXPECT_TRUE(Has(report, "levels/level05.json: expected: expected an object")) << all;
    // Given only the file name, this fails on any problem at all reported for the good level.
    EXPECT_FALSE(Has(report, "levels/level01.json")) << all;
    // Only the well-formed one is kept.
    const auto& kept = ContentLibrary::Of(engine).Expectations();
    for (const char* broken : {"level02", "level03", "level04", "level05"})
        EXPECT_FALSE(kept.count(broken)) << broken;
    ASSERT_TRUE(kept.count("level01"));
    EXPECT_FALSE(kept.at("level01").completed);
    EXPECT_EQ(kept.at("level01").minPortals, 1);
}

TEST_F(ContentLibraryTest, AgeTablesMustCoverTheHighestAgeTheShopAndThePortalsReach) {
    ContentFolder folder;
    // Two ages; the shop sells starting age 2 and the layout has one portal: age 3 is reachable.
    folder.Write("config/ages.json",
                 R"({ "ages": [1, 2, 3], "Sliders": ["a", "b"], "SlidersFillArea": ["a", "b"],
      "SlidersVertical": ["a", "b"], "SlidersFillAreaVertical": ["a", "b"], "gunSprites": ["0", "1", "2", "3"],
      "CheckPoints": [1, 1], "GunLevels": [0, 1], "Years": [] })");
    folder.Write("levels/level01.json",
                 R"({ "name": "One Portal", "objects": [ { "id": "g", "template": "Marker" } ],
      "portalGates": ["g"] })");
    // The only layout: the shipped ones with two portals would reach an age further.
    for (const auto& entry : fs::directory_iterator(folder.root / "levels"))
        if (entry.path().filename() != "level01.json") fs::remove(entry.path());
    // The play order must shrink along with the folder, or the entries for the deleted files would
    // be reported as missing levels.
    folder.Write("config/game.json", R"({ "levels": ["level01"] })");
    folder.Write("config/upgrades.json",
                 R"({ "upgrades": [ { "UpgradeName": "InitialYear", "MaxValue": 2 } ] })");
    // The arithmetic behind the expected text: GunLevels has two entries, for ages 1 and 2.
    // InitialYear can be bought up to 2 and one portal adds 1, so play reaches age 3 and the table
    // is one entry short.
    ContentReport report = Load(folder.root);
    EXPECT_TRUE(Has(report, "config/ages.json: GunLevels: covers 2 ages, but play can reach age 3"))
        << All(report);
    EXPECT_TRUE(Has(report, "config/ages.json: Years: unknown field")) << All(report);
    // The table is reported as too short but is still kept as it was read.
    EXPECT_EQ(ContentLibrary::Of(engine).Ages().GunLevels, (std::vector<std::int32_t>{0, 1}));
}

TEST_F(ContentLibraryTest, EveryListPerWeaponLevelMustReachTheHighestWeaponLevel) {
    ContentFolder folder;
    // The last age gets a second checkpoint: one weapon level more than the models.
    std::ifstream in(folder.root / "config" / "ages.json");
    nlohmann::json ages = nlohmann::json::parse(in);
    // One more checkpoint in the last age raises the reachable weapon levels from
    // kWeaponLevelCount to one above it, while each template still lists a model for
    // kWeaponLevelCount.
    ages["CheckPoints"].back() = ages["CheckPoints"].back().get<int>() + 1;
    // The sprites get an entry as well to keep pace with the added level, so the shortage lies
    // with the templates alone.
    ages["gunSprites"].push_back("ui/extra");
    folder.Write("config/ages.json", ages.dump());
    ContentReport report = Load(folder.root);
    // Each of the four templates has a list per weapon level of its own, and each must get its own
    // line.
    for (const char* name : {"Weapon", "Projectile", "Rack Slot", "Bullet Pickup"})
        EXPECT_TRUE(Has(report, std::string("config/ages.json: GunLevels: the ages reach ") +
                                    std::to_string(kWeaponLevelCount + 1) +
                                    " weapon levels, but template \"" + name + "\" has " +
                                    std::to_string(kWeaponLevelCount)))
            << name << "\n"
            << All(report);
}

TEST_F(ContentLibraryTest, BrokenJsonAndMissingLevelFilesAreReported) {
    ContentFolder folder;
    folder.Write("levels/level02.json", "{ \"name\": ");
    fs::remove(folder.root / "levels" / "level03.json");
    ContentReport report = Load(folder.root);
    EXPECT_TRUE(Has(report, "levels/level02.json: is not valid JSON")) << All(report);
    // The index counts from 0, so levels[2] is the third entry, level03. Its problem is placed in
    // game.json, the file that names it, since there is no level file to point to.
    EXPECT_TRUE(Has(report, "config/game.json: levels[2]: no level file \"levels/level03.json\""))
        << All(report);
    EXPECT_FALSE(ContentLibrary::Of(engine).Levels().empty()) << "what loaded is still played";
}

// A game's start builds no template and no layout: each is built when first asked
// for, once, and its problems are logged then; the load itself reports what it read.
TEST_F(ContentLibraryTest, OnDemandContentIsBuiltWhenFirstAskedForAndItsProblemsLogged) {
    ContentFolder folder;
    // The files fail at different stages. Twin takes a name already in use, which the load itself
    // can see. Marker has a good name and a faulty component, level02 is cut off and level03 names
    // an unknown template; those three come to light only when they are built.
    folder.Write("templates/Marker.json", R"({ "name": "Marker", "components": [ { "type": "Nope" } ] })");
    folder.Write("templates/Twin.json", R"({ "name": "Money" })");
    folder.Write("levels/level02.json", "{ \"name\": ");
    folder.Write("levels/level03.json", R"({ "name": "Three", "objects": [ { "template": "Nothing" } ] })");
    CapturingLogSink log;
    // From here on, problems found while building go to this log, since the report is filled only
    // during Load. The log is a local and the engine outlives it, so the sink has to be taken out
    // again at the end.
    engine.GetLog().SetSink(&log);
    ContentLibrary& library = ContentLibrary::Of(engine);
    RegisterCoreTemplates(library);
    RegisterGateTemplates(library);
    ContentReport report;
    library.Load(folder.root, report, ContentLibrary::Building::OnDemand);
    // The baseline for the object counts below: after the first layout is built, the world must
    // hold over 50 objects more than this.
    const std::size_t objectsAfterLoad = engine.GetWorld().ObjectCount();
    EXPECT_TRUE(Has(report, "templates/Twin.json: name: duplicate template \"Money\"")) << All(report);
    EXPECT_EQ(report.Problems().size(), 1u) << "the rest waits until it is built\n" << All(report);
    // The broken level02 is counted, because at this point only the presence of its file has been
    // checked.
    EXPECT_EQ(library.LevelCount(), 12u) << "every configured level with a file is in the play order";
    EXPECT_EQ(log.CountErrors(), 0u);
    for (const char* name : {"Marker", "Money", "Weapon", "Stickman"})
        EXPECT_EQ(library.BuiltTemplate(name), nullptr) << name;

    int dressed = 0;
    // The callback is kept and runs for each layout as it is built, the tutorial included, so the
    // counter follows how many layouts have been built so far.
    library.DressLayouts([&dressed](SceneObject&) { ++dressed; });
    EXPECT_EQ(dressed, 0) << "nothing is built yet";
    const ObjectHandle first = library.Level(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "Level 01");
    EXPECT_TRUE(first->IsTemplate());
    EXPECT_GT(engine.GetWorld().ObjectCount(), objectsAfterLoad + 50) << "the layout is built now";
    EXPECT_NE(library.BuiltTemplate("Money"), nullptr) << "with the templates it copies";
    EXPECT_TRUE(log.ContainsError(
        "Content: templates/Marker.json: components[0].type: unknown component type \"Nope\""));
    EXPECT_EQ(library.BuiltTemplate("Stickman"), nullptr) << "level 01 has no stickmen";
    // Asking for one template builds the ones it copies first, so "Stickman" appears although
    // nobody asked for it by name.
    SceneObject* thrower = library.Template("Stickman Thrower");
    ASSERT_NE(thrower, nullptr);
    EXPECT_NE(library.BuiltTemplate("Stickman"), nullptr) << "built for the copy in \"Stickman Thrower\"";
    // The second request returns the same object, so nothing is built twice.
    EXPECT_EQ(library.Template("Stickman Thrower"), thrower);
    EXPECT_EQ(library.Template("Nothing"), nullptr);
    const std::size_t objectsAfterFirst = engine.GetWorld().ObjectCount();
    EXPECT_EQ(library.Level(0).Get(), first.Get()) << "built once";
    EXPECT_EQ(engine.GetWorld().ObjectCount(), objectsAfterFirst);
    // Asking for level 0 again neither rebuilt nor dressed it, and building single templates does
    // not count as a layout.
    EXPECT_EQ(dressed, 1);

    EXPECT_FALSE(library.Level(1)) << "a broken file builds nothing";
    EXPECT_TRUE(log.ContainsError("Content: levels/level02.json: is not valid JSON"));
    ASSERT_TRUE(library.Level(2)) << "a layout with problems still plays";
    EXPECT_TRUE(
        log.ContainsError("Content: levels/level03.json: objects[0].template: unknown template \"Nothing\""));
    // The play order has 12 entries, so 11 is the last valid index; one past it gives an empty
    // handle.
    EXPECT_FALSE(library.Level(12)) << "outside the play order";
    EXPECT_TRUE(library.Tutorial());
    // Level 0, level 2 and the tutorial make three. The unreadable level 1 and the index outside
    // the order add nothing.
    EXPECT_EQ(dressed, 3);
    // Levels() builds whatever is still unbuilt: 12 in the order less the broken one gives 11, and
    // with the tutorial the dressing has run 12 times.
    EXPECT_EQ(library.Levels().size(), 11u) << "the broken one is left out";
    EXPECT_EQ(dressed, 12) << "the eleven that build and the tutorial";
    // Must come before the log goes out of scope, as the engine lives on until the fixture is torn
    // down and would keep a pointer to a destroyed sink.
    engine.GetLog().SetSink(nullptr);
}

// A game's start learns the templates' names without building their documents; every
// file whose name that check cannot vouch for is parsed at the start as before, so its
// problem is reported then, in the same words, and an unusual but valid name still counts.
TEST_F(ContentLibraryTest, OnDemandStartReportsEveryTemplateFileWhoseNameIsNotPlain) {
    ContentFolder folder;
    folder.Write("templates/Broken.json", R"({ "name": )");
    folder.Write("templates/Anon.json", R"({ "tag": "x" })");
    folder.Write("templates/Number.json", R"({ "name": 7 })");
    folder.Write("templates/Blank.json", R"({ "name": "" })");
    folder.Write("templates/List.json", R"([ { "name": "Listed" } ])");
    // 300 nested arrays go past the limit of 256 levels. The name in front of them is fine, so the
    // file is refused for its depth alone.
    folder.Write("templates/Deep.json",
                 "{ \"name\": \"Deep\", \"x\": " + std::string(300, '[') + std::string(300, ']') + " }");
    // 1e400 is beyond even double precision, so the whole file is refused as one problem without a
    // path.
    folder.Write("templates/Huge.json", R"({ "name": "Huge", "layer": 1e400 })");
    folder.Write("templates/Twin.json", R"({ "name": "Marker" })");
    folder.Write("templates/Escaped.json", R"({ "name": "Mark\u0065d", "tag": "Gate" })");
    folder.Write("templates/Twice.json", R"({ "name": "First", "tag": "Gate", "name": "Twice" })");
    // The child's name stands before the top object's, so taking the first "name" in the text
    // would pick the wrong one.
    folder.Write("templates/Inner.json", R"({ "children": [ { "name": "Child" } ], "name": "Outer" })");
    ContentLibrary& library = ContentLibrary::Of(engine);
    RegisterCoreTemplates(library);
    RegisterGateTemplates(library);
    ContentReport report;
    library.Load(folder.root, report, ContentLibrary::Building::OnDemand);
    const std::string all = All(report);
    const char* expected[] = {
        "templates/Anon.json: name: missing: the template's name is required",
        "templates/Blank.json: name: missing: the template's name is required",
        "templates/Broken.json: is not valid JSON",
        "templates/Deep.json: nested deeper than 256 levels",
        "templates/Huge.json: a number is out of range",
        "templates/List.json: expected an object",
        "templates/Number.json: name: missing: the template's name is required",
        "templates/Twin.json: name: duplicate template \"Marker\"",
    };
    for (const char* line : expected) EXPECT_TRUE(Has(report, line)) << line << "\n" << all;
    // Eleven files were written and eight are at fault. The exact count shows that the other
    // three, Escaped, Twice and Inner, raise no problem.
    EXPECT_EQ(report.Problems().size(), std::size(expected)) << all;
    // The same words as a whole load's for the same files.
    Engine whole;
    ContentLibrary& wholeLibrary = ContentLibrary::Of(whole);
    RegisterCoreTemplates(wholeLibrary);
    RegisterGateTemplates(wholeLibrary);
    ContentReport wholeReport;
    wholeLibrary.Load(folder.root, wholeReport);
    // Checked in one direction only: the whole load also builds everything, so it may report more
    // than the start of an on-demand game does.
    for (const std::string& problem : report.Problems()) EXPECT_TRUE(Has(wholeReport, problem)) << problem;

    SceneObject* escaped = library.Template("Marked");
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(escaped->Tag(), "Gate");
    EXPECT_EQ(library.Template("First"), nullptr) << "of a repeated key the later one counts";
    ASSERT_NE(library.Template("Twice"), nullptr);
    EXPECT_EQ(library.Template("Twice")->Tag(), "Gate");
    EXPECT_EQ(library.Template("Child"), nullptr) << "only the top object's name names the template";
    ASSERT_NE(library.Template("Outer"), nullptr);
    // The child named "Child" became a part of "Outer" and not a template of its own.
    EXPECT_EQ(library.Template("Outer")->ChildCount(), 1);
    EXPECT_EQ(library.Template("Listed"), nullptr);
}

// A layout built on demand is the one a whole load builds.
TEST_F(ContentLibraryTest, OnDemandLayoutsMatchTheLayoutsOfAWholeLoad) {
    Load(EPOCH_SHIPPED_CONTENT_DIR);
    Engine other;
    ContentLibrary& onDemand = ContentLibrary::Of(other);
    RegisterCoreTemplates(onDemand);
    RegisterGateTemplates(onDemand);
    ContentReport report;
    ASSERT_TRUE(onDemand.Load(EPOCH_SHIPPED_CONTENT_DIR, report, ContentLibrary::Building::OnDemand))
        << All(report);
    // A reference to the list held by the other engine's library, so nothing is copied and its
    // objects can be compared directly.
    const std::vector<ObjectHandle>& whole = ContentLibrary::Of(engine).Levels();
    ASSERT_EQ(whole.size(), onDemand.LevelCount());
    // Writes an object as text, depth first: name, local position to six decimals, number of
    // components, then each child in the same form. Two layouts match when these texts match;
    // rotation, scale and field values are not part of it. It is a std::function captured by
    // reference because a lambda cannot otherwise call itself by name.
    const std::function<std::string(const SceneObject&)> shape = [&shape](const SceneObject& at) {
        const Vec3 p = at.GetTransform().LocalPosition();
        std::string text = at.Name() + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                           std::to_string(p.z) + "(" + std::to_string(at.Components().size());
        for (int i = 0; i < at.ChildCount(); ++i) text += " " + shape(*at.Child(i));
        return text + ")";
    };
    // Backwards, so the order of building differs from the whole load's.
    for (std::size_t i = whole.size(); i-- > 0;) {
        // The loop tests i before lowering it, so the body sees the last index first and 0 last,
        // and an empty list is never entered.
        const ObjectHandle built = onDemand.Level(i);
        ASSERT_TRUE(built) << i;
        EXPECT_EQ(shape(*built), shape(*whole[i])) << i;
    }
    // The tutorial is not one of the levels and has to be compared separately.
    EXPECT_EQ(shape(*onDemand.Tutorial()), shape(*ContentLibrary::Of(engine).Tutorial()));
}

TEST_F(ContentLibraryTest, OverridesReachTheCopiedComponentAndGatesListTheLayoutsOwnObjects) {
    ContentFolder folder;
    folder.Write("levels/level01.json", R"({
      "name": "Level 01",
      "objects": [
        { "id": "g0", "template": "Marker", "position": [1, 2, 3], "fields": { "TrackMarker": { "label": "first" } } },
        { "id": "g1", "template": "Marker", "active": false }
      ],
      "portalGates": ["g0", "g1"]
    })");
    ContentReport report = Load(folder.root);
    ASSERT_TRUE(report.Ok()) << All(report);
    SceneObject* layout = ContentLibrary::Of(engine).Levels()[0].Get();
    ASSERT_EQ(layout->ChildCount(), 2);
    EXPECT_EQ(layout->Child(0)->GetComponent<TrackMarker>()->label, "first");
    // The label was set on the copy in the layout. If the override had gone to the shared
    // template, every later copy would say "first" as well.
    EXPECT_EQ(ContentLibrary::Of(engine).Template("Marker")->GetComponent<TrackMarker>()->label, "")
        << "the template itself is untouched";
    EXPECT_FALSE(layout->Child(1)->ActiveSelf());
    auto* holder = layout->GetComponent<LevelHolder>();
    // The ids in portalGates are resolved to the layout's own children in the order listed. The
    // second one is placed inactive and is still found.
    ASSERT_EQ(holder->PortalGates.size(), 2u);
    EXPECT_EQ(holder->PortalGates[1].Get(), layout->Child(1));
}

TEST_F(ContentLibraryTest, TemplateFilesBuildTreesWithComponentsChildrenAndCopies) {
    ContentFolder folder;
    // "Arch" copies "Post", whose file sorts after it: templates build in dependency order.
    folder.Write("templates/Arch.json", R"({
      "name": "Arch", "tag": "Gate", "layer": 3, "position": [0, 1, 0], "scale": [2, 2, 2],
      "mesh": { "primitive": "Cylinder", "color": "#FF000080", "transparent": true },
      "components": [ { "type": "BoxCollider", "fields": { "size": [3, 2, 0.5], "isTrigger": true } },
                      { "type": "TrackMarker", "fields": { "label": "arch" } } ],
      "children": [
        { "name": "Label", "position": [0, 2, 0],
          "components": [ { "type": "TextLabel3D", "fields": { "text": "+5", "size": 2, "color": [0, 1, 0, 1], "weight": "Regular" } } ] },
        { "name": "Hidden", "active": false },
        { "template": "Post", "name": "Left Post", "position": [-1, 0, 0],
          "fields": { "TrackMarker": { "label": "left" } } },
        { "template": "Post" } ] })");
    // Same colour and transparency as "Arch" but another primitive, which sets up the shared
    // material check at the end: the mesh may differ and the material must still be one.
    folder.Write("templates/Post.json", R"({
      "name": "Post", "scale": [0.5, 3, 0.5], "mesh": { "primitive": "Box", "color": "#FF000080", "transparent": true },
      "components": [ { "type": "TrackMarker", "fields": { "label": "post" } } ] })");
    ContentReport report = Load(folder.root);
    ASSERT_TRUE(report.Ok()) << All(report);
    ContentLibrary& library = ContentLibrary::Of(engine);
    SceneObject* arch = library.Template("Arch");
    ASSERT_NE(arch, nullptr);
    EXPECT_TRUE(arch->IsTemplate());
    EXPECT_EQ(arch->Tag(), "Gate");
    EXPECT_EQ(arch->Layer(), 3);
    EXPECT_EQ(arch->GetTransform().LocalScale(), Vec3(2, 2, 2));
    auto* box = arch->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(box->Size(), Vec3(3, 2, 0.5f));
    EXPECT_EQ(arch->GetComponent<TrackMarker>()->label, "arch");
    ASSERT_EQ(arch->ChildCount(), 4);
    EXPECT_EQ(arch->Child(0)->Name(), "Label");
    EXPECT_EQ(arch->Child(0)->GetComponent<TextLabel3D>()->text, "+5");
    EXPECT_EQ(arch->Child(0)->GetComponent<TextLabel3D>()->color.g, 1.0f);
    EXPECT_EQ(arch->Child(0)->GetComponent<TextLabel3D>()->weight, FontWeight::Regular);  // bold unless asked
    EXPECT_FALSE(arch->Child(1)->ActiveSelf());
    EXPECT_EQ(arch->Child(2)->Name(), "Left Post");
    // Two copies of the same template: the override applies only to the copy that names it, and
    // the fourth child below still has the source's label.
    EXPECT_EQ(arch->Child(2)->GetComponent<TrackMarker>()->label, "left");
    EXPECT_EQ(arch->Child(2)->GetTransform().LocalPosition(), Vec3(-1, 0, 0));
    EXPECT_EQ(arch->Child(2)->GetTransform().LocalScale(), Vec3(0.5f, 3, 0.5f))
        << "unnamed keys keep the template's";
    // Without a name of its own, a copy goes by the template's.
    EXPECT_EQ(arch->Child(3)->Name(), "Post");
    EXPECT_EQ(arch->Child(3)->GetComponent<TrackMarker>()->label, "post");
    EXPECT_EQ(library.Template("Post")->GetComponent<TrackMarker>()->label, "post")
        << "the source is untouched";
    // One look, one shared material: copies draw in one instanced batch.
    auto* archLook = arch->GetComponent<MeshRenderer>();
    auto* postLook = arch->Child(2)->GetComponent<MeshRenderer>();
    ASSERT_TRUE(archLook && postLook);
    // Compares the pointers, so equal looks are not enough; both renderers must hold the very same
    // material.
    EXPECT_EQ(archLook->SharedMaterial(), postLook->SharedMaterial());
    EXPECT_EQ(archLook->SharedMaterial()->renderMode, RenderMode::Transparent);
    // The last two digits of "#FF000080" are the alpha: hexadecimal 80 is 128, and 128 / 255 is
    // about 0.5.
    EXPECT_FLOAT_EQ(archLook->SharedMaterial()->color.a, 128.0f / 255.0f);
    EXPECT_EQ(archLook->GetMesh()->Kind(), MeshKind::Cylinder);
}

TEST_F(ContentLibraryTest, TemplateFileProblemsNameTheFileAndPath) {
    ContentFolder folder;
    // All these faults are in one file, and each must be reported, so no fault may end the
    // reading. "#12345" has five digits, which is no colour form. The second child copies "Bad"
    // itself, which would never end if the builder followed it, and the last has neither a name
    // nor a template to take one from.
    folder.Write("templates/Bad.json", R"({
      "name": "Bad", "colour": 1, "layer": "top",
      "mesh": { "primitive": "Torus", "color": "#12345" },
      "components": [ { "type": "Cannon" }, { "fields": {} },
                      { "type": "BoxCollider", "fields": { "size": 2, "spin": true } } ],
      "children": [ { "template": "Nowhere" }, { "template": "Bad" }, 7, { "position": [0, 0, 0] } ] })");
    folder.Write("templates/Twin.json", R"({ "name": "Marker" })");
    folder.Write("templates/Anon.json", R"({ "tag": "x" })");
    folder.Write("templates/Broken.json", R"({ "name": )");
    ContentReport report = Load(folder.root);
    const std::string all = All(report);
    const char* expected[] = {
        "templates/Bad.json: colour: unknown field",
        "templates/Bad.json: layer: wrong type",
        "templates/Bad.json: mesh.primitive: unknown value \"Torus\"",
        "templates/Bad.json: mesh.color: wrong type",
        "templates/Bad.json: components[0].type: unknown component type \"Cannon\"",
        "templates/Bad.json: components[1].type: missing",
        "templates/Bad.json: components[2].fields.size: wrong type",
        "templates/Bad.json: components[2].fields.spin: unknown field",
        "templates/Bad.json: children[0].template: unknown template \"Nowhere\"",
        "templates/Bad.json: children[1].template: template \"Bad\" contains itself",
        "templates/Bad.json: children[2]: expected an object",
        "templates/Bad.json: children[3].name: missing",
        "templates/Twin.json: name: duplicate template \"Marker\"",
        "templates/Anon.json: name: missing",
        "templates/Broken.json: is not valid JSON",
    };
    // Reports the missing line together with all the problems found, so a changed wording can be
    // seen at once.
    for (const char* line : expected) EXPECT_TRUE(Has(report, line)) << line << "\n" << all;
    EXPECT_NE(ContentLibrary::Of(engine).Template("Bad"), nullptr) << "what could be read still loads";
}

TEST_F(ContentLibraryTest, AnAnimatorsCullingModeIsReadAndAnUnknownOneOrANegativeRadiusKeepsTheDefault) {
    ContentFolder folder;
    folder.Write("templates/Culled.json", R"({ "name": "Culled",
      "components": [ { "type": "Animator", "fields": { "controller": "anim/coin.json",
                        "cullingMode": "CullUpdateTransforms", "cullingRadius": 2.5 } } ] })");
    // Both values are refused, yet the component itself is still added, and each refused field
    // stays at its default.
    folder.Write("templates/Odd.json", R"({ "name": "Odd",
      "components": [ { "type": "Animator", "fields": { "cullingMode": "WhenFar", "cullingRadius": -3 } } ] })");
    ContentReport report = Load(folder.root);
    EXPECT_TRUE(Has(report,
                    "templates/Odd.json: components[0].fields.cullingRadius: must be a finite number of 0 or "
                    "more; ignored"))
        << All(report);
    EXPECT_TRUE(Has(report,
                    "templates/Odd.json: components[0].fields.cullingMode: unknown value \"WhenFar\" "
                    "(one of: AlwaysAnimate, CullUpdateTransforms)"))
        << All(report);
    ContentLibrary& library = ContentLibrary::Of(engine);
    const auto* culled = library.Template("Culled")->GetComponent<Animator>();
    ASSERT_NE(culled, nullptr);
    EXPECT_EQ(culled->cullingMode, AnimatorCullingMode::CullUpdateTransforms);
    EXPECT_FLOAT_EQ(culled->cullingRadius, 2.5f);
    // The controller file comes from the shipped folder that was copied, so this shows that the
    // path is resolved inside the content root.
    EXPECT_NE(culled->Controller(), nullptr);
    const auto* odd = library.Template("Odd")->GetComponent<Animator>();
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->cullingMode, AnimatorCullingMode::AlwaysAnimate);
    EXPECT_FLOAT_EQ(odd->cullingRadius, 1.0f) << "a negative sphere keeps the default";

    // Shipped: what only the picture reads of its posed children culls; the weapon's rigs,
    // whose own placement carries the muzzle, do not.
    for (const char* name : {"Stickman", "Money", "CalendarPage", "StackablePage"}) {
        // Adds the template's name to any failure inside the loop, which would otherwise not say
        // which one failed.
        SCOPED_TRACE(name);
        const auto* animator = library.Template(name)->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->cullingMode, AnimatorCullingMode::CullUpdateTransforms);
    }
    for (const char* rig : {"Gun Rig", "Sling Rig"}) {
        SCOPED_TRACE(rig);
        const auto* animator = library.Template("Weapon")->FindChild(rig)->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->cullingMode, AnimatorCullingMode::AlwaysAnimate);
    }
}

TEST_F(ContentLibraryTest, TemplateModelsBecomeChildrenAndTheirProblemsAreReported) {
    ContentFolder folder;
    // The text starts with "glTF", the four bytes that open a real binary glTF file, so a check of
    // the opening alone would let it through.
    folder.Write("models/broken.glb", "glTF but not really");
    folder.Write("templates/Looked.json", R"({
      "name": "Looked", "model": "models/gate-positive.glb",
      "children": [ { "node": "Gate/Panel", "tag": "Gate", "children": [ { "name": "Label" } ] },
                    { "name": "After" } ] })");
    // Each child covers one way to fail: an unreadable file, a path that leaves the content
    // folder, a value that is no text, and a node the model lacks. The path with ".." is refused
    // for its form, and the message gives that rule instead of "file not found".
    folder.Write("templates/BadModels.json", R"({
      "name": "BadModels", "model": "models/nothing.glb",
      "children": [ { "name": "A", "model": "models/broken.glb" },
                    { "name": "B", "model": "../content/models/coin.glb" },
                    { "name": "C", "model": 3 },
                    { "name": "D", "model": "models/coin.glb",
                      "children": [ { "node": "Coin/Rim" } ] } ] })");
    ContentReport report = Load(folder.root);
    const std::string all = All(report);
    const char* expected[] = {
        "templates/BadModels.json: model: models/nothing.glb file not found",
        "templates/BadModels.json: children[0].model: models/broken.glb is not a valid glTF binary file",
        "templates/BadModels.json: children[1].model: ../content/models/coin.glb a model is named by a path "
        "inside the content folder",
        "templates/BadModels.json: children[2].model: wrong type",
        "templates/BadModels.json: children[3].children[0].node: the model has no node \"Coin/Rim\"",
    };
    for (const char* line : expected) EXPECT_TRUE(Has(report, line)) << line << "\n" << all;
    // "Looked" is loaded together with the broken ones and must stay free of problems.
    EXPECT_FALSE(Has(report, "Looked.json")) << all;

    // The model's tree comes first, then the authored children; the node child adds to the model's node.
    SceneObject* looked = ContentLibrary::Of(engine).Template("Looked");
    ASSERT_NE(looked, nullptr);
    // Two children and not three: the entry with "node" adds its tag and label to a node of the
    // model instead of becoming an object of its own.
    ASSERT_EQ(looked->ChildCount(), 2);
    EXPECT_EQ(looked->Child(0)->Name(), "Gate");
    EXPECT_EQ(looked->Child(1)->Name(), "After");
    SceneObject* panel = looked->Child(0)->FindChild("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Tag(), "Gate");
    EXPECT_NE(panel->FindChild("Label"), nullptr);
    auto* look = panel->GetComponent<MeshRenderer>();
    ASSERT_NE(look, nullptr);
    // The panel keeps the model's own material, as the template file says nothing about its look.
    EXPECT_EQ(look->SharedMaterial()->renderMode, RenderMode::Transparent);
}

TEST_F(ContentLibraryTest, MergedModelsDrawAsOneMeshAndModelMeshesDrawOnTheirObject) {
    ContentFolder folder;
    folder.Write("templates/Armed.json", R"({
      "name": "Armed", "merge": true,
      "children": [ { "name": "Hand", "model": "models/hand-right.glb" },
                    { "name": "Weapon", "position": [0, 1, 0], "scale": [2, 2, 2], "model": "models/weapon-gun-1.glb" },
                    { "name": "Bullet Preview", "active": false, "model": "models/bullet-12.glb" } ] })");
    // Takes only the mesh from the model and gives the colour itself. The child asks for a node
    // without a mesh, which is reported while the parent still gets its own.
    folder.Write("templates/Banded.json", R"({
      "name": "Banded", "mesh": { "model": "models/layer-rubber-band.glb", "color": "#46D36E80", "transparent": true },
      "children": [ { "name": "Missing", "mesh": { "model": "models/coin.glb", "node": "Rim" } } ] })");
    ContentReport report = Load(folder.root);
    ASSERT_FALSE(Has(report, "Armed.json")) << All(report);
    // A mesh from a model on the object itself: the template's colour, the model's resting weight.
    EXPECT_TRUE(Has(report, "templates/Banded.json: children[0].mesh.node: the model has no mesh at \"Rim\""))
        << All(report);
    const SceneObject* banded = ContentLibrary::Of(engine).Template("Banded");
    ASSERT_NE(banded, nullptr);
    const auto* band = banded->GetComponent<MeshRenderer>();
    ASSERT_NE(band, nullptr);
    // "Stretch" is the mesh's first blend shape, and the weight of 100 comes from the model, since
    // the template sets none.
    EXPECT_EQ(band->GetMesh()->BlendShapeIndex("Stretch"), 0);
    EXPECT_FLOAT_EQ(band->BlendShapeWeight(0), 100);
    EXPECT_EQ(band->SharedMaterial()->renderMode, RenderMode::Transparent);
    EXPECT_EQ(band->SharedMaterial()->color, Color::FromHex(0x46D36E80));
    SceneObject* armed = ContentLibrary::Of(engine).Template("Armed");
    ASSERT_NE(armed, nullptr);
    auto* merged = armed->GetComponent<MeshRenderer>();
    ASSERT_NE(merged, nullptr);
    // The first "Hand" is the child written in the template and the second is the model's root
    // node below it, so the path has both.
    const MeshRenderer* hand = armed->FindDescendant("Hand/Hand")->GetComponent<MeshRenderer>();
    const MeshRenderer* weapon = armed->FindDescendant("Weapon/Weapon")->GetComponent<MeshRenderer>();
    const MeshRenderer* bullet = armed->FindDescendant("Bullet Preview/Bullet")->GetComponent<MeshRenderer>();
    // The hand and the weapon are baked in; the hidden bullet keeps its own renderer.
    EXPECT_EQ(merged->GetMesh()->VertexCount(),
              hand->GetMesh()->VertexCount() + weapon->GetMesh()->VertexCount());
    // The pieces stay in the tree but stop drawing, or the hand and the weapon would be drawn
    // twice, once alone and once in the merged mesh.
    EXPECT_FALSE(hand->Enabled());
    EXPECT_FALSE(weapon->Enabled());
    EXPECT_TRUE(bullet->Enabled());
    // Baked at the weapon's placement: its highest vertex sits 1 + 2 x its own height up.
    float top = -1e9f, weaponTop = -1e9f;
    // The weapon is raised by 1 and scaled by 2, so a vertex at height 0.5 in its own mesh ends up
    // at 1 + 2 x 0.5 = 2. The merged mesh's highest point can stand for the weapon's because the
    // hand stays below it.
    for (const Vec3& p : merged->GetMesh()->Positions()) top = std::max(top, p.y);
    for (const Vec3& p : weapon->GetMesh()->Positions()) weaponTop = std::max(weaponTop, p.y);
    EXPECT_NEAR(top, 1 + 2 * weaponTop, 1e-4f);
}

// A run nothing draws merges as a seen one does, pieces off and the top drawing, but
// bakes no geometry.
TEST_F(ContentLibraryTest, AnUnseenRunMergesWithoutBakingTheMesh) {
    ContentFolder folder;
    folder.Write("templates/Armed.json", R"({
      "name": "Armed", "merge": true,
      "children": [ { "name": "Hand", "model": "models/hand-right.glb" },
                    { "name": "Bullet Preview", "active": false, "model": "models/bullet-12.glb" } ] })");
    // Has to be set before the load, because merging is part of building the template and that is
    // when the choice to bake is made.
    RenderWorld::Of(engine).SetUnseen(true);
    ContentReport report = Load(folder.root);
    ASSERT_FALSE(Has(report, "Armed.json")) << All(report);
    SceneObject* armed = ContentLibrary::Of(engine).Template("Armed");
    ASSERT_NE(armed, nullptr);
    const auto* merged = armed->GetComponent<MeshRenderer>();
    ASSERT_NE(merged, nullptr);
    // Without a baked mesh the renderer is still there and enabled, so code that looks for it or
    // checks its state gets the same answer as in a drawn run.
    EXPECT_EQ(merged->GetMesh(), nullptr);
    EXPECT_TRUE(merged->Enabled());
    EXPECT_FALSE(armed->FindDescendant("Hand/Hand")->GetComponent<MeshRenderer>()->Enabled());
    EXPECT_TRUE(armed->FindDescendant("Bullet Preview/Bullet")->GetComponent<MeshRenderer>()->Enabled());
}

TEST_F(ContentLibraryTest, WorldsMustDressEveryAgeWithModelsThatLoad) {
    ContentFolder folder;
    // Two worlds stand where eight are expected. The first has a prop that loads and one that does
    // not, so the index in props[1] matters; the second has an empty list, which counts as
    // missing.
    folder.Write("config/worlds.json", R"({
      "layout": { "nearSide": 4, "step": 0 },
      "worlds": [ { "name": "Stone", "props": ["models/prop-tree.glb", "models/nothing.glb"] },
                  { "name": "Bare", "props": [] } ] })");
    ContentReport report = Load(folder.root);
    const char* expected[] = {
        "config/worlds.json: worlds: has 2 worlds, expected one per age (8)",
        "config/worlds.json: worlds[1].props: missing",
        "config/worlds.json: layout.step: must be above 0",
        "config/worlds.json: layout.nearSide: must be 10 or more",
        "config/worlds.json: worlds[0].props[1]: models/nothing.glb file not found",
    };
    for (const char* line : expected) EXPECT_TRUE(Has(report, line)) << line << "\n" << All(report);
}

// Every prop of every age's track world stands clear of the road (6 units wide, its
// path swinging up to 2 units aside), so none stands on it or in the camera's view of it.
TEST_F(ContentLibraryTest, ShippedWorldsKeepTheirPropsOffTheRoad) {
    ContentReport report = Load(EPOCH_SHIPPED_CONTENT_DIR);
    ASSERT_TRUE(report.Ok()) << All(report);
    // An empty scene is loaded so that the objects made here have a scene to live in, without
    // anything a game scene would add.
    engine.Scenes().RegisterScene("Empty", [](Engine&) {});
    engine.Scenes().LoadScene("Empty");
    SceneObject* holder = engine.GetWorld().CreateObject("EnvironmentsManager");
    auto* manager = holder->AddComponent<EnvManager>();
    BuildAgeEnvironments(engine, *manager, *holder->AddComponent<EffectEnvironmets>());
    const std::size_t ages = ContentLibrary::Of(engine).Ages().GunLevels.size();
    ASSERT_EQ(manager->allEnvironmentsForRenderer.size(), ages);
    // The main camera's list is one shorter than the list for the renderer, which is why the loop
    // below stops at the last age but one.
    ASSERT_EQ(manager->allEnvironmentsForMainCam.size(), ages - 1);
    EXPECT_EQ(manager->TempGunPreview.size(), static_cast<std::size_t>(kWeaponLevelCount));
    for (std::size_t age = 0; age + 1 < ages; ++age) {
        SceneObject* world = manager->allEnvironmentsForMainCam[age].Get();
        ASSERT_NE(world, nullptr);
        // Showing the world has to come first: before that there is no "Props" child to find.
        world->SetActive(true);  // the props are made when the world is first shown
        SceneObject* props = world->FindChild("Props");
        ASSERT_NE(props, nullptr);
        const auto* renderer = props->GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->GetMesh()) << world->Name();
        const Mat4& placement = props->GetTransform().LocalToWorld();
        float nearest = 1e9f;
        // The vertices are in the mesh's own space and must be placed in the world before
        // measuring. The smallest absolute x over all of them is the distance of the nearest point
        // from the centre line, on either side.
        for (const Vec3& p : renderer->GetMesh()->Positions())
            nearest = std::min(nearest, std::fabs(placement.MultiplyPoint(p).x));
        // Half of the 6 unit road is 3, and the path may move 2 to the side, so the road reaches 5
        // at most; the bound of 6 leaves a unit to spare.
        EXPECT_GT(nearest, 6.0f) << world->Name();
        // Hidden again, so only one world is shown at a time.
        world->SetActive(false);
    }
}

TEST_F(ContentLibraryTest, ShippedLayoutsCarryAGentleTrackWithinTheLateralLimits) {
    ContentReport report = Load(EPOCH_SHIPPED_CONTENT_DIR);
    ASSERT_TRUE(report.Ok()) << All(report);
    ContentLibrary& library = ContentLibrary::Of(engine);
    // A copy of the list, so adding the tutorial does not change the library's own levels.
    std::vector<ObjectHandle> layouts = library.Levels();
    layouts.push_back(library.Tutorial());
    const ClampVariable& limits = *library.PlatformLimits();
    for (const ObjectHandle& layout : layouts) {
        ASSERT_TRUE(layout);
        auto* track = layout->GetComponent<TrackPath>();
        ASSERT_TRUE(track && track->path) << layout->Name();
        const Path& path = *track->path;
        EXPECT_GE(path.Length(), 150) << layout->Name();
        EXPECT_LE(path.Length(), 600) << layout->Name();
        for (int i = 0; i <= 200; ++i) {
            // Takes 201 points from 0 to 1 with both ends included. On the longest permitted track
            // of 600 that is about one every 3 units.
            const Vec3 at = path.PositionAtPercent(i / 200.0);
            EXPECT_GE(at.x, limits.MinValue) << layout->Name() << " at " << i;
            EXPECT_LE(at.x, limits.MaxValue) << layout->Name() << " at " << i;
            // For a direction of length 1 this keeps the track within about 26 degrees of straight
            // ahead, which also rules out any stretch that runs backwards.
            EXPECT_GT(path.TangentAtPercent(i / 200.0).z, 0.9f)
                << layout->Name() << ": gently, always forward";
        }
    }
}

TEST_F(ContentLibraryTest, TheTrackBecomesASharedPathOnTheLayoutAndItsCopies) {
    ContentFolder folder;
    folder.Write("levels/level01.json", R"({
      "name": "Level 01",
      "track": { "points": [[0, 0, 0], [1, 0, 50], [0, 0, 100]] },
      "objects": []
    })");
    ContentReport report = Load(folder.root);
    ASSERT_TRUE(report.Ok()) << All(report);
    SceneObject* layout = ContentLibrary::Of(engine).Levels()[0].Get();
    auto* track = layout->GetComponent<TrackPath>();
    ASSERT_TRUE(track && track->path);
    EXPECT_EQ(track->path->ControlPoints().size(), 3u);
    // A position of 1 is the end of the path, so it must give the last control point, at z 100.
    EXPECT_NEAR(track->path->PositionAtPercent(1).z, 100, 1e-4);
    engine.Scenes().RegisterScene("S", [](Engine&) {});
    engine.Scenes().LoadScene("S");
    SceneObject* copy = engine.GetWorld().Instantiate(*layout);
    // Compares the pointers: a copied layout refers to the same path as its template, so changing
    // the path of one would change the other.
    EXPECT_EQ(copy->GetComponent<TrackPath>()->path, track->path);
}

// One faulty track and the problem it must cause. The name becomes part of the test's name, track
// is JSON pasted into a level file as it stands, and expected is the message without the file's
// name in front.
struct TrackProblem {
    const char* name;
    const char* track;
    const char* expected;
};

// Joins the fixture, with its Load and Has, to the parameter of each case.
class TrackProblems : public ContentLibraryTest, public ::testing::WithParamInterface<TrackProblem> {};

TEST_P(TrackProblems, AreReportedWithTheFileAndPathAndLeaveNoTrack) {
    ContentFolder folder;
    folder.Write("levels/level02.json",
                 std::string(R"({ "name": "Level 02", "objects": [], "track": )") + GetParam().track + " }");
    ContentReport report = Load(folder.root);
    EXPECT_TRUE(Has(report, std::string("levels/level02.json: ") + GetParam().expected)) << All(report);
    // Levels()[1] is level02. The layout is still built in spite of its faulty track, only without
    // a TrackPath.
    EXPECT_EQ(ContentLibrary::Of(engine).Levels()[1]->GetComponent<TrackPath>(), nullptr);
}

// A single point and two equal points give the same message, because the rule counts distinct
// points: a path of no length has no direction. The names may hold only letters, digits and
// underscores, as they end up in the tests' names.
INSTANTIATE_TEST_SUITE_P(
    Track, TrackProblems,
    ::testing::Values(TrackProblem{"NotAnObject", "[[0, 0, 0], [0, 0, 10]]",
                                   "track: wrong type: expected an object"},
                      TrackProblem{"NoPoints", "{}", "track.points: missing"},
                      TrackProblem{"UnknownKey", R"({ "points": [[0, 0, 0], [0, 0, 10]], "width": 6 })",
                                   "track.width: unknown field"},
                      TrackProblem{"BadPoint", R"({ "points": [[0, 0, 0], [0, "up", 10]] })",
                                   "track.points[1]: wrong type: expected [x, y, z]"},
                      TrackProblem{"OnePoint", R"({ "points": [[0, 0, 0]] })",
                                   "track.points: needs at least two distinct points"},
                      TrackProblem{"RepeatedPoint", R"({ "points": [[0, 0, 5], [0, 0, 5]] })",
                                   "track.points: needs at least two distinct points"}),
    [](const ::testing::TestParamInfo<TrackProblem>& param) { return std::string(param.param.name); });

// Content as a hostile or careless author could write it: each is a problem
// `validate` names, never an abort or a hang.
TEST_F(ContentLibraryTest, HostileValuesAreProblemsNotCrashes) {
    ContentFolder folder;
    folder.Write("levels/level01.json", R"({ "name": 5, "objects": [] })");
    // 1e400 does not fit a double, so the file as a whole is refused. The 1e39 used further down
    // does fit one but is above the largest float, about 3.4e38, so it is reported with the path
    // of its field.
    folder.Write("levels/level02.json",
                 R"({ "name": "L2", "objects": [ { "template": "Marker", "position": [1e400, 0, 0] } ] })");
    fs::remove(folder.root / "levels" / "level03.json");
    // A named pipe in place of the file. Opening one for reading waits until something opens it
    // for writing, so a loader that did not look at the kind of file first would hang here.
    ASSERT_EQ(::mkfifo((folder.root / "levels" / "level03.json").c_str(), 0600), 0);
    // 18446744073709551615 is 2 to the power of 64 less 1: a valid whole number in JSON, but too
    // large for the field that is to hold it.
    folder.Write("config/upgrades.json", R"({ "upgrades": [
        { "UpgradeName": "Income", "upgradeValues": [1, 1e39], "MaxValue": -1e39 },
        { "UpgradeName": "Power", "UpgradeMaxLevel": 18446744073709551615 } ] })");
    folder.Write("templates/Hostile.json",
                 R"({ "name": "Hostile", "position": [1e39, 0, 0], "children": [ { "name": 5 } ] })");
    // Each of the 200 rounds opens an array and an object, so the nesting goes about 400 levels
    // deep. Nothing below asks for a message about this file; the point is that Load returns.
    std::string deep = R"({ "name": "Deep")";
    for (int i = 0; i < 200; ++i) deep += R"(, "children": [ { "name": "n")";
    for (int i = 0; i < 200; ++i) deep += " } ]";
    folder.Write("templates/Deep.json", deep + " }");
    ContentReport report = Load(folder.root);
    const std::string all = All(report);
    EXPECT_TRUE(Has(report, "levels/level01.json: name: missing: a text is required")) << all;
    EXPECT_TRUE(Has(report, "levels/level02.json: a number is out of range")) << all;
    EXPECT_TRUE(Has(report, "levels/level03.json: cannot be read: not a regular file")) << all;
    EXPECT_TRUE(Has(report,
                    "config/upgrades.json: upgrades[0].upgradeValues[1]: wrong type: expected a number "
                    "in the float range"))
        << all;
    EXPECT_TRUE(Has(report, "config/upgrades.json: upgrades[0].MaxValue: wrong type")) << all;
    EXPECT_TRUE(Has(report,
                    "config/upgrades.json: upgrades[1].UpgradeMaxLevel: wrong type: expected a whole "
                    "number in range"))
        << all;
}

}  // namespace
}  // namespace epoch
