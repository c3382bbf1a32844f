/*
 * Turns encoded images and raw pixels into GL textures, and builds offscreen framebuffers. Encoded
 * data passes through decode_and_upload and raw pixels through load_from_pixels; both end in
 * upload, which reads width_, height_ and filter_, so these must be set before it runs. A nonzero
 * id_ marks a filled texture and turns later loads into no-ops. Creating and deleting GL objects
 * moves the gpu_count totals up and down, so the two must stay paired.
 */
#include "engine/gpu/texture.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/gpu/gpu_counts.h"
#include "engine/gpu/image_file.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zorl {

texture::texture(const std::string& path, bool flip, int filter) : filter_(filter) { load_from_file(path, flip); }

texture::texture(const unsigned char* pixels, int width, int height, int channels, bool flip_rows, int filter)
    : filter_(filter)
{
    load_from_pixels(pixels, width, height, channels, flip_rows);
}

texture::texture(const void* data, size_t size, bool flip) : filter_(0) { load_from_memory(data, size, flip); }

texture::~texture()
{
    if (id_ != 0) {
        glDeleteTextures(1, &id_);
        gpu_count::textures(-1);
    }
}

void texture::load_from_file(const std::string& path, bool flip)
{
    if (id_ != 0)
        return;
    const auto bytes = files::read(path);
    if (!bytes || bytes->empty() || !decode_and_upload(bytes->data(), bytes->size(), flip)) {
        console_red({"Texture::load_from_file(): nothing here", path});
    }
}

void texture::load_from_memory(const void* data, size_t size, bool flip)
{
    if (id_ != 0 || data == nullptr || size == 0)
        return;
    if (!decode_and_upload(data, size, flip))
        console_red({"Texture::load_from_memory(): error loading from memory"});
}

bool texture::decode_and_upload(const void* data, size_t size, bool flip)
{
    // stb_image keeps the flip setting as global state, so it is put back to 0 right after
    // decoding; otherwise later decodes elsewhere would come out upside down.
    stbi_set_flip_vertically_on_load(flip ? 1 : 0);
    const decoded_image image = decode_image(data, size, 4);
    stbi_set_flip_vertically_on_load(0);
    // Leaves before any member is touched, so a failed decode keeps the texture empty and a later
    // load can still fill it.
    if (!image.pixels)
        return false;
    width_ = image.width;
    height_ = image.height;
    channels_ = image.channels;
    upload(image.pixels.get(), GL_RGBA);
    return true;
}

void texture::load_from_pixels(const unsigned char* pixels, int width, int height, int channels, bool flip_rows)
{
    if (id_ != 0 || pixels == nullptr || width <= 0 || height <= 0)
        return;
    // The count indexes the format table as channels - 1, so only 1 to 4 may pass.
    if (channels < 1 || channels > 4) {
        console_red({"texture::load_from_pixels(): unsupported channel count", std::to_string(channels)});
        return;
    }
    static constexpr GLenum formats[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    channels_ = channels;
    width_ = width;
    height_ = height;

    // Declared outside the if because pixels may point into it until upload has returned.
    std::vector<unsigned char> flipped;
    if (flip_rows) {
        const size_t row = size_t(width) * size_t(channels);
        flipped.resize(row * size_t(height));
        for (int r = 0; r < height; ++r) {
            // With height 3, destination rows 0, 1, 2 are taken from source rows 2, 1, 0.
            const unsigned char* from = pixels + size_t(height - 1 - r) * row;
            std::copy(from, from + row, flipped.begin() + ptrdiff_t(size_t(r) * row));
        }
        pixels = flipped.data();
    }
    // Rows of 1 to 3 channels need not be a multiple of four bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    upload(pixels, formats[channels - 1]);
    // Back to GL's default. Under an alignment of 4, an RGB row 3 pixels wide would be read as 12
    // bytes instead of its 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void texture::upload(const unsigned char* pixels, unsigned format)
{
    // Only RGBA data carries alpha, so other formats stay opaque. The scan looks at bytes 3, 7, 11
    // and so on, and stops at the first one below 255.
    opaque_ = true;
    if (format == GL_RGBA) {
        const std::size_t texels = std::size_t(width_) * std::size_t(height_);
        for (std::size_t i = 0; i < texels && opaque_; ++i)
            opaque_ = pixels[4 * i + 3] == 255;
    }
    glGenTextures(1, &id_);
    if (id_ != 0)
        gpu_count::textures(+1);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // GL_NEAREST samples level 0 alone, so the mipmaps built below take effect only with filter 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter_ == 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint internal_format = GLint(format);
    if (format == GL_RED)
        internal_format = GL_R8;
    if (format == GL_RG)
        internal_format = GL_RG8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width_, height_, 0, format, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Leaves the active unit's 2D binding at 0; what was bound there before is not restored.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void texture::bind(uint8_t unit) const
{
    // The unit stays active afterwards, so later texture binds, including those in upload, act on
    // it.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id_);
}

render_texture::~render_texture() { release(); }

bool render_texture::resize(int width, int height)
{
    // Clamped before the comparison, so that repeated calls with 0 by 0 match the stored 1 by 1
    // and rebuild nothing.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (framebuffer_ != 0 && width == width_ && height == height_)
        return true;

    release();
    // Read after release: deleting a bound framebuffer resets the binding to 0, so a name just
    // deleted is never restored below.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    glGenFramebuffers(1, &framebuffer_);
    if (framebuffer_ != 0)
        gpu_count::render_targets(+1);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level only, and GL's default mipmapped minification would make it
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);

    glGenRenderbuffers(1, &depth_stencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_stencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_stencil_);

    // The check applies to the bound framebuffer, so it has to come before the caller's binding is
    // restored.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        width_ = width;
        height_ = height;
        return true;
    }
    console_red({"render_texture: framebuffer incomplete", std::to_string(status)});
    // Zeroes the names and sizes again, so the next resize makes a fresh attempt even at the same
    // size.
    release();
    return false;
}

void render_texture::release()
{
    if (depth_stencil_ != 0)
        glDeleteRenderbuffers(1, &depth_stencil_);
    if (colour_ != 0)
        glDeleteTextures(1, &colour_);
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        gpu_count::render_targets(-1);
    }
    framebuffer_ = colour_ = depth_stencil_ = 0;
    width_ = height_ = 0;
}

} // namespace zorl
