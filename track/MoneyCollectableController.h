#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

class BoxCollider;

// A money pickup on the track (tag "Collectable"). When the player runs into it, its
// money flies to the top bar's counter and is credited, with the income, as level
// money when the image arrives; the pickup is removed at once and its box volume
// switched off, so it is collected once.
class MoneyCollectableController : public Component {
public:
    EPOCH_COMPONENT(MoneyCollectableController)

    // Authored.
    float moneyAmount = 1;
    // Its own box trigger volume, taken at creation.
    ComponentHandle<BoxCollider> boxCollider;

    // The player's contact routing calls this.
    void MoneyCollected();

    bool IsCollected() const { return collected; }

    template <class V>
    void VisitFields(V& v) {
        v.Field("moneyAmount", moneyAmount);
    }

protected:
    void OnCreate() override;

private:
    bool collected = false;
};

}  // namespace epoch
