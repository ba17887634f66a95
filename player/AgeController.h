#pragma once

#include <cstdint>
#include <vector>

#include "core/ChannelHub.h"
#include "core/GameChannels.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class EnvManager;

// Owns the current age: at creation it takes the starting age the player bought
// (stored in the record) and shows that age's world; portals raise CurrentAge for
// the rest of the level without writing it back. Lives on the game controller's
// object and is reached through the game controller's AgeController field.
class AgeController : public Component {
public:
    EPOCH_COMPONENT(AgeController)

    // After the game controller (which loads the record), before everything else.
    static constexpr int kExecutionOrder = -900;
    int ExecutionOrder() const override { return kExecutionOrder; }

    static AgeControllerChannels& Events(Engine& engine) { return ChannelsOf<AgeControllerChannels>(engine); }

    std::int32_t CurrentAge = 0;
    ComponentHandle<EnvManager> envManager;
    // The year of each age, in age order; one more entry than there are ages, so the
    // year gauge can read the year the next age begins.
    std::vector<float> ages;

    // Re-reads the starting age after it was bought, shows its world, tells the
    // listeners and sets the weapon level of that age.
    void GetInitialValue();

    // The highest age the game controller's per-age tables cover, or -1 without tables.
    std::int32_t LastAge() const;

protected:
    void OnCreate() override;

private:
    // The record's starting age, kept within the ages the tables cover (logged when not).
    std::int32_t StoredAge();
};

}  // namespace epoch
