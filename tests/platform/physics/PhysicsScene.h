#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/math/Vec3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace epoch::test {

using Journal = std::vector<std::string>;

// Writes every begin it hears as "<label><-<other object's name>" (the label is
// its own object's name unless given) and runs an optional action after that.
class ContactLog : public Component {
public:
    EPOCH_COMPONENT(ContactLog)

    ContactLog(Journal* journalTo, std::string labelText = {})
        : journal(journalTo), label(std::move(labelText)) {}

    Journal* journal;
    std::string label;
    std::function<void(const Contact&)> onContact;

protected:
    void OnContactBegin(const Contact& contact) override {
        journal->push_back((label.empty() ? contact.OwnObject().Name() : label) + "<-" + contact.OtherName());
        if (onContact) onContact(contact);
    }
};

// Moves its object in a straight line in its per-frame step, as a tween or a
// path follower does: by velocity times the frame's game time.
class Mover : public Component {
public:
    EPOCH_COMPONENT(Mover)

    explicit Mover(const Vec3& worldVelocity) : velocity(worldVelocity) {}

    Vec3 velocity;

protected:
    void OnUpdate() override {
        GetTransform().SetPosition(GetTransform().Position() + velocity * GetEngine().GetTime().DeltaTime());
    }
};

// An engine with one loaded, empty scene, a captured log and a journal of contacts.
struct PhysicsScene {
    static constexpr float kDt = 1.0f / 60.0f;

    PhysicsScene() {
        engine.GetLog().SetSink(&sink);
        engine.Scenes().RegisterScene("S", [](Engine&) {});
        engine.Scenes().LoadScene("S");
    }

    World& GetWorld() { return engine.GetWorld(); }
    PhysicsSystem& Physics() { return PhysicsSystem::Of(engine); }

    SceneObject* Object(const std::string& name, const Vec3& position, SceneObject* parent = nullptr) {
        SceneObject* object = engine.GetWorld().CreateObject(name, parent);
        object->GetTransform().SetPosition(position);
        return object;
    }
    // An object with a box volume and a contact log.
    SceneObject* Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger,
                     SceneObject* parent = nullptr) {
        SceneObject* object = Object(name, position, parent);
        object->AddComponent<BoxCollider>(Vec3{}, size, trigger);
        object->AddComponent<ContactLog>(&journal);
        return object;
    }
    SceneObject* Ball(const std::string& name, const Vec3& position, float radius, bool trigger,
                      SceneObject* parent = nullptr) {
        SceneObject* object = Object(name, position, parent);
        object->AddComponent<SphereCollider>(Vec3{}, radius, trigger);
        object->AddComponent<ContactLog>(&journal);
        return object;
    }

    void Frames(int count) { engine.StepFrames(count, kDt); }
    // Runs one frame and returns the begins heard in it.
    Journal Frame() {
        journal.clear();
        engine.Tick(kDt);
        return journal;
    }

    // Declared before the engine, which still logs and delivers while it shuts down.
    CapturingLogSink sink;
    Journal journal;
    Engine engine;
};

}  // namespace epoch::test
