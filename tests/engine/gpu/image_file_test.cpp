#include "engine/gpu/image_file.h"
#include "engine/gpu/texture.h"

#include "tests/engine/gpu/stb_allocations.h"
#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <stb_image_write.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

std::vector<unsigned char> gradient(int width, int height)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(),
                          {static_cast<unsigned char>(x * 9), static_cast<unsigned char>(y * 7), 90, 255});
    return pixels;
}

std::string png(int width, int height)
{
    std::string out;
    stbi_write_png_to_func(append, &out, width, height, 4, gradient(width, height).data(), width * 4);
    return out;
}

std::string jpeg(int width, int height, int quality = 90)
{
    std::string out;
    stbi_write_jpg_to_func(append, &out, width, height, 4, gradient(width, height).data(), quality);
    return out;
}

std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
}

// One PNG chunk. Neither the checks nor the decoder read CRCs; they are left 0.
std::string chunk(const char* type, const std::string& body)
{
    return be32(std::uint32_t(body.size())) + type + body + be32(0);
}

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

std::string ihdr(std::uint32_t width, std::uint32_t height, bool interlaced = false)
{
    return chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00", 4) + char(interlaced));
}

// A PNG signature and IHDR claiming width x height (8-bit RGBA), then an IDAT chunk
// of zeros and IEND filling size bytes.
std::string png_header(std::uint32_t width, std::uint32_t height, std::size_t size)
{
    const std::string head = png_signature + ihdr(width, height);
    const std::size_t filler = size > head.size() + 25 ? size - head.size() - 24 : 1;
    return head + chunk("IDAT", std::string(filler, '\0')) + chunk("IEND", "");
}

// The chunks of a PNG, each whole (length, type, body, CRC), after the signature.
std::vector<std::string> chunks_of(const std::string& file)
{
    std::vector<std::string> out;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = std::size_t(static_cast<unsigned char>(file[at])) << 24 |
            std::size_t(static_cast<unsigned char>(file[at + 1])) << 16 |
            std::size_t(static_cast<unsigned char>(file[at + 2])) << 8 | static_cast<unsigned char>(file[at + 3]);
        out.push_back(file.substr(at, 12 + length));
        at += 12 + length;
    }
    return out;
}

std::string joined(const std::vector<std::string>& chunks)
{
    std::string out = png_signature;
    for (const std::string& c : chunks)
        out += c;
    return out;
}

// RGBA rows of width x height in the most wasteful encoding a PNG writer can choose:
// each row its own stored deflate block, each followed by the empty block a flush
// writes, the stream cut into IDAT chunks of 100 bytes. Interlaced, the rows are
// Adam7's passes. The pixels are noise_pixel's.
char noise_pixel(int x, int y, int c) { return char(std::uint32_t(x * 37 + y * 101 + c * 53) * 2654435761u >> 24); }

std::string stored_png(int width, int height, bool interlaced)
{
    std::vector<std::string> rows;
    const auto add_rows = [&](int x0, int y0, int dx, int dy) {
        for (int y = y0; y < height; y += dy) {
            std::string row(1, '\0'); // filter: none
            for (int x = x0; x < width; x += dx)
                for (int c = 0; c < 4; ++c)
                    row += noise_pixel(x, y, c);
            if (row.size() > 1)
                rows.push_back(row);
        }
    };
    if (interlaced) {
        const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes)
            add_rows(p[0], p[1], p[2], p[3]);
    } else {
        add_rows(0, 0, 1, 1);
    }
    std::string stream("\x78\x01", 2);
    std::uint32_t a = 1, b = 0; // Adler-32 of the rows
    const auto stored_block = [&](const std::string& data, bool last) {
        const std::uint16_t n = std::uint16_t(data.size());
        stream += {char(last), char(n & 255), char(n >> 8), char(~n & 255), char((~n >> 8) & 255)};
        stream += data;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (char ch : rows[i]) {
            a = (a + static_cast<unsigned char>(ch)) % 65521;
            b = (b + a) % 65521;
        }
        stored_block(rows[i], false);
        stored_block("", i + 1 == rows.size());
    }
    stream += be32(b << 16 | a);
    std::string file = png_signature + ihdr(std::uint32_t(width), std::uint32_t(height), interlaced);
    for (std::size_t at = 0; at < stream.size(); at += 100)
        file += chunk("IDAT", stream.substr(at, 100));
    return file + chunk("IEND", "");
}

