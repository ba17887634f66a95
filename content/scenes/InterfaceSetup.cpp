/*
 * Turns two JSON documents into interface templates and places a copy of them in the level. The
 * layout is built first, as a tree of named elements; panels and other components are then
 * attached to those elements by path, so the second document depends on the first. The outcome is
 * cached per engine: ValidateInterface fills the cache, and BuildInterface loads it only when
 * nothing has tried before, then instantiates the canvas. Problems go into a ContentReport and
 * building mostly goes on with the remaining content, so one pass can report many of them.
 */
#include "content/scenes/InterfaceSetup.h"
#include "content/FontWeightNames.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "content/ContentLibrary.h"
#include "content/ContentReader.h"
#include "core/GameController.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerDownTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/SliderController.h"
#include "ui/AdditionalPanel.h"
#include "ui/GameOverPanel.h"
#include "ui/GamePlayPanel.h"
#include "ui/InfoTextPopup.h"
#include "ui/LevelCompletedPanel.h"
#include "ui/MainMenuPanel.h"
#include "ui/PanelManager.h"
#include "ui/PausePanel.h"
#include "ui/PopUpPanel.h"
#include "ui/RecordingPanel.h"
#include "ui/SafeAreaFitter.h"
#include "ui/ScreenBurstEmitter.h"
#include "ui/SettingsMenuPanel.h"
#include "ui/SettingsPanel.h"
#include "ui/SliderPanel.h"
#include "ui/StartPanel.h"
#include "ui/TopPanel.h"
#include "ui/UpgradeButtonController.h"
#include "ui/UpgradePanel.h"

