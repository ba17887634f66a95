#pragma once

#include <memory>
#include <string>

#include "platform/render/Color.h"

namespace epoch {

class BrowserDataFolder;
class Engine;
class KeyValueStorage;
class Renderer;
class WebAudio;
class WebCanvas;
class WebInput;
class WebLogSink;
class WebVibration;

// The game in a browser page. Boot() makes the engine with the web build's
// services: the save store and preferences in a data folder kept in the
// browser's storage, vibration, sound once the player first touches the page,
// the content preloaded under /content, analytics reports for this visit only. Frame() then runs one engine
// frame per animation frame: it follows the canvas's size, ticks, draws with the front-end's renderer over
// WebGL 2 (or clears to the camera's colour in a build without it) and writes the page's status line and its
// data-frames / data-state attributes.
class WebGame {
public:
    // Where the preloaded content and the data folder live in the page's file system.
    static constexpr const char* kContentDir = "/content";
    static constexpr const char* kDataDir = "/data";
    static constexpr const char* kAnalyticsDir = "/analytics";
    static constexpr const char* kCanvas = "#canvas";
    // Counts the page's boots, shown in the status line (a reload proves storage works).
    static constexpr const char* kVisitCountKey = "WebVisitCount";
    // Cleared to while no camera says otherwise.
    static constexpr Color kDefaultClearColor{0.32f, 0.6f, 0.86f, 1.0f};

    WebGame();
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // Returns false when something the game needs is missing (logged); it still runs.
    bool Boot();
    // One animation frame at `nowMs` (the page's clock).
    void Frame(double nowMs);

private:
    void InstallStores();
    bool LoadContent();
    void AddLooks();
    void FollowCanvas();
    void MakeRenderer();
    void Draw();
    void SetPaused(bool paused);
    Color ClearColor() const;
    std::string StatusLine() const;
    std::string StateJson() const;
    void Report();

    std::unique_ptr<WebLogSink> logSink;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<KeyValueStorage> storage;
    std::unique_ptr<BrowserDataFolder> dataFolder;
    std::unique_ptr<WebCanvas> canvas;
    std::unique_ptr<Renderer> renderer;
    int rendererRestorations = 0;
    std::unique_ptr<WebInput> input;
    std::unique_ptr<WebAudio> audio;
    WebVibration* vibration = nullptr;

    bool storageKept = false;
    bool webgl = false;
    std::size_t contentProblems = 0;
    int visit = 0;
    long long frames = 0;
    double lastFrameMs = -1;
    std::string lastStatus;
    std::string lastState;
};

}  // namespace epoch
