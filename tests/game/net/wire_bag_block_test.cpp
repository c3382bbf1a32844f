/*
 * Checks the inventory block of a message in both directions. Bags go through block_of and are
 * compared with bytes that byte_builder lays out by hand, and hand-built blocks go through
 * read_into into a bag whose slots, worn items and wearer are then inspected. The cut and random
 * tests join the two halves into a round trip. The fixture fills the shared item table before each
 * test and empties it afterwards, so the ids used here mean the same thing in each test.
 */
#include "game/items/bag.h"
#include "game/items/item_defs.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"

#include "tests/support/cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
using vessarine::attribute;
using vessarine::bag;
using vessarine::bag_slot;
using vessarine::item_kind;
using vessarine::worn_slot;
using vessarine::net::message_kind;
using vessarine::net::message_reader;
using vessarine::net::message_writer;

// Builds expected bytes by hand, field by field.
struct byte_builder {
    bytes out;
    byte_builder& u8(std::uint8_t v)
    {
        out.push_back(v);
        return *this;
    }
    // Low byte first: u16(0x0102) appends 02 01. The wider forms put their low half first and end
    // up here, so this line also sets the byte order inside u32 and u64.
    byte_builder& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
    byte_builder& u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
    byte_builder& u64(std::uint64_t v) { return u32(std::uint32_t(v)).u32(std::uint32_t(v >> 32)); }
    // A string is a four-byte count of bytes followed by the bytes, with no terminator. An empty
    // one is therefore four zero bytes, not nothing.
    byte_builder& str(const std::string& s)
    {
        u32(std::uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
};

struct wire_bag_block : testing::Test {
    void SetUp() override
    {
        // This is a reference to the shared table, not a copy, so entries left by an earlier test
        // have to go before new ones are added.
        auto& table = vessarine::item_defs();
        table.clear();
        const std::pair<const char*, item_kind> items[] = {
            {"staff", item_kind::staff},   {"dagger", item_kind::dagger}, {"book", item_kind::book},
            {"robe", item_kind::armor},    {"ring", item_kind::ring},     {"amulet", item_kind::necklace},
            {"herb", item_kind::material},
        };
        for (const auto& [id, kind] : items) {
            vessarine::item_def item;
            item.id = id;
            item.kind = kind;
            // Only "herb" stacks, up to 50. The other six kinds hold one per stack.
            item.stack_max = kind == item_kind::material ? 50 : 1;
            table.push_back(item);
        }
    }
    void TearDown() override { vessarine::item_defs().clear(); }

    // Gives the whole message body, so the kind byte (10) comes before the bag data. The result is
    // returned by value and outlives the local writer.
    static bytes block_of(const bag& b)
    {
        message_writer w(message_kind::report_inventory);
        w.put_inventory(b);
        return w.bytes();
    }

    // The reader takes the kind byte off first, and get_inventory starts right behind it. Blocks
    // of kind 10 and of kind 74 are both read this way in the tests below.
    static bool read_into(const bytes& body, bag& b)
    {
        message_reader r(body);
        return r.get_inventory(b);
    }
};

// An empty bag still has a fixed frame: 12 bytes of kind, coins, slot count and worn count, six
// worn entries of 7 bytes, 12 bytes for "magician" and 4 attributes, 70 bytes in all.
TEST_F(wire_bag_block, empty_magician_bag_bytes)
{
    bag b;
    b.set_wearer("magician", {});
    byte_builder expected;
    expected.u8(10).u64(0).u16(0).u8(6);
    // The worn entries are not in numeric order: the necklace, 6, is written before the two rings,
    // 4 and 5. Changing that order changes the bytes on the wire.
    for (std::uint8_t slot : {1, 2, 3, 6, 4, 5})
        expected.u8(slot).str("").u8(0).u8(0);
    expected.str("magician").u8(0).u8(0).u8(0).u8(0);
    EXPECT_EQ(block_of(b), expected.out);
}

// Bag slots are sent sparsely, as an index and its contents, while the worn places are all sent,
// filled or not.
TEST_F(wire_bag_block, writes_filled_slots_worn_order_and_low_attribute_bytes)
{
    bag b;
    b.set_coins(0x0102030405);
    // Of 24 slots only 3 and 20 are filled, so the block says 2 and carries those two indices in
    // rising order.
    std::vector<bag_slot> list(24);
    list[3] = {"herb", 7, 2, 1};
    list[20] = {"ring", 1, 0, 0};
    b.set_slots(list);
    b.set_worn(worn_slot::weapon, {"staff", 1, 3, 1});
    b.set_worn(worn_slot::necklace, {"amulet", 1, 1, 0});
    vessarine::attributes own;
    // Each attribute travels as its low byte alone: 300 is sent as 300 - 256 = 44, 255 stays 255
    // and 256 becomes 0.
    own.set(attribute::health, 300);
    own.set(attribute::strength, 255);
    own.set(attribute::dexterity, 256);
    own.set(attribute::intelligence, 7);
    b.set_wearer("priest", own);

    byte_builder expected;
    expected.u8(10).u64(0x0102030405).u16(2);
    expected.u16(3).str("herb").u32(7).u8(2).u8(1);
    expected.u16(20).str("ring").u32(1).u8(0).u8(0);
    expected.u8(6);
    expected.u8(1).str("staff").u8(3).u8(1);
    expected.u8(2).str("").u8(0).u8(0);
    expected.u8(3).str("").u8(0).u8(0);
    expected.u8(6).str("amulet").u8(1).u8(0);
    expected.u8(4).str("").u8(0).u8(0);
    expected.u8(5).str("").u8(0).u8(0);
    expected.str("priest").u8(44).u8(255).u8(0).u8(7);
    EXPECT_EQ(block_of(b), expected.out);
}

// Entries that make no sense are dropped one at a time. Their bytes are still consumed, so the
// entries behind them and the wearer at the end are read from the right place.
TEST_F(wire_bag_block, reading_skips_odd_entries_and_caps_levels)
{
    byte_builder block;
    block.u8(74).u64(1234).u16(5);
    block.u16(0).str("herb").u32(12).u8(9).u8(7); // level 9 -> 3, bound 7 -> 1
    block.u16(30).str("herb").u32(1).u8(0).u8(0); // index out of range
    block.u16(1).str("").u32(1).u8(0).u8(0);      // no id
    block.u16(2).str("herb").u32(0).u8(0).u8(0);  // no count
    // 23 is the last valid index of a 24-slot bag, so this entry is kept and makes the second used
    // slot.
    block.u16(23).str("ring").u32(1).u8(1).u8(0);
    // The count covers the dropped entries too: places 1, 2, 0, 7, 255 and 5 make six.
    block.u8(6);
    block.u8(1).str("staff").u8(9).u8(0);
    block.u8(2).str("").u8(3).u8(1);       // nothing worn there
    block.u8(0).str("robe").u8(0).u8(0);   // no such wearing slot: dropped
    block.u8(7).str("robe").u8(0).u8(0);   // past the last: dropped
    block.u8(255).str("robe").u8(0).u8(0); // likewise
    block.u8(5).str("ring").u8(0).u8(1);
    block.str("magician").u8(40).u8(1).u8(2).u8(255);

    bag b;
    b.set_worn(worn_slot::offhand, {"book", 1, 0, 0}); // cleared first by the block
    b.set_worn(worn_slot::armor, {"robe", 1, 0, 0});
    ASSERT_TRUE(read_into(block.out, b));
    EXPECT_EQ(b.coins(), 1234);
    EXPECT_EQ(b.slot(0), (bag_slot{"herb", 12, 3, 1}));
    EXPECT_EQ(b.slot(23), (bag_slot{"ring", 1, 1, 0}));
    EXPECT_EQ(b.used_slots(), 2);
    EXPECT_EQ(b.worn(worn_slot::weapon), (bag_slot{"staff", 1, 3, 0}));
    EXPECT_FALSE(b.is_worn(worn_slot::offhand));
    EXPECT_FALSE(b.is_worn(worn_slot::armor)) << "the robe of slots 0, 7 and 255 was not worn";
    EXPECT_EQ(b.count_of("robe", 0), 0) << "nor put into the bag";
    EXPECT_EQ(b.worn(worn_slot::ring_right), (bag_slot{"ring", 1, 0, 1}));
    EXPECT_EQ(b.wearer_class(), "magician");
    EXPECT_EQ(b.wearer_attributes().get(attribute::health), 40);
    EXPECT_EQ(b.wearer_attributes().get(attribute::intelligence), 255);
}

// Numbers too big for the signed fields stop at the largest value instead of turning negative:
// 0x80000000 is one more than INT32_MAX.
TEST_F(wire_bag_block, out_of_range_numbers_are_kept_at_the_largest)
{
    byte_builder block;
    block.u8(74).u64(~0ull).u16(3);
    block.u16(4).str("herb").u32(0x80000000u).u8(0).u8(0);
    block.u16(5).str("herb").u32(0xffffffffu).u8(0).u8(0);
    block.u16(6).str("herb").u32(5).u8(0).u8(0);
    // No worn entries, an empty class name and four zero attributes complete the block. A worn
    // count below six is accepted.
    block.u8(0).str("").u8(0).u8(0).u8(0).u8(0);
    bag b;
    ASSERT_TRUE(read_into(block.out, b));
    EXPECT_EQ(b.coins(), INT64_MAX);
    EXPECT_EQ(b.slot(4).count, INT32_MAX);
    EXPECT_EQ(b.slot(5).count, INT32_MAX);
    EXPECT_EQ(b.count_of("herb", 0), INT32_MAX) << "the sum stops at the largest count";
}

// A failed read must leave the target bag as it was, even when the cut falls late and most of the
// block has been parsed.
TEST_F(wire_bag_block, a_cut_block_changes_nothing)
{
    bag full;
    full.set_coins(99);
    full.add("herb", 120);
    full.add("ring", 1, 2, 1);
    full.set_worn(worn_slot::weapon, {"dagger", 1, 1, 0});
    full.set_worn(worn_slot::ring_left, {"ring", 1, 0, 0});
    full.set_wearer("rogue", vessarine::parse_attributes("health:9,dexterity:30"));
    const bytes body = block_of(full);

    bag before;
    before.add("herb", 3);
    before.set_worn(worn_slot::armor, {"robe", 1, 0, 0});
    before.set_wearer("warrior", {});
    zorl::test::for_each_cut(std::span<const std::uint8_t>(body), [&](std::span<const std::uint8_t> cut) {
        // Each cut gets a fresh copy, so a change made by one cut could not hide in the next.
        bag b = before;
        message_reader r(cut);
        EXPECT_FALSE(r.get_inventory(b)) << cut.size();
        EXPECT_EQ(b, before) << cut.size();
    });

    // The uncut body succeeds on the same starting bag and replaces its herbs, robe and class
    // rather than adding to them.
    bag b = before;
    ASSERT_TRUE(read_into(body, b));
    EXPECT_EQ(b, full);
}

TEST_F(wire_bag_block, random_bags_read_back_the_same)
{
    // The fixed seed repeats the same 300 bags on each run, so the round number in a failure
    // message is enough to find the bag again.
    std::mt19937 rng(20);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const loose[] = {"herb", "ring", "staff", "robe", "unknown thing", "ünïcode"};
    const std::pair<worn_slot, const char*> wearable[] = {
        {worn_slot::weapon, "staff"},    {worn_slot::weapon, "dagger"},   {worn_slot::offhand, "book"},
        {worn_slot::offhand, "dagger"},  {worn_slot::armor, "robe"},      {worn_slot::ring_left, "ring"},
        {worn_slot::ring_right, "ring"}, {worn_slot::necklace, "amulet"},
    };
    const char* const classes[] = {"magician", "rogue", "warrior", "priest", ""};
    for (int round = 0; round < 300; ++round) {
        bag b;
        // Half the amounts use up to 63 bits. A 32-bit value shifted left by 31 stays below 2^63,
        // so the cast never gives negative coins.
        b.set_coins(static_cast<std::int64_t>(rng() % 2 ? rng() : (std::uint64_t(rng()) << 31 | rng())));
        std::vector<bag_slot> list(24);
        for (auto& s : list) {
            if (pick(3) == 0)
                continue;
            // Levels 0 to 3 and bound 0 or 1 are values the reader keeps unchanged. Larger ones
            // would be capped and the comparison would fail.
            s = {loose[pick(6)], 1 + pick(5000), std::uint8_t(pick(4)), std::uint8_t(pick(2))};
        }
        b.set_slots(list);
        // Weapon and offhand are listed twice, so one round may call set_worn twice for the same
        // place.
        for (const auto& [slot, id] : wearable) {
            if (pick(2))
                b.set_worn(slot, {id, 1, std::uint8_t(pick(4)), std::uint8_t(pick(2))});
        }
        vessarine::attributes own;
        // Values stay within 0 to 255 because only the low byte is sent. 256 would come back as 0.
        for (std::uint8_t a = 0; a < 4; ++a)
            own.set(static_cast<attribute>(a), pick(256));
        b.set_wearer(classes[pick(5)], own);

        bag read;
        read.add("herb", 1); // whatever was there goes
        ASSERT_TRUE(read_into(block_of(b), read)) << round;
        ASSERT_EQ(read, b) << round;
    }
}

} // namespace
