/*
 * Gathers binary data in one string and describes it in a JSON document, then joins the two as
 * text glTF or GLB. The typed helpers turn values to bytes, view appends them and records their
 * offset, and accessor describes the elements; each returns the index that later JSON refers to.
 * The buffer entry is added to a copy of the document at output time, when the final size is
 * known, so a writer can be added to after writing.
 */
#include "tests/support/gltf_writer.h"

namespace zorl::test {

namespace {

// Three bytes become four characters of six bits each. A remainder is filled with zero bits and
// marked with "=": "ab" gives "YWI=" and "a" gives "YQ==".
std::string base64(const std::string& in)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // char may be signed; without the casts a byte such as 0xff would widen to a negative
        // number and spoil the bits above it.
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
            static_cast<unsigned char>(in[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Low byte first, as GLB asks on any machine: 12 is written as 0c 00 00 00.
void put_u32(std::string& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) {
        out += static_cast<char>((v >> (8 * k)) & 0xff);
    }
}

} // namespace

gltf_writer::gltf_writer() { doc["asset"] = {{"version", "2.0"}}; }

int gltf_writer::view(const std::string& data, int stride)
{
    // The padding goes in before the view, so it is not part of any byteLength: after 6 bytes of
    // data the next view starts at offset 8.
    while (buffer_.size() % 4 != 0) {
        buffer_ += '\0';
    }
    nlohmann::json v = {{"buffer", 0}, {"byteOffset", buffer_.size()}, {"byteLength", data.size()}};
    if (stride != 0) {
        v["byteStride"] = stride;
    }
    buffer_ += data;
    // The first push_back turns the missing key into an array, so doc needs no empty lists
    // beforehand.
    doc["bufferViews"].push_back(v);
    return static_cast<int>(doc["bufferViews"].size()) - 1;
}

// Nothing is checked against the view; count is in elements, not components or bytes.
int gltf_writer::accessor(int view, int component_type, std::uint64_t count, const std::string& type, bool normalized,
                          std::uint64_t byte_offset)
{
    nlohmann::json a = {{"bufferView", view}, {"componentType", component_type}, {"count", count}, {"type", type}};
    if (normalized) {
        a["normalized"] = true;
    }
    if (byte_offset != 0) {
        a["byteOffset"] = byte_offset;
    }
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size()) - 1;
}

namespace {

// Components in one element. A name not listed here counts as 16, which is right for "MAT4".
std::uint64_t per_element(const std::string& type)
{
    if (type == "SCALAR")
        return 1;
    if (type == "VEC2")
        return 2;
    if (type == "VEC3")
        return 3;
    if (type == "VEC4" || type == "MAT2")
        return 4;
    if (type == "MAT3")
        return 9;
    return 16;
}

} // namespace

int gltf_writer::floats(const std::vector<float>& values, const std::string& type)
{
    // 24 floats as "VEC3" give a count of 8; values should be a whole number of elements, as the
    // division drops a remainder.
    return accessor(view(raw_bytes(values)), 5126, values.size() / per_element(type), type);
}

int gltf_writer::u16(const std::vector<std::uint16_t>& values, const std::string& type, bool normalized)
{
    return accessor(view(raw_bytes(values)), 5123, values.size() / per_element(type), type, normalized);
}

int gltf_writer::u8(const std::vector<std::uint8_t>& values, const std::string& type, bool normalized)
{
    return accessor(view(raw_bytes(values)), 5121, values.size() / per_element(type), type, normalized);
}

int gltf_writer::u32(const std::vector<std::uint32_t>& values, const std::string& type)
{
    return accessor(view(raw_bytes(values)), 5125, values.size() / per_element(type), type);
}

int gltf_writer::node(const nlohmann::json& fields)
{
    // A null argument becomes {}, since a glTF node has to be an object.
    doc["nodes"].push_back(fields.is_null() ? nlohmann::json::object() : fields);
    return static_cast<int>(doc["nodes"].size()) - 1;
}

nlohmann::json gltf_writer::with_buffer(const std::string& uri) const
{
    nlohmann::json out = doc;
    if (!buffer_.empty()) {
        nlohmann::json b = {{"byteLength", buffer_.size()}};
        // An empty uri leaves the key out, which is how a GLB's buffer points at the file's own
        // binary chunk.
        if (!uri.empty()) {
            b["uri"] = uri;
        }
        out["buffers"] = nlohmann::json::array({b});
    }
    return out;
}

std::string gltf_writer::gltf() const
{
    return with_buffer("data:application/octet-stream;base64," + base64(buffer_)).dump();
}

std::string gltf_writer::gltf_external(const std::string& uri) const { return with_buffer(uri).dump(); }

std::string gltf_writer::glb() const
{
    std::string json = with_buffer("").dump();
    // Chunks must end on 4-byte boundaries. JSON allows trailing spaces, so the text is padded
    // with those and the binary part with zeros.
    while (json.size() % 4 != 0) {
        json += ' ';
    }
    std::string bin = buffer_;
    while (bin.size() % 4 != 0) {
        bin += '\0';
    }
    std::string out = "glTF";
    put_u32(out, 2);
    // 12 bytes of file header, then 8 of chunk header before each chunk: 100 bytes of JSON and 8
    // of data make 12 + 8 + 100 + 8 + 8 = 136.
    put_u32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    put_u32(out, static_cast<std::uint32_t>(json.size()));
    out += "JSON";
    out += json;
    if (!bin.empty()) {
        put_u32(out, static_cast<std::uint32_t>(bin.size()));
        out += "BIN";
        // Added separately, because appending the literal "BIN\0" would stop at the zero and write
        // three bytes of the four-byte tag.
        out += '\0';
        out += bin;
    }
    return out;
}

} // namespace zorl::test
