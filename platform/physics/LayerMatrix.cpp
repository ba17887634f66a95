#include "platform/physics/LayerMatrix.h"

namespace epoch {

LayerMatrix::LayerMatrix() {
    for (std::uint32_t& row : rows) row = 0xffffffffu;
}

void LayerMatrix::Set(int a, int b, bool collide) {
    if (!IsLayer(a) || !IsLayer(b)) return;
    // Both halves, so that the order of a pair never matters.
    const std::uint32_t bitB = 1u << static_cast<unsigned>(b);
    const std::uint32_t bitA = 1u << static_cast<unsigned>(a);
    if (collide) {
        rows[a] |= bitB;
        rows[b] |= bitA;
    } else {
        rows[a] &= ~bitB;
        rows[b] &= ~bitA;
    }
}

}  // namespace epoch
