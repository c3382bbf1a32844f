// SHA-256 of a run of messages that differ only in a counter, many at once: every
// message hashes the same prefix, so the prefix's whole blocks are compressed once
// (the start state) and the messages' tails, one or two blocks that differ only in
// the counter's eight bytes, are compressed side by side, one message per vector lane.
#include "engine/sha256.h"

#include "engine/detail/sha256_rounds.h"

#include <algorithm>
#include <cstring>

// Vectors of lanes are passed only by reference between always-inlined helpers; the
// ABI note about vector arguments without AVX does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zorl {

namespace {

typedef uint32_t lanes8 __attribute__((vector_size(32)));
typedef uint32_t lanes16 __attribute__((vector_size(64)));

// Round words known beforehand (a block that is the same in every message): each
// round's word plus its constant, the same in every lane, and no schedule to run.
template <class V>
struct known_words {
    const uint32_t* word_k;
    __attribute__((always_inline)) V operator()(int t) const { return V{} + word_k[t]; }
};

// The state's words, big-endian, as the digest's 32 bytes.
void put_digest(const uint32_t state[8], uint8_t* out)
{
    for (int i = 0; i < 8; ++i) {
        const uint32_t word = __builtin_bswap32(state[i]);
        std::memcpy(out + 4 * i, &word, 4);
    }
}

struct run_parts {
    const uint32_t* start;
    const uint8_t* tail;
    size_t tail_blocks;
    size_t counter_at;
};

void counter_into(uint8_t* tail, size_t counter_at, uint64_t counter)
{
    for (int i = 0; i < 8; ++i)
        tail[counter_at + size_t(i)] = uint8_t(counter >> (8 * i));
}

// The messages L at a time; the last group runs with its unused lanes computing
// messages past the end, which are not written out. What every message shares is
// done once: the rounds of the first tail block before its first counter word
// (their words are the same for every message), and, when the counter lies wholly in
// the first tail block, the second one's message schedule.
template <class V, int L>
__attribute__((always_inline)) inline void run_lanes(const run_parts& run, uint64_t first, size_t count, uint8_t* out)
{
    const size_t words = run.tail_blocks * 16;
    const int first_counter_word = int(run.counter_at / 4), last_counter_word = int((run.counter_at + 7) / 4);
    uint32_t word[32];
    for (size_t i = 0; i < words; ++i)
        word[i] = detail::sha256_big_endian_word(run.tail + 4 * i);

    // The working values after the shared rounds of the first tail block.
    uint32_t shared[8];
    std::memcpy(shared, run.start, sizeof shared);
    {
        detail::sha256_schedule<uint32_t> once;
        std::memcpy(once.w, word, sizeof once.w);
        detail::sha256_rounds(shared, 0, first_counter_word, once);
    }
    const bool known_second = run.tail_blocks == 2 && last_counter_word < 16;
    uint32_t second_k[64] = {};
    if (known_second) {
        detail::sha256_schedule<uint32_t> second;
        std::memcpy(second.w, word + 16, sizeof second.w);
        for (int t = 0; t < 64; ++t)
            second_k[t] = second(t);
    }
    const known_words<V> second_words{second_k};

    V start[8], work_start[8], constant[32];
    for (int i = 0; i < 8; ++i) {
        start[i] = V{} + run.start[i];
        work_start[i] = V{} + shared[i];
    }
    for (size_t i = 0; i < words; ++i)
        constant[i] = V{} + word[i];
    for (size_t group = 0; group < count; group += L) {
        V message[32];
        std::memcpy(message, constant, sizeof(V) * words);
        for (int lane = 0; lane < L; ++lane) {
            uint8_t tail[128];
            std::memcpy(tail + 4 * first_counter_word, run.tail + 4 * first_counter_word,
                        size_t(4 * (last_counter_word - first_counter_word + 1)));
            counter_into(tail, run.counter_at, first + uint64_t(group) + uint64_t(lane));
            for (int i = first_counter_word; i <= last_counter_word; ++i)
                message[i][lane] = detail::sha256_big_endian_word(tail + 4 * i);
        }
        V state[8];
        std::memcpy(state, start, sizeof state);
        {
            detail::sha256_schedule<V> schedule;
            std::memcpy(schedule.w, message, sizeof schedule.w);
            V work[8];
            std::memcpy(work, work_start, sizeof work);
            detail::sha256_rounds(work, first_counter_word, 64, schedule);
            detail::sha256_add(state, work);
        }
        if (run.tail_blocks == 2) {
            V work[8];
            std::memcpy(work, state, sizeof work);
            if (known_second) {
                detail::sha256_rounds(work, 0, 64, second_words);
            } else {
                detail::sha256_schedule<V> schedule;
                std::memcpy(schedule.w, message + 16, sizeof schedule.w);
                detail::sha256_rounds(work, 0, 64, schedule);
            }
            detail::sha256_add(state, work);
        }
        for (int lane = 0; lane < L && group + size_t(lane) < count; ++lane) {
            uint32_t digest[8];
            for (int i = 0; i < 8; ++i)
                digest[i] = state[i][lane];
            put_digest(digest, out + 32 * (group + size_t(lane)));
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void run_avx2(const run_parts& run, uint64_t first, size_t count, uint8_t* out)
{
    run_lanes<lanes8, 8>(run, first, count, out);
}

__attribute__((target("avx512f"))) void run_avx512(const run_parts& run, uint64_t first, size_t count, uint8_t* out)
{
    run_lanes<lanes16, 16>(run, first, count, out);
}
#endif

void run_one_at_a_time(const run_parts& run, uint64_t first, size_t count, uint8_t* out)
{
    uint8_t tail[128];
    std::memcpy(tail, run.tail, sizeof tail);
    for (size_t i = 0; i < count; ++i) {
        counter_into(tail, run.counter_at, first + uint64_t(i));
        uint32_t state[8];
        std::memcpy(state, run.start, sizeof state);
        sha256::transform(state, tail, run.tail_blocks);
        put_digest(state, out + 32 * i);
    }
}

} // namespace

bool sha256::has_lanes(lanes which)
{
    switch (which) {
    case lanes::one_at_a_time:
        return true;
#if defined(__x86_64__) || defined(__i386__)
    case lanes::avx2:
        return __builtin_cpu_supports("avx2");
    case lanes::avx512:
        return __builtin_cpu_supports("avx512f");
#else
    case lanes::avx2:
    case lanes::avx512:
        return false;
#endif
    }
    return false;
}

sha256::lanes sha256::fastest_lanes()
{
    static const lanes chosen = [] {
        if (has_lanes(lanes::avx512))
            return lanes::avx512;
        if (has_path(path::sha_extensions))
            return lanes::one_at_a_time;
        if (has_lanes(lanes::avx2))
            return lanes::avx2;
        return lanes::one_at_a_time;
    }();
    return chosen;
}

sha256::counter_run::counter_run(std::string_view prefix)
{
    sha256 initial;
    initial.reset();
    std::memcpy(start_, initial.state, sizeof start_);
    const size_t whole = prefix.size() / 64 * 64;
    transform(start_, reinterpret_cast<const uint8_t*>(prefix.data()), whole / 64);

    // The tail: the rest of the prefix, the counter, the padding's 0x80 and the
    // message's length in bits, big-endian, in the last eight bytes.
    const size_t rest = prefix.size() - whole;
    tail_blocks_ = rest + 8 + 9 <= 64 ? 1 : 2;
    counter_at_ = rest;
    if (rest > 0)
        std::memcpy(tail_, prefix.data() + whole, rest);
    tail_[rest + 8] = 0x80;
    const uint64_t bits = uint64_t(prefix.size() + 8) * 8;
    for (int i = 0; i < 8; ++i)
        tail_[tail_blocks_ * 64 - 1 - size_t(i)] = uint8_t(bits >> (8 * i));
}

void sha256::counter_run::digests(lanes which, uint64_t first, size_t count, uint8_t* out) const
{
    if (count == 0)
        return;
    const run_parts run{start_, tail_, tail_blocks_, counter_at_};
    switch (which) {
#if defined(__x86_64__) || defined(__i386__)
    case lanes::avx512:
        return run_avx512(run, first, count, out);
    case lanes::avx2:
        return run_avx2(run, first, count, out);
#else
    case lanes::avx512:
    case lanes::avx2:
#endif
    case lanes::one_at_a_time:
        return run_one_at_a_time(run, first, count, out);
    }
}

} // namespace zorl
