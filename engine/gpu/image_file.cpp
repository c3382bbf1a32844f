#include "engine/gpu/image_file.h"

#include <stb_image.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <string>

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

// The filtered rows a PNG's image data inflates to: each row of each interlace pass
// with its filter byte in front.
struct png_rows {
    std::uint64_t bytes = 0;
    std::uint64_t count = 0;
};

png_rows png_raw_rows(std::uint64_t width, std::uint64_t height, std::uint64_t bits_per_pixel, bool interlaced)
{
    const auto row_bytes = [&](std::uint64_t w) { return 1 + (w * bits_per_pixel + 7) / 8; };
    if (!interlaced)
        return {row_bytes(width) * height, height};
    // Adam7: each pass's first column and row, and its steps across and down.
    static constexpr std::uint64_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr std::uint64_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    png_rows rows;
    for (int pass = 0; pass < 7; ++pass) {
        if (width <= x0[pass] || height <= y0[pass])
            continue;
        const std::uint64_t w = (width - x0[pass] + dx[pass] - 1) / dx[pass];
        const std::uint64_t h = (height - y0[pass] + dy[pass] - 1) / dy[pass];
        rows.bytes += row_bytes(w) * h;
        rows.count += h;
    }
    return rows;
}

// The most image data an encoder can need for these rows: deflate's stored blocks add
// 5 bytes to every block, and an encoder short of memory cuts blocks of 128 bytes; a
// flush after every row adds a few more; the zlib header and checksum take 6.
std::uint64_t png_max_image_data(const png_rows& rows) { return rows.bytes + rows.bytes / 16 + 16 * rows.count + 1024; }

struct png_facts {
    image_size size;
    int palette_entries = 0;      // for a palette picture, how many its indices can name: 2^depth
    bool needs_copy = false;      // the decoder must get the file as copy_for_decoder makes it
    std::uint64_t rows_bytes = 0; // what the image data must inflate to
};

std::optional<png_facts> png_header(const unsigned char* data, std::size_t size)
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
    const png_rows rows = png_raw_rows(width, height, std::uint64_t(samples) * std::uint64_t(depth), data[28] == 1);
    // Deflate packs at most 1032 bytes into one, so the rows cannot come out of a
    // smaller file.
    if (rows.bytes > 1032 * std::uint64_t(size))
        return std::nullopt;

    // Every chunk up to IEND must lie inside the file, with its CRC: the decoder
    // allocates for a chunk's stated length before it finds the file too short (a
    // few kilobytes claiming 2 GiB asked it for 2 GiB). Image data beyond what the
    // rows can need is refused for the same reason.
    png_facts facts{image_size{int(width), int(height)}};
    facts.rows_bytes = rows.bytes;
    facts.palette_entries = colour == 3 ? 1 << depth : 0;
    const std::uint64_t max_data = png_max_image_data(rows);
    std::uint64_t image_data = 0;
    std::size_t palette = 0; // entries of the last PLTE chunk
    for (std::size_t at = 8;;) {
        if (size - at < 12)
            return std::nullopt;
        const std::size_t length = big_endian(data + at, 4);
        if (length > size - at - 12)
            return std::nullopt;
        const unsigned char* type = data + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        // A palette picture needs its palette before its image data, of no more entries
        // than its indices can name; a shorter one is filled up by copy_for_decoder. A
        // tRNS chunk gives palette entries their alpha: the decoder refuses one longer
        // than the palette, and must still when the palette it gets is filled up.
        if (facts.palette_entries != 0 && std::memcmp(type, "PLTE", 4) == 0) {
            palette = length / 3;
            if (length % 3 != 0 || palette > std::size_t(facts.palette_entries))
                return std::nullopt;
            facts.needs_copy = facts.needs_copy || palette < std::size_t(facts.palette_entries);
        }
        if (facts.palette_entries != 0 && std::memcmp(type, "tRNS", 4) == 0 && length > palette)
            return std::nullopt;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (facts.palette_entries != 0 && palette == 0)
                return std::nullopt;
            facts.needs_copy = facts.needs_copy || (length == 0 && image_data == 0);
            image_data += length;
            if (image_data > max_data)
                return std::nullopt;
        }
        at += 12 + length;
    }
    if (image_data == 0)
        return std::nullopt;
    return facts;
}

