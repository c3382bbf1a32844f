#include "game/data/sealed_blob.h"

#include "game/data/byte_reader.h"
#include "game/data/shake128.h"

#include <stb_image.h>

#include <cstring>
#include <new>

namespace vessarine {

namespace {

// DEFLATE cannot expand beyond about 1032:1 (a 258-byte match in two bits), so a
// stream of p bytes that claims more than this can only fail; it is refused before
// its output is allocated.
constexpr uint64_t max_inflated_size(uint64_t payload) { return payload * 1032 + 1032; }

} // namespace

bool is_sealed(std::string_view bytes)
{
    return bytes.size() >= sealed_header_size && bytes.substr(0, sealed_magic.size()) == sealed_magic;
}

void apply_blob_keystream(const std::array<uint8_t, 16>& nonce, char* bytes, size_t size)
{
    uint8_t work[48];
    std::memcpy(work, bundle_key.data(), 32);
    std::memcpy(work + 32, nonce.data(), 16);
    shake128_xor(work, sizeof work, bytes, size);
    // Kept only while the blob is opened.
    volatile uint8_t* wipe = work;
    for (size_t i = 0; i < sizeof work; ++i)
        wipe[i] = 0;
}

std::optional<std::string> unseal(std::string bytes)
{
    if (!is_sealed(bytes))
        return bytes;

    byte_reader header(bytes);
    header.take(sealed_magic.size());
    const uint8_t flags = header.u8();
    const uint64_t plain = header.u64();
    std::array<uint8_t, 16> nonce;
    std::memcpy(nonce.data(), header.take(16).data(), 16);
    if (plain > sealed_max_plain)
        return std::nullopt;

    try {
        bytes.erase(0, sealed_header_size); // the payload, deciphered in place
        apply_blob_keystream(nonce, bytes.data(), bytes.size());

        if (!(flags & sealed_compressed_flag)) {
            if (bytes.size() != plain)
                return std::nullopt;
            return bytes;
        }

        // The decoder counts in signed 32-bit ints.
        if (plain >= 0x80000000 || bytes.size() >= 0x80000000)
            return std::nullopt;
        if (plain > max_inflated_size(bytes.size()))
            return std::nullopt;
        std::string out(size_t(plain), '\0');
        const int got = stbi_zlib_decode_buffer(out.data(), int(plain), bytes.data(), int(bytes.size()));
        if (got < 0 || uint64_t(got) != plain)
            return std::nullopt;
        return out;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace vessarine
