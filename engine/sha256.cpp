/*
 * Computes SHA-256 digests of data fed in pieces of any size, or of a whole file. update gathers
 * bytes into 64-byte blocks and passes them to transform, which settles on the fastest routine for
 * the CPU at its first call and keeps it. digest pads the message through update itself and then
 * writes out the state, so it changes the object: call reset before the first update, take one
 * digest, and reset again before the next message. hash_file runs that whole sequence on its own
 * context.
 */
#include "engine/sha256.h"

#include "engine/detail/sha256_rounds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// Defined on x86 builds only, where it brings in the CPU check and the vector routine; elsewhere
// transform_portable is the one path.
#define ZORL_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace zorl {

namespace {

constexpr uint32_t initial_state[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

using detail::sha256_round_constants;

void transform_portable(uint32_t state[8], const uint8_t* blocks, size_t n)
{
    for (; n > 0; --n, blocks += 64) {
        detail::sha256_schedule<uint32_t> words;
        for (int i = 0; i < 16; ++i)
            words.w[i] = detail::sha256_big_endian_word(blocks + 4 * i);
        // The rounds work on a copy because the state from before the block must be added back to
        // their result.
        uint32_t work[8];
        std::memcpy(work, state, sizeof work);
        detail::sha256_rounds<true>(work, 0, 64, words);
        detail::sha256_add(state, work);
    }
}

#ifdef ZORL_SHA256_X86

// All three features are needed: the vector routine uses SSSE3 byte shuffles and aligns and an
// SSE4.1 blend besides the SHA instructions. A CPU too old to report a queried leaf counts as
// lacking them.
bool cpu_has_sha_extensions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// The SHA extensions keep the state as two vectors, ABEF and CDGH, and run two
// rounds per sha256rnds2. Each group of four rounds adds its four constants to
// four schedule words; msg1 and msg2 extend the schedule four words at a time,
// w[0..3] of each vector being the oldest. Only this function is compiled for
// the extensions, so the rest of the program still runs on any x86-64.
__attribute__((target("sha,sse4.1,ssse3"))) void transform_sha_extensions(uint32_t state[8], const uint8_t* blocks,
                                                                          size_t n)
{
    // Loads of big-endian words: reverse the bytes inside each 32-bit lane.
    const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

    // Vector names list lanes from highest to lowest, so loading a, b, c, d from memory gives
    // dcba. The shuffles, align and blend below regroup the two halves into the abef and cdgh
    // order that the round instruction expects.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    for (; n > 0; --n, blocks += 64) {
        const __m128i abef_before = abef;
        const __m128i cdgh_before = cdgh;
        __m128i w[4];
#pragma GCC unroll 16
        // Each pass does four rounds. w is a ring of the last sixteen schedule words: the first
        // four passes fill it from the block, later ones use vectors that earlier passes computed
        // in place.
        for (int g = 0; g < 16; ++g) {
            __m128i& current = w[g & 3];
            if (g < 4) {
                current =
                    _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g)), byte_swap);
            }
            __m128i words = _mm_add_epi32(
                current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sha256_round_constants[4 * g])));
            // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed and
            // it lands in cdgh. The second call below swaps the roles back, and after four rounds
            // both names are right again.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            if (g >= 3 && g < 15) {
                __m128i& next = w[(g + 1) & 3];
                // Adds the words seven places back. At g = 3 the next vector becomes words 16 to
                // 19, and the align picks words 9 to 12 from w[2] and w[3]. This must precede the
                // msg1 step below, which overwrites w[g - 1].
                next = _mm_add_epi32(next, _mm_alignr_epi8(current, w[(g - 1) & 3], 4));
                next = _mm_sha256msg2_epu32(next, current);
            }
            // Moves the upper two words down, since the round instruction reads only the low two.
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
            // Starts the vector that is completed two passes later: begun at g = 1, finished at g
            // = 3, used at g = 4. The last start is at g = 12, for the final pass, g = 15.
            if (g >= 1 && g < 13) {
                __m128i& previous = w[(g - 1) & 3];
                previous = _mm_sha256msg1_epu32(previous, current);
            }
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }

    // Undoes the regrouping done before the loop, so the state goes back to memory in its plain a
    // to h order.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}

#endif

using transform_function = void (*)(uint32_t state[8], const uint8_t* blocks, size_t n);

