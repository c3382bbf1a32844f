// Reading one glTF accessor: every bound checked (indices, view, buffer, stride, element
// range), every component turned into a 32-bit float, normalised integers scaled to
// -1..1 or 0..1. The one routine through which the model loader reads buffer data.
#pragma once

#include <cstdint>
#include <vector>

namespace tinygltf {
class Model;
}

namespace zorl {

// components x count floats, element after element. A failed read leaves all three
// empty or zero: test count and components before using data.
struct accessor_data {
    std::vector<float> data;
    std::int32_t components = 0;
    std::uint64_t count = 0;
};

// An index that is negative or past the list (a missing accessor is -1) reads as empty.
accessor_data read_accessor(const tinygltf::Model& document, int index);

} // namespace zorl
