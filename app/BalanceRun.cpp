// `epoch-runner balance`: every level played headless by the bot, once by a player who
// never buys and once by a greedy buyer, in fresh data folders; the figures go to
// balance.csv and balance.png.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/BalanceReport.h"
#include "app/GameApp.h"
#include "content/ContentLibrary.h"
#include "content/templates/CoreTemplates.h"
#include "content/templates/GateTemplates.h"
#include "core/Constants.h"
#include "core/GameController.h"
#include "core/InGameEventController.h"
#include "core/LevelHolder.h"
#include "core/LevelManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/FontMetrics.h"
#include "player/AgeController.h"
#include "player/AutoplayBot.h"
#include "player/ContactTrace.h"
#include "player/ShotTrace.h"
#include "progress/ProgressTrace.h"
#include "track/GateController.h"
#include "track/GateEvents.h"

namespace epoch {

namespace {

// The longest one level may take before the run counts it as not completed.
constexpr double kLevelSecondsLimit = 180;

// The counters of the level being played; reset at each start.
struct LevelCounters {
    // Hits and purchases are missing here because their sources keep running totals;
    // PlayForBalance takes differences of those instead.
    long long shots = 0;
    int gates[3] = {0, 0, 0};  // by GateBuffType
    int pages = 0;
    int portals = 0;
};

// Counts calls and ignores what was shot. It holds a reference, so the counters must live for as
// long as shots are reported.
class CountingShots final : public ShotTrace {
public:
    explicit CountingShots(LevelCounters& into) : counters(into) {}
    void Shot(long long, std::int32_t, float, std::uint64_t) override { ++counters.shots; }

private:
    LevelCounters& counters;
};

class CountingPages final : public ProgressTrace {
public:
    explicit CountingPages(LevelCounters& into) : counters(into) {}
    void Write(std::string_view line) override {
        // Relies on the exact start of the progress line. If that wording changes, pages silently
        // stay at 0.
        if (line.starts_with("page torn ")) ++counters.pages;
    }

private:
    LevelCounters& counters;
};

// Hears the gates taken and the portals passed; kept across scene loads.
class BalanceListener : public Component {
public:
    EPOCH_COMPONENT(BalanceListener)

    LevelCounters* counters = nullptr;

    void Taken(GateController*, GateBuffType type, float) {
        const int index = static_cast<int>(type);
        // The pointer is set only after AddComponent returns, so it may still be null here. The
        // range test keeps a type outside the three counted ones from writing past the array.
        if (counters && index >= 0 && index < 3) ++counters->gates[index];
    }
    void Portal() {
        if (counters) ++counters->portals;
    }

protected:
    void OnEnable() override {
        GateController::Events(GetEngine()).OnGateTaken.Subscribe(this, &BalanceListener::Taken);
        InGameEventController::Events(GetEngine()).OnPortalAcquired.Subscribe(this, &BalanceListener::Portal);
    }
    // Mirrors OnEnable: each subscription needs its counterpart here, or the event would keep
    // calling a disabled listener.
    void OnDisable() override {
        GateController::Events(GetEngine()).OnGateTaken.Unsubscribe(this, &BalanceListener::Taken);
        InGameEventController::Events(GetEngine())
            .OnPortalAcquired.Unsubscribe(this, &BalanceListener::Portal);
    }
};

// Information lines stay quiet; errors still reach the console.
class ErrorsOnlySink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override {
        // A string_view need not end in a null character, so its length is passed along with the
        // pointer.
        if (level == LogLevel::Error)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
};

// A fresh folder under the system's temporary folder, removed when done.
class TemporaryFolder {
public:
    // Leaves path empty when no folder could be made; users must test for that.
    TemporaryFolder() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "epoch-balance-XXXXXX").string();
        if (error) pattern = "/tmp/epoch-balance-XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    // Uses the error_code overload, so a file that cannot be deleted does not throw from the
    // destructor.
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string path;
};

}  // namespace