// The filtered rows of a width x height RGBA picture (Adam7's passes when interlaced):
// each row its filter byte (none) and noise_pixel's pixels.
std::string raw_rows(int width, int height, bool interlaced)
{
    std::string out;
    const auto add_rows = [&](int x0, int y0, int dx, int dy) {
        for (int y = y0; y < height; y += dy) {
            if (x0 >= width)
                continue;
            out += '\0';
            for (int x = x0; x < width; x += dx)
                for (int c = 0; c < 4; ++c)
                    out += noise_pixel(x, y, c);
        }
    };
    if (!interlaced)
        add_rows(0, 0, 1, 1);
    else
        for (const auto& p :
             {std::array{0, 0, 8, 8}, std::array{4, 0, 8, 8}, std::array{0, 4, 4, 8}, std::array{2, 0, 4, 4},
              std::array{0, 2, 2, 4}, std::array{1, 0, 2, 2}, std::array{0, 1, 1, 2}})
            add_rows(p[0], p[1], p[2], p[3]);
    return out;
}

// The bytes deflated: a zlib stream (header and checksum) or bare deflate. Unfinished,
// the stream stops after a flush, before any last block.
std::string deflated(const std::string& data, bool zlib_header, bool finished = true)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, zlib_header ? 15 : -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, finished ? Z_FINISH : Z_SYNC_FLUSH), finished ? Z_STREAM_END : Z_OK);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A PNG of width x height 8-bit RGBA with the image data given, in one IDAT chunk; a
// CgBI chunk in front says the data has no zlib header.
std::string png_with_data(int width, int height, bool interlaced, const std::string& image_data, bool cgbi = false)
{
    return png_signature + ihdr(std::uint32_t(width), std::uint32_t(height), interlaced) +
        (cgbi ? chunk("CgBI", std::string(4, '\0')) : "") + chunk("IDAT", image_data) + chunk("IEND", "");
}

// A good JPEG with one more Huffman table in front, of `codes` codes (the decoder's
// arrays hold 256).
std::string jpeg_with_huffman_codes(int codes)
{
    std::string table(1, '\x00'); // DC table 0
    std::string counts(16, '\0');
    for (int i = 15; i >= 0 && codes > 0; --i) {
        const int here = std::min(codes, 255);
        counts[std::size_t(i)] = char(here);
        codes -= here;
    }
    int values = 0;
    for (char c : counts)
        values += static_cast<unsigned char>(c);
    table += counts + std::string(std::size_t(values), '\x01');
    const std::size_t length = table.size() + 2;
    return std::string("\xff\xd8\xff\xc4", 4) + char(length >> 8) + char(length & 255) + table + jpeg(8, 8).substr(2);
}

TEST(image_file, png_and_jpeg_decode_and_their_headers_give_the_size)
{
    for (const std::string& file : {png(7, 5), jpeg(7, 5)}) {
        const auto size = zorl::read_image_header(file.data(), file.size());
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 7);
        EXPECT_EQ(size->height, 5);
        const zorl::decoded_image image = zorl::decode_image(file.data(), file.size(), 4);
        ASSERT_TRUE(image.pixels);
        EXPECT_EQ(image.width, 7);
        EXPECT_EQ(image.height, 5);
    }
    EXPECT_EQ(zorl::decode_image(png(3, 3).data(), png(3, 3).size(), 4).channels, 4);
}

