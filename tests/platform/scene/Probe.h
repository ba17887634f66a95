/*
 * Supplies a component that tests steer through public fields: they set its execution order, hand
 * it a journal and install hooks that run inside its create and per-frame steps. The journal is
 * borrowed, so it must outlive the component.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace epoch::test {

// Records every lifecycle step it receives, as "<label>:<step>", into a shared journal.
class Probe : public Component {
public:
    EPOCH_COMPONENT(Probe)

    Probe() = default;
    Probe(std::vector<std::string>* journalTo, std::string labelText)
        : journal(journalTo), label(std::move(labelText)) {}

    std::vector<std::string>* journal = nullptr;
    std::string label;
    int order = 0;
    int fieldSetAfterInstantiate = 0;
    int fieldSeenAtStart = -1;
    std::function<void(Probe&)> onCreate;
    std::function<void(Probe&)> onUpdate;

    int ExecutionOrder() const override { return order; }

protected:
    // Without a journal, as after default construction, steps go unrecorded but hooks still run.
    void Record(const char* step) {
        if (journal) journal->push_back(label + ":" + step);
    }
    void OnCreate() override {
        Record("create");
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override { Record("enable"); }
    void OnDisable() override { Record("disable"); }
    // Copies the field at the first step, so a test can tell whether a value set after creation
    // arrived in time.
    void OnStart() override {
        fieldSeenAtStart = fieldSetAfterInstantiate;
        Record("first");
    }
    void OnUpdate() override {
        Record("update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override { Record("destroy"); }
    void OnAppPause(bool paused) override { Record(paused ? "pause" : "resume"); }
};

}  // namespace epoch::test
