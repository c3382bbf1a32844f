// Writes small glTF 2.0 files for the model tests: one binary buffer built up view by
// view, the JSON document edited directly by the test, and the result as text glTF (the
// buffer as a data URI or as an external file) or as GLB.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zorl::test {

class gltf_writer {
public:
    gltf_writer();

    nlohmann::json doc; // "asset" set; add nodes, meshes, skins, animations, materials...

    // Appends the bytes of data (4-byte aligned) as a new buffer view and returns its index.
    int view(const std::string& data, int stride = 0);
    // A new accessor on a view; returns its index.
    int accessor(int view, int component_type, std::uint64_t count, const std::string& type, bool normalized = false,
                 std::uint64_t byte_offset = 0);
    // View and accessor in one: floats, element type "SCALAR", "VEC3", "MAT4"...
    int floats(const std::vector<float>& values, const std::string& type);
    int u16(const std::vector<std::uint16_t>& values, const std::string& type, bool normalized = false);
    int u8(const std::vector<std::uint8_t>& values, const std::string& type, bool normalized = false);
    int u32(const std::vector<std::uint32_t>& values, const std::string& type);
    // A node; returns its index.
    int node(const nlohmann::json& fields);

    // Text glTF with the buffer inside as a base64 data URI.
    std::string gltf() const;
    // Text glTF whose buffer is the external file uri; bytes() is what that file must hold.
    std::string gltf_external(const std::string& uri) const;
    const std::string& bytes() const { return buffer_; }
    std::string glb() const;

private:
    nlohmann::json with_buffer(const std::string& uri) const;
    std::string buffer_;
};

template <typename T>
std::string raw_bytes(const std::vector<T>& values)
{
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

} // namespace zorl::test
