#pragma once

namespace epoch {

class EnvManager;
class EffectEnvironmets;
class Engine;

// The worlds of the ages: for every age after the first a main-camera set beside the
// track (ground in the era's colours and its buildings: pyramids, huts, temples,
// castles, domes, factories, towers), the same worlds around the portal view's copy
// of the level, and behind the portal gate one preview of each weapon level. Fills
// the manager's lists and the effects' list (one entry per age after the first).
void BuildAgeEnvironments(Engine& engine, EnvManager& manager, EffectEnvironmets& effects);

}  // namespace epoch
