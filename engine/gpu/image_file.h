// The one door through which image files reach the decoder: textures, interface
// pictures, the window icon, cursors and the images inside glTF models all decode here.
//
// Only the formats the client ships are taken, PNG and JPEG. Their headers are read
// and checked against the file before the decoder sees a byte: the picture's size
// (at most max_image_side on a side and max_image_pixels in all), and whether a file
// of that length can hold it at all. A PNG's chunks must each lie inside the file and
// its image data be no more than its rows can need, since the decoder allocates what
// a chunk claims before it reads it; before decoding, the image data is inflated once
// into a small buffer and must come to no more than its rows either, since the
// decoder's inflater grows its buffer for as long as the data goes on. A palette
// picture needs its palette before its image data, of no more entries than its
// indices can name; a shorter one is filled up with opaque black for the decoder. JPEG Huffman
// tables are checked too, since the decoder writes a table of more than 256 codes past
// its arrays. Every table a JPEG decodes with must be defined before the first scan
// that uses it, and every component of its frame be coded by a scan: the decoder
// clears neither its tables nor its buffers, so a picture would be made of whatever
// memory held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace zorl {

inline constexpr int max_image_side = 16384;                         // pixels
inline constexpr std::int64_t max_image_pixels = 64ll * 1024 * 1024; // width x height

struct image_size {
    int width = 0;  // pixels
    int height = 0; // pixels
};

// The size a PNG or JPEG header gives, when the header passes the checks above;
// nothing for any other file.
std::optional<image_size> read_image_header(const void* data, std::size_t size);

struct decoded_image {
    struct free_pixels {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, free_pixels> pixels; // null when the file was refused
    int width = 0;
    int height = 0;
    int channels = 0; // the channel count the file itself has; the pixels have the count asked for
};

// Decodes a checked PNG or JPEG (a PNG's image data inflated and counted first, which
// read_image_header leaves out) into 8-bit pixels of wanted_channels (1 to 4), with
// the decoder's flip-on-load setting as it stands. Empty pixels for a refused or
// undecodable file. Silent: callers say what failed.
decoded_image decode_image(const void* data, std::size_t size, int wanted_channels);

} // namespace zorl
