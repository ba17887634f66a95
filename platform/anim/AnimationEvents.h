#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"

namespace epoch {

class Engine;

// The engine's table of animation event functions: for an event name placed in a clip
// ("ShotEnded"), which member function of which component class it calls. Component classes
// register their functions once per engine, typically where the game sets up its engine or in the
// class's own OnCreate (a repeated registration is ignored):
//
//   AnimationEvents::Of(engine).Register<GunAnimEvent>("ShotEnded", &GunAnimEvent::ShotEnded);
//
// Event names are interned to ids, so that animators look their events up by number. A
// registration is found for a component of exactly the registered class, or else of a class
// derived from it; per component and name only one function is called, the exact class's first.
// Animators cache what they resolve and rebuild it when Version() changes.
class AnimationEvents {
public:
    explicit AnimationEvents(Engine& engine);
    AnimationEvents(const AnimationEvents&) = delete;
    AnimationEvents& operator=(const AnimationEvents&) = delete;

    // The engine's table, made on first use.
    static AnimationEvents& Of(Engine& engine);

    // Registers T::method under the event name. An empty name or a null method is logged and
    // ignored; a second registration for the same class and name is ignored.
    template <class T>
    void Register(std::string_view function, void (T::*method)()) {
        static_assert(std::is_base_of_v<Component, T>, "animation events call components");
        if (method == nullptr) {
            RejectNullMethod(function);
            return;
        }
        Add(function, typeid(T), &Accepts<T>, [method](Component& component) {
            // The animator checked the class when it resolved the call.
            (static_cast<T&>(component).*method)();
        });
    }

    // The id of the name, the same for every call with the same name in this engine.
    int Intern(std::string_view function);
    // -1 when the name was never interned.
    int Find(std::string_view function) const;
    // The name of an interned id; empty for an unknown id.
    std::string_view Name(int id) const;

    // The registration under the name id that applies to the component, or -1.
    int FindHandler(const Component& component, int nameId) const;
    // Calls a registration found by FindHandler on a component it applies to.
    void Invoke(int handler, Component& component) const;

    // Grows with every registration that takes effect.
    std::uint64_t Version() const { return version; }

private:
    struct Handler {
        int nameId;
        std::type_index type;
        bool (*accepts)(const Component&);
        std::function<void(Component&)> call;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    template <class T>
    static bool Accepts(const Component& component) {
        return dynamic_cast<const T*>(&component) != nullptr;
    }

    void Add(std::string_view function, const std::type_info& type, bool (*accepts)(const Component&),
             std::function<void(Component&)> call);
    void RejectNullMethod(std::string_view function);

    Log& log;
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> ids;
    // Deques: names and handlers keep their addresses while more are added, so a handler that
    // registers another while it runs is safe.
    std::deque<std::string> names;
    std::deque<Handler> handlers;
    std::uint64_t version = 1;
};

}  // namespace epoch
