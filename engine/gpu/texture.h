// GL 2D textures made from an image file (read through the file layer, decoded with
// stb_image), from an encoded image in memory, or from raw 8-bit pixels of one to
// four channels; and render_texture, an offscreen colour + depth-stencil target.
// A missing or bad image never throws: the texture stays empty (id 0, size 0 by 0)
// and a red console line says why. Both need the GL context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorl {

class texture {
public:
    // filter 1: trilinear minification; any other value: nearest. Magnification is
    // always linear, wrapping always repeats, and mipmaps are always built.
    texture(const std::string& path, bool flip, int filter);
    // A path given as a literal, which would otherwise match the memory constructor too.
    template <size_t n>
    texture(const char (&path)[n], bool flip, int filter) : texture(std::string(path), flip, filter)
    {
    }
    // Rows of width x channels bytes, tightly packed, top row first unless flip_rows.
    texture(const unsigned char* pixels, int width, int height, int channels, bool flip_rows, int filter);
    // An encoded image (PNG, JPEG, ...) in memory; filter 0.
    texture(const void* data, size_t size, bool flip);
    virtual ~texture();
    texture(const texture&) = delete;
    texture& operator=(const texture&) = delete;

    // Each does nothing once the texture holds an image.
    void load_from_file(const std::string& path, bool flip);
    void load_from_memory(const void* data, size_t size, bool flip);
    void load_from_pixels(const unsigned char* pixels, int width, int height, int channels, bool flip_rows);

    uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // For a decoded image the channels it had (the upload is always RGBA); for raw
    // pixels the count given.
    int channels() const { return channels_; }
    int filter() const { return filter_; }
    // Every texel fully opaque (alpha 255, or no alpha channel); false while empty.
    bool opaque() const { return opaque_; }

    void bind(uint8_t unit) const;

private:
    bool decode_and_upload(const void* data, size_t size, bool flip);
    void upload(const unsigned char* pixels, unsigned format);

    uint32_t id_ = 0;
    int32_t width_ = 0;  // pixels
    int32_t height_ = 0; // pixels
    int32_t channels_ = 0;
    int32_t filter_ = 0;
    bool opaque_ = false;
};

// A framebuffer with an RGBA8 colour texture and a depth-stencil renderbuffer,
// rebuilt only when resize is given a new size.
class render_texture {
public:
    render_texture() = default;
    ~render_texture();
    render_texture(const render_texture&) = delete;
    render_texture& operator=(const render_texture&) = delete;

    // Sizes are clamped to at least 1. Returns false (and stays empty) when the
    // framebuffer is incomplete. Keeps the caller's framebuffer bound.
    bool resize(int width, int height);
    void release();

    uint32_t framebuffer() const { return framebuffer_; }
    uint32_t texture_id() const { return colour_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    uint32_t framebuffer_ = 0;
    uint32_t colour_ = 0;
    uint32_t depth_stencil_ = 0;
    int32_t width_ = 0;  // pixels
    int32_t height_ = 0; // pixels
};

} // namespace zorl
