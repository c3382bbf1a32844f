#include "engine/sha256.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string hex_of(const std::string& message)
{
    zorl::sha256 context;
    context.reset();
    context.update(message.data(), message.size());
    return context.hex_digest();
}

TEST(sha256, fips_examples_and_padding_boundaries)
{
    struct case_t {
        std::string message;
        const char* digest;
    };
    const case_t cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 55 bytes pad into one block, 56 need a second; 63, 64 and 65 straddle a block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex_of(c.message), c.digest) << "message of " << c.message.size() << " bytes";
    }
}

TEST(sha256, feeding_in_pieces_matches_one_update)
{
    std::string message;
    for (int i = 0; i < 1000; ++i)
        message += char('a' + i % 26);
    const std::string whole = hex_of(message);
    for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65)}) {
        zorl::sha256 context;
        context.reset();
        for (size_t at = 0; at < message.size(); at += piece) {
            context.update(message.data() + at, std::min(piece, message.size() - at));
        }
        context.update(message.data(), 0);
        context.update(nullptr, 0); // an empty buffer may have no storage at all
        EXPECT_EQ(context.hex_digest(), whole) << "pieces of " << piece;
    }
}

TEST(sha256, raw_digest_is_the_hex_digest_in_bytes)
{
    zorl::sha256 context;
    context.reset();
    context.update("abc", 3);
    const auto raw = context.digest();
    EXPECT_EQ(raw[0], 0xba);
    EXPECT_EQ(raw[31], 0xad);
}

TEST(sha256, hash_file_missing_empty_and_chunked)
{
    zorl::test::temp_dir dir;
    EXPECT_FALSE(zorl::sha256::hash_file((dir / "missing").string()).has_value());
    EXPECT_FALSE(zorl::sha256::hash_file(dir.path().string()).has_value())
        << "a directory opens but cannot be read: no digest, not the empty input's";
    EXPECT_EQ(zorl::sha256::hash_file(dir.write("empty", "").string()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Larger than one 64 KiB chunk and not a multiple of it.
    const std::string big(65536 * 2 + 17, 'q');
    EXPECT_EQ(zorl::sha256::hash_file(dir.write("big", big).string()), hex_of(big));
}

// The portable path and the SHA-extensions path must give the same state from any
// state and any run of blocks; "abc" checks both against the published digest.
TEST(sha256, compression_paths_agree)
{
    using path = zorl::sha256::path;
    ASSERT_TRUE(zorl::sha256::has_path(path::portable));
    if (!zorl::sha256::has_path(path::sha_extensions))
        GTEST_SKIP() << "this processor has no SHA extensions";

    uint8_t abc[64] = {'a', 'b', 'c', 0x80};
    abc[63] = 24; // the length in bits
    for (path which : {path::portable, path::sha_extensions}) {
        zorl::sha256 context;
        context.reset();
        zorl::sha256::transform_on(which, context.state, abc, 1);
        EXPECT_EQ(context.state[0], 0xba7816bfu) << int(which);
        EXPECT_EQ(context.state[7], 0xf20015adu) << int(which);
    }

    std::mt19937 random(7);
    std::vector<uint8_t> blocks(64 * 40);
    for (int trial = 0; trial < 50; ++trial) {
        for (auto& byte : blocks)
            byte = uint8_t(random());
        uint32_t portable[8], extensions[8];
        for (auto& word : portable)
            word = random();
        std::memcpy(extensions, portable, sizeof portable);
        const size_t count = 1 + trial % 40;
        zorl::sha256::transform_on(path::portable, portable, blocks.data(), count);
        zorl::sha256::transform_on(path::sha_extensions, extensions, blocks.data(), count);
        ASSERT_EQ(std::memcmp(portable, extensions, sizeof portable), 0)
            << "trial " << trial << ", " << count << " blocks";
    }
}

// Every way of hashing a counter run gives, for each counter, the digest of the
// prefix and the counter hashed plainly: prefixes whose tail takes one block or two,
// whose counter lies in the first block, across both or in the second, after whole
// blocks or none; runs that fill groups of lanes, end part way through one, or
// start at a counter whose bytes carry.
TEST(sha256, counter_runs_match_the_plain_digest_on_every_lanes)
{
    using lanes = zorl::sha256::lanes;
    ASSERT_TRUE(zorl::sha256::has_lanes(lanes::one_at_a_time));
    ASSERT_TRUE(zorl::sha256::has_lanes(zorl::sha256::fastest_lanes()));
    const struct {
        uint64_t first;
        size_t count;
    } runs[] = {{0, 1}, {0, 40}, {5, 17}, {0xfffffffdull, 19}};
    for (lanes which : {lanes::one_at_a_time, lanes::avx2, lanes::avx512}) {
        if (!zorl::sha256::has_lanes(which))
            continue;
        for (size_t length : {0, 1, 23, 40, 47, 48, 52, 55, 56, 60, 63, 64, 100, 119, 120, 127}) {
            std::string prefix(length, '\0');
            for (size_t i = 0; i < length; ++i)
                prefix[i] = char(i * 37 + 11);
            const zorl::sha256::counter_run run(prefix);
            for (const auto& r : runs) {
                SCOPED_TRACE(testing::Message() << "lanes " << int(which) << ", prefix of " << length << ", from "
                                                << r.first << ", " << r.count << " messages");
                std::vector<uint8_t> out(32 * r.count);
                run.digests(which, r.first, r.count, out.data());
                for (size_t i = 0; i < r.count; ++i) {
                    std::string message = prefix;
                    for (int b = 0; b < 8; ++b)
                        message.push_back(char(uint8_t((r.first + i) >> (8 * b))));
                    zorl::sha256 plain;
                    plain.reset();
                    plain.update(message.data(), message.size());
                    const auto digest = plain.digest();
                    ASSERT_EQ(std::memcmp(out.data() + 32 * i, digest.data(), 32), 0) << "message " << i;
                }
            }
        }
    }
}

} // namespace