namespace epoch {

// Pairs the names used in content with the enum's values. A value added to the enum needs a row
// here before content can name it; the same goes for the tables below.
template <>
struct EnumNames<ImageType> {
    static constexpr std::pair<const char*, ImageType> values[] = {{"Simple", ImageType::Simple},
                                                                   {"Filled", ImageType::Filled}};
};
template <>
struct EnumNames<ImageFillMethod> {
    static constexpr std::pair<const char*, ImageFillMethod> values[] = {
        {"Horizontal", ImageFillMethod::Horizontal}, {"Vertical", ImageFillMethod::Vertical}};
};
template <>
struct EnumNames<TextAlignment> {
    static constexpr std::pair<const char*, TextAlignment> values[] = {
        {"UpperLeft", TextAlignment::UpperLeft},       {"UpperCenter", TextAlignment::UpperCenter},
        {"UpperRight", TextAlignment::UpperRight},     {"MiddleLeft", TextAlignment::MiddleLeft},
        {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
        {"LowerLeft", TextAlignment::LowerLeft},       {"LowerCenter", TextAlignment::LowerCenter},
        {"LowerRight", TextAlignment::LowerRight},
    };
};
template <>
struct EnumNames<LevelCompletedPanel::LevelCompleteExplosion> {
    static constexpr std::pair<const char*, LevelCompletedPanel::LevelCompleteExplosion> values[] = {
        {"Money", LevelCompletedPanel::LevelCompleteExplosion::Money},
        {"Coin", LevelCompletedPanel::LevelCompleteExplosion::Coin}};
};
template <>
struct EnumNames<GameController::MoneyCollectSelection> {
    static constexpr std::pair<const char*, GameController::MoneyCollectSelection> values[] = {
        {"onGameObject", GameController::MoneyCollectSelection::onGameObject},
        {"onUI", GameController::MoneyCollectSelection::onUI}};
};
// These names serve single masks as well as lists of them; FieldBinder joins the listed flags with
// the | operator.
template <>
struct EnumNames<Panel::SidePanels> {
    static constexpr std::pair<const char*, Panel::SidePanels> values[] = {
        {"Null", Panel::SidePanels::Null},
        {"StartPanel", Panel::SidePanels::StartPanel},
        {"GamePlayPanel", Panel::SidePanels::GamePlayPanel},
        {"LevelCompletedPanel", Panel::SidePanels::LevelCompletedPanel},
        {"GameOverPanel", Panel::SidePanels::GameOverPanel},
        {"PausePanel", Panel::SidePanels::PausePanel},
    };
};

namespace {

constexpr const char* kLayoutFile = "ui/layout.json";
constexpr const char* kPanelsFile = "ui/panels.json";

// Builds the JSON path shown in problem messages. At("canvas", "text") gives "canvas.text", while
// an empty path gives the bare key, so top-level keys get no leading dot.
std::string At(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}
// Adds a zero-based list index: At("panels", 2) gives "panels[2]", and adding a key to that gives
// "panels[2].type".
std::string At(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// ---------------------------------------------------------------------------
// Layout: a tree of interface elements.

struct ImageDesc {
    std::string picture;
    // Kept as the raw list of numbers, because ReadColor judges its length and AddImage leaves the
    // component's colour alone when no valid list is given.
    std::vector<float> color;
    bool raycastTarget = true;
    ImageType type = ImageType::Simple;
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
    float fillAmount = 1;

    // The strings are the JSON keys, and the member initialisers above are the values that stay
    // when a key is absent. A new setting needs a member, a line here and a use in the matching
    // Add method.
    template <class V>
    void VisitFields(V& v) {
        v.Field("picture", picture);
        v.Field("color", color);
        v.Field("raycastTarget", raycastTarget);
        v.Field("type", type);
        v.Field("fillMethod", fillMethod);
        v.Field("fillAmount", fillAmount);
    }
};

struct TextDesc {
    std::string text;
    float fontSize = Text::DefaultFontSize;
    std::vector<float> color;
    // Titles, buttons and numbers are bold; body text regular.
    FontWeight weight = FontWeight::Regular;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    // Labels do not count as interface under the finger unless asked to.
    bool raycastTarget = false;

    template <class V>
    void VisitFields(V& v) {
        v.Field("text", text);
        v.Field("fontSize", fontSize);
        v.Field("weight", weight);
        v.Field("color", color);
        v.Field("alignment", alignment);
        v.Field("raycastTarget", raycastTarget);
    }
};

struct ButtonDesc {
    bool interactable = true;

    template <class V>
    void VisitFields(V& v) {
        v.Field("interactable", interactable);
    }
};

// Has no settings, but lets the "pointerDown" part go through the same reader as the other parts.
struct TriggerDesc {
    template <class V>
    void VisitFields(V&) {}
};

struct BurstDesc {
    int count = 12;
    std::vector<float> color;
    float duration = 1;
    float scatter = 150;
    float size = 48;

    template <class V>
    void VisitFields(V& v) {
        v.Field("count", count);
        v.Field("color", color);
        v.Field("duration", duration);
        v.Field("scatter", scatter);
        v.Field("size", size);
    }
};

struct CanvasDesc {
    // Stays empty unless the content gives it; Fill then uses it only if it holds exactly two
    // numbers.
    std::vector<float> referenceResolution;
    int sortOrder = 0;

    template <class V>
    void VisitFields(V& v) {
        v.Field("referenceResolution", referenceResolution);
        v.Field("sortOrder", sortOrder);
    }
};

// The keys of an element that are plain values.
struct ElementDesc {
    std::string name;
    // Picks which set of anchor and size defaults Fill starts from; keys given explicitly still
    // override them.
    bool stretch = false;
    // The pairs are read as plain lists so that ReadVec2 can tell a wrong count, such as [1, 2,
    // 3], from a key that was not given.
    std::vector<float> anchorMin;
    std::vector<float> anchorMax;
    std::vector<float> pivot;
    std::vector<float> size;
    std::vector<float> position;
    bool active = true;
    bool safeArea = false;

    template <class V>
    void VisitFields(V& v) {
        v.Field("name", name);
        v.Field("stretch", stretch);
        v.Field("anchorMin", anchorMin);
        v.Field("anchorMax", anchorMax);
        v.Field("pivot", pivot);
        v.Field("size", size);
        v.Field("position", position);
        v.Field("active", active);
        v.Field("safeArea", safeArea);
    }
};

// Stricter than ==: 0.0 and -0.0 count as different here, so a setter is skipped only when the
// stored value would be identical. The two coordinates are compared one by one, which keeps any
// padding in the struct out of it.
bool SameBits(Vec2 a, Vec2 b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

// Builds element trees in the given world by recursion. One builder can fill several roots in
// turn, because each step down raises depth and lowers it again afterwards, bringing it back to 0.
// It keeps references to the world and the report, so both must outlive it.
class LayoutBuilder {
public:
    LayoutBuilder(World& targetWorld, ContentReport& problems) : world(targetWorld), report(problems) {}

    // Fills an existing object from an element description, children included.
    void Fill(SceneObject& object, const nlohmann::json& source, const std::string& path, bool isCanvas) {
        // Elements nest by recursion; a bound keeps any document (read or built) off the stack's end.
        if (depth > kMaxElementDepth) {
            // The root has depth 0, so depths 0 to 64 are built and depth 65 is the first to be
            // reported. The object itself was already created by the caller and stays in the tree,
            // but gets no components or children here.
            report.Add(kLayoutFile, path,
                       "elements nested deeper than " + std::to_string(kMaxElementDepth) + " levels");
            return;
        }
        ElementDesc desc;
        ContentReader reader(source, report, kLayoutFile, path);
        // These parts are read further down and not by ElementDesc, so without this they would be
        // reported as unknown. A new kind of part has to be added to this list too. "canvas" is
        // allowed on every element so that a misplaced one gets its own message below.
        for (const char* key : {"image", "text", "button", "pointerDown", "burst", "children", "canvas"})
            reader.Allow(key);
        desc.VisitFields(reader);
        reader.ReportUnknownKeys();
        // Each part's key is looked up once.
        const auto member = [&source](const char* key) -> const nlohmann::json* {
            // The result points into source, so it is valid only as long as the document is
            // neither changed nor destroyed.
            const auto found = source.find(key);
            return found == source.end() ? nullptr : &*found;
        };
        const nlohmann::json* canvasPart = member("canvas");
        if (!isCanvas && canvasPart) report.Add(kLayoutFile, At(path, "canvas"), "only the root is a canvas");

        auto* rect = object.AddComponent<RectTransform>();
        if (isCanvas) {
            auto* canvas = object.AddComponent<Canvas>();
            CanvasDesc canvasDesc;
            if (canvasPart)
                ContentReader::Read(*canvasPart, canvasDesc, report, kLayoutFile, At(path, "canvas"));
            Vec2 resolution = Canvas::DefaultReferenceResolution;
            // SetReferenceResolution is called only for a valid pair; otherwise the canvas keeps
            // the resolution it was created with. The sort order is set in either case, 0 by
            // default.
            if (canvasPart && ReadVec2(canvasDesc.referenceResolution, *canvasPart, "referenceResolution",
                                       At(path, "canvas"), resolution))
                canvas->SetReferenceResolution(resolution);
            canvas->SetSortOrder(canvasDesc.sortOrder);
        } else {
            // Without any keys an element is 100 by 100 and anchored to the centre of its parent.
            Vec2 anchorMin{0.5f, 0.5f};
            Vec2 anchorMax{0.5f, 0.5f};
            Vec2 pivot{0.5f, 0.5f};
            Vec2 size{100, 100};
            Vec2 position;
            // Stretching puts the anchors on the parent's opposite corners and sets the size
            // difference to zero, so the element covers its parent.
            if (desc.stretch) {
                anchorMin = {0, 0};
                anchorMax = {1, 1};
                size = {0, 0};
            }
            // ReadVec2 writes its target only for a valid pair, so the defaults chosen above hold
            // for each key that is absent or malformed. With "stretch" and "size": [-40, 0], the
            // anchors stay at the corners and only the size difference changes.
            ReadVec2(desc.anchorMin, source, "anchorMin", path, anchorMin);
            ReadVec2(desc.anchorMax, source, "anchorMax", path, anchorMax);
            ReadVec2(desc.pivot, source, "pivot", path, pivot);
            ReadVec2(desc.size, source, "size", path, size);
            ReadVec2(desc.position, source, "position", path, position);
            // Each setter keeps the anchored position through a sync up the parent chain, and
            // the position is set last: a setter that would leave its value as it is (to the
            // bit) changes nothing that stays, so it is left out.
            if (!SameBits(rect->AnchorMin(), anchorMin) || !SameBits(rect->AnchorMax(), anchorMax))
                rect->SetAnchors(anchorMin, anchorMax);
            if (!SameBits(rect->Pivot(), pivot)) rect->SetPivot(pivot);
            if (!SameBits(rect->SizeDelta(), size)) rect->SetSizeDelta(size);
            rect->SetAnchoredPosition(position);
        }
        if (const nlohmann::json* image = member("image")) AddImage(object, *image, At(path, "image"));
        if (const nlohmann::json* text = member("text")) AddText(object, *text, At(path, "text"));
        if (const nlohmann::json* buttonPart = member("button")) {
            ButtonDesc button;
            ContentReader::Read(*buttonPart, button, report, kLayoutFile, At(path, "button"));
            object.AddComponent<Button>()->SetInteractable(button.interactable);
        }
        if (const nlohmann::json* pointerDown = member("pointerDown")) {
            TriggerDesc trigger;
            ContentReader::Read(*pointerDown, trigger, report, kLayoutFile, At(path, "pointerDown"));
            object.AddComponent<PointerDownTrigger>();
        }
        if (const nlohmann::json* burst = member("burst")) AddBurst(object, *burst, At(path, "burst"));
        if (desc.safeArea) object.AddComponent<SafeAreaFitter>();

        if (const nlohmann::json* childrenPart = member("children")) {
            const auto& children = *childrenPart;
            const std::string at = At(path, "children");
            if (!children.is_array()) {
                report.Add(kLayoutFile, at, "wrong type: expected a list of elements");
            } else {
                // Names must be unique only among siblings, as elements are found by path. A
                // duplicate is reported but still built.
                std::set<std::string> names;
                for (std::size_t i = 0; i < children.size(); ++i) {
                    const std::string childPath = At(at, i);
                    const auto& child = children[i];
                    if (!child.is_object()) {
                        report.Add(kLayoutFile, childPath, "expected an object");
                        // The rejected child is skipped without creating an object, and the loop
                        // goes on. The index in the messages stays the position in the JSON list,
                        // not the position among the built children.
                        continue;
                    }
                    // The name is needed before Fill runs, because the object is created with it.
                    // Fill reads the key again as part of ElementDesc, which also makes it a known
                    // key there.
                    const auto named = child.find("name");
                    const std::string name = named != child.end() && named->is_string()
                                                 ? named->get<std::string>()
                                                 : std::string();
                    if (name.empty()) {
                        report.Add(kLayoutFile, At(childPath, "name"), "missing: every element needs a name");
                        continue;
                    }
                    if (!names.insert(name).second)
                        report.Add(kLayoutFile, At(childPath, "name"),
                                   "duplicate name \"" + name + "\" among its siblings");
                    // The counter is changed here and not inside Fill, so the early return at the
                    // nesting bound cannot leave it unbalanced.
                    ++depth;
                    Fill(*world.CreateObject(name, &object), child, childPath, false);
                    --depth;
                }
            }
        }
        // Applied after the parts and children are in place. An element stopped at the nesting
        // bound returns before this line and keeps the state it was created with.
        object.SetActive(desc.active);
    }

private:
    // A two-number list, when the key is given.
    bool ReadVec2(const std::vector<float>& values, const nlohmann::json& source, const char* key,
                  const std::string& path, Vec2& out) {
        if (!source.is_object()) return false;
        const auto found = source.find(key);
        // An absent key or a value that is not a list adds no message here; out keeps what the
        // caller put in it.
        if (found == source.end() || !found->is_array()) return false;
        // The values come from the reader, which has already read the same key. A list such as
        // [10] is reported and the caller's default stays.
        if (values.size() != 2) {
            report.Add(kLayoutFile, At(path, key), "expected [x, y]");
            return false;
        }
        out = {values[0], values[1]};
        return true;
    }

    // Accepts three or four numbers and fills in an alpha of 1 when only three are given: [1, 0.5,
    // 0] becomes {1, 0.5, 0, 1}. In all other cases it returns false and leaves out untouched, so
    // callers set a colour only on true.
    bool ReadColor(const std::vector<float>& values, const nlohmann::json& source, const std::string& path,
                   UiColor& out) {
        const auto found = source.find("color");
        if (found == source.end() || !found->is_array()) return false;
        if (values.size() != 3 && values.size() != 4) {
            report.Add(kLayoutFile, At(path, "color"), "expected [r, g, b] or [r, g, b, a]");
            return false;
        }
        out = {values[0], values[1], values[2], values.size() == 4 ? values[3] : 1.0f};
        return true;
    }

    void AddImage(SceneObject& object, const nlohmann::json& source, const std::string& path) {
        ImageDesc desc;
        ContentReader::Read(source, desc, report, kLayoutFile, path);
        // The reader has seen the value by now, with the report at hand; a part that is not an
        // object adds no component at all.
        if (!source.is_object()) return;
        auto* image = object.AddComponent<Image>(desc.picture);
        UiColor color;
        if (ReadColor(desc.color, source, path, color)) image->SetColor(color);
        image->SetRaycastTarget(desc.raycastTarget);
        image->SetType(desc.type);
        image->SetFillMethod(desc.fillMethod);
        image->SetFillAmount(desc.fillAmount);
    }

    void AddText(SceneObject& object, const nlohmann::json& source, const std::string& path) {
        TextDesc desc;
        ContentReader::Read(source, desc, report, kLayoutFile, path);
        if (!source.is_object()) return;
        auto* text = object.AddComponent<Text>(desc.text);
        UiColor color;
        if (ReadColor(desc.color, source, path, color)) text->SetColor(color);
        // A size of 0 or less is reported, but the text is still placed and keeps the component's
        // own size.
        if (desc.fontSize > 0)
            text->SetFontSize(desc.fontSize);
        else
            report.Add(kLayoutFile, At(path, "fontSize"), "must be greater than 0");
        text->SetWeight(desc.weight);
        text->SetAlignment(desc.alignment);
        text->SetRaycastTarget(desc.raycastTarget);
    }

    void AddBurst(SceneObject& object, const nlohmann::json& source, const std::string& path) {
        BurstDesc desc;
        ContentReader::Read(source, desc, report, kLayoutFile, path);
        if (!source.is_object()) return;
        auto* emitter = object.AddComponent<ScreenBurstEmitter>();
        emitter->burst.count = desc.count;
        emitter->burst.duration = desc.duration;
        emitter->burst.scatter = desc.scatter;
        emitter->burst.size = desc.size;
        // The emitter's colour is a different type from UiColor, so the channels are copied one by
        // one; without a valid "color" its own default stays.
        UiColor color;
        if (ReadColor(desc.color, source, path, color))
            emitter->burst.color = {color.r, color.g, color.b, color.a};
    }

    World& world;
    ContentReport& report;
    // Number of levels below the root currently being filled, shared by all the nested Fill calls
    // of this builder.
    int depth = 0;
    static constexpr int kMaxElementDepth = 64;
};

// ---------------------------------------------------------------------------
// Panels: components on elements, their fields bound to elements by path.

using UpgradeList = std::vector<std::shared_ptr<UpgradeVariable>>;

// Binds a panel's authored fields from a "fields" object: references are element
// paths relative to the panel's object ("Counter/Label"), or from the canvas when
// they start with "/"; upgrade definitions are named by their UpgradeName; colours
// are "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]; other values are read as they are.
class FieldBinder {
public:
    // Keeps references to everything except the JSON path, so the fields object, the elements, the
    // report and the upgrade list must outlive the binder. It is meant for one component: the set
    // of used names is never cleared.
    FieldBinder(const nlohmann::json& fieldsObject, SceneObject& panel, SceneObject& canvasRoot,
                ContentReport& problems, std::string jsonPath, const UpgradeList& upgradeList)
        : fields(fieldsObject),
          panelObject(panel),
          root(canvasRoot),
          report(problems),
          path(std::move(jsonPath)),
          plain(fieldsObject, problems, kPanelsFile, path),
          upgrades(upgradeList) {}

    // Called by a component's VisitFields for each of its fields; the type of value selects the
    // Read overload. The name is recorded before any early return, so a field counts as known even
    // when it is absent or fails to read. An absent key leaves the component's own default.
    template <class T>
    void Field(const char* name, T& value) {
        used.insert(name);
        if (!fields.is_object()) return;
        auto found = fields.find(name);
        if (found == fields.end()) return;
        Read(*found, value, At(path, name));
    }

    // Call this after VisitFields has run: known names are collected only during that visit, so
    // calling it earlier would report every key.
    void ReportUnknownKeys() {
        if (!fields.is_object()) return;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!used.count(it.key())) report.Add(kPanelsFile, At(path, it.key()), "unknown field");
    }

private:
    // Finds the element a path names, or reports the problem and returns null. "/HUD/Coins" is
    // looked up as "HUD/Coins" from the canvas, while "Counter/Label" is looked up from the
    // panel's own element.
    SceneObject* Resolve(const nlohmann::json& source, const std::string& at) {
        if (!source.is_string() || source.get<std::string>().empty()) {
            report.Add(kPanelsFile, at, "wrong type: expected an element path");
            return nullptr;
        }
        const std::string text = source.get<std::string>();
        const bool fromRoot = text.front() == '/';
        SceneObject* found =
            fromRoot ? root.FindDescendant(text.substr(1)) : panelObject.FindDescendant(text);
        if (!found)
            report.Add(
                kPanelsFile, at,
                "no element \"" + text + "\"" + (fromRoot ? "" : " under \"" + panelObject.Name() + "\""));
        return found;
    }

    // Gives a type's name for messages. It makes a temporary T just to ask for its name, so T must
    // be default-constructible; an abstract type cannot be made, and is called "Panel" whatever it
    // is.
    template <class T>
    static std::string NameOf() {
        if constexpr (std::is_abstract_v<T>)
            return "Panel";
        else
            return std::string(T().TypeName());
    }

    template <class T>
    void Read(const nlohmann::json& source, ComponentHandle<T>& value, const std::string& at) {
        SceneObject* object = Resolve(source, at);
        if (!object) return;
        // The component has to be on the element already when the field is bound. Panels are added
        // one after another in list order, so a field can refer to its own panel or to one listed
        // earlier, but not to one that is still to come.
        T* component = object->GetComponent<T>();
        if (!component) {
            report.Add(kPanelsFile, at,
                       "element \"" + source.get<std::string>() + "\" has no " + NameOf<T>());
            return;
        }
        value = ComponentHandle<T>(component);
    }

    void Read(const nlohmann::json& source, ObjectHandle& value, const std::string& at) {
        if (SceneObject* object = Resolve(source, at)) value = ObjectHandle(object);
    }

    void Read(const nlohmann::json& source, std::shared_ptr<UpgradeVariable>& value, const std::string& at) {
        std::string name;
        if (!plain.ReadValue(source, name, at)) return;
        // Without any definitions (none loaded; that is reported where they load)
        // the button stays empty and hides itself.
        if (upgrades.empty()) return;
        // Empty entries are skipped, the comparison is exact, and the first definition with the
        // name wins.
        for (const auto& upgrade : upgrades)
            if (upgrade && upgrade->UpgradeName == name) {
                value = upgrade;
                return;
            }
        report.Add(kPanelsFile, at, "no upgrade named \"" + name + "\" in config/upgrades.json");
    }

    // The reader handles the colour formats through the Color type; the channels are then carried
    // over to the interface's own colour type. A failed read leaves the value as it was.
    void Read(const nlohmann::json& source, UiColor& value, const std::string& at) {
        Color color;
        if (plain.ReadValue(source, color, at)) value = {color.r, color.g, color.b, color.a};
    }

    // This overload and the next catch lists of references; otherwise they would fall to the
    // general Read at the end, which passes values to the plain reader instead of resolving paths.
    template <class T>
    void Read(const nlohmann::json& source, std::vector<ComponentHandle<T>>& value, const std::string& at) {
        ReadList(source, value, at);
    }
    void Read(const nlohmann::json& source, std::vector<ObjectHandle>& value, const std::string& at) {
        ReadList(source, value, at);
    }
    template <class List>
    void ReadList(const nlohmann::json& source, List& value, const std::string& at) {
        if (!source.is_array()) {
            report.Add(kPanelsFile, at, "wrong type: expected a list of element paths");
            return;
        }
        // The old content goes only once the source is known to be a list, so a value of the wrong
        // type keeps the default.
        value.clear();
        for (std::size_t i = 0; i < source.size(); ++i) {
            typename List::value_type element;
            Read(source[i], element, At(at, i));
            // An entry that does not resolve is still added, as an empty handle, so positions
            // match the JSON: for ["A", "Gone", "B"] the list has three entries and B stays at
            // index 2. AdditionalPanel depends on this, since its objects and masks are compared
            // by count.
            value.push_back(element);
        }
    }

    // A mask: a flag name or a list of them ("Null" or [] selects nothing).
    void Read(const nlohmann::json& source, Panel::SidePanels& value, const std::string& at) {
        // Cleared first, so the content replaces the default mask and does not add to it. A value
        // that is neither a string nor a list therefore ends as Null.
        value = Panel::SidePanels::Null;
        if (source.is_string()) {
            plain.ReadValue(source, value, at);
            return;
        }
        if (!source.is_array()) {
            report.Add(kPanelsFile, at, "wrong type: expected a panel name or a list of them");
            return;
        }
        for (std::size_t i = 0; i < source.size(); ++i) {
            Panel::SidePanels flag = Panel::SidePanels::Null;
            // A name that cannot be read is left out and the rest still count: ["StartPanel",
            // "PausePanel"] gives StartPanel | PausePanel.
            if (plain.ReadValue(source[i], flag, At(at, i))) value = value | flag;
        }
    }
    // Each entry is a mask of its own, either a name or a list: ["StartPanel", ["GamePlayPanel",
    // "PausePanel"]] gives two masks, the second with two flags. A bad entry still takes its place
    // in the list, so later masks keep their index.
    void Read(const nlohmann::json& source, std::vector<Panel::SidePanels>& value, const std::string& at) {
        if (!source.is_array()) {
            report.Add(kPanelsFile, at, "wrong type: expected a list of masks");
            return;
        }
        value.clear();
        for (std::size_t i = 0; i < source.size(); ++i) {
            Panel::SidePanels mask = Panel::SidePanels::Null;
            Read(source[i], mask, At(at, i));
            value.push_back(mask);
        }
    }

    // The fallback for types without an overload above, such as numbers and strings. A new
    // reference type needs its own overload, or it ends up here.
    template <class T>
    void Read(const nlohmann::json& source, T& value, const std::string& at) {
        plain.ReadValue(source, value, at);
    }

    const nlohmann::json& fields;
    SceneObject& panelObject;
    SceneObject& root;
    ContentReport& report;
    // Must stay declared before plain, which is constructed from it: members are initialised in
    // the order of their declaration.
    std::string path;
    ContentReader plain;
    const UpgradeList& upgrades;
    // Names that VisitFields has asked for, whether or not the content gives them.
    std::set<std::string> used;
};

// One row of the panel table: the name used as "type" in the content, and the function that adds
// that panel to an element and binds its fields.
struct PanelType {
    const char* name;
    Panel* (*add)(SceneObject& object, FieldBinder& binder);
};

// Adds the component first and then lets it hand its fields to the binder, so the fields are bound
// when this returns. T must derive from Panel and have a VisitFields that accepts a FieldBinder.
// Unknown keys are left for the caller to report.
template <class T>
Panel* AddPanel(SceneObject& object, FieldBinder& binder) {
    T* panel = object.AddComponent<T>();
    panel->VisitFields(binder);
    return panel;
}

// Every panel type that interface content may place.
constexpr PanelType kPanelTypes[] = {
    {"StartPanel", &AddPanel<StartPanel>},
    {"GamePlayPanel", &AddPanel<GamePlayPanel>},
    {"PausePanel", &AddPanel<PausePanel>},
    {"LevelCompletedPanel", &AddPanel<LevelCompletedPanel>},
    {"GameOverPanel", &AddPanel<GameOverPanel>},
    {"SettingsPanel", &AddPanel<SettingsPanel>},
    {"InfoTextPopup", &AddPanel<InfoTextPopup>},
    {"MainMenuPanel", &AddPanel<MainMenuPanel>},
    {"SettingsMenuPanel", &AddPanel<SettingsMenuPanel>},
    {"PopUpPanel", &AddPanel<PopUpPanel>},
    {"AdditionalPanel", &AddPanel<AdditionalPanel>},
    {"TopPanel", &AddPanel<TopPanel>},
    {"SliderPanel", &AddPanel<SliderPanel>},
    {"RecordingPanel", &AddPanel<RecordingPanel>},
    {"UpgradePanel", &AddPanel<UpgradePanel>},
};

// The components other than panels that interface content may place on elements
// ("components" in ui/panels.json).
struct ComponentType {
    // Compared exactly, including case, with the entry's "type".
    const char* name;
    void (*add)(SceneObject& object, FieldBinder& binder);
};

// Like AddPanel, but returns nothing, because these components are not entered in the panel
// manager.
template <class T>
void AddElementComponent(SceneObject& object, FieldBinder& binder) {
    object.AddComponent<T>()->VisitFields(binder);
}

constexpr ComponentType kComponentTypes[] = {
    {"UpgradeButtonController", &AddElementComponent<UpgradeButtonController>},
    {"SliderController", &AddElementComponent<SliderController>},
};

// The panels that the game looks up by type, and who asks.
struct RequiredPanel {
    // Used only in the message; the test itself is the function in present, so the two must be
    // kept in step by hand.
    const char* name;
    bool (*present)(const Panel* panel);
    const char* askedBy;
};
// True for T and for classes derived from it; a null panel gives false.
template <class T>
bool IsA(const Panel* panel) {
    return dynamic_cast<const T*>(panel) != nullptr;
}
// A panel absent from the content is reported as a problem but does not stop the interface from
// being built.
constexpr RequiredPanel kRequiredPanels[] = {
    {"GamePlayPanel", &IsA<GamePlayPanel>, "the start press and the steering"},
    {"PausePanel", &IsA<PausePanel>, "the pause button and the app going to the background"},
    {"LevelCompletedPanel", &IsA<LevelCompletedPanel>, "a completed level"},
    {"GameOverPanel", &IsA<GameOverPanel>, "a failed level"},
    {"SettingsPanel", &IsA<SettingsPanel>, "the top bar's settings button"},
    {"TopPanel", &IsA<TopPanel>, "the level-completed panel and the money fly-in"},
    {"SliderPanel", &IsA<SliderPanel>, "the shop's starting-age upgrade"},
};

struct PanelsDesc {
    // An element path from the canvas, without a leading "/", since it is not resolved by
    // FieldBinder. If empty, the manager's starting panel is left as it is.
    std::string startingPanel;
    GameController::MoneyCollectSelection moneyCollectSelection =
        GameController::MoneyCollectSelection::onGameObject;

    template <class V>
    void VisitFields(V& v) {
        v.Field("startingPanel", startingPanel);
        v.Field("moneyCollectSelection", moneyCollectSelection);
    }
};

// The plain keys of one entry, shared by the "panels" and "components" lists; "fields" is left out
// because FieldBinder reads it.
struct PanelEntryDesc {
    std::string type;
    std::string object;

    template <class V>
    void VisitFields(V& v) {
        v.Field("type", type);
        v.Field("object", object);
    }
};

// "components": [{"type": "UpgradeButtonController", "object": "HUD/...", "fields": {...}}]; the
// field paths are relative to the component's own element.
void BuildComponents(SceneObject& root, const nlohmann::json& list, const UpgradeList& upgrades,
                     ContentReport& report) {
    if (!list.is_array()) {
        report.Add(kPanelsFile, "components", "wrong type: expected a list of components");
        return;
    }
    // Stands in for an absent "fields" key. The binder keeps a reference to it, so it has to be a
    // named object that lives through the loop and not a temporary.
    const nlohmann::json noFields = nlohmann::json::object();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = At("components", i);
        if (!list[i].is_object()) {
            report.Add(kPanelsFile, path, "expected an object");
            continue;
        }
        PanelEntryDesc entry;
        ContentReader entryReader(list[i], report, kPanelsFile, path);
        // Only the key itself is allowed here; its content is checked by the binder once the
        // component has visited its fields.
        entryReader.Allow("fields");
        entry.VisitFields(entryReader);
        entryReader.ReportUnknownKeys();
        const ComponentType* type = nullptr;
        for (const ComponentType& candidate : kComponentTypes)
            if (entry.type == candidate.name) type = &candidate;
        // The message lists the accepted names, joined from the table, so a new row shows up there
        // without further changes.
        if (!type) {
            std::string names;
            for (const ComponentType& candidate : kComponentTypes)
                names += (names.empty() ? "" : ", ") + std::string(candidate.name);
            report.Add(kPanelsFile, At(path, "type"),
                       "unknown component type \"" + entry.type + "\" (one of: " + names + ")");
            continue;
        }
        SceneObject* object = entry.object.empty() ? nullptr : root.FindDescendant(entry.object);
        if (!object) {
            report.Add(kPanelsFile, At(path, "object"), "no element \"" + entry.object + "\" in the layout");
            continue;
        }
        const nlohmann::json& fields = list[i].contains("fields") ? list[i]["fields"] : noFields;
        // The component is still added in this case: the binder skips a value that is not an
        // object, so all fields keep their defaults.
        if (!fields.is_object()) report.Add(kPanelsFile, At(path, "fields"), "expected an object");
        FieldBinder binder(fields, *object, root, report, At(path, "fields"), upgrades);
        type->add(*object, binder);
        binder.ReportUnknownKeys();
    }
}

// Attaches the panels and components to an already built canvas, then sets the manager's starting
// panel and checks that the required panels are there. An entry that cannot be placed is reported
// and skipped, so the rest still get built.
void BuildPanels(SceneObject& root, const nlohmann::json& source, const UpgradeList& upgrades,
                 InterfaceTemplates& result, ContentReport& report) {
    if (!source.is_object()) {
        report.Add(kPanelsFile, "", "expected an object");
        return;
    }
    PanelsDesc desc;
    ContentReader reader(source, report, kPanelsFile, "");
    reader.Allow("panels");
    reader.Allow("components");
    desc.VisitFields(reader);
    reader.ReportUnknownKeys();
    // Set before the early return below, because the caller uses it afterwards to decide whether a
    // money image is required.
    result.moneyCollectSelection = desc.moneyCollectSelection;

    // Added before the list is checked, so the canvas has a manager even when there are no panels.
    // That early return also skips the components and the starting panel.
    auto* manager = root.AddComponent<PanelManager>();
    if (!source.contains("panels") || !source["panels"].is_array()) {
        report.Add(kPanelsFile, "panels", "missing: a list of panels is required");
        return;
    }
    const auto& list = source["panels"];
    const nlohmann::json noFields = nlohmann::json::object();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = At("panels", i);
        PanelEntryDesc entry;
        ContentReader entryReader(list[i], report, kPanelsFile, path);
        if (!list[i].is_object()) {
            report.Add(kPanelsFile, path, "expected an object");
            continue;
        }
        entryReader.Allow("fields");
        entry.VisitFields(entryReader);
        entryReader.ReportUnknownKeys();
        const PanelType* type = nullptr;
        for (const PanelType& candidate : kPanelTypes)
            if (entry.type == candidate.name) type = &candidate;
        if (!type) {
            std::string names;
            for (const PanelType& candidate : kPanelTypes)
                names += (names.empty() ? "" : ", ") + std::string(candidate.name);
            report.Add(kPanelsFile, At(path, "type"),
                       "unknown panel type \"" + entry.type + "\" (one of: " + names + ")");
            continue;
        }
        SceneObject* object = entry.object.empty() ? nullptr : root.FindDescendant(entry.object);
        if (!object) {
            report.Add(kPanelsFile, At(path, "object"), "no element \"" + entry.object + "\" in the layout");
            continue;
        }
        // Allows one panel per element. It finds panels placed by earlier entries, and keeps the
        // starting panel lookup below unambiguous, as that takes the element's Panel component
        // without naming a type.
        if (object->GetComponent<Panel>()) {
            report.Add(kPanelsFile, At(path, "object"),
                       "element \"" + entry.object + "\" already carries a panel");
            continue;
        }
        const nlohmann::json& fields = list[i].contains("fields") ? list[i]["fields"] : noFields;
        if (!fields.is_object()) report.Add(kPanelsFile, At(path, "fields"), "expected an object");
        FieldBinder binder(fields, *object, root, report, At(path, "fields"), upgrades);
        Panel* panel = type->add(*object, binder);
        binder.ReportUnknownKeys();
        // Masks and objects belong together by index, so their counts must agree: two
        // activationPanels for three panelObjects are reported. The panel stays listed all the
        // same.
        if (auto* side = dynamic_cast<AdditionalPanel*>(panel);
            side && side->activationPanels.size() != side->panelObjects.size())
            report.Add(kPanelsFile, At(path, "fields.activationPanels"),
                       "has " + std::to_string(side->activationPanels.size()) + " masks for " +
                           std::to_string(side->panelObjects.size()) + " panelObjects");
        // The manager lists the panels in the order of the content, without the entries that were
        // skipped.
        manager->_panels.emplace_back(panel);
    }
    // Runs after all panels are in place, so a component's fields can refer to any of them. A
    // panel's fields cannot refer to these components, which do not exist yet when the panel is
    // bound.
    if (source.contains("components")) BuildComponents(root, source["components"], upgrades, report);

