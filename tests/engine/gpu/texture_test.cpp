/*
 * Runs zorl::texture and zorl::render_texture against a live GL context and checks what GL itself
 * then reports. Test images are encoded to PNG in memory, loaded from a file, from memory or as
 * raw pixels, and read back to be compared byte for byte. The helpers bind the texture, query it
 * and leave the 2D binding at 0, so a test that calls GL on a texture directly has to bind it
 * again. The render target tests follow one target through resize, drawing, failure and release.
 * Pixel alignment, bindings and GL function pointers outlive a single call, so code that changes
 * them puts them back.
 */
#include "engine/gpu/texture.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds nothing to gl_test; it only gives the sampled-texture tests a suite name of their own.
class gl_texture : public zorl::test::gl_test {};

// Encodes tightly packed rows, top row first, so pixels must hold width x height x channels bytes.
// A failed encode gives an empty string.
std::string png_bytes(int width, int height, int channels, const std::vector<unsigned char>& pixels)
{
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through the context argument. It appends, because the writer may deliver its output
    // in pieces.
    stbi_write_png_to_func([](void* context, void* data,
                              int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                           &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

GLint parameter(const zorl::texture& t, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, t.id());
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// A level that was never given storage reports width 0, which is how a test can tell whether
// mipmaps exist.
GLint level_parameter(const zorl::texture& t, int level, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, t.id());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads level 0 only. The buffer is sized from channels but GL writes according to format, so the
// two must agree: GL_RGBA with channels 3 would write past the end.
std::vector<unsigned char> read_back(const zorl::texture& t, GLenum format, int channels)
{
    std::vector<unsigned char> pixels(size_t(t.width()) * t.height() * channels);
    glBindTexture(GL_TEXTURE_2D, t.id());
    // With the default alignment of 4, a 9-byte row of three RGB pixels would be padded to 12
    // bytes and overrun the vector. The default is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// 2 by 2: red, green / blue, half-transparent white.
const std::vector<unsigned char> quad_rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

TEST_F(gl_texture, png_file_with_alpha_and_nearest_filter)
{
    zorl::test::temp_dir dir;
    const auto path = dir.write("rgba.png", png_bytes(2, 2, 4, quad_rgba)).string();

    zorl::texture t(path, false, 0);
    ASSERT_NE(t.id(), 0u);
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.height(), 2);
    EXPECT_EQ(t.channels(), 4);
    // Filter 0 changes minification only; magnification stays linear.
    EXPECT_EQ(parameter(t, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(t, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(t, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(t, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(level_parameter(t, 1, GL_TEXTURE_WIDTH), 1) << "mipmaps are built for every filter";
    EXPECT_EQ(read_back(t, GL_RGBA, 4), quad_rgba);

    zorl::texture flipped(path, true, 1);
    EXPECT_EQ(parameter(flipped, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // Flipping reverses the order of the rows, not the pixels within a row: blue and white come
    // first, then red and green.
    const std::vector<unsigned char> bottom_first = {0,   0, 255, 255, 255, 255, 255, 128,
                                                     255, 0, 0,   255, 0,   255, 0,   255};
    EXPECT_EQ(read_back(flipped, GL_RGBA, 4), bottom_first);

    // The decoder's flip switch is global: a flipped load, good or failed, leaves it
    // off again for every other decoder user (the glTF reader's images among them).
    const std::string png = png_bytes(2, 2, 4, quad_rgba);
    const std::string junk = "not an image";
    // This failing load is the last one before the direct decode below, so that decode sees the
    // switch as the error path left it.
    zorl::texture failed(junk.data(), junk.size(), true);
    EXPECT_EQ(failed.id(), 0u);
    int w = 0, h = 0, n = 0;
    stbi_uc* decoded =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    // Four channels were requested, so the 2 by 2 picture is 16 bytes.
    EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + 16), quad_rgba) << "decoded top row first";
    stbi_image_free(decoded);

    // Loading into a texture that holds an image changes nothing.
    const auto other = dir.write("other.png", png_bytes(1, 1, 4, {9, 9, 9, 9})).string();
    const unsigned id = t.id();
    t.load_from_file(other, false);
    EXPECT_EQ(t.id(), id);
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(read_back(t, GL_RGBA, 4), quad_rgba);
}

// The grey value is copied into red, green and blue with alpha 255, so 100 becomes 100, 100, 100,
// 255. The channel count describes the source, not the storage, so the read-back asks for four
// channels rather than t.channels().
TEST_F(gl_texture, grey_png_is_uploaded_as_rgba_and_keeps_its_channel_count)
{
    zorl::test::temp_dir dir;
    const auto path = dir.write("grey.png", png_bytes(3, 1, 1, {0, 100, 255})).string();
    zorl::texture t(path, false, 0);
    EXPECT_EQ(t.channels(), 1);
    EXPECT_EQ(level_parameter(t, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    EXPECT_EQ(read_back(t, GL_RGBA, 4),
              (std::vector<unsigned char>{0, 0, 0, 255, 100, 100, 100, 255, 255, 255, 255, 255}));
}

TEST_F(gl_texture, encoded_image_in_memory)
{
    const std::string bytes = png_bytes(2, 2, 4, quad_rgba);
    zorl::texture t(bytes.data(), bytes.size(), false);
    EXPECT_EQ(t.filter(), 0);
    EXPECT_EQ(t.channels(), 4);
    EXPECT_EQ(read_back(t, GL_RGBA, 4), quad_rgba);
}

TEST_F(gl_texture, raw_pixels_of_one_to_four_channels_with_odd_rows)
{
    struct raw_case {
        int channels;
        GLenum format;
        GLint internal_format;
    };
    const raw_case cases[] = {{1, GL_RED, GL_R8}, {2, GL_RG, GL_RG8}, {3, GL_RGB, GL_RGB}, {4, GL_RGBA, GL_RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        // 3 by 2: a row of 3 x channels bytes is rarely a multiple of four.
        std::vector<unsigned char> pixels(size_t(3) * 2 * c.channels);
        // The largest buffer has 24 bytes, so the values run from 10 to 171 without wrapping; each
        // byte is distinct and a shifted or swapped one shows.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(10 + 7 * i);
        zorl::texture t(pixels.data(), 3, 2, c.channels, false, 1);
        EXPECT_EQ(t.channels(), c.channels);
        EXPECT_EQ(level_parameter(t, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internal_format);
        EXPECT_EQ(parameter(t, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(read_back(t, c.format, c.channels), pixels);

        zorl::texture flipped(pixels.data(), 3, 2, c.channels, true, 0);
        // With two rows a flip is a swap of halves: for three channels, bytes 9 to 17 come first,
        // then 0 to 8.
        const size_t row = size_t(3) * c.channels;
        std::vector<unsigned char> swapped(pixels.begin() + ptrdiff_t(row), pixels.end());
        swapped.insert(swapped.end(), pixels.begin(), pixels.begin() + ptrdiff_t(row));
        EXPECT_EQ(read_back(flipped, c.format, c.channels), swapped);
    }
    // Uploading rows of 3, 6 or 9 bytes needs a tighter unpack alignment. That setting is
    // context-wide, so it has to be back at the default 4 or later uploads would be read with the
    // wrong row stride.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(gl_texture, bad_input_leaves_it_empty_with_one_red_line)
{
    zorl::test::temp_dir dir;
    const auto empty = dir.write("empty.png", "").string();
    const auto junk = dir.write("junk.png", "this is no picture").string();
    const auto missing = (dir / "missing.png").string();
    const std::string red = "\x1b[31m", reset = "\x1b[0m\n";
    const std::string junk_bytes = "\x89PNG but not really";
    // Twenty bytes suffice for 2 by 2 pixels of five channels, so that case is refused for its
    // channel count and not for a short buffer.
    const unsigned char five[5 * 4] = {};

    struct bad_case {
        const char* what;
        // Construction is deferred so that it runs inside the loop, while the capture is
        // listening.
        std::function<std::shared_ptr<zorl::texture>()> make;
        std::string line;
    };
    const bad_case cases[] = {
        {"missing file", [&] { return std::make_shared<zorl::texture>(missing, false, 0); },
         "Texture::load_from_file(): nothing here," + missing},
        {"empty file", [&] { return std::make_shared<zorl::texture>(empty, false, 0); },
         "Texture::load_from_file(): nothing here," + empty},
        {"undecodable file", [&] { return std::make_shared<zorl::texture>(junk, false, 0); },
         "Texture::load_from_file(): nothing here," + junk},
        {"undecodable memory",
         [&] { return std::make_shared<zorl::texture>(junk_bytes.data(), junk_bytes.size(), false); },
         "Texture::load_from_memory(): error loading from memory"},
        {"five channels", [&] { return std::make_shared<zorl::texture>(five, 2, 2, 5, false, 0); },
         "texture::load_from_pixels(): unsupported channel count,5"},
        {"no channels", [&] { return std::make_shared<zorl::texture>(five, 2, 2, 0, false, 0); },
         "texture::load_from_pixels(): unsupported channel count,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zorl::test::console_capture capture;
        const auto t = c.make();
        // Equality on the whole captured text also proves that nothing else was printed.
        EXPECT_EQ(capture.text(), red + c.line + reset);
        EXPECT_EQ(t->id(), 0u);
        EXPECT_EQ(t->width(), 0);
        EXPECT_EQ(t->height(), 0);
    }

    // Null data, zero size and empty sizes are refused quietly.
    zorl::test::console_capture capture;
    zorl::texture none(nullptr, 0, false);
    // Four channels are supported, so the zero width alone is the reason for refusal.
    zorl::texture flat(five, 0, 2, 4, false, 0);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(none.id(), 0u);
    EXPECT_EQ(flat.id(), 0u);
    none.bind(0); // binds nothing, harmlessly
}

class gl_render_texture : public zorl::test::gl_test {};

// Kept at namespace scope because a GL function pointer has no context argument to carry a
// counter. It counts calls, not the names requested.
int framebuffers_made = 0;
PFNGLGENFRAMEBUFFERSPROC real_gen_framebuffers = nullptr;
// GLAPIENTRY gives it the calling convention GLEW's pointer type expects. real_gen_framebuffers
// must be set before this is installed.
void GLAPIENTRY counting_gen_framebuffers(GLsizei n, GLuint* ids)
{
    ++framebuffers_made;
    real_gen_framebuffers(n, ids);
}

TEST_F(gl_render_texture, sizes_are_clamped_and_an_unchanged_size_is_free)
{
    zorl::test::framebuffer callers(8, 8);
    zorl::render_texture target;
    EXPECT_EQ(target.framebuffer(), 0u);

    real_gen_framebuffers = glGenFramebuffers;
    // GLEW calls through a variable, so assigning it redirects the target's calls too. The
    // caller's framebuffer was made earlier and is not counted. The checks up to the restore are
    // EXPECTs, so a failed one still reaches it.
    glGenFramebuffers = counting_gen_framebuffers;
    framebuffers_made = 0;
    // Sizes below 1 become 1, so the later resize to 1 by 1 asks for the size already held.
    EXPECT_TRUE(target.resize(0, -3));
    EXPECT_EQ(target.width(), 1);
    EXPECT_EQ(target.height(), 1);
    const unsigned first = target.framebuffer();
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(target.resize(1, 1));
    EXPECT_EQ(target.framebuffer(), first);
    EXPECT_EQ(framebuffers_made, 1) << "an unchanged size builds nothing";
    glGenFramebuffers = real_gen_framebuffers;

    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), callers.id()) << "the caller's framebuffer stays bound";
}

TEST_F(gl_render_texture, draws_into_its_colour_texture_and_rebuilds_on_a_new_size)
{
    zorl::render_texture target;
    ASSERT_TRUE(target.resize(4, 3));
    const unsigned old_framebuffer = target.framebuffer();
    const unsigned old_texture = target.texture_id();

    ASSERT_TRUE(target.resize(5, 2));
    // GL may hand out a deleted name again, so an equal id alone proves nothing. This fails only
    // if both old objects are alive and the target still uses the old framebuffer.
    EXPECT_FALSE(glIsFramebuffer(old_framebuffer) && glIsTexture(old_texture) &&
                 target.framebuffer() == old_framebuffer);
    EXPECT_EQ(target.width(), 5);

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, 5, 2);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClearStencil(3);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLint stencil_bits = 0;
    // Querying the combined attachment works only when depth and stencil share one image;
    // otherwise GL raises an error and the count stays 0.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil_bits);
    EXPECT_EQ(stencil_bits, 8);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Ten pixels for 5 by 2. RGBA rows are multiples of four bytes, so the default pack alignment
    // adds no padding.
    std::vector<zorl::test::rgba8> pixels(10);
    glBindTexture(GL_TEXTURE_2D, target.texture_id());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLint min_filter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (const auto& p : pixels)
        EXPECT_EQ(p, (zorl::test::rgba8{0, 255, 0, 255}));
    EXPECT_EQ(min_filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    // Saved before release, which zeroes texture_id(); glIsTexture(0) is false in any case and
    // would prove nothing.
    const unsigned colour = target.texture_id();
    target.release();
    EXPECT_EQ(target.framebuffer(), 0u);
    EXPECT_EQ(target.texture_id(), 0u);
    EXPECT_EQ(target.width(), 0);
    EXPECT_FALSE(glIsTexture(colour));
}

TEST_F(gl_render_texture, an_incomplete_framebuffer_is_reported_and_released)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    zorl::render_texture target;
    zorl::test::console_capture capture;
    EXPECT_FALSE(target.resize(largest + 1, 1)); // storage GL refuses: the attachments stay empty
    const std::string out = capture.text();
    // rfind with position 0 tests for a prefix, leaving the text after the comma open.
    EXPECT_EQ(out.rfind("\x1b[31mrender_texture: framebuffer incomplete,", 0), 0u) << out;
    EXPECT_EQ(target.framebuffer(), 0u);
    EXPECT_EQ(target.texture_id(), 0u);
    EXPECT_EQ(target.width(), 0);
    // The refused storage left GL errors; they are what this test asked for.
    while (glGetError() != GL_NO_ERROR) {}
    // glGetError returns one recorded error per call, hence the loop; the context's own messages
    // are cleared too, so the rebuild starts from a clean record.
    zorl::test::gl_context::get()->reset_messages();
    EXPECT_TRUE(target.resize(2, 2)) << "and it can be built again";
}

} // namespace
