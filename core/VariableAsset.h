#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace epoch {

// A one-value configuration asset: an id and a value of one type.
template <class T>
struct VariableAsset {
    std::int32_t Id = 0;
    T Value{};

    template <class V>
    void VisitFields(V& v) {
        v.Field("Id", Id);
        v.Field("Value", Value);
    }
};

using BoolVariable = VariableAsset<bool>;
using IntVariable = VariableAsset<std::int32_t>;
using FloatVariable = VariableAsset<float>;
using StringVariable = VariableAsset<std::string>;
using IntListVariable = VariableAsset<std::vector<std::int32_t>>;
using FloatListVariable = VariableAsset<std::vector<float>>;

}  // namespace epoch