// Whether the image data, inflated, comes to no more than the rows: the decoder's
// inflater doubles its buffer for as long as the data goes on (97 KB that inflated to
// 100 MB made it ask for 134 MB at once), so the data is inflated here first into a
// small buffer, counted and let go. The zlib header is checked as the decoder checks
// it, and none is read when a CgBI chunk says there is none, as the decoder does; the
// checksum is not read, since the decoder does not read it. Data that does not
// inflate, or ends before its last block, is refused: the decoder refuses it too, and
// what it would make of a stream this inflater cannot follow is unknown. Only for a
// file png_header passed.
bool png_inflates_within(const unsigned char* data, std::uint64_t limit)
{
    bool zlib_header = true;
    for (std::size_t at = 8; std::memcmp(data + at + 4, "IEND", 4) != 0; at += 12 + big_endian(data + at, 4))
        if (std::memcmp(data + at + 4, "CgBI", 4) == 0)
            zlib_header = false;

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    unsigned char header[2];
    int header_bytes = zlib_header ? 0 : 2;
    unsigned char scratch[16384];
    std::uint64_t inflated = 0;
    int status = Z_OK;
    for (std::size_t at = 8; status == Z_OK && std::memcmp(data + at + 4, "IEND", 4) != 0;
         at += 12 + big_endian(data + at, 4)) {
        if (std::memcmp(data + at + 4, "IDAT", 4) != 0)
            continue;
        const unsigned char* bytes = data + at + 8;
        std::size_t length = big_endian(data + at, 4);
        for (; header_bytes < 2 && length > 0; --length)
            header[header_bytes++] = *bytes++;
        if (header_bytes < 2)
            continue;
        if (zlib_header) {
            zlib_header = false;
            const int cmf = header[0], flg = header[1];
            if ((cmf * 256 + flg) % 31 != 0 || (flg & 32) != 0 || (cmf & 15) != 8)
                break;
        }
        stream.next_in = const_cast<unsigned char*>(bytes);
        stream.avail_in = uInt(length);
        // A chunk is at most 2^31 - 1 bytes, so it fits avail_in whole.
        while (status == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0)) {
            stream.next_out = scratch;
            stream.avail_out = sizeof scratch;
            status = inflate(&stream, Z_NO_FLUSH);
            inflated += sizeof scratch - stream.avail_out;
            if (inflated > limit)
                status = Z_DATA_ERROR;
            else if (status == Z_BUF_ERROR)
                status = Z_OK; // wants the next chunk
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// The file up to IEND as the decoder can take it. Empty IDAT chunks are left out: the
// decoder copies each IDAT chunk into its buffer of image data, and for an empty one
// before any data that buffer is not made yet (a copy to a null pointer). A palette of
// fewer entries than the indices can name gets opaque black entries to the full count:
// the decoder keeps the palette in an array it never clears and looks every index up
// in it, so an index past the file's entries gave whatever the stack held. The CRC of
// a lengthened palette is left as it was, since the decoder does not read it. Only for
// a file png_header passed; palette_entries as it found them.
std::string copy_for_decoder(const unsigned char* data, int palette_entries)
{
    std::string out(reinterpret_cast<const char*>(data), 8);
    for (std::size_t at = 8;;) {
        const std::size_t length = big_endian(data + at, 4);
        const unsigned char* type = data + at + 4;
        const char* chunk = reinterpret_cast<const char*>(data + at);
        const std::size_t full = std::size_t(palette_entries) * 3; // bytes
        if (std::memcmp(type, "PLTE", 4) == 0 && length < full) {
            out += {char(0), char(0), char(full >> 8), char(full & 255)};
            out.append(chunk + 4, 4 + length).append(full - length, '\0').append(chunk + 8 + length, 4);
        } else if (length != 0 || std::memcmp(type, "IDAT", 4) != 0) {
            out.append(chunk, 12 + length);
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            return out;
        at += 12 + length;
    }
}

// The tables a JPEG has defined so far, a bit for each: Huffman DC tables 0 to 3,
// Huffman AC tables 0 to 3, quantisation tables 0 to 3.
using table_set = unsigned;

constexpr table_set dc_table_bit(unsigned table) { return 1u << table; }
constexpr table_set ac_table_bit(unsigned table) { return 1u << (4 + table); }
constexpr table_set quantisation_table_bit(unsigned table) { return 1u << (8 + table); }

bool is_sof(int marker) { return marker == 0xc0 || marker == 0xc1 || marker == 0xc2; }

// The first frame's components, and whether a scan has given each of them all its
// blocks.
struct jpeg_frame {
    int components = 0;
    unsigned char id[4] = {};
    unsigned char quantisation_table[4] = {};
    bool coded[4] = {};
};

// Whether the scan decodes only with tables defined before it, noting the components
// it gives every block. The decoder keeps its tables, and its buffers of coefficients
// and samples, in memory it never clears: a Huffman table no DHT segment filled is a
// wild read, a quantisation table no DQT segment filled and a component no scan wrote
// make a picture of what the heap held. A sequential scan decodes with both of each
// component's Huffman tables and writes every block; a progressive one decodes with
// the DC tables in a first DC scan, which writes every block, none in a DC refinement,
// and the AC tables in an AC scan, so encoders may name a table there that is defined
// only later, or never. The decoder dequantises with a component's table as a
// sequential scan decodes it and, progressive, after the last scan; either way the
// table must come before the first scan of the component.
bool scan_ok(const unsigned char* body, std::size_t length, bool progressive, table_set defined, jpeg_frame& frame)
{
    if (length < 1)
        return false;
    const std::size_t components = body[0];
    if (length < 1 + 2 * components + 3)
        return false;
    const unsigned spectrum_start = body[1 + 2 * components], approximation_high = body[3 + 2 * components] >> 4;
    const bool dc = !progressive || (spectrum_start == 0 && approximation_high == 0);
    const bool ac = !progressive || spectrum_start != 0;
    for (std::size_t c = 0; c < components; ++c) {
        int which = 0;
        while (which < frame.components && frame.id[which] != body[1 + 2 * c])
            ++which;
        if (which == frame.components)
            return false; // the decoder refuses a component the frame lacks
        if ((defined & quantisation_table_bit(frame.quantisation_table[which])) == 0)
            return false;
        const unsigned dc_table = body[2 + 2 * c] >> 4, ac_table = body[2 + 2 * c] & 15;
        if (dc && (dc_table > 3 || (defined & dc_table_bit(dc_table)) == 0))
            return false;
        if (ac && (ac_table > 3 || (defined & ac_table_bit(ac_table)) == 0))
            return false;
        frame.coded[which] = frame.coded[which] || dc;
    }
    return true;
}

// Every quantisation table of a DQT segment: 64 values of 8 or 16 bits, inside the
// segment, which they fill. Each one read is added to defined.
bool quantisation_tables_ok(const unsigned char* segment, std::size_t length, table_set& defined)
{
    std::size_t at = 0;
    while (at < length) {
        const int precision = segment[at] >> 4, slot = segment[at] & 15;
        if (precision > 1 || slot > 3)
            return false;
        const std::size_t bytes = 1 + 64 * std::size_t(precision + 1);
        if (length - at < bytes)
            return false;
        defined |= quantisation_table_bit(unsigned(slot));
        at += bytes;
    }
    return true;
}

// Every Huffman table of a DHT segment: at most 256 codes, inside the segment. Each
// one read is added to defined.
bool huffman_tables_ok(const unsigned char* segment, std::size_t length, table_set& defined)
{
    std::size_t at = 0;
    while (at < length) {
        if (length - at < 17)
            return false;
        const int kind = segment[at] >> 4, slot = segment[at] & 15;
        if (kind > 1 || slot > 3)
            return false;
        defined |= kind == 0 ? dc_table_bit(unsigned(slot)) : ac_table_bit(unsigned(slot));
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
    jpeg_frame frame;
    bool progressive = false;
    table_set defined = 0;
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
            if (!huffman_tables_ok(body, body_length, defined))
                return std::nullopt;
        } else if (marker == 0xdb) {
            if (!quantisation_tables_ok(body, body_length, defined))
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
            frame.components = components;
            for (int c = 0; c < components; ++c) {
                const int h = body[6 + 3 * c + 1] >> 4, v = body[6 + 3 * c + 1] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4 || body[6 + 3 * c + 2] > 3)
                    return std::nullopt;
                frame.id[c] = body[6 + 3 * c];
                frame.quantisation_table[c] = body[6 + 3 * c + 2];
                h_max = h > h_max ? h : h_max;
                v_max = v > v_max ? v : v_max;
            }
            blocks = ((width + 8 * std::uint64_t(h_max) - 1) / (8 * std::uint64_t(h_max))) *
                ((height + 8 * std::uint64_t(v_max) - 1) / (8 * std::uint64_t(v_max)));
            found = image_size{int(width), int(height)};
            progressive = marker == 0xc2;
        } else if (marker == 0xda) {
            if (!found || !scan_ok(body, body_length, progressive, defined, frame))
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
    for (int c = 0; c < frame.components; ++c)
        if (!frame.coded[c])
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
        return png->size;
    return jpeg_header(bytes, size);
}

decoded_image decode_image(const void* data, std::size_t size, int wanted_channels)
{
    decoded_image out;
    if (!data || wanted_channels < 1 || wanted_channels > 4 || size > std::size_t(INT_MAX))
        return out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::optional<image_size> header;
    std::string cleaned;
    if (const std::optional<png_facts> png = png_header(bytes, size)) {
        if (!png_inflates_within(bytes, png->rows_bytes))
            return out;
        header = png->size;
        if (png->needs_copy) {
            cleaned = copy_for_decoder(bytes, png->palette_entries);
            bytes = reinterpret_cast<const unsigned char*>(cleaned.data());
            size = cleaned.size();
        }
    } else {
        header = jpeg_header(bytes, size);
    }
    if (!header)
        return out;
    int width = 0, height = 0, channels = 0;
    out.pixels.reset(stbi_load_from_memory(bytes, int(size), &width, &height, &channels, wanted_channels));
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
