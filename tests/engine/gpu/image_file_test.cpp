#include "engine/gpu/image_file.h"
#include "engine/gpu/texture.h"

#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <stb_image_write.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// A PNG signature and IHDR claiming width x height (8-bit RGBA), then padding to size.
std::string png_header(std::uint32_t width, std::uint32_t height, std::size_t size)
{
    std::string out = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height);
    out += std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    out.resize(std::max(out.size(), size), '\0');
    return out;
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

TEST(image_file, every_cut_of_a_picture_is_refused_or_decoded_whole)
{
    for (const std::string& file : {png(6, 4), jpeg(6, 4)}) {
        zorl::test::for_each_cut(file, [](std::string_view cut) {
            const zorl::decoded_image image = zorl::decode_image(cut.data(), cut.size(), 4);
            if (image.pixels) {
                EXPECT_EQ(image.width, 6);
                EXPECT_EQ(image.height, 4);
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
