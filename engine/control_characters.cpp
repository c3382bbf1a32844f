/*
 * Matches raw UTF-8 bytes by their lead byte, without decoding, and gives callers the length to
 * skip.
 */
#include "engine/control_characters.h"

namespace zorl {

std::size_t control_character_at(std::string_view text, std::size_t at)
{
    // Past the end byte(0) would be 0 and pass for an ASCII control.
    if (at >= text.size())
        return 0;
    // Missing bytes read as 0, which no continuation test below accepts, so a sequence cut short
    // gives 0.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x20 || lead == 0x7f)
        return 1;
    if (lead == 0xc2 && byte(1) >= 0x80 && byte(1) <= 0x9f)
        return 2; // C1: U+0080..U+009F
    if (lead == 0xd8 && byte(1) == 0x9c)
        return 2; // U+061C arabic letter mark
    if (lead != 0xe2)
        return 0;
    const unsigned second = byte(1), third = byte(2);
    // For example, e2 80 ae (U+202E) gives 3.
    if (second == 0x80 && (third == 0x8e || third == 0x8f || (third >= 0xaa && third <= 0xae)))
        return 3; // U+200E, U+200F marks; U+202A..U+202E embeddings and overrides
    if (second == 0x81 && third >= 0xa6 && third <= 0xa9)
        return 3; // U+2066..U+2069 isolates
    return 0;
}

} // namespace zorl
