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
#include <array>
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

std::string jpeg(int width, int height)
{
    std::string out;
    stbi_write_jpg_to_func(append, &out, width, height, 4, gradient(width, height).data(), 90);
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

// An 8 x 8 grey progressive JPEG of one flat block, coded as a first DC scan (its DC
// table 0 defined, its AC table 0 never) and a DC refinement scan naming tables 3,
// neither defined: neither scan decodes with a table it names but does not use.
std::string progressive_jpeg(int first_scan_dc_table)
{
    std::string j("\xff\xd8", 2);
    // DQT: all 1. SOF2: 8 x 8, one component. DHT: DC table 0, one code, for 0.
    j += std::string("\xff\xdb\x00\x43\x00", 5) + std::string(64, '\x01');
    j += std::string("\xff\xc2\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    j += std::string("\xff\xc4\x00\x14\x00\x01", 6) + std::string(15, '\0') + '\0';
    // The first DC scan (Al 1): a difference of 0. The refinement: bit 0.
    j += std::string("\xff\xda\x00\x08\x01\x01", 6) + char(first_scan_dc_table << 4);
    j += std::string("\x00\x00\x01\x7f", 4);
    j += std::string("\xff\xda\x00\x08\x01\x01\x33\x00\x00\x10\x7f", 11);
    return j + std::string("\xff\xd9", 2);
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
