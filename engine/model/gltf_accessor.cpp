/*
 * Copies one accessor's elements out of a binary buffer into a tightly packed list of floats. The
 * read follows the chain accessor, view, buffer, and gives up with an empty result at the first
 * link that does not hold. Only after the whole byte range has been proved to fit is the output
 * sized and a pointer into the buffer formed, so the copying loops carry no checks of their own.
 * Nothing is kept between calls.
 */
#include "engine/model/gltf_accessor.h"

#include "engine/console.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>

namespace zorl {

namespace {

// Gives 0 for an unknown type, which the reader treats as a failed read.
int components_of(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// Bytes per component. Signed int and double have sizes here, so they pass the layout checks, but
// their values are read as 0.
int size_of(int component_type)
{
    switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    case TINYGLTF_COMPONENT_TYPE_DOUBLE: return 8;
    default: return 0;
    }
}

// Copies the bytes instead of casting the pointer, because an offset from the file need not be
// aligned for T.
template <typename T>
T load(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Signed types have one more negative value than positive, hence the clamp: byte -128 divided by
// 127 is about -1.008 and becomes -1. The normalized flag has no effect on unsigned int or float.
float read_component(const unsigned char* p, int component_type, bool normalized)
{
    switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const float v = load<std::int8_t>(p);
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        const float v = load<std::uint8_t>(p);
        return normalized ? v / 255.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        const float v = load<std::int16_t>(p);
        return normalized ? std::max(v / 32767.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        const float v = load<std::uint16_t>(p);
        return normalized ? v / 65535.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return static_cast<float>(load<std::uint32_t>(p));
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return load<float>(p);
    default: return 0.0f; // signed int and double are not vertex data formats glTF allows
    }
}

} // namespace

accessor_data read_accessor(const tinygltf::Model& document, int index)
{
    accessor_data out;
    // The negative test comes first, since the cast would turn -1 into a huge number.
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
    // Tightly packed unless the view sets a stride: a float VEC3 takes 12 bytes. A view that
    // interleaves several attributes sets a larger one, and that must be a whole number of
    // components.
    std::uint64_t stride = static_cast<std::uint64_t>(components) * static_cast<std::uint64_t>(size);
    if (view.byteStride != 0) {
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
    // The last element needs only its own bytes, not a full stride. Ten float VEC3s at offset 12
    // with stride 32 end at 9 * 32 + 12 + 12 = 312, so a 312-byte buffer is enough although 10
    // strides are 320. A count of 0 is split off so that count - 1 cannot wrap.
    const wide end = accessor.count == 0 ? 0 : static_cast<wide>(accessor.count - 1) * stride + offset + element;
    const wide view_end = static_cast<wide>(view.byteOffset) + view.byteLength;
    // Only this failure prints a line; the earlier ones return empty in silence, as a missing
    // optional attribute is normal.
    if (accessor.count == 0 || end > buffer.size() || end > view_end || view_end > buffer.size()) {
        console_red({"model_gltf: accessor runs past the end of its buffer"});
        return out;
    }
    // Set only now that nothing more can be refused, so a failed read leaves count and components
    // at 0.
    out.components = components;
    out.count = accessor.count;
    out.data.resize(static_cast<std::size_t>(accessor.count) * components);
    const unsigned char* base = buffer.data() + static_cast<std::size_t>(offset);
    // Steps by stride between elements and by width within one, while the output pointer just
    // advances; that is what removes the gaps of interleaved data. Width must be the byte size of
    // the component type that convert reads.
    const auto copy = [&](auto convert, std::size_t width) {
        float* dst = out.data.data();
        for (std::uint64_t e = 0; e < accessor.count; ++e) {
            const unsigned char* p = base + e * stride;
            for (int j = 0; j < components; ++j) {
                *dst++ = convert(p + j * width);
            }
        }
    };
    // One loop per component type, so the conversion is not chosen again for every value.
    const bool n = accessor.normalized;
    switch (accessor.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: copy([](const unsigned char* p) { return load<float>(p); }, 4); break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        copy([n](const unsigned char* p) { return read_component(p, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, n); }, 1);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        copy([n](const unsigned char* p) { return read_component(p, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, n); }, 2);
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: copy([](const unsigned char* p) { return static_cast<float>(load<std::uint32_t>(p)); }, 4); break;
    // Signed bytes and shorts come here, along with the types that read as 0.
    default:
        copy([&](const unsigned char* p) { return read_component(p, accessor.componentType, n); }, static_cast<std::size_t>(size));
        break;
    }
    return out;
}

} // namespace zorl