TEST(image_file, formats_the_client_does_not_ship_and_impossible_headers_are_refused)
{
    const std::string pixels(64, '\x7f');
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Formats the decoder knows but the client never ships, each with a known way to
        // hang or overrun it.
        {"Radiance HDR with a run of 0", hdr + std::string("\x02\x02\x00\x08\x80\x00", 6) + pixels},
        {"16-bit PNM", "P6\n4 4\n65535\n" + pixels},
        {"42-byte TGA", std::string("\0\0\x0a\0\0\0\0\0\0\0\0\0\xff\x7f\xff\x7f\x20\0", 18) + std::string(24, '\x80')},
        {"35-byte BMP",
         "BM" + std::string("\x23\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0", 16) +
             std::string("\x08\0\0\0\xff\0\x01\0\x18\0", 10) + std::string(7, '\0')},
        {"GIF", "GIF89a" + pixels},
        {"text", "not an image at all"},
        {"nothing", ""},
        // PNG headers that cannot be right.
        {"PNG wider than the limit", png_header(zorl::max_image_side + 1, 1, 4096)},
        {"PNG of 0 rows", png_header(8, 0, 4096)},
        {"PNG over the pixel limit", png_header(16384, 4097, 16384ull * 4097 * 4 / 1000)},
        {"PNG of 16384 x 16384 in 100 bytes", png_header(16384, 16384, 100)},
        {"PNG with its IHDR cut", png_header(8, 8, 0).substr(0, 30)},
        // JPEG: a Huffman table of more codes than the decoder's arrays hold.
        {"JPEG Huffman table of 300 codes", jpeg_with_huffman_codes(300)},
        {"JPEG frame of 65535 x 65535 in a small file",
         [] {
             std::string j = jpeg(16, 16);
             const std::size_t sof = j.find("\xff\xc0");
             j[sof + 5] = j[sof + 6] = j[sof + 7] = j[sof + 8] = '\xff';
             return j;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(zorl::read_image_header(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE(zorl::decode_image(c.bytes.data(), c.bytes.size(), 4).pixels) << c.what;
    }
    // A table within the decoder's arrays is read on.
    const std::string fits = jpeg_with_huffman_codes(256);
    EXPECT_TRUE(zorl::read_image_header(fits.data(), fits.size()));
    EXPECT_TRUE(
        zorl::read_image_header(png_header(16384, 4096, 16384ull * 4096 * 4 / 1000).data(), 16384ull * 4096 * 4 / 1000))
        << "exactly the pixel limit, in a file that can hold it";
}

std::string fixture(const char* name)
{
    std::ifstream in(zorl::test::source_dir() / "tests/data/outside-input" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(image_file, damaged_png_chunks_are_refused_before_the_decoder)
{
    const std::vector<std::string> good = chunks_of(png(8, 8)); // IHDR, IDAT, IEND
    ASSERT_EQ(good.size(), 3u);
    const std::string& idat = good[1];
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        // Found by fuzzing: an empty IDAT chunk, then a chunk claiming 3.6 GB...
        {"png_chunk_null_copy.png", fixture("png_chunk_null_copy.png")},
        // ...and an IDAT chunk of about 2 GiB in 4 KB, which the decoder allocated.
        {"png_chunk_2gib.png", fixture("png_chunk_2gib.png")},
        {"IDAT running one byte past the end of the file",
         joined({good[0], be32(std::uint32_t(idat.size() + 1)) + idat.substr(4), good[2]})},
        {"a chunk of 2 GiB after the image data", joined({good[0], idat, be32(0x7fffffff) + "tEXt", good[2]})},
        {"no IEND", joined({good[0], idat})},
        {"IEND without its CRC", joined({good[0], idat, good[2]}).substr(0, png(8, 8).size() - 4)},
        {"no image data", joined({good[0], good[2]})},
        {"only empty image data", joined({good[0], chunk("IDAT", ""), good[2]})},
        {"image data of 64 KiB for 8 x 8 pixels",
         joined({good[0], idat, chunk("IDAT", std::string(65536, 'x')), good[2]})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(zorl::read_image_header(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE(zorl::decode_image(c.bytes.data(), c.bytes.size(), 4).pixels) << c.what;
    }
    const std::string whole = joined(good);
    EXPECT_TRUE(zorl::read_image_header(whole.data(), whole.size())) << "the chunks as written";
}

TEST(image_file, empty_image_data_chunks_and_wasteful_encodings_decode)
{
    const std::string plain = png(7, 5);
    const zorl::decoded_image expected = zorl::decode_image(plain.data(), plain.size(), 4);
    ASSERT_TRUE(expected.pixels);
    const std::vector<std::string> good = chunks_of(plain);
    // An empty IDAT chunk is legal anywhere among them; the decoder must never see one
    // in front of the data (it copies it into a buffer not made yet).
    for (const std::string& file :
         {joined({good[0], chunk("IDAT", ""), good[1], good[2]}),
          joined({good[0], chunk("IDAT", ""), chunk("IDAT", ""), good[1], chunk("IDAT", ""), good[2]})}) {
        const zorl::decoded_image image = zorl::decode_image(file.data(), file.size(), 4);
        ASSERT_TRUE(image.pixels);
        EXPECT_EQ(std::memcmp(image.pixels.get(), expected.pixels.get(), 7 * 5 * 4), 0);
    }
    // The bound on image data leaves room for the most wasteful encoders, interlaced or
    // not, and for pictures one pixel wide, where a row's overhead outweighs the row.
    for (const auto& [width, height] : {std::pair{1, 300}, std::pair{300, 2}, std::pair{13, 11}}) {
        for (bool interlaced : {false, true}) {
            const std::string file = stored_png(width, height, interlaced);
            const zorl::decoded_image image = zorl::decode_image(file.data(), file.size(), 4);
            ASSERT_TRUE(image.pixels) << width << " x " << height << (interlaced ? " interlaced" : "");
            std::string want;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c)
                        want += noise_pixel(x, y, c);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.pixels.get()), want.size()), want)
                << width << " x " << height << (interlaced ? " interlaced" : "");
        }
    }
}

TEST(image_file, image_data_that_inflates_past_its_rows_is_refused_before_the_decoder_grows_for_it)
{
    // Found by fuzzing: 97 KB claiming 1024 x 1024 whose image data inflates to 100 MB;
    // the decoder doubled its buffer up to 134 MB, then decoded the picture.
    const std::string far = fixture("png_idat_inflates_far_past_its_rows.png");
    ASSERT_EQ(far.size(), 97266u);
    const std::size_t pixel_bytes = 1024 * 1024 * 4, rows_bytes = 1024 * (1 + 1024 * 4);
    zorl::test::reset_stb_allocations();
    EXPECT_FALSE(zorl::decode_image(far.data(), far.size(), 4).pixels);
    EXPECT_LE(zorl::test::largest_stb_allocation(), pixel_bytes) << "asked for more than the picture needs";
    // The measure sees the decoder's buffers: a good picture of that size needs its rows.
    const std::string good = png_with_data(1024, 1024, false, deflated(raw_rows(1024, 1024, false), true));
    zorl::test::reset_stb_allocations();
    EXPECT_TRUE(zorl::decode_image(good.data(), good.size(), 4).pixels);
    EXPECT_GE(zorl::test::largest_stb_allocation(), pixel_bytes);
    EXPECT_LE(zorl::test::largest_stb_allocation(), rows_bytes);

    for (const bool interlaced : {false, true}) {
        const std::string rows = raw_rows(13, 11, interlaced);
        std::string hundred_times;
        for (int i = 0; i < 100; ++i)
            hundred_times += rows;
        const struct {
            const char* what;
            std::string bytes;
            bool decodes;
        } cases[] = {
            {"the rows exactly", png_with_data(13, 11, interlaced, deflated(rows, true)), true},
            {"one byte past the rows", png_with_data(13, 11, interlaced, deflated(rows + '\0', true)), false},
            {"the rows a hundred times", png_with_data(13, 11, interlaced, deflated(hundred_times, true)), false},
            {"the rows, the stream never ending", png_with_data(13, 11, interlaced, deflated(rows, true, false)),
             false},
            // The bare stream is followed by four bytes, where a zlib stream has its
            // checksum: the decoder refuses a stream whose last codes it reads with
            // fewer than 16 bits left in the file.
            {"the rows without a zlib header after CgBI",
             png_with_data(13, 11, interlaced, deflated(rows, false) + std::string(4, '\0'), true), true},
            {"one byte past the rows after CgBI",
             png_with_data(13, 11, interlaced, deflated(rows + '\0', false) + std::string(4, '\0'), true), false},
        };
        for (const auto& c : cases) {
            EXPECT_TRUE(zorl::read_image_header(c.bytes.data(), c.bytes.size()))
                << c.what << ": the header alone is sound";
            EXPECT_EQ(bool(zorl::decode_image(c.bytes.data(), c.bytes.size(), 4).pixels), c.decodes)
                << c.what << (interlaced ? ", interlaced" : "");
        }
    }
}

// One JPEG marker segment: the marker, the length, the body.
std::string segment(int marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return std::string{'\xff', char(marker), char(length >> 8), char(length & 255)} + body;
}

bool is_scan(const std::string& segment) { return static_cast<unsigned char>(segment[1]) == 0xda; }

// A JPEG as its segments, each whole from its marker (a scan with its coded data),
// every DQT and DHT segment split into one a table; SOI and EOI left out.
std::vector<std::string> jpeg_segments(const std::string& file)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
    std::vector<std::string> out;
    for (std::size_t at = 2; at + 4 <= file.size() && byte(at) == 0xff && byte(at + 1) != 0xd9;) {
        const int marker = byte(at + 1);
        const std::size_t length = std::size_t(byte(at + 2)) << 8 | byte(at + 3);
        const std::string body = file.substr(at + 4, length - 2);
        std::size_t end = at + 2 + length;
        // A scan's coded data runs to the next marker; 0xff 0x00 is a coded 0xff.
        while (marker == 0xda && end + 1 < file.size() &&
               (byte(end) != 0xff || byte(end + 1) == 0 || (byte(end + 1) >= 0xd0 && byte(end + 1) <= 0xd7)))
            ++end;
        if (marker == 0xdb || marker == 0xc4) {
            for (std::size_t t = 0; t < body.size();) {
                std::size_t n = 17; // a Huffman table: its slot, 16 counts, the values
                if (marker == 0xdb)
                    n = (static_cast<unsigned char>(body[t]) >> 4) != 0 ? 129 : 65;
                else
                    for (std::size_t i = 1; i <= 16; ++i)
                        n += static_cast<unsigned char>(body[t + i]);
                out.push_back(segment(marker, body.substr(t, n)));
                t += n;
            }
        } else {
            out.push_back(file.substr(at, end - at));
        }
        at = end;
    }
    return out;
}

std::string jpeg_file(const std::vector<std::string>& segments)
{
    std::string out("\xff\xd8", 2);
    for (const std::string& s : segments)
        out += s;
    return out + "\xff\xd9";
}

// The segments of an 8 x 8 JPEG of flat grey (each component one block, its DC 0):
// quantisation table 0 of all 1s, Huffman DC table 0 and AC table 0 of one code each
// (a difference of 0; the end of the block), each in a segment of its own, then the
// frame's scans. Sequential: a scan a component. Progressive: for each component a
// first DC scan, then for each a DC refinement naming tables 3, which it does not use,
// then for each an AC scan.
std::vector<std::string> flat_jpeg(bool progressive, int components)
{
    std::string frame = std::string("\x08\x00\x08\x00\x08", 5) + char(components);
    for (int c = 1; c <= components; ++c)
        frame += {char(c), '\x11', '\0'}; // id, 1 x 1 sampling, quantisation table 0
    const std::string one_code = '\x01' + std::string(15, '\0') + '\0';
    std::vector<std::string> out = {segment(0xdb, '\0' + std::string(64, '\x01')),
                                    segment(progressive ? 0xc2 : 0xc0, frame), segment(0xc4, '\x00' + one_code),
                                    segment(0xc4, '\x10' + one_code)};
    // Tables (DC << 4 | AC); spectral selection, successive approximation; the coded bits.
    const auto scans = [&](char tables, const char* selection, char data) {
        for (int c = 1; c <= components; ++c)
            out.push_back(segment(0xda, std::string{'\x01', char(c), tables} + std::string(selection, 3)) + data);
    };
    if (!progressive) {
        scans('\x00', "\x00\x3f\x00", '\x3f'); // DC 0, end of block: two 0 bits
    } else {
        scans('\x00', "\x00\x00\x01", '\x7f'); // DC 0 (of Al 1): one 0 bit
        scans('\x33', "\x00\x00\x10", '\x7f'); // the refinement: bit 0
        scans('\x00', "\x01\x3f\x00", '\x7f'); // end of block
    }
    return out;
}

// An 8 x 8 grey progressive JPEG of one flat block (flat_jpeg's), its first DC scan
// naming that DC table.
std::string progressive_jpeg(int first_scan_dc_table)
{
    std::vector<std::string> segments = flat_jpeg(true, 1);
    segments[4][6] = char(first_scan_dc_table << 4);
    return jpeg_file(segments);
}

TEST(image_file, a_jpeg_scan_naming_a_huffman_table_never_defined_is_refused)
{
    const std::string baseline = jpeg(8, 8);
    const std::size_t sos = baseline.find("\xff\xda");
    ASSERT_NE(sos, std::string::npos);
    const auto with_selectors = [&](char selectors) {
        std::string j = baseline;
        j[sos + 6] = selectors; // the first component's DC and AC tables
        return j;
    };
    const struct {
        const char* what;
        std::string bytes;
        bool decodes;
    } cases[] = {
        // Found by fuzzing: a scan naming DC table 2 and AC table 3, where the file
        // defines tables 0 and 1 of each (the decoder read a table it never filled).
        {"jpeg_scan_uses_undefined_huffman_table.jpg", fixture("jpeg_scan_uses_undefined_huffman_table.jpg"), false},
        {"baseline scan naming DC table 2", with_selectors('\x20'), false},
        {"baseline scan naming AC table 3", with_selectors('\x03'), false},
        {"baseline as written", baseline, true},
        {"baseline scan naming a table before its DHT segment",
         [&] {
             // The tables moved after the scan that uses them.
             std::string j = baseline;
             const std::size_t dht = j.find("\xff\xc4");
             const std::size_t length =
                 std::size_t(static_cast<unsigned char>(j[dht + 2])) << 8 | static_cast<unsigned char>(j[dht + 3]);
             const std::string tables = j.substr(dht, 2 + length);
             j.erase(dht, tables.size());
             return j.substr(0, j.size() - 2) + tables + j.substr(j.size() - 2);
         }(),
         false},
        {"progressive scans naming tables they do not use", progressive_jpeg(0), true},
        {"progressive first DC scan naming DC table 1", progressive_jpeg(1), false},
    };
    const std::size_t picture_bytes = 8 * 8 * 4; // every case is 8 x 8
    for (const auto& c : cases) {
        EXPECT_EQ(bool(zorl::read_image_header(c.bytes.data(), c.bytes.size())), c.decodes) << c.what;
        zorl::test::reset_stb_allocations();
        const zorl::decoded_image image = zorl::decode_image(c.bytes.data(), c.bytes.size(), 4);
        EXPECT_EQ(bool(image.pixels), c.decodes) << c.what;
        if (!c.decodes) {
            EXPECT_LE(zorl::test::largest_stb_allocation(), picture_bytes)
                << c.what << ": asked for more than the picture needs";
        }
        if (image.pixels && std::string(c.what).starts_with("progressive")) {
            EXPECT_EQ(image.pixels.get()[0], 128) << "the flat block's grey";
        }
    }
}

// Whether the picture decodes, or is refused, the same way twice: with the decoder's
// fresh blocks filled with 0 and then with 255. A picture made of memory the file
// never wrote differs.
bool decodes_alike(const std::string& file)
{
    std::string seen[2];
    for (int pass = 0; pass < 2; ++pass) {
        zorl::test::set_stb_fill_byte(pass == 0 ? 0 : 255);
        const zorl::decoded_image image = zorl::decode_image(file.data(), file.size(), 4);
        if (image.pixels)
            seen[pass] = std::to_string(image.width) + " x " + std::to_string(image.height) + ":" +
                std::string(reinterpret_cast<const char*>(image.pixels.get()),
                            std::size_t(image.width) * std::size_t(image.height) * 4);
    }
    zorl::test::set_stb_fill_byte(255);
    return seen[0] == seen[1];
}

TEST(image_file, every_table_and_block_a_jpeg_decodes_with_comes_from_the_file_before_the_scan_that_needs_it)
{
    const struct {
        const char* what;
        std::vector<std::string> segments;
        bool progressive;
    } pictures[] = {
        // Tables 0 and 1 of each kind, one scan of all three components.
        {"an encoder's", jpeg_segments(jpeg(16, 16)), false},
        {"sequential, a scan a component", flat_jpeg(false, 3), false},
        {"progressive", flat_jpeg(true, 1), true},
        {"progressive, three components", flat_jpeg(true, 3), true},
    };
    struct row {
        std::string what;
        std::string bytes;
        bool decodes;
    };
    std::vector<row> rows;
    for (const auto& picture : pictures) {
        const std::string name = picture.what;
        rows.push_back({name + ", as made", jpeg_file(picture.segments), true});
        // Each table taken away in turn, moved after the scans, and given another
        // number. A Huffman table of one kind taken away leaves the other kind's table
        // of its number, which must not stand in for it.
        for (std::size_t i = 0; i < picture.segments.size(); ++i) {
            const std::string& table = picture.segments[i];
            const int marker = static_cast<unsigned char>(table[1]), slot = static_cast<unsigned char>(table[4]);
            if (marker != 0xdb && marker != 0xc4)
                continue;
            const std::string kind = marker == 0xdb ? "quantisation" : (slot >> 4) == 0 ? "DC" : "AC";
            const std::string label = name + ", " + kind + " table " + std::to_string(slot & 15);
            std::vector<std::string> without = picture.segments;
            without.erase(without.begin() + std::ptrdiff_t(i));
            rows.push_back({label + " missing", jpeg_file(without), false});
            without.push_back(table);
            rows.push_back({label + " after the scans", jpeg_file(without), false});
            std::vector<std::string> renumbered = picture.segments;
            renumbered[i][4] = char((slot & 0xf0) | ((slot + 2) & 3));
            rows.push_back(
                {label + " defined as table " + std::to_string((slot + 2) & 3), jpeg_file(renumbered), false});
        }
        // Each scan taken away in turn: a sequential scan and a first DC scan give each
        // block of their components its coefficients; a DC refinement and an AC scan
        // only add to them.
        std::vector<std::string> no_scan;
        for (std::size_t i = 0; i < picture.segments.size(); ++i) {
            const std::string& scan = picture.segments[i];
            if (!is_scan(scan)) {
                no_scan.push_back(scan);
                continue;
            }
            const std::size_t components = static_cast<unsigned char>(scan[4]);
            const bool first_dc =
                !picture.progressive || (scan[5 + 2 * components] == 0 && (scan[7 + 2 * components] >> 4) == 0);
            std::vector<std::string> without = picture.segments;
            without.erase(without.begin() + std::ptrdiff_t(i));
            rows.push_back({name + ", without scan " + std::to_string(i), jpeg_file(without), !first_dc});
        }
        rows.push_back({name + ", no scan", jpeg_file(no_scan), false});
    }
    // A first DC scan does not decode with the AC table it names.
    std::vector<std::string> dc_only = flat_jpeg(true, 1);
    dc_only.erase(dc_only.begin() + 6); // the AC scan
    dc_only.erase(dc_only.begin() + 3); // AC table 0
    rows.push_back({"progressive, neither an AC table nor an AC scan", jpeg_file(dc_only), true});
    // Numbers past the four tables of a kind.
    std::vector<std::string> quantisation_255 = flat_jpeg(false, 1);
    quantisation_255[1].back() = '\xff';
    rows.push_back({"a component of quantisation table 255", jpeg_file(quantisation_255), false});
    for (const char tables : {'\x80', '\x04', '\xff'}) {
        std::vector<std::string> past = flat_jpeg(false, 1);
        past[4][6] = tables;
        rows.push_back(
            {"a scan naming tables " + std::to_string(static_cast<unsigned char>(tables)), jpeg_file(past), false});
    }
    // Found by fuzzing: frames whose pictures were made of what the heap held.
    for (const char* name :
         {"jpeg_undefined_quant_table.jpg", "jpeg_no_scan_baseline.jpg", "jpeg_no_scan_progressive.jpg"})
        rows.push_back({name, fixture(name), false});

    for (const row& r : rows) {
        const auto size = zorl::read_image_header(r.bytes.data(), r.bytes.size());
        EXPECT_EQ(bool(size), r.decodes) << r.what;
        zorl::test::reset_stb_allocations();
        const zorl::decoded_image image = zorl::decode_image(r.bytes.data(), r.bytes.size(), 4);
        EXPECT_EQ(bool(image.pixels), r.decodes) << r.what;
        if (!r.decodes) {
            EXPECT_EQ(zorl::test::largest_stb_allocation(), 0u) << r.what << ": refused only by the decoder";
        } else if (image.pixels && !r.what.starts_with("an encoder's")) {
            for (int i = 0; i < 8 * 8 * 4; ++i)
                ASSERT_EQ(image.pixels.get()[i], i % 4 == 3 ? 255 : 128) << r.what << ": the flat grey, byte " << i;
        }
        EXPECT_TRUE(decodes_alike(r.bytes)) << r.what;
    }
}

// Palette entry i of the palette pictures below: red i, green 255 - i, blue 7 i.
std::string palette_entry(int i) { return {char(i), char(255 - i), char(7 * i)}; }

// A palette PNG of `depth` bits a pixel whose pixels name every index once, in order:
// rows of up to 16 (16 x 16 at depth 8). Its PLTE chunk has `entries` entries (none
// when negative) of palette_entry's, and comes before the image data unless late;
// `extra` chunks follow it.
std::string palette_png(int depth, int entries, const std::string& extra = "", bool late = false)
{
    const int indices = 1 << depth, width = std::min(indices, 16), height = indices / width;
    std::string rows;
    for (int y = 0; y < height; ++y) {
        std::string row(1 + std::size_t(width * depth + 7) / 8, '\0'); // filter: none
        for (int x = 0; x < width; ++x) {
            const int bit = x * depth, index = y * width + x;
            row[1 + std::size_t(bit / 8)] = char(row[1 + std::size_t(bit / 8)] | index << (8 - depth - bit % 8));
        }
        rows += row;
    }
    std::string palette;
    for (int i = 0; i < entries; ++i)
        palette += palette_entry(i);
    const std::string plte = entries < 0 ? "" : chunk("PLTE", palette);
    const std::string header = be32(std::uint32_t(width)) + be32(std::uint32_t(height)) + char(depth) +
        std::string("\x03\x00\x00\x00", 4); // palette colour, no interlace
    const std::string data = chunk("IDAT", deflated(rows, true));
    return png_signature + chunk("IHDR", header) + (late ? data + plte + extra : plte + extra + data) +
        chunk("IEND", "");
}

TEST(image_file, a_palette_picture_needs_its_palette_first_and_an_index_past_it_shows_opaque_black)
{
    struct row {
        std::string what;
        std::string bytes;
        int entries;     // given by the file; -1 for a refusal
        int transparent; // entries at the palette's start given alpha 0 by tRNS
    };
    std::vector<row> rows;
    for (const int depth : {1, 2, 4, 8}) {
        const std::string bits = std::to_string(depth) + "-bit, ";
        const int full = 1 << depth;
        rows.push_back({bits + "no palette", palette_png(depth, -1), -1, 0});
        for (const int entries : {0, 1, full, full + 1})
            rows.push_back({bits + std::to_string(entries) + " entries", palette_png(depth, entries),
                            entries <= full && entries > 0 ? entries : -1, 0});
        rows.push_back({bits + "the palette after the image data", palette_png(depth, full, "", true), -1, 0});
    }
    rows.push_back({"a palette of 4 bytes", palette_png(2, 1, chunk("PLTE", std::string(4, '\x10'))), -1, 0});
    rows.push_back({"tRNS past the palette", palette_png(2, 1, chunk("tRNS", std::string(2, '\0'))), -1, 0});
    rows.push_back({"1 entry, transparent", palette_png(2, 1, chunk("tRNS", std::string(1, '\0'))), 1, 1});
    rows.push_back({"3 entries, 2 transparent", palette_png(4, 3, chunk("tRNS", std::string(2, '\0'))), 3, 2});

    for (const row& r : rows) {
        EXPECT_EQ(bool(zorl::read_image_header(r.bytes.data(), r.bytes.size())), r.entries > 0) << r.what;
        zorl::test::reset_stb_allocations();
        const zorl::decoded_image image = zorl::decode_image(r.bytes.data(), r.bytes.size(), 4);
        ASSERT_EQ(bool(image.pixels), r.entries > 0) << r.what;
        if (!image.pixels) {
            EXPECT_EQ(zorl::test::largest_stb_allocation(), 0u) << r.what << ": refused only by the decoder";
            continue;
        }
        EXPECT_EQ(image.channels, r.transparent > 0 ? 4 : 3) << r.what;
        for (int i = 0; i < image.width * image.height; ++i) {
            const std::string want =
                i < r.entries ? palette_entry(i) + char(i < r.transparent ? 0 : 255) : std::string("\0\0\0\xff", 4);
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(image.pixels.get()) + 4 * i, 4), want)
                << r.what << ", pixel " << i;
        }
        EXPECT_TRUE(decodes_alike(r.bytes)) << r.what;
    }

    // Found by fuzzing: a palette of one entry, (16, 32, 48), and pixels naming every
    // index (the decoder looked them up in a stack array it never cleared).
    const std::string past = fixture("png_palette_index_past_plte.png");
    const zorl::decoded_image image = zorl::decode_image(past.data(), past.size(), 4);
    ASSERT_TRUE(image.pixels);
    ASSERT_EQ(image.width * image.height, 64);
    const std::string entry("\x10\x20\x30\xff", 4), black("\0\0\0\xff", 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.pixels.get()), 4), entry) << "index 0";
    for (int i = 1; i < 64; ++i) {
        const std::string pixel(reinterpret_cast<const char*>(image.pixels.get()) + 4 * i, 4);
        EXPECT_TRUE(pixel == entry || pixel == black) << "pixel " << i;
    }
}

