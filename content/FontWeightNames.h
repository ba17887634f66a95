#pragma once

#include <utility>

#include "content/ContentReader.h"
#include "platform/ui/FontWeight.h"

namespace epoch {

// How content files name the font's weights: the interface's labels and the
// labels in the world read them alike.
template <>
struct EnumNames<FontWeight> {
    static constexpr std::pair<const char*, FontWeight> values[] = {{"Regular", FontWeight::Regular},
                                                                    {"Bold", FontWeight::Bold}};
};

}  // namespace epoch
