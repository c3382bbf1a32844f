// Reading one glTF accessor: every bound checked (indices, view, buffer, stride, element
// range), every component turned into a 32-bit float, normalised integers scaled to
// -1..1 or 0..1. The one routine through which the model loader reads buffer data.
#pragma once

#include <cstddef>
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

// Where an accessor's elements lie in its buffer, found by the same checks as
// read_accessor. count 0 means the accessor failed them. Points into the document's
// buffer, so it lives no longer than the document.
struct accessor_layout {
    const unsigned char* first = nullptr; // element 0
    std::uint64_t stride = 0;             // bytes from one element to the next
    std::uint64_t count = 0;
    std::int32_t components = 0;
    std::int32_t component_type = 0;
    bool normalized = false;
};

// An index that is negative or past the list (a missing accessor is -1) reads as empty.
accessor_data read_accessor(const tinygltf::Model& document, int index);

// The checks of read_accessor without the conversion (and with its red line for an
// accessor that runs past its buffer).
accessor_layout locate_accessor(const tinygltf::Model& document, int index);

// Converts elements first .. first + count - 1 of a located accessor (which the caller
// keeps within layout.count), the first `taken` components of each (at most
// layout.components), to floats exactly as read_accessor does. Element e's components go
// to out + (e - first) x out_stride bytes, one float after another; out need not be
// aligned. Lets a caller convert straight into its own records, in pieces.
void convert_accessor(const accessor_layout& layout, std::uint64_t first, std::uint64_t count, int taken,
                      unsigned char* out, std::size_t out_stride);

} // namespace zorl