    if (!desc.startingPanel.empty()) {
        SceneObject* starting = root.FindDescendant(desc.startingPanel);
        Panel* panel = starting ? starting->GetComponent<Panel>() : nullptr;
        bool listed = false;
        // Being on an element is not enough: the panel must also be one that the manager lists.
        for (const auto& entry : manager->_panels) listed = listed || entry.Get() == panel;
        if (!panel || !listed)
            report.Add(kPanelsFile, "startingPanel", "\"" + desc.startingPanel + "\" is not a listed panel");
        else
            manager->_startingPanel = ComponentHandle<Panel>(panel);
    }
    // Checks the panels that were really placed, so an entry skipped above for a bad element path
    // also shows up here as an absent panel.
    for (const RequiredPanel& required : kRequiredPanels) {
        bool present = false;
        for (const auto& entry : manager->_panels) present = present || required.present(entry.Get());
        if (!present)
            report.Add(kPanelsFile, "panels",
                       std::string("no ") + required.name + " (needed by " + required.askedBy + ")");
    }
}

// ---------------------------------------------------------------------------
// Files and the per-engine copy of what they describe.

struct InterfaceCache {
    // Says that loading was tried, not that it worked, so a failed load is told apart from none
    // and is not repeated at every level load.
    bool loaded = false;
    InterfaceTemplates templates;
};

// Returns the engine's cache, creating an empty one on first use. The engine's services own it, so
// each engine has its own templates.
InterfaceCache& CacheOf(Engine& engine) {
    if (InterfaceCache* cache = engine.Services().Get<InterfaceCache>()) return *cache;
    return engine.Services().Add(std::make_unique<InterfaceCache>());
}

InterfaceTemplates LoadInterface(Engine& engine, const std::filesystem::path& contentRoot,
                                 ContentReport& report) {
    nlohmann::json layout;
    nlohmann::json panels;
    // Both files are read before either result is tested, so the problems of both are reported in
    // one pass.
    const bool layoutRead = ContentReader::ReadFile(contentRoot / kLayoutFile, kLayoutFile, layout, report);
    const bool panelsRead = ContentReader::ReadFile(contentRoot / kPanelsFile, kPanelsFile, panels, report);
    // Both documents are needed; without them the result has an empty canvas handle, which
    // BuildInterface treats as no interface.
    if (!layoutRead || !panelsRead) return {};
    return BuildInterfaceTemplates(engine, layout, panels, report);
}

}  // namespace

// Builds the templates from parsed documents without touching files or the cache. The result can
// be partial: the canvas handle is set once the canvas exists, even if problems were reported
// while filling it, so callers judge success by the report.
InterfaceTemplates BuildInterfaceTemplates(Engine& engine, const nlohmann::json& layout,
                                           const nlohmann::json& panels, ContentReport& report) {
    InterfaceTemplates result;
    if (!layout.is_object()) {
        report.Add(kLayoutFile, "", "expected an object");
        return result;
    }
    for (auto it = layout.begin(); it != layout.end(); ++it)
        if (it.key() != "canvas" && it.key() != "moneyImage")
            report.Add(kLayoutFile, it.key(), "unknown field");
    // Only what is needed to create the root is tested here; Fill checks the other keys of the
    // canvas.
    if (!layout.contains("canvas") || !layout["canvas"].is_object() || !layout["canvas"].contains("name") ||
        !layout["canvas"]["name"].is_string()) {
        report.Add(kLayoutFile, "canvas", "missing: the screen canvas, an element with a name, is required");
        return result;
    }
    World& world = engine.GetWorld();
    LayoutBuilder builder(world, report);
    // The tree is created as a template, and BuildInterface makes a copy of it for each level.
    SceneObject* root = world.CreateTemplate(layout["canvas"]["name"].get<std::string>());
    // The elements must be complete before BuildPanels, which finds them by path.
    builder.Fill(*root, layout["canvas"], "canvas", true);
    BuildPanels(*root, panels, ContentLibrary::Of(engine).Upgrades(), result, report);
    result.canvas = ObjectHandle(root);

    if (layout.contains("moneyImage")) {
        const auto& image = layout["moneyImage"];
        if (!image.is_object() || !image.contains("name") || !image["name"].is_string()) {
            report.Add(kLayoutFile, "moneyImage", "expected an element with a name");
        } else {
            SceneObject* money = world.CreateTemplate(image["name"].get<std::string>());
            // A template of its own, outside the canvas tree, filled as an ordinary element with
            // anchors and size. Panel paths cannot reach it, because they start from the canvas or
            // from an element in it.
            builder.Fill(*money, image, "moneyImage", false);
            result.moneyImage = ObjectHandle(money);
        }
    } else if (result.moneyCollectSelection == GameController::MoneyCollectSelection::onGameObject) {
        // Required only for onGameObject, which is also the setting when the content names none.
        // With onUI the image can be left out and its handle stays empty.
        report.Add(kLayoutFile, "moneyImage", "missing: the money image of the fly-in is required");
    }
    return result;
}

// Reads the files anew on each call and replaces the cached templates, including after a failure.
// The result compares the number of problems before and after, so a report that already holds
// three still gives true if it ends with three.
bool ValidateInterface(Engine& engine, const std::filesystem::path& contentRoot, ContentReport& report) {
    const std::size_t before = report.Problems().size();
    InterfaceCache& cache = CacheOf(engine);
    cache.templates = LoadInterface(engine, contentRoot, report);
    cache.loaded = true;
    return report.Problems().size() == before;
}

void BuildInterface(Engine& engine, GameController& game) {
    InterfaceCache& cache = CacheOf(engine);
    if (!cache.loaded) {
        const std::filesystem::path& root = ContentLibrary::Of(engine).Root();
        if (root.empty()) {
            // Marking this as loaded keeps the message from being repeated at each level load; the
            // canvas stays empty, so the error further down is still logged every time.
            cache.loaded = true;
            engine.GetLog().Error("Content: no content folder is loaded, so there are no interface files");
        } else {
            // Nobody is waiting for a report here, so the problems go to the log. If
            // ValidateInterface ran earlier, they went to its caller's report instead and are not
            // logged again.
            ContentReport report;
            ValidateInterface(engine, root, report);
            for (const std::string& problem : report.Problems()) engine.GetLog().Error("Content: " + problem);
        }
    }
    // Handed over before the canvas is tested, so the game gets the money settings even when there
    // is no canvas.
    game.moneyCollectSelection = cache.templates.moneyCollectSelection;
    game.collectableImagePrefab = cache.templates.moneyImage;
    SceneObject* canvas = cache.templates.canvas.Get();
    if (!canvas) {
        engine.GetLog().Error("Level Base has no interface: see the content problems above");
        return;
    }
    // Each level gets its own copy, so the cached template can serve the next load.
    SceneObject* copy = engine.GetWorld().Instantiate(*canvas);
    // The slider bar's slider (the first child of its first child) is the main
    // slider unless the scene has placed another.
    SliderPanel* bar = copy ? copy->GetComponentInChildren<SliderPanel>() : nullptr;
    // The slider is found by position and not by name, so the order of children in the layout
    // matters here: putting another element first under the bar or its frame changes what is
    // found. If any step finds nothing, mainSlider is left as it is.
    SceneObject* frame = bar ? bar->Object().Child(0) : nullptr;
    SceneObject* holder = frame ? frame->Child(0) : nullptr;
    if (SliderController* slider = holder ? holder->GetComponent<SliderController>() : nullptr;
        slider && !game.mainSlider)
        game.mainSlider = ComponentHandle<SliderController>(slider);
}

}  // namespace epoch
