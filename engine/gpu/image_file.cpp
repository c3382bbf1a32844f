#include "engine/gpu/image_file.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace zorl {

namespace {

std::uint32_t big_endian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool size_allowed(std::uint64_t width, std::uint64_t height)
{
    return width >= 1 && height >= 1 && width <= std::uint64_t(max_image_side) &&
        height <= std::uint64_t(max_image_side) && width * height <= std::uint64_t(max_image_pixels);
}

std::optional<image_size> png_header(const unsigned char* data, std::size_t size)
{
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature, then the IHDR chunk: length 13, type, 13 bytes of fields, CRC.
    if (size < 33 || std::memcmp(data, signature, 8) != 0)
        return std::nullopt;
    if (big_endian(data + 8, 4) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint64_t width = big_endian(data + 16, 4), height = big_endian(data + 20, 4);
    const int depth = data[24], colour = data[25];
    int samples = 0; // per pixel
    bool depth_ok = false;
    switch (colour) {
    case 0:
        samples = 1;
        depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 2:
        samples = 3;
        depth_ok = depth == 8 || depth == 16;
        break;
    case 3:
        samples = 1;
        depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 4:
        samples = 2;
        depth_ok = depth == 8 || depth == 16;
        break;
    case 6:
        samples = 4;
        depth_ok = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    if (!depth_ok || data[26] != 0 || data[27] != 0 || data[28] > 1)
        return std::nullopt;
    if (!size_allowed(width, height))
        return std::nullopt;
    // Deflate packs at most 1032 bytes into one, so the rows (each with its filter
    // byte) cannot come out of a smaller file.
    const std::uint64_t row = 1 + (width * std::uint64_t(samples) * std::uint64_t(depth) + 7) / 8;
    if (row * height > 1032 * std::uint64_t(size))
        return std::nullopt;
    return image_size{int(width), int(height)};
}

bool is_sof(int marker) { return marker == 0xc0 || marker == 0xc1 || marker == 0xc2; }

// Every Huffman table of a DHT segment: at most 256 codes, inside the segment.
bool huffman_tables_ok(const unsigned char* segment, std::size_t length)
{
    std::size_t at = 0;
    while (at < length) {
        if (length - at < 17)
            return false;
        const int kind = segment[at] >> 4, slot = segment[at] & 15;
        if (kind > 1 || slot > 3)
            return false;
        std::size_t codes = 0;
        for (int i = 1; i <= 16; ++i)
            codes += segment[at + std::size_t(i)];
        if (codes > 256 || length - at - 17 < codes)
            return false;
        at += 17 + codes;
    }
    return true;
}

std::optional<image_size> jpeg_header(const unsigned char* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return std::nullopt;
    std::optional<image_size> found;
    std::uint64_t blocks = 0; // the least count of 8 x 8 blocks the scans must code
    std::size_t at = 2;
    while (at < size) {
        // Segments follow each other with no bytes between; 0xff may repeat as fill.
        if (data[at] != 0xff)
            return std::nullopt;
        while (at < size && data[at] == 0xff)
            ++at;
        if (at == size)
            break;
        const int marker = data[at++];
        if (marker == 0xd9)
            break; // end of image
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // no length
        if (marker == 0x00 || size - at < 2)
            return std::nullopt;
        const std::size_t length = big_endian(data + at, 2);
        if (length < 2 || size - at < length)
            return std::nullopt;
        const unsigned char* body = data + at + 2;
        const std::size_t body_length = length - 2;
        at += length;

        if (marker == 0xc4) {
            if (!huffman_tables_ok(body, body_length))
                return std::nullopt;
        } else if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc8 && marker != 0xcc) {
            // A frame: only the first counts, and only the kinds the decoder reads.
            if (found)
                continue;
            if (!is_sof(marker) || body_length < 6)
                return std::nullopt;
            const std::uint64_t height = big_endian(body + 1, 2), width = big_endian(body + 3, 2);
            const int components = body[5];
            if ((components != 1 && components != 3 && components != 4) ||
                body_length < 6 + 3 * std::size_t(components) || !size_allowed(width, height))
                return std::nullopt;
            int h_max = 1, v_max = 1;
            for (int c = 0; c < components; ++c) {
                const int h = body[6 + 3 * c + 1] >> 4, v = body[6 + 3 * c + 1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return std::nullopt;
                h_max = h > h_max ? h : h_max;
                v_max = v > v_max ? v : v_max;
            }
            blocks = ((width + 8 * std::uint64_t(h_max) - 1) / (8 * std::uint64_t(h_max))) *
                ((height + 8 * std::uint64_t(v_max) - 1) / (8 * std::uint64_t(v_max)));
            found = image_size{int(width), int(height)};
        } else if (marker == 0xda) {
            if (!found)
                return std::nullopt;
            // The coded data runs to the next marker; 0xff 0x00 is a coded 0xff and
            // restart markers lie inside it.
            while (at < size) {
                if (data[at] != 0xff) {
                    ++at;
                    continue;
                }
                std::size_t next = at + 1;
                while (next < size && data[next] == 0xff)
                    ++next;
                if (next == size) {
                    at = size;
                    break;
                }
                if (data[next] == 0x00 || (data[next] >= 0xd0 && data[next] <= 0xd7)) {
                    at = next + 1;
                    continue;
                }
                at = next - 1; // the 0xff before the marker
                break;
            }
        }
    }
    // Each block takes at least one bit: a file too short for its blocks is not one.
    if (!found || blocks > 8 * std::uint64_t(size))
        return std::nullopt;
    return found;
}

} // namespace

void decoded_image::free_pixels::operator()(unsigned char* p) const { stbi_image_free(p); }

std::optional<image_size> read_image_header(const void* data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (auto png = png_header(bytes, size))
        return png;
    return jpeg_header(bytes, size);
}

decoded_image decode_image(const void* data, std::size_t size, int wanted_channels)
{
    decoded_image out;
    if (wanted_channels < 1 || wanted_channels > 4 || size > std::size_t(INT_MAX))
        return out;
    const std::optional<image_size> header = read_image_header(data, size);
    if (!header)
        return out;
    int width = 0, height = 0, channels = 0;
    out.pixels.reset(stbi_load_from_memory(static_cast<const stbi_uc*>(data), int(size), &width, &height, &channels,
                                           wanted_channels));
    if (out.pixels && (width != header->width || height != header->height))
        out.pixels.reset();
    if (!out.pixels)
        return out;
    out.width = width;
    out.height = height;
    out.channels = channels;
    return out;
}

} // namespace zorl
