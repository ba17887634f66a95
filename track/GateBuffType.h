#pragma once

namespace epoch {

// The weapon statistic a buff gate changes.
enum class GateBuffType { Power = 0, Range = 1, FireRate = 2 };

}  // namespace epoch
