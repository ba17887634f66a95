#pragma once

#include <utility>

#include "content/ContentReader.h"

namespace epoch {

// The kind of a weapon model: only a gun recoils.
enum class GunType { Sling = 0, Arrow = 1, Gun = 2 };

template <>
struct EnumNames<GunType> {
    static constexpr std::pair<const char*, GunType> values[] = {
        {"Sling", GunType::Sling},
        {"Arrow", GunType::Arrow},
        {"Gun", GunType::Gun},
    };
};

}  // namespace epoch