TEST(image_file, a_picture_decodes_alike_whatever_the_decoder_s_fresh_memory_held)
{
    std::vector<std::string> files = {png(7, 5),
                                      png_with_data(13, 11, true, deflated(raw_rows(13, 11, true), true)),
                                      stored_png(13, 11, false),
                                      jpeg(13, 9),
                                      jpeg(13, 9, 50),
                                      jpeg(33, 17, 10),
                                      progressive_jpeg(0),
                                      palette_png(8, 200),
                                      palette_png(1, 1)};
    for (const auto& entry : std::filesystem::directory_iterator(zorl::test::source_dir() / "tests/data/outside-input"))
        if (entry.path().extension() != ".md" && entry.path().extension() != ".mp3")
            files.push_back(fixture(entry.path().filename().c_str()));
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(decodes_alike(files[i])) << "picture " << i;
}

TEST(image_file, every_cut_of_a_picture_is_refused_or_decoded_whole)
{
    const struct {
        std::string file;
        int width, height;
    } pictures[] = {{png(6, 4), 6, 4},
                    {png_with_data(13, 11, true, deflated(raw_rows(13, 11, true), true)), 13, 11},
                    {jpeg(6, 4), 6, 4},
                    {progressive_jpeg(0), 8, 8}};
    for (const auto& picture : pictures) {
        zorl::test::for_each_cut(picture.file, [&](std::string_view cut) {
            const zorl::decoded_image image = zorl::decode_image(cut.data(), cut.size(), 4);
            if (image.pixels) {
                EXPECT_EQ(image.width, picture.width);
                EXPECT_EQ(image.height, picture.height);
            }
        });
    }
}

class gl_image_file : public zorl::test::gl_test {};

TEST_F(gl_image_file, a_texture_from_a_refused_file_stays_empty_with_its_red_line)
{
    zorl::test::temp_dir dir;
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n" + std::string(40, '\0');
    const auto path = dir.write("hdr.png", hdr).string(); // named as a PNG, which it is not
    zorl::test::console_capture console;
    const zorl::texture refused(path, false, 0);
    EXPECT_EQ(console.text(), "\x1b[31mTexture::load_from_file(): nothing here," + path + "\x1b[0m\n");
    EXPECT_EQ(refused.id(), 0u);
    const std::string good = png(4, 4);
    const zorl::texture fine(good.data(), good.size(), false);
    EXPECT_NE(fine.id(), 0u) << "the process goes on decoding";
}

} // namespace