transform_function fastest_transform()
{
#ifdef ZORL_SHA256_X86
    if (cpu_has_sha_extensions())
        return transform_sha_extensions;
#endif
    return transform_portable;
}

} // namespace

void sha256::transform(uint32_t st[8], const uint8_t* blocks, size_t n)
{
    // Initialised once, even with several threads arriving together, so the CPU is queried only on
    // the first call.
    static const transform_function chosen = fastest_transform();
    chosen(st, blocks, n);
}

bool sha256::has_path(path which)
{
    switch (which) {
    case path::portable:
        return true;
    case path::sha_extensions:
#ifdef ZORL_SHA256_X86
        return cpu_has_sha_extensions();
#else
        return false;
#endif
    }
    return false;
}

// Does not check the CPU: ask has_path before requesting sha_extensions, as the instructions fault
// on a processor without them. A build without that routine runs the portable one instead.
void sha256::transform_on(path which, uint32_t st[8], const uint8_t* blocks, size_t n)
{
#ifdef ZORL_SHA256_X86
    if (which == path::sha_extensions) {
        transform_sha_extensions(st, blocks, n);
        return;
    }
#endif
    transform_portable(st, blocks, n);
}

void sha256::reset()
{
    std::memcpy(state, initial_state, sizeof state);
    buffered = 0;
    total = 0;
}

// Fewer than 64 bytes stay buffered between calls. With 10 waiting and 200 arriving, 54 complete
// the first block, 128 go through as two whole blocks and 18 are kept.
void sha256::update(const void* data, size_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    total += n;
    if (n == 0)
        return; // data may then be null, which memcpy must never see
    if (buffered > 0) {
        const size_t take = std::min<size_t>(n, 64 - buffered);
        std::memcpy(block + buffered, bytes, take);
        buffered += take;
        bytes += take;
        n -= take;
        if (buffered < 64)
            return;
        transform(state, block, 1);
        buffered = 0;
    }
    // Whole blocks go straight from the caller's buffer.
    if (const size_t whole = n / 64) {
        transform(state, bytes, whole);
        bytes += whole * 64;
        n -= whole * 64;
    }
    if (n > 0) {
        std::memcpy(block, bytes, n);
        buffered = n;
    }
}

void sha256::finish()
{
    // Taken before padding, because the update calls below add to total as well.
    const uint64_t bits = total * 8;
    const uint8_t one = 0x80;
    update(&one, 1);
    const uint8_t zero = 0;
    // Leaves exactly 8 bytes for the length. A 3-byte message gets 52 zeros and fits one block; a
    // 60-byte one runs past 56, so its zeros fill that block and continue into a second.
    while (buffered != 56)
        update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bits >> (56 - 8 * i));
    // Completes the block, so update transforms it and leaves nothing buffered.
    update(length, 8);
}

std::array<uint8_t, 32> sha256::digest()
{
    finish();
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i) {
        // Most significant byte first, whatever the machine's byte order: 0x6a09e667 comes out as
        // 6a 09 e6 67.
        out[i * 4] = uint8_t(state[i] >> 24);
        out[i * 4 + 1] = uint8_t(state[i] >> 16);
        out[i * 4 + 2] = uint8_t(state[i] >> 8);
        out[i * 4 + 3] = uint8_t(state[i]);
    }
    return out;
}

std::string sha256::hex_digest()
{
    static constexpr char digits[] = "0123456789abcdef";
    const auto raw = digest();
    std::string out(64, '0');
    for (size_t i = 0; i < raw.size(); ++i) {
        // High four bits first, so a byte of 0xa5 becomes "a5".
        out[i * 2] = digits[raw[i] >> 4];
        out[i * 2 + 1] = digits[raw[i] & 15];
    }
    return out;
}

// Gives nullopt when the file cannot be opened or read through; an empty file gives the digest of
// an empty message.
std::optional<std::string> sha256::hash_file(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    sha256 context;
    context.reset();
    // One buffer per thread keeps 64 KiB off the stack and lets threads hash files at the same
    // time. A full chunk is 1024 whole blocks, which update need not copy.
    static thread_local uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        context.update(chunk, got);
    // A read that stops on an error (a directory opens, then refuses to be read)
    // would otherwise pass off the digest of what came before as the file's.
    const bool failed = std::ferror(file) != 0;
    // The error flag is read before this, since a closed stream can no longer be queried.
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return context.hex_digest();
}

} // namespace zorl
