/*
 * Maps animation event names and component classes to the functions to call. A name is interned to
 * an id, FindHandler turns that id and a component into a handler index, and Invoke calls by
 * index. Names and handlers are only ever appended, so ids and indices stay valid for the table's
 * lifetime, while the version tells callers when to resolve again.
 */
#include "platform/anim/AnimationEvents.h"

#include <memory>

#include "platform/scene/Engine.h"

namespace epoch {

AnimationEvents::AnimationEvents(Engine& engine) : log(engine.GetLog()) {}

AnimationEvents& AnimationEvents::Of(Engine& engine) {
    if (AnimationEvents* events = engine.Services().Get<AnimationEvents>()) return *events;
    return engine.Services().Add(std::make_unique<AnimationEvents>(engine));
}

int AnimationEvents::Intern(std::string_view function) {
    if (auto it = ids.find(function); it != ids.end()) return it->second;
    // The id is the position the name is about to take, so the size is read before the append.
    const int id = static_cast<int>(names.size());
    names.emplace_back(function);
    ids.emplace(names.back(), id);
    return id;
}

int AnimationEvents::Find(std::string_view function) const {
    auto it = ids.find(function);
    return it == ids.end() ? -1 : it->second;
}

std::string_view AnimationEvents::Name(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= names.size()) return {};
    return names[static_cast<std::size_t>(id)];
}

// An exact class match returns at once; a base class match is only remembered, since an exact one
// may follow. Among several matching bases the earliest registered wins, not the nearest.
int AnimationEvents::FindHandler(const Component& component, int nameId) const {
    const std::type_index type(typeid(component));
    int inherited = -1;
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        const Handler& handler = handlers[i];
        if (handler.nameId != nameId) continue;
        if (handler.type == type) return static_cast<int>(i);
        if (inherited < 0 && handler.accepts(component)) inherited = static_cast<int>(i);
    }
    return inherited;
}

// An index of -1 does nothing. The component's class is not checked here, so the index must come
// from FindHandler for that component.
void AnimationEvents::Invoke(int handler, Component& component) const {
    if (handler < 0 || static_cast<std::size_t>(handler) >= handlers.size()) return;
    handlers[static_cast<std::size_t>(handler)].call(component);
}

void AnimationEvents::Add(std::string_view function, const std::type_info& type,
                          bool (*accepts)(const Component&), std::function<void(Component&)> call) {
    if (function.empty()) {
        log.Error("AnimationEvents: a function was registered without an event name; ignored");
        return;
    }
    const int nameId = Intern(function);
    const std::type_index index(type);
    for (const Handler& handler : handlers) {
        // The first registration stays, and the version is left alone so that caches are not
        // rebuilt for nothing.
        if (handler.nameId == nameId && handler.type == index) return;
    }
    handlers.push_back({nameId, index, accepts, std::move(call)});
    ++version;
}

void AnimationEvents::RejectNullMethod(std::string_view function) {
    log.Error("AnimationEvents: a null function was registered for the event \"" + std::string(function) +
              "\"; ignored");
}

}  // namespace epoch
