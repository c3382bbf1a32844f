/*
 * Turns a glTF accessor into floats in two stages. locate_accessor follows accessor, view and
 * buffer and proves that the elements lie inside them; convert_accessor then picks a converter
 * from the component type and runs a copy loop specialised for small component counts.
 * read_accessor chains the two into a new tightly packed vector. The conversion stage checks no
 * bounds itself, so it must be given a layout that passed the first stage and a range inside its
 * count.
 */
#include "engine/model/detail/gltf_accessor.h"

#include "engine/console.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace zorl {

namespace {

// Values per element; matrices count all their cells. The 0 for an unknown type makes
// locate_accessor reject the accessor.
int components_of(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    case TINYGLTF_TYPE_MAT2:
        return 4;
    case TINYGLTF_TYPE_MAT3:
        return 9;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        return 0;
    }
}

// Bytes per component, 0 for an unknown type. Signed int and double keep their real sizes, so such
// accessors still pass locate_accessor and yield zeros with the right element count.
int size_of(int component_type)
{
    switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    case TINYGLTF_COMPONENT_TYPE_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Reads through memcpy because p can have any alignment inside the file's buffer; dereferencing a
// cast pointer would be undefined behaviour there.
template <typename T>
T load(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// One value of each component type as a float; normalised integers scaled to -1..1 or
// 0..1. Signed int and double are not vertex data formats glTF allows: they read as 0.
template <bool normalized>
struct as_signed_byte {
    float operator()(const unsigned char* p) const
    {
        const float v = load<std::int8_t>(p);
        if constexpr (normalized) {
            // The signed range has one more negative value: -128 / 127 is about -1.008, so the
            // clamp brings it back to -1.
            return std::max(v / 127.0f, -1.0f);
        }
        return v;
    }
};
template <bool normalized>
struct as_unsigned_byte {
    float operator()(const unsigned char* p) const
    {
        const float v = load<std::uint8_t>(p);
        if constexpr (normalized) {
            return v / 255.0f;
        }
        return v;
    }
};
template <bool normalized>
struct as_signed_short {
    float operator()(const unsigned char* p) const
    {
        const float v = load<std::int16_t>(p);
        if constexpr (normalized) {
            // Same clamp as for bytes: -32768 / 32767 falls just below -1.
            return std::max(v / 32767.0f, -1.0f);
        }
        return v;
    }
};
template <bool normalized>
struct as_unsigned_short {
    float operator()(const unsigned char* p) const
    {
        const float v = load<std::uint16_t>(p);
        if constexpr (normalized) {
            return v / 65535.0f;
        }
        return v;
    }
};
struct as_unsigned_int {
    // A float holds integers exactly only up to 2^24, so larger values are rounded: 16777217
    // becomes 16777216.
    float operator()(const unsigned char* p) const { return static_cast<float>(load<std::uint32_t>(p)); }
};
struct as_float {
    float operator()(const unsigned char* p) const { return load<float>(p); }
};
// Never touches the source; it fills the output with zeros for the component types that are not
// converted.
struct as_zero {
    float operator()(const unsigned char*) const { return 0.0f; }
};

// Taken is the component count when it is known at compile time (1 to 4), else 0 and
// `taken` says it.
template <int Taken, typename Convert>
void copy_elements(const unsigned char* src, std::uint64_t stride, std::uint64_t count, int taken, std::size_t width,
                   Convert convert, unsigned char* out, std::size_t out_stride)
{
    // With Taken fixed, n is a constant and the compiler can unroll the inner loop.
    const int n = Taken > 0 ? Taken : taken;
    if constexpr (std::is_same_v<Convert, as_float>) {
        // Floats are taken as they are stored: one copy an element.
        for (std::uint64_t e = 0; e < count; ++e) {
            std::memcpy(out + e * out_stride, src + e * stride, static_cast<std::size_t>(n) * sizeof(float));
        }
        return;
    }
    for (std::uint64_t e = 0; e < count; ++e) {
        const unsigned char* p = src + e * stride;
        unsigned char* dst = out + e * out_stride;
        for (int j = 0; j < n; ++j) {
            // Source components are width bytes apart while output components are always 4 apart.
            // For unsigned shorts with stride 8, component 1 of element 3 is read at byte 3 x 8 +
            // 1 x 2 = 26.
            const float value = convert(p + static_cast<std::size_t>(j) * width);
            std::memcpy(dst + static_cast<std::size_t>(j) * sizeof(float), &value, sizeof(float));
        }
    }
}

// Turns the run-time count into a compile-time one. The calls below name a number as first
// template argument, which only the overload above accepts, so this does not recurse. Counts above
// 4, such as a whole MAT3 or MAT4, take the general loop.
template <typename Convert>
void copy_elements(const unsigned char* src, std::uint64_t stride, std::uint64_t count, int taken, std::size_t width,
                   Convert convert, unsigned char* out, std::size_t out_stride)
{
    switch (taken) {
    case 1:
        copy_elements<1>(src, stride, count, taken, width, convert, out, out_stride);
        break;
    case 2:
        copy_elements<2>(src, stride, count, taken, width, convert, out, out_stride);
        break;
    case 3:
        copy_elements<3>(src, stride, count, taken, width, convert, out, out_stride);
        break;
    case 4:
        copy_elements<4>(src, stride, count, taken, width, convert, out, out_stride);
        break;
    default:
        copy_elements<0>(src, stride, count, taken, width, convert, out, out_stride);
        break;
    }
}

} // namespace

// Each failed check returns the default layout, whose count is 0; the fields are filled only after
// the last check, so a caller never sees a partly filled one.
accessor_layout locate_accessor(const tinygltf::Model& document, int index)
{
    accessor_layout out;
    if (index < 0 || static_cast<std::size_t>(index) >= document.accessors.size()) {
        return out;
    }
    const auto& accessor = document.accessors[index];
    if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= document.bufferViews.size()) {
        return out;
    }
    const auto& view = document.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= document.buffers.size()) {
        return out;
    }
    const auto& buffer = document.buffers[view.buffer].data;
    const int components = components_of(accessor.type);
    const int size = size_of(accessor.componentType);
    if (components == 0 || size == 0) {
        return out;
    }
    // A view without a stride is tightly packed: a float VEC3 then steps 3 x 4 = 12 bytes.
    std::uint64_t stride = static_cast<std::uint64_t>(components) * static_cast<std::uint64_t>(size);
    if (view.byteStride != 0) {
        // Such a stride would leave later elements off their component's natural alignment, so the
        // accessor is refused.
        if (view.byteStride % static_cast<std::size_t>(size) != 0) {
            return out;
        }
        stride = view.byteStride;
    }
    // In 128 bits so that no count or offset in the file can wrap the sum. The elements must
    // lie in the view as well as in the buffer, and the view in the buffer.
    using wide = unsigned __int128;
    const wide element = static_cast<wide>(components) * static_cast<wide>(size);
    const wide offset = static_cast<wide>(view.byteOffset) + accessor.byteOffset;
    // The last element needs only its own bytes, not a full stride. Three 12-byte elements with
    // stride 16 and offset 8 end at 2 x 16 + 8 + 12 = 52. Zero is handled apart because count - 1
    // would wrap.
    const wide end = accessor.count == 0 ? 0 : static_cast<wide>(accessor.count - 1) * stride + offset + element;
    const wide view_end = static_cast<wide>(view.byteOffset) + view.byteLength;
    if (accessor.count == 0 || end > buffer.size() || end > view_end || view_end > buffer.size()) {
        console_red({"model_gltf: accessor runs past the end of its buffer"});
        return out;
    }
    // The narrowing cast loses nothing: offset is below end, which was just found to fit in the
    // buffer's size.
    out.first = buffer.data() + static_cast<std::size_t>(offset);
    out.stride = stride;
    out.count = accessor.count;
    out.components = components;
    out.component_type = accessor.componentType;
    out.normalized = accessor.normalized;
    return out;
}

