#include "game/data/sealed_blob.h"

#include "game/data/container_writer.h"
#include "game/data/shake128.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string shake128(std::string_view input, size_t size)
{
    std::string out(size, '\0');
    vessarine::shake128_xor(reinterpret_cast<const uint8_t*>(input.data()), input.size(), out.data(), size);
    return out;
}

void append_le(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

// A blob header by hand, so lengths and flags can lie.
std::string blob_header(uint8_t flags, uint64_t plain)
{
    std::string out(vessarine::sealed_magic);
    out.push_back(char(flags));
    append_le(out, plain, 8);
    out.append(16, '\x5a');
    return out;
}

const std::array<uint8_t, 16> nonce = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(shake128, standard_vectors)
{
    // FIPS 202 SHAKE128 of the empty message and of "abc", first 32 bytes.
    EXPECT_EQ(hex(shake128("", 32)), "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26");
    EXPECT_EQ(hex(shake128("abc", 32)), "5881092dd818bf5cf8a3ddb793fbcba74097d5c526a6d35f97b83351940f2cc8");
}

// The keystream at the 168/169-byte boundary, against Python's hashlib.
TEST(shake128, matches_hashlib_across_the_block_boundary)
{
    if (std::system("python3 -c 'import hashlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is absent";
    std::string input;
    for (int i = 0; i < 48; ++i)
        input.push_back(char(i * 7 + 3));
    const size_t sizes[] = {167, 168, 169, 337};
    std::string command = "python3 -c \"import hashlib\nfor n in (167, 168, 169, 337): print(hashlib.shake_128("
                          "bytes.fromhex('" +
        hex(input) + "')).hexdigest(n))\"";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    for (size_t size : sizes) {
        char line[1024] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        std::string expected(line);
        while (!expected.empty() && expected.back() == '\n')
            expected.pop_back();
        EXPECT_EQ(hex(shake128(input, size)), expected) << size << " bytes";
    }
    pclose(pipe);
}

TEST(sealed_blob, round_trips_plain_and_compressed)
{
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += "line " + std::to_string(i % 37) + "\n";
    for (bool compress : {false, true}) {
        const std::string blob = vessarine::seal_blob(content, compress, nonce);
        EXPECT_TRUE(vessarine::is_sealed(blob));
        EXPECT_EQ(vessarine::unseal(blob), content) << compress;
        EXPECT_EQ(blob.find("line 1"), std::string::npos) << "the payload is enciphered";
    }
    EXPECT_LT(vessarine::seal_blob(content, true, nonce).size(), content.size() / 4);

    // Short contents, the empty one included: a compressed blob still holds a whole
    // stream with its final block, which the reader's decoder needs.
    for (const std::string small : {"", "x", "{}"}) {
        for (bool compress : {false, true}) {
            EXPECT_EQ(vessarine::unseal(vessarine::seal_blob(small, compress, nonce)), small)
                << "'" << small << "' compressed " << compress;
        }
    }
}

// The payload is the content XORed with SHAKE128(key, nonce); a 169-byte payload takes
// the first output block whole and one byte of the second.
TEST(sealed_blob, layout_and_keystream_byte_for_byte)
{
    const std::string content(169, 'q');
    const std::string blob = vessarine::seal_blob(content, false, nonce);
    ASSERT_EQ(blob.size(), 33u + 169u);
    EXPECT_EQ(blob.substr(0, 8), std::string("\x8bVSSEAL\x01", 8));
    EXPECT_EQ(blob[8], '\0');
    EXPECT_EQ(blob.substr(9, 8), std::string("\xa9\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(blob.substr(17, 16), std::string(reinterpret_cast<const char*>(nonce.data()), 16));

    std::string work(vessarine::bundle_key.begin(), vessarine::bundle_key.end());
    work.append(reinterpret_cast<const char*>(nonce.data()), 16);
    const std::string stream = shake128(work, 169);
    for (size_t i = 0; i < 169; ++i) {
        ASSERT_EQ(char(blob[33 + i] ^ stream[i]), 'q') << "payload byte " << i;
    }
}

TEST(sealed_blob, edge_cases)
{
    const std::string short_magic = std::string(vessarine::sealed_magic) + std::string(24, 'x'); // 32 bytes
    EXPECT_FALSE(vessarine::is_sealed(short_magic));
    EXPECT_EQ(vessarine::unseal(short_magic), short_magic) << "32 bytes are never a blob";
    EXPECT_EQ(vessarine::unseal("plain text"), "plain text");
    EXPECT_EQ(vessarine::unseal(""), "");

    const std::string empty = blob_header(0, 0);
    ASSERT_EQ(empty.size(), 33u);
    EXPECT_EQ(vessarine::unseal(empty), "") << "33 bytes, N = 0: an empty content";

    const std::string body = "abcdef";
    struct length_case {
        uint8_t flags;
        uint64_t stated;
        size_t payload;
        bool opens;
    };
    const length_case cases[] = {
        {0x00, 6, 6, true},           {0x02, 6, 6, true}, // other flag bits are ignored
        {0x00, 6, 7, false},                              // one byte long
        {0x00, 6, 5, false},                              // one byte short
        {0x00, 0x80000001, 6, false},
    };
    for (const length_case& c : cases) {
        std::string blob = blob_header(c.flags, c.stated) + std::string(c.payload, 'z');
        EXPECT_EQ(vessarine::unseal(blob).has_value(), c.opens) << int(c.flags) << " " << c.stated;
    }

    // Flags 0x03 behave as 0x01.
    std::string compressed = vessarine::seal_blob(body, true, nonce);
    compressed[8] = '\x03';
    EXPECT_EQ(vessarine::unseal(compressed), body);
}

TEST(sealed_blob, compressed_length_must_be_met_exactly)
{
    const std::string content(1000, 'k');
    const std::string good = vessarine::seal_blob(content, true, nonce);
    for (int64_t delta : {-1, +1}) {
        std::string lying = good;
        const uint64_t stated = uint64_t(int64_t(content.size()) + delta);
        for (int i = 0; i < 8; ++i)
            lying[9 + i] = char(uint8_t(stated >> (8 * i)));
        EXPECT_FALSE(vessarine::unseal(lying).has_value()) << "stated " << stated;
    }
    // A payload that is not zlib at all.
    EXPECT_FALSE(vessarine::unseal(vessarine::seal_blob("not a stream", false, nonce).replace(8, 1, "\x01")));
}

// A small blob that claims 2 GiB of compressed content is refused without an abort
// (and without touching 2 GiB).
TEST(sealed_blob, huge_claims_fail_cleanly)
{
    std::string blob = vessarine::seal_blob("tiny", true, nonce);
    for (uint64_t stated : {uint64_t(0x7fffffff), uint64_t(0x80000000)}) {
        for (int i = 0; i < 8; ++i)
            blob[9 + i] = char(uint8_t(stated >> (8 * i)));
        EXPECT_FALSE(vessarine::unseal(blob).has_value());
    }
}

TEST(sealed_blob, every_cut_of_a_blob_fails_or_passes_through)
{
    for (bool compress : {false, true}) {
        const std::string content = std::string(300, 'w') + "tail";
        const std::string blob = vessarine::seal_blob(content, compress, nonce);
        for (size_t cut = 0; cut < blob.size(); ++cut) {
            const std::string part = blob.substr(0, cut);
            const auto opened = vessarine::unseal(part);
            if (cut < 33) {
                EXPECT_EQ(opened, part) << "too short to be a blob: " << cut;
            } else if (compress && cut >= blob.size() - 4) {
                // The decoder does not check the zlib stream's Adler-32 trailer, but it
                // may still want bytes from it to finish the last block: a blob cut in
                // its trailer opens to the whole content or not at all.
                if (opened) {
                    EXPECT_EQ(*opened, content) << "cut in the trailer at " << cut;
                }
            } else {
                EXPECT_FALSE(opened.has_value()) << compress << " cut at " << cut;
            }
        }
    }
}

} // namespace
