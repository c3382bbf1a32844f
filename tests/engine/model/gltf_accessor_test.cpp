/*
 * Checks how zorl::read_accessor turns raw buffer bytes into a flat list of floats. Each test
 * packs numbers into bytes with append, has document wrap them in a one-accessor model, and
 * compares the count, components or data that come back. Component types and scaling come first,
 * then strides, offsets and element widths, and last the input that must give an empty result. The
 * tests share no state.
 */
#include "engine/model/detail/gltf_accessor.h"

#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <cstring>
#include <limits>

namespace {

// Copies the values as they lie in memory, so the bytes follow the host's order; glTF data is
// little-endian, so the expected numbers need a little-endian host. Callers name T to fix the
// width: four std::uint16_t values add 8 bytes.
template <typename T>
void append(std::vector<unsigned char>& out, std::initializer_list<T> values)
{
    for (const T v : values) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
}

// One buffer, one view over all of it (or the given range) and one accessor.
tinygltf::Model document(const std::vector<unsigned char>& bytes, int component_type, int type, std::size_t count,
                         bool normalized = false, std::size_t stride = 0, std::size_t accessor_offset = 0,
                         std::size_t view_offset = 0, std::size_t view_length = std::numeric_limits<std::size_t>::max())
{
    tinygltf::Model m;
    m.buffers.emplace_back();
    m.buffers[0].data = bytes;
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = view_offset;
    // The largest size_t means "the rest of the buffer": 36 bytes with a view_offset of 4 give a
    // view of 32. With that default, view_offset must not exceed the buffer size, or the unsigned
    // subtraction wraps.
    v.byteLength = view_length == std::numeric_limits<std::size_t>::max() ? bytes.size() - view_offset : view_length;
    // A stride of 0 means the elements are tightly packed.
    v.byteStride = stride;
    m.bufferViews.push_back(v);
    tinygltf::Accessor a;
    a.bufferView = 0;
    a.byteOffset = accessor_offset;
    a.componentType = component_type;
    a.type = type;
    a.count = count;
    a.normalized = normalized;
    m.accessors.push_back(a);
    return m;
}

TEST(read_accessor, component_types_and_normalisation)
{
    struct case_t {
        const char* what;
        std::vector<unsigned char> bytes;
        int component_type;
        bool normalized;
        std::vector<float> expected;
    };
    std::vector<unsigned char> i8, u8, i16, u16, u32, f32, i32, f64;
    // Scaled by 127, -128 would give about -1.008, so both -128 and -127 must come out as exactly
    // -1. The shorts below repeat this with 32767.
    append<std::int8_t>(i8, {-128, -127, 0, 127});
    append<std::uint8_t>(u8, {0, 51, 255, 7});
    append<std::int16_t>(i16, {-32768, -32767, 0, 32767});
    append<std::uint16_t>(u16, {0, 65535, 13107, 9});
    // 70000 does not fit in 16 bits, and all four values are exact as floats, so the comparison
    // loses nothing to rounding.
    append<std::uint32_t>(u32, {0, 70000, 16777216, 4000000000u});
    append<float>(f32, {1.5f, -2.0f, 0.0f, 3.25f});
    // Non-zero on purpose: the zeros expected for signed ints and doubles must come from the
    // reader, not from the bytes.
    append<std::int32_t>(i32, {1, 2, 3, 4});
    append<double>(f64, {1.0, 2.0, 3.0, 4.0});
    const case_t cases[] = {
        {"signed bytes", i8, 5120, false, {-128, -127, 0, 127}},
        {"normalised signed bytes clamp at -1", i8, 5120, true, {-1, -1, 0, 1}},
        {"unsigned bytes", u8, 5121, false, {0, 51, 255, 7}},
        {"normalised unsigned bytes", u8, 5121, true, {0, 0.2f, 1, 7.0f / 255}},
        {"signed shorts", i16, 5122, false, {-32768, -32767, 0, 32767}},
        {"normalised signed shorts", i16, 5122, true, {-1, -1, 0, 1}},
        {"normalised unsigned shorts", u16, 5123, true, {0, 1, 0.2f, 9.0f / 65535}},
        {"unsigned ints are never scaled", u32, 5125, true, {0, 70000, 16777216, 4e9f}},
        {"floats", f32, 5126, false, {1.5f, -2, 0, 3.25f}},
        {"signed ints read as 0", i32, 5124, false, {0, 0, 0, 0}},
        {"doubles read as 0", f64, 5130, false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto m = document(c.bytes, c.component_type, TINYGLTF_TYPE_VEC2, 2, c.normalized);
        const auto r = zorl::read_accessor(m, 0);
        // These stop the test on a wrong shape, because the loop below indexes r.data up to 3.
        ASSERT_EQ(r.count, 2u) << c.what;
        ASSERT_EQ(r.components, 2) << c.what;
        ASSERT_EQ(r.data.size(), 4u) << c.what;
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(r.data[k], c.expected[k]) << c.what << " value " << k;
        }
    }
}

TEST(read_accessor, strides_offsets_and_element_types)
{
    std::vector<unsigned char> bytes;
    // Two VEC3 floats interleaved with one padding float: stride 16.
    append<float>(bytes, {9, 1, 2, 3, 9, 4, 5, 6, 9});
    // Starting at byte 4 skips the leading 9. The elements begin at bytes 4 and 20, and the second
    // ends at 32, inside the 36 bytes.
    const auto strided = zorl::read_accessor(document(bytes, 5126, TINYGLTF_TYPE_VEC3, 2, false, 16, 4), 0);
    EXPECT_EQ(strided.data, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // The view's offset and the accessor's add up: 4 + 4 starts the read at byte 8, the third
    // float.
    const auto offset_view = zorl::read_accessor(document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 3, false, 0, 4, 4), 0);
    EXPECT_EQ(offset_view.data, (std::vector<float>{2, 3, 9}));

    struct type_case {
        int type;
        int components;
    };
    const type_case types[] = {{TINYGLTF_TYPE_SCALAR, 1}, {TINYGLTF_TYPE_VEC2, 2}, {TINYGLTF_TYPE_VEC3, 3},
                               {TINYGLTF_TYPE_VEC4, 4},   {TINYGLTF_TYPE_MAT2, 4}, {TINYGLTF_TYPE_MAT3, 9}};
    std::vector<unsigned char> lots;
    // 32 floats are exactly two MAT4 elements, so a last value of 31 below shows that the read
    // reaches the final float.
    for (int i = 0; i < 32; ++i) {
        append<float>(lots, {static_cast<float>(i)});
    }
    for (const auto& t : types) {
        const auto r = zorl::read_accessor(document(lots, 5126, t.type, 2), 0);
        EXPECT_EQ(r.components, t.components);
        EXPECT_EQ(r.data.size(), 2u * t.components);
    }
    const auto mat = zorl::read_accessor(document(lots, 5126, TINYGLTF_TYPE_MAT4, 2), 0);
    EXPECT_EQ(mat.components, 16);
    EXPECT_EQ(mat.data.back(), 31.0f);
}

TEST(read_accessor, anything_out_of_bounds_reads_as_empty)
{
    std::vector<unsigned char> bytes;
    // Six floats, 24 bytes; the sizes in the cases below are measured against this.
    append<float>(bytes, {1, 2, 3, 4, 5, 6});
    struct case_t {
        const char* what;
        tinygltf::Model m;
        int index;
    };
    // Each of these four models starts out readable and has one field broken, so the empty result
    // can be traced to that field.
    auto no_view = document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1);
    no_view.accessors[0].bufferView = -1;
    auto view_past = document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1);
    view_past.accessors[0].bufferView = 3;
    auto no_buffer = document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1);
    no_buffer.bufferViews[0].buffer = 1;
    auto view_outside_buffer = document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1);
    // The single float asked for would fit; it is the view's claim of 100 bytes over a 24-byte
    // buffer that must be refused.
    view_outside_buffer.bufferViews[0].byteLength = 100;
    // Some sums behind the cases: three VEC3 need 36 bytes; with a stride of 12 the third VEC2
    // ends at 32; four floats need 16 bytes of an 8-byte view. A stride of 6 would end at byte 10,
    // within bounds, so only its misfit with 4-byte floats rules it out. The huge offset plus 4
    // wraps round to 1, which a plain end check would accept.
    const case_t cases[] = {
        {"index -1", document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1), -1},
        {"index past the list", document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1), 1},
        {"no view", no_view, 0},
        {"view past the list", view_past, 0},
        {"buffer past the list", no_buffer, 0},
        {"unknown element type", document(bytes, 5126, 7, 1), 0},
        {"unknown component type", document(bytes, 5127, TINYGLTF_TYPE_SCALAR, 1), 0},
        {"stride not a multiple of the component", document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 2, false, 6), 0},
        {"count 0", document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 0), 0},
        {"one element too many", document(bytes, 5126, TINYGLTF_TYPE_VEC3, 3), 0},
        {"offset pushes it past the end", document(bytes, 5126, TINYGLTF_TYPE_VEC3, 2, false, 0, 4), 0},
        {"stride pushes it past the end", document(bytes, 5126, TINYGLTF_TYPE_VEC2, 3, false, 12), 0},
        {"past its view but not its buffer", document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 4, false, 0, 0, 0, 8), 0},
        {"view outside its buffer", view_outside_buffer, 0},
        {"a count that would wrap the size",
         document(bytes, 5126, TINYGLTF_TYPE_MAT4, std::numeric_limits<std::size_t>::max()), 0},
        {"an offset that would wrap the size",
         document(bytes, 5126, TINYGLTF_TYPE_SCALAR, 1, false, 0, std::numeric_limits<std::size_t>::max() - 2), 0},
    };
    for (const auto& c : cases) {
        const auto r = zorl::read_accessor(c.m, c.index);
        EXPECT_EQ(r.count, 0u) << c.what;
        EXPECT_EQ(r.components, 0) << c.what;
        EXPECT_TRUE(r.data.empty()) << c.what;
    }
    // The capture has to exist before the read, or the message would be missed.
    zorl::test::console_capture capture;
    zorl::read_accessor(document(bytes, 5126, TINYGLTF_TYPE_VEC3, 3), 0);
    EXPECT_NE(capture.text().find("model_gltf: accessor runs past the end of its buffer"), std::string::npos);
}

} // namespace
