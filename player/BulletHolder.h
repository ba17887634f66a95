#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace epoch {

// Base of everything that shows a bullet (rack slots, pickups, projectiles): one
// bullet model per weapon level, of which the one of the current weapon shows.
// Left empty, bulletMeshes is filled at creation from the descendants named
// "Bullet 0", "Bullet 1", ... in order.
class BulletHolder : public Component {
public:
    float DamageLevel = 1;
    std::int32_t ageLevel = 0;
    std::vector<ObjectHandle> bulletMeshes;

    void DisableAllBulletMesh();
    // Shows bullet model number MeshIndex; an index without a model is logged once.
    void OpenCurrentBulletMesh(std::int32_t MeshIndex);

    static std::string BulletName(int level) { return "Bullet " + std::to_string(level); }

protected:
    void OnCreate() override;
    // The game controller's weapon level, or 0 without one.
    std::int32_t WeaponLevel() const;

private:
    bool reportedMissingMesh = false;
};

}  // namespace epoch