// Plays the levels in one session and fills a row in three stages: at the start press, at the
// level's end, and once the money is banked. The row index moves on only in the last stage. The
// result has one row per entry of order, even when the run stops early, and Balance relies on that
// when it pairs the buyers' rows.
std::vector<BalanceRow> GameApp::PlayForBalance(const std::string& buyerName,
                                                const std::vector<std::string>& order) {
    std::vector<BalanceRow> rows(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows[i].level = order[i];
        rows[i].buyer = buyerName;
    }
    Engine& e = *engine;
    ErrorsOnlySink quiet;
    // The sink is a local object, so it has to be taken out of the log again before this function
    // returns.
    e.GetLog().SetSink(&quiet);
    Boot();
    AudioSystem::Of(e).SetUnheard(true);
    ContentLibrary& content = ContentLibrary::Of(e);
    std::map<std::string, std::string> namesById;
    if (SceneObject* tutorial = content.Tutorial().Get())
        namesById[content.Config().tutorialLevel] = tutorial->Name();
    // Stops at the shorter of the two lists, as an id and its layout are matched by position. A
    // layout that cannot be had gets no name here, and its row shows the id instead.
    for (std::size_t i = 0; i < content.Config().levels.size() && i < content.Levels().size(); ++i)
        if (SceneObject* layout = content.Levels()[i].Get())
            namesById[content.Config().levels[i]] = layout->Name();
    for (BalanceRow& row : rows) row.name = namesById.count(row.level) ? namesById[row.level] : row.level;

    LevelCounters counters;
    // The counting services are in place before the first scene is loaded, so nothing played goes
    // uncounted.
    e.Services().Add<ShotTrace>(std::make_unique<CountingShots>(counters));
    e.Services().Add<ProgressTrace>(std::make_unique<CountingPages>(counters));
    auto& contacts = e.Services().Add(std::make_unique<ContactTrace>());
    contacts.printLines = false;
    AutoplayBot bot(e, static_cast<int>(order.size()),
                    buyerName == "greedy" ? AutoplayBot::Buyer::Greedy : AutoplayBot::Buyer::None);
    e.Scenes().LoadScene(Constants::HAND_OVER_SCENE);

    // The state of the loop: inLevel runs from the start press to the end of the level,
    // awaitingBank from there until the level number rises. The values ending in AtStart are the
    // baselines for the differences stored in a row.
    bool listening = false;
    std::size_t current = 0;  // the row of the level being played
    bool inLevel = false;
    bool awaitingBank = false;
    double startedAt = 0;
    long long hitsAtStart = 0;
    int purchasesAtStart = 0;
    float bankedAtStart = 0;
    std::int32_t levelNumberAtStart = 0;
    AutoplayBot::Stage previous = bot.CurrentStage();
    // A last resort that ends the loop if the bot never finishes: (180 + 10) * 60 = 11400 frames
    // per level, plus one level's worth to spare. Ten levels give 125400 frames.
    const std::int64_t frameLimit = static_cast<std::int64_t>((kLevelSecondsLimit + 10) * 60) *
                                    static_cast<std::int64_t>(order.size() + 1);

    // Completes the row of a finished level once its money has arrived, then moves on to the next
    // row. It does nothing while no level is waiting, so it can be called on every frame.
    const auto bankIfDone = [&](GameController& game) {
        if (!awaitingBank) return;
        // Banking raises the level number (completing the tutorial marks it played at once, before banking).
        if (game.playerData.level == levelNumberAtStart) return;
        BalanceRow& row = rows[current];
        row.moneyBanked = game.playerData.totalCollectable;
        row.moneyEarned = row.moneyBanked - bankedAtStart;
        row.highScore = game.playerData.highScoreZPosition;
        awaitingBank = false;
        ++current;
    };

    for (std::int64_t frame = 1; frame <= frameLimit; ++frame) {
        // The bot acts before the tick, and its answer is used only at the bottom of the loop, so
        // that its final stage is still recorded.
        const bool going = bot.Frame(frame);
        GameController* game = GameController::Instance(e);
        // Created once, when the level scene is first active. Keeping it across loads saves
        // subscribing again for each level.
        if (!listening && e.Scenes().ActiveSceneName() == Constants::LEVEL_BASE) {
            SceneObject* host = e.GetWorld().CreateObject("Balance Listener");
            e.GetWorld().KeepAcrossLoads(host);
            host->AddComponent<BalanceListener>()->counters = &counters;
            listening = true;
        }
        const AutoplayBot::Stage stage = bot.CurrentStage();
        // Must come before the start test below: it closes the previous row and advances current,
        // so that a new level does not overwrite it.
        if (game) bankIfDone(*game);
        // Reacts to the change into Running, not to the stage itself, so a level is set up once
        // and not on each of its frames.
        if (stage == AutoplayBot::Stage::Running && previous != AutoplayBot::Stage::Running && game &&
            current < rows.size()) {
            // The start press was taken: the level is on.
            counters = LevelCounters{};
            hitsAtStart = contacts.targetHits;
            startedAt = e.GetTime().GameTime();
            BalanceRow& row = rows[current];
            row.played = true;
            // The layout really played, by its name.
            if (LevelManager* levels = game->Object().GetComponent<LevelManager>())
                if (LevelHolder* layout = levels->CurrentLevel())
                    for (const auto& [id, name] : namesById)
                        if (name == layout->Object().Name()) {
                            // The planned id gives way to the layout that was found, so Check
                            // applies the expectation of the level actually played.
                            row.level = id;
                            row.name = name;
                        }
            // Purchases() is a running total. If it stood at 3 at the previous start and is 5 now,
            // this level's start screen saw 2. The baseline may be moved only after the
            // subtraction.
            row.purchases = bot.Purchases() - purchasesAtStart;
            purchasesAtStart = bot.Purchases();
            row.ageStart = game->playerData.currentAgeIndex;
            bankedAtStart = game->playerData.totalCollectable;
            // bankIfDone waits for the number to differ from this one.
            levelNumberAtStart = game->playerData.level;
            inLevel = true;
        }
        const bool ended = stage == AutoplayBot::Stage::LevelDone || stage == AutoplayBot::Stage::Finished;
        // Ends the level on the bot's word or on the time limit, whichever comes first. The limit
        // is in game time, so a slow machine does not shorten it.
        if (inLevel && (ended || e.GetTime().GameTime() - startedAt > kLevelSecondsLimit)) {
            BalanceRow& row = rows[current];
            // Finished without LevelDone, or running out of time, counts as not completed.
            row.completed = stage == AutoplayBot::Stage::LevelDone;
            row.seconds = e.GetTime().GameTime() - startedAt;
            row.shots = counters.shots;
            row.hits = contacts.targetHits - hitsAtStart;
            row.gatesPower = counters.gates[static_cast<int>(GateBuffType::Power)];
            row.gatesRange = counters.gates[static_cast<int>(GateBuffType::Range)];
            row.gatesFireRate = counters.gates[static_cast<int>(GateBuffType::FireRate)];
            row.pages = counters.pages;
            row.portals = counters.portals;
            if (game && game->AgeController) row.ageEnd = game->AgeController->CurrentAge;
            inLevel = false;
            // The game cannot go on past an uncompleted level, so the remaining rows stay marked
            // as not played. The money and high score of this row stay 0, because they are filled
            // in only by banking.
            if (!row.completed) break;
            awaitingBank = true;
        }
        // Updated after all comparisons, so the next frame sees the change of stage.
        previous = stage;
        if (!going) break;
        // Steps by the target frame time, not by the time that really passed, so the run can go
        // faster than real time.
        e.Tick(e.GetTime().TargetFrameTime());
    }
    // The loop may end in the same pass that set awaitingBank, or right after its last tick; this
    // gives the last level one more chance to have its money recorded.
    if (GameController* game = GameController::Instance(e)) bankIfDone(*game);
    e.GetLog().SetSink(nullptr);
    return rows;
}