// Writes only the taken components of each record: with taken 3 and out_stride 32, bytes 0 to 11
// of every 32 change and the rest keep their contents.
void convert_accessor(const accessor_layout& layout, std::uint64_t first, std::uint64_t count, int taken,
                      unsigned char* out, std::size_t out_stride)
{
    // Leaves before the pointer arithmetic, as a layout that failed its checks has a null first.
    if (count == 0 || taken <= 0) {
        return;
    }
    const unsigned char* src = layout.first + first * layout.stride;
    // Matters only for the 8- and 16-bit types; the other cases ignore it.
    const bool n = layout.normalized;
    // The conversion is chosen once for the whole run, not again for every value.
    switch (layout.component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        n ? copy_elements(src, layout.stride, count, taken, 1, as_signed_byte<true>{}, out, out_stride)
          : copy_elements(src, layout.stride, count, taken, 1, as_signed_byte<false>{}, out, out_stride);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        n ? copy_elements(src, layout.stride, count, taken, 1, as_unsigned_byte<true>{}, out, out_stride)
          : copy_elements(src, layout.stride, count, taken, 1, as_unsigned_byte<false>{}, out, out_stride);
        break;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        n ? copy_elements(src, layout.stride, count, taken, 2, as_signed_short<true>{}, out, out_stride)
          : copy_elements(src, layout.stride, count, taken, 2, as_signed_short<false>{}, out, out_stride);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        n ? copy_elements(src, layout.stride, count, taken, 2, as_unsigned_short<true>{}, out, out_stride)
          : copy_elements(src, layout.stride, count, taken, 2, as_unsigned_short<false>{}, out, out_stride);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        copy_elements(src, layout.stride, count, taken, 4, as_unsigned_int{}, out, out_stride);
        break;
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        copy_elements(src, layout.stride, count, taken, 4, as_float{}, out, out_stride);
        break;
    default:
        // Reached by signed int and double, which locate_accessor lets through.
        copy_elements(src, layout.stride, count, taken, size_of(layout.component_type), as_zero{}, out, out_stride);
        break;
    }
}

accessor_data read_accessor(const tinygltf::Model& document, int index)
{
    accessor_data out;
    const accessor_layout layout = locate_accessor(document, index);
    // Covers a missing accessor and a failed one alike; out is still empty here.
    if (layout.count == 0) {
        return out;
    }
    out.components = layout.components;
    out.count = layout.count;
    // Must come before the call below takes data(), since resizing can move the storage.
    out.data.resize(static_cast<std::size_t>(layout.count) * static_cast<std::size_t>(layout.components));
    // An output stride of exactly one element leaves no gaps, so component c of element e ends up
    // at data[e x components + c].
    convert_accessor(layout, 0, layout.count, layout.components, reinterpret_cast<unsigned char*>(out.data.data()),
                     static_cast<std::size_t>(layout.components) * sizeof(float));
    return out;
}

} // namespace zorl
