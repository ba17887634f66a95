#pragma once

#include <cstdint>

namespace epoch {

// Which of the 32 layers meet which: a symmetric 32 x 32 bit matrix, all on at
// the start. Layers outside 0..31 never meet anything; the ContactWorld reports
// them before they get here.
class LayerMatrix {
public:
    static constexpr int kLayerCount = 32;

    LayerMatrix();

    void Set(int a, int b, bool collide);
    bool Collide(int a, int b) const {
        return IsLayer(a) && IsLayer(b) && ((rows[a] >> static_cast<unsigned>(b)) & 1u) != 0;
    }
    static constexpr bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

private:
    std::uint32_t rows[kLayerCount];
};

}  // namespace epoch