// Returns 2 when the output folder cannot be made, 1 when there are no levels, no temporary
// folder, a failed expectation or an unwritten file, and 0 otherwise. This object's own engine
// only loads the content and supplies the log for the font; the playing is done by a separate
// GameApp per buyer.
int GameApp::Balance() {
    namespace fs = std::filesystem;
    const std::string out = options.balanceOut.empty() ? "." : options.balanceOut;
    std::error_code error;
    fs::create_directories(out, error);
    // Tests for the folder itself, so one that already existed is as good as a new one.
    if (!fs::is_directory(out)) {
        std::fprintf(stderr, "epoch-runner balance: the output folder \"%s\" cannot be made\n", out.c_str());
        return 2;
    }

    // The levels in play order: the tutorial, then the configured levels.
    std::vector<std::string> order;
    std::map<std::string, ExpectedOutcome> expected;
    {
        // The templates are registered before Load, so that they are known when the content is
        // read. Problems found are printed but do not stop the run.
        ContentLibrary& content = ContentLibrary::Of(*engine);
        RegisterCoreTemplates(content);
        RegisterGateTemplates(content);
        ContentReport report;
        content.Load(options.contentDir, report);
        for (const std::string& problem : report.Problems()) std::fprintf(stderr, "%s\n", problem.c_str());
        // The game's own rule: the tutorial until it is completed, then level number 2 on,
        // each number choosing a layout through the authored level order when there is one.
        if (!content.Config().tutorialLevel.empty()) order.push_back(content.Config().tutorialLevel);
        const std::vector<std::string>& ids = content.Config().levels;
        const std::vector<std::int32_t> indexOrder =
            content.Remotes() ? content.Remotes()->level_index_array : std::vector<std::int32_t>{};
        const std::size_t n = indexOrder.empty() ? ids.size() : indexOrder.size();
        for (std::size_t k = 0; k < ids.size() && n > 0; ++k) {
            const std::size_t number = (order.empty() ? 1 : 2) + k;  // the record's level number
            // Level numbers start at 1 and wrap around. With a tutorial, three levels and no
            // authored order, the numbers 2, 3 and 4 give the indexes 1, 2 and 0, so the first
            // configured level comes last. An authored entry outside the list falls back to index
            // 0.
            std::size_t index = (number - 1) % n;
            if (!indexOrder.empty())
                index = indexOrder[index] >= 0 && static_cast<std::size_t>(indexOrder[index]) < ids.size()
                            ? static_cast<std::size_t>(indexOrder[index])
                            : 0;
            order.push_back(ids[index]);
        }
        expected = content.Expectations();
        if (order.empty()) {
            std::fprintf(stderr, "epoch-runner balance: no levels in %s\n", options.contentDir.c_str());
            return 1;
        }
    }
    // The option can shorten the run but not lengthen it; 0 keeps all levels.
    if (options.levels > 0 && static_cast<std::size_t>(options.levels) < order.size())
        order.resize(options.levels);

    std::vector<BalanceRow> rows;
    std::vector<std::vector<BalanceRow>> byBuyer;
    for (const char* buyer : {"none", "greedy"}) {
        // A new folder for each buyer, so that the greedy buyer does not start with the other
        // one's progress. It is declared before the app and therefore removed after the app is
        // destroyed.
        TemporaryFolder data;
        if (data.path.empty()) {
            std::fprintf(stderr, "epoch-runner balance: no temporary folder for the player's data\n");
            return 1;
        }
        RunOptions run = options;
        run.dataDir = data.path;
        GameApp app(run);
        byBuyer.push_back(app.PlayForBalance(buyer, order));
    }
    // Puts the buyers' rows for one level next to each other: the first level for none, the first
    // level for greedy, then the second level. Plot takes its level order from this.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (const auto& buyerRows : byBuyer) rows.push_back(buyerRows[i]);

    const std::vector<std::string> failed = BalanceReport::Check(rows, expected);
    // From here on a failure only clears ok; the remaining output is still attempted, so a failed
    // expectation comes with its table and plot.
    bool ok = failed.empty();
    for (const std::string& line : failed) std::printf("epoch-runner balance: %s\n", line.c_str());

    const std::string csvPath = (fs::path(out) / "balance.csv").string();
    {
        std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc);
        csv << BalanceReport::Csv(rows);
        if (!csv) {
            std::fprintf(stderr, "epoch-runner balance: cannot write %s\n", csvPath.c_str());
            ok = false;
        }
    }
    const std::string pngPath = (fs::path(out) / "balance.png").string();
    FontMetrics font(engine->GetLog());
    std::string problem;
    if (!BalanceReport::WritePng(BalanceReport::Plot(rows, font.FontData()), pngPath, problem)) {
        std::fprintf(stderr, "epoch-runner balance: %s\n", problem.c_str());
        ok = false;
    }

    // Takes the closing age and money from the last row, which shows 0 for both if the run stopped
    // before that level. back() needs at least one row, which the early return for an empty order
    // ensures.
    const auto summary = [&](const std::vector<BalanceRow>& buyerRows) {
        int done = 0;
        for (const BalanceRow& r : buyerRows) done += r.completed ? 1 : 0;
        const BalanceRow& last = buyerRows.back();
        char text[160];
        std::snprintf(text, sizeof text, "%s %d/%zu completed, age %d at the end, %.0f banked",
                      last.buyer.c_str(), done, buyerRows.size(), static_cast<int>(last.ageEnd),
                      static_cast<double>(last.moneyBanked));
        return std::string(text);
    };
    // The strings made in this call live until printf returns, which keeps their c_str() pointers
    // valid.
    std::printf("epoch-runner balance: %zu levels; %s; %s; %s; wrote %s and %s\n", order.size(),
                summary(byBuyer[0]).c_str(), summary(byBuyer[1]).c_str(),
                failed.empty() ? "every expectation holds"
                               : (std::to_string(failed.size()) + " expectation" +
                                  (failed.size() == 1 ? "" : "s") + " failed")
                                     .c_str(),
                csvPath.c_str(), pngPath.c_str());
    return ok ? 0 : 1;
}

}  // namespace epoch
