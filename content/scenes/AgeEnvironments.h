#pragma once

namespace epoch {

class EnvManager;
class EffectEnvironmets;
class Engine;

// The worlds of the ages, as config/worlds.json dresses them: for every age after the
// first a main-camera set beside the track (the era's ground and its props in rows on
// both sides, clear of the road), the same worlds around the portal view's copy of the
// level, and behind the portal gate the "Gun Previews" template, one weapon model per
// weapon level. Fills the manager's lists and the effects' list (one entry per age
// after the first).
void BuildAgeEnvironments(Engine& engine, EnvManager& manager, EffectEnvironmets& effects);

}  // namespace epoch
