/*
 * Pins down the wire format from single fields up to framed streams. The writer tests compare
 * exact bytes, the reader tests take them back in the same order and check how a short or refused
 * field fails, and the splitter tests feed framed bytes in pieces of various sizes and count what
 * comes out. A body starts with its kind byte, and a frame is a four-byte length followed by a
 * body. Reader and splitter both keep their failed state once they reach it, so most checks look
 * at the state after the failure as well as at the failing call.
 */
#include "game/net/frame_splitter.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"

#include "tests/support/cuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
using vessarine::net::frame_splitter;
using vessarine::net::message_kind;
using vessarine::net::message_reader;
using vessarine::net::message_writer;

bytes body_of(const message_writer& w) { return w.bytes(); }

TEST(wire_writer, field_bytes)
{
    // The name is shown on failure, the function puts one field, and the bytes are what must
    // follow the kind. A lambda without captures converts to the plain function pointer.
    struct fixture {
        const char* what;
        void (*put)(message_writer&);
        bytes after_kind;
    };
    const fixture cases[] = {
        {"nothing", [](message_writer&) {}, {}},
        {"u8", [](message_writer& w) { w.put_u8(0xfe); }, {0xfe}},
        {"u16 0x0102", [](message_writer& w) { w.put_u16(0x0102); }, {0x02, 0x01}},
        {"u32", [](message_writer& w) { w.put_u32(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
        {"signed -2 as u32",
         [](message_writer& w) { w.put_u32(static_cast<std::uint32_t>(-2)); },
         {0xfe, 0xff, 0xff, 0xff}},
        {"u64",
         [](message_writer& w) { w.put_u64(0x0102030405060708ull); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"f32 1.0", [](message_writer& w) { w.put_f32(1.0f); }, {0x00, 0x00, 0x80, 0x3f}},
        {"vec3 1,2,3",
         [](message_writer& w) { w.put_vec3(1, 2, 3); },
         {0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}},
        {"string", [](message_writer& w) { w.put_string("ab"); }, {0x02, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"empty string", [](message_writer& w) { w.put_string(""); }, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        message_writer w(message_kind::move);
        c.put(w);
        // Braces make this one element with the value 7, the number of the move kind. Parentheses
        // would make seven zero bytes.
        bytes expected{7};
        expected.insert(expected.end(), c.after_kind.begin(), c.after_kind.end());
        EXPECT_EQ(body_of(w), expected) << c.what;
    }
}

// The count written is that of the shortened string, so the field behind it still starts where the
// reader looks for it.
TEST(wire_writer, long_string_is_cut_at_4096)
{
    const std::string exact(4096, 'x');
    std::string long_text(5000, 'y');
    // Index 4095 is the last byte that survives the cut. Marking it shows a cut that is one byte
    // too early.
    long_text[4095] = 'z';
    message_writer w(message_kind::chat);
    w.put_string(exact);
    w.put_string(long_text);
    // One kind byte and two strings of 4 + 4096 bytes each: 8201 bytes, with 904 of the 5000
    // characters dropped.
    ASSERT_EQ(w.bytes().size(), 1u + 2 * (4 + 4096));

    message_reader r(w.bytes());
    EXPECT_EQ(r.get_string(), exact);
    const std::string second = r.get_string();
    EXPECT_EQ(second, long_text.substr(0, 4096));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

// The length counts the body only, not its own four bytes: the kind, 17, and a four-byte number
// make 5.
TEST(wire_writer, frame_puts_length_first)
{
    message_writer w(message_kind::take_loot);
    w.put_u32(5);
    const bytes framed = vessarine::net::frame_message(w.bytes());
    EXPECT_EQ(framed, (bytes{5, 0, 0, 0, 17, 5, 0, 0, 0}));

    bytes buffer{0xaa};
    // Appending leaves what the buffer holds, here 0xaa, so several frames can be gathered in one
    // buffer.
    vessarine::net::append_frame(w.bytes(), buffer);
    EXPECT_EQ(buffer, (bytes{0xaa, 5, 0, 0, 0, 17, 5, 0, 0, 0}));

    // A restarted writer forgets its earlier fields and holds only the new kind, so one writer can
    // serve several messages.
    w.restart(message_kind::respawn);
    EXPECT_EQ(w.bytes(), bytes{23});
}

// Fields carry no type or name on the wire, so the reads must come in exactly the order of the
// writes.
TEST(wire_reader, reads_back_every_type)
{
    message_writer w(message_kind::world_event);
    w.put_u8(200);
    w.put_u16(0xbeef);
    w.put_u32(0xdeadbeef);
    w.put_u64(0x8877665544332211ull);
    w.put_f32(-2.5f);
    w.put_vec3(1.5f, -0.25f, 1e9f);
    w.put_string("héros");

    message_reader r(w.bytes());
    EXPECT_EQ(r.kind(), message_kind::world_event);
    EXPECT_EQ(r.get_u8(), 200);
    EXPECT_EQ(r.get_u16(), 0xbeef);
    EXPECT_EQ(r.get_u32(), 0xdeadbeefu);
    EXPECT_EQ(r.get_u64(), 0x8877665544332211ull);
    // Floats travel as their 32-bit pattern, so they are compared exactly, without a tolerance.
    EXPECT_EQ(r.get_f32(), -2.5f);
    float x = 0, y = 0, z = 0;
    r.get_vec3(x, y, z);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -0.25f);
    EXPECT_EQ(z, 1e9f);
    EXPECT_EQ(r.get_string(), "héros");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(wire_reader, failures_are_sticky_and_never_read_past_the_end)
{
    {
        // The reader takes the kind when it is built. This body is then used up but still good,
        // and only the next read fails.
        const bytes kind_only{66};
        message_reader r(kind_only);
        EXPECT_EQ(r.kind(), message_kind::logged_in);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.get_u8(), 0);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.remaining(), 0u);
    }
    {
        // A body without even a kind byte has failed from the start, and its kind reads as 0.
        message_reader r(nullptr, 0);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.remaining(), 0u);
        EXPECT_EQ(r.kind(), message_kind{0});
    }
    {
        // A failed wide read does not advance and does not let a narrower read through.
        const bytes body{1, 0xaa, 0xbb};
        message_reader r(body);
        EXPECT_EQ(r.get_u32(), 0u);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.remaining(), 2u);
        EXPECT_EQ(r.get_u8(), 0);
        EXPECT_EQ(r.get_f32(), 0.0f);
        // After a failure even a request for zero bytes is turned down, so need reports the failed
        // state as well as the room left.
        EXPECT_FALSE(r.need(0));
    }
    {
        // Count 4097 is refused even though the bytes are there.
        bytes body{102, 0x01, 0x10, 0x00, 0x00};
        // The count bytes 01 10 00 00 are 0x1001, or 4097, one more than a string may have. All
        // 4097 bytes are supplied, so the limit alone causes the refusal.
        body.resize(body.size() + 4097, 'q');
        message_reader r(body);
        EXPECT_EQ(r.get_string(), "");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.remaining(), 4097u) << "the refused bytes are not skipped";
    }
    {
        // A count beyond the body.
        const bytes body{102, 0x05, 0x00, 0x00, 0x00, 'a', 'b'};
        message_reader r(body);
        EXPECT_EQ(r.get_string(), "");
        EXPECT_FALSE(r.ok());
        // The four count bytes stay consumed when the string is refused: 7 bytes less the kind and
        // the count leave 2.
        EXPECT_EQ(r.remaining(), 2u);
    }
}

// The reads below mirror the writes above field by field. The whole body is 44 bytes, so any
// shorter one runs out at the last field if not before.
TEST(wire_reader, every_cut_of_a_body_fails_cleanly)
{
    message_writer w(message_kind::cast);
    w.put_string("firebolt");
    w.put_u8(0);
    w.put_u32(1234);
    w.put_vec3(0, 0, 0);
    w.put_f32(0);
    w.put_f32(17.5f);
    w.put_u8(0);
    w.put_u8(3);
    w.put_f32(4);
    zorl::test::for_each_cut(std::span<const std::uint8_t>(w.bytes()), [](std::span<const std::uint8_t> cut) {
        message_reader r(cut);
        r.get_string();
        r.get_u8();
        r.get_u32();
        float x, y, z;
        r.get_vec3(x, y, z);
        r.get_f32();
        r.get_f32();
        r.get_u8();
        r.get_u8();
        r.get_f32();
        // One check at the end is enough, because a failed reader stays failed through the
        // remaining reads.
        EXPECT_FALSE(r.ok()) << cut.size();
    });
}

// Splitter ---------------------------------------------------------------------

bytes frame_of(std::uint32_t length, std::uint8_t fill)
{
    // The length goes out low byte first, as the splitter expects it.
    bytes out{std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
    // The header bytes stay and only the added body bytes get the fill value. The sum is 32 bits
    // wide, so use lengths whose body can really be built.
    out.resize(4 + length, fill);
    return out;
}

void append(frame_splitter& s, const bytes& b) { s.append(b.data(), b.size()); }

// Frame a takes 7 bytes and frame b takes 6. Bytes that do not yet make a whole frame have to wait
// in the splitter without being lost.
TEST(wire_splitter, frames_in_pieces_and_back_to_back)
{
    frame_splitter s;
    bytes out;
    const bytes a = frame_of(3, 0x11);
    const bytes b = frame_of(2, 0x22);

    // The length field itself split across two appends.
    s.append(a.data(), 2);
    EXPECT_FALSE(s.next(out));
    s.append(a.data() + 2, 3);
    EXPECT_FALSE(s.next(out));
    // Now the length is complete but only one of three body bytes has come. The header stays in
    // the buffer until the whole frame can be taken.
    EXPECT_EQ(s.buffered(), 5u);
    s.append(a.data() + 5, a.size() - 5);
    ASSERT_TRUE(s.next(out));
    EXPECT_EQ(out, (bytes{0x11, 0x11, 0x11}));
    EXPECT_FALSE(s.next(out));
    EXPECT_EQ(s.buffered(), 0u);

    // Two whole frames and the start of a third in one append.
    bytes burst = a;
    burst.insert(burst.end(), b.begin(), b.end());
    burst.insert(burst.end(), a.begin(), a.begin() + 4);
    append(s, burst);
    ASSERT_TRUE(s.next(out));
    EXPECT_EQ(out, (bytes{0x11, 0x11, 0x11}));
    ASSERT_TRUE(s.next(out));
    EXPECT_EQ(out, (bytes{0x22, 0x22}));
    EXPECT_FALSE(s.next(out));
    // The burst was 7 + 6 + 4 = 17 bytes. Two frames are gone and the bare header of the third is
    // left.
    EXPECT_EQ(s.buffered(), 4u);
    s.append(a.data() + 4, 3);
    ASSERT_TRUE(s.next(out));
    EXPECT_EQ(out, (bytes{0x11, 0x11, 0x11}));
    EXPECT_FALSE(s.broken());

    // Null or empty appends change nothing.
    s.append(nullptr, 5);
    s.append(a.data(), 0);
    EXPECT_EQ(s.buffered(), 0u);
}

// A body has 1 to 65536 bytes. Both limits are tried along with their nearest neighbours outside.
TEST(wire_splitter, length_bounds)
{
    struct fixture {
        std::uint32_t length;
        bool accepted;
    };
    const fixture cases[] = {{1, true}, {65536, true}, {0, false}, {65537, false}, {0xffffffffu, false}};
    for (const auto& c : cases) {
        frame_splitter s;
        // A marker value: a refused frame must leave the caller's buffer as it was.
        bytes out{9};
        // A refused length is followed by a few bytes only: the body is never waited for.
        const bytes stream = c.accepted ? frame_of(c.length, 0x5a)
                                        : bytes{std::uint8_t(c.length),
                                                std::uint8_t(c.length >> 8),
                                                std::uint8_t(c.length >> 16),
                                                std::uint8_t(c.length >> 24),
                                                1,
                                                2,
                                                3};
        append(s, stream);
        EXPECT_EQ(s.next(out), c.accepted) << c.length;
        EXPECT_EQ(s.broken(), !c.accepted) << c.length;
        if (c.accepted) {
            EXPECT_EQ(out.size(), c.length);
            continue;
        }
        // Broken for good: the bytes stay, appends are ignored, nothing more comes out.
        EXPECT_EQ(out, bytes{9});
        EXPECT_EQ(s.buffered(), stream.size());
        // This frame would be valid on its own, but a broken splitter does not take it in, so the
        // buffer stays at 7 bytes.
        append(s, frame_of(1, 0));
        EXPECT_EQ(s.buffered(), stream.size());
        EXPECT_FALSE(s.next(out));
        EXPECT_TRUE(s.broken());
    }
}

// The good frame in front is still delivered. The second call then meets the length 0, breaks, and
// leaves those four bytes in the buffer.
TEST(wire_splitter, a_bad_length_after_good_frames_breaks_only_from_there)
{
    frame_splitter s;
    bytes stream = frame_of(1, 0x01);
    const bytes zero = frame_of(0, 0);
    stream.insert(stream.end(), zero.begin(), zero.end());
    append(s, stream);
    bytes out;
    EXPECT_TRUE(s.next(out));
    EXPECT_FALSE(s.next(out));
    EXPECT_TRUE(s.broken());
    EXPECT_EQ(s.buffered(), 4u);
}

TEST(wire_splitter, every_cut_gives_only_the_whole_frames)
{
    const bytes a = frame_of(3, 0x11);
    const bytes b = frame_of(40, 0x22);
    bytes stream = a;
    stream.insert(stream.end(), b.begin(), b.end());
    zorl::test::for_each_cut(std::span<const std::uint8_t>(stream), [&](std::span<const std::uint8_t> cut) {
        frame_splitter s;
        s.append(cut.data(), cut.size());
        std::size_t frames = 0;
        for (bytes out; s.next(out);)
            ++frames;
        // The stream is 7 + 44 = 51 bytes and the cuts are shorter, so the second frame is never
        // whole. A cut of 20 bytes gives one frame and leaves 13.
        const std::size_t whole = cut.size() < a.size() ? 0 : 1;
        EXPECT_EQ(frames, whole) << cut.size();
        EXPECT_EQ(s.buffered(), cut.size() - whole * a.size()) << cut.size();
        EXPECT_FALSE(s.broken()) << cut.size();
    });
}

// How the bytes are divided among appends must not matter. The sizes include the largest body,
// 65536, with a small frame behind it to show that the splitter finds its place again.
TEST(wire_splitter, byte_by_byte_equals_all_at_once)
{
    bytes stream;
    for (std::uint32_t n : {1u, 7u, 300u, 65536u, 2u}) {
        // The fill is the low byte of the size: 300 gives 44 and 65536 gives 0.
        const bytes f = frame_of(n, std::uint8_t(n));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    std::vector<bytes> whole, trickled;
    frame_splitter a, b;
    append(a, stream);
    for (bytes out; a.next(out);)
        whole.push_back(out);
    // The frames are drained after each byte, so each one is taken as soon as its last byte
    // arrives.
    for (std::uint8_t byte : stream) {
        b.append(&byte, 1);
        for (bytes out; b.next(out);)
            trickled.push_back(out);
    }
    ASSERT_EQ(whole.size(), 5u);
    // This compares the number of frames, their order and their contents at once.
    EXPECT_EQ(whole, trickled);
    EXPECT_EQ(whole[3].size(), 65536u);
}

} // namespace
