#include "game/data/data_pack.h"

#include "engine/sha256.h"
#include "game/data/asset_source.h"
#include "game/data/container_writer.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

namespace {

using data_pack_test = vessarine::test::data_layer_test;
namespace fs = std::filesystem;

void put_le(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

std::map<std::string, std::string> pack_contents()
{
    std::lock_guard lock(vessarine::data_mutex());
    return vessarine::pack_state().contents;
}

// Keystream block k of an entry, computed straight from its definition.
std::array<uint8_t, 32> block(std::string_view name, uint64_t k)
{
    zorl::sha256 hash;
    hash.reset();
    hash.update(vessarine::pack_key.data(), 32);
    hash.update(name.data(), name.size());
    uint8_t counter[8];
    for (int i = 0; i < 8; ++i)
        counter[i] = uint8_t(k >> (8 * i));
    hash.update(counter, 8);
    return hash.digest();
}

TEST_F(data_pack_test, worked_layout_byte_for_byte)
{
    const std::string pack = vessarine::write_data_pack({{"a/b.json", "hello"}});
    ASSERT_EQ(pack.size(), 43u);
    EXPECT_EQ(pack.substr(0, 8), "VSPACK01");
    EXPECT_EQ(pack.substr(8, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(pack.substr(12, 2), std::string("\x08\0", 2));
    EXPECT_EQ(pack.substr(14, 8), "a/b.json");
    EXPECT_EQ(pack.substr(22, 8), std::string(8, '\0'));
    EXPECT_EQ(pack.substr(30, 8), std::string("\x05\0\0\0\0\0\0\0", 8));
    const auto stream = block("a/b.json", 0);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(uint8_t(pack[38 + i]), uint8_t("hello"[i] ^ stream[i])) << i;

    zorl::test::temp_dir dir;
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("data.pak", pack)));
    EXPECT_EQ(pack_contents(), (std::map<std::string, std::string>{{"a/b.json", "hello"}}));
}

// Block k restarts at 0 for each entry; a 33-byte entry uses one byte of block 1.
TEST_F(data_pack_test, keystream_blocks_per_entry)
{
    const std::string content(33, '\0');
    const std::string pack = vessarine::write_data_pack({{"x", content}, {"y", content}});
    const size_t data_start = 12 + 2 * (2 + 1 + 16);
    const auto x0 = block("x", 0), x1 = block("x", 1), y0 = block("y", 0);
    for (size_t i = 0; i < 32; ++i)
        ASSERT_EQ(uint8_t(pack[data_start + i]), x0[i]);
    EXPECT_EQ(uint8_t(pack[data_start + 32]), x1[0]);
    EXPECT_EQ(uint8_t(pack[data_start + 33]), y0[0]) << "the next entry starts again at block 0";
    EXPECT_NE(pack.substr(data_start, 33), pack.substr(data_start + 33, 33)) << "the name enters every block";
}

// Names of every length class: the key and name fill no, one or several whole hash
// blocks, and the counter and padding take one or two more.
TEST_F(data_pack_test, keystream_matches_the_digest_for_any_name_length)
{
    for (size_t length : {0, 1, 15, 16, 23, 24, 31, 32, 33, 95, 96, 200}) {
        const std::string name(length, 'n');
        const std::string content(70, '\0');
        const std::string pack = vessarine::write_data_pack({{name, content}});
        const size_t data_start = 12 + 18 + length;
        for (size_t i = 0; i < content.size(); ++i) {
            ASSERT_EQ(uint8_t(pack[data_start + i]), block(name, i / 32)[i % 32]) << length << " byte " << i;
        }
    }
}

// Every way of computing the keystream on this processor (one block at a time, or
// 8 or 16 blocks side by side) gives the digests' bytes, over several groups of
// lanes and a last group that is only partly used.
TEST_F(data_pack_test, every_keystream_path_gives_the_same_bytes)
{
    using lanes = zorl::sha256::lanes;
    for (lanes which : {lanes::one_at_a_time, lanes::avx2, lanes::avx512}) {
        if (!zorl::sha256::has_lanes(which))
            continue;
        for (size_t length : {0, 3, 23, 28, 40}) { // one tail block, two, and a counter across both
            SCOPED_TRACE(testing::Message() << "lanes " << int(which) << ", name of " << length);
            const std::string name(length, 'p');
            std::string bytes(16 * 32 * 2 + 37, '\0');
            vessarine::scramble_pack_entry(name, bytes.data(), bytes.size(), which);
            for (size_t i = 0; i < bytes.size(); ++i) {
                ASSERT_EQ(uint8_t(bytes[i]), block(name, i / 32)[i % 32]) << "byte " << i;
            }
        }
    }
}

TEST_F(data_pack_test, count_limits)
{
    zorl::test::temp_dir dir;
    EXPECT_TRUE(vessarine::load_data_pak(dir.write("zero.pak", vessarine::write_data_pack({}))));
    EXPECT_TRUE(vessarine::data_from_pak());
    EXPECT_TRUE(pack_contents().empty());

    // 100000 empty entries named "n" load (the later ones replace the earlier);
    // a count of 100001 is refused before any record is read.
    std::string full = "VSPACK01";
    put_le(full, 100000, 4);
    for (int i = 0; i < 100000; ++i) {
        put_le(full, 1, 2);
        full += "n";
        put_le(full, 0, 8);
        put_le(full, 0, 8);
    }
    EXPECT_TRUE(vessarine::load_data_pak(dir.write("full.pak", full)));
    EXPECT_EQ(pack_contents(), (std::map<std::string, std::string>{{"n", ""}}));

    std::string over = "VSPACK01";
    put_le(over, 100001, 4);
    over += full.substr(12);
    EXPECT_FALSE(vessarine::load_data_pak(dir.write("over.pak", over)));
}

// The longest name the u16 field holds loads back; one byte more, or one entry over
// the count limit, is refused by the writer instead of being cut into a broken pack.
TEST_F(data_pack_test, writer_stays_within_the_fields)
{
    zorl::test::temp_dir dir;
    const std::string longest(65535, 'n');
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("long.pak", vessarine::write_data_pack({{longest, "x"}}))));
    EXPECT_EQ(pack_contents(), (std::map<std::string, std::string>{{longest, "x"}}));

    EXPECT_THROW(vessarine::write_data_pack({{longest + "n", "x"}}), std::length_error);
    EXPECT_THROW(vessarine::write_data_pack(std::vector<vessarine::container_entry>(100001)), std::length_error);
}

TEST_F(data_pack_test, entries_in_the_table_order)
{
    zorl::test::temp_dir dir;
    // Later duplicates win; an empty entry needs no keystream; stored bytes moved
    // under another name no longer open to the content.
    std::string pack = vessarine::write_data_pack({{"dup", "first"}, {"empty", ""}, {"dup", "second"}});
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("data.pak", pack)));
    EXPECT_EQ(pack_contents(), (std::map<std::string, std::string>{{"dup", "second"}, {"empty", ""}}));

    // Overlapping entries, gaps and trailing bytes are accepted.
    std::string custom = "VSPACK01";
    put_le(custom, 2, 4);
    for (const char* name : {"p", "q"}) {
        put_le(custom, 1, 2);
        custom += name;
        put_le(custom, 2, 8);
        put_le(custom, 3, 8);
    }
    custom += "..abc..";
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("overlap.pak", custom)));
    const auto contents = pack_contents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents.at("p").size(), 3u);
    EXPECT_NE(contents.at("p"), contents.at("q"));
}

TEST_F(data_pack_test, names_are_served_only_in_their_exact_form)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("data.pak",
                                                   vessarine::write_data_pack({
                                                       {"assets\\items\\items.json", "backslash"},
                                                       {"./assets/skills/skills.json", "dotted"},
                                                       {"assets/Looks.json", "cased"},
                                                   }))));
    EXPECT_FALSE(vessarine::read_data_file("assets/items/items.json").has_value());
    EXPECT_FALSE(vessarine::read_data_file("assets/skills/skills.json").has_value());
    EXPECT_FALSE(vessarine::read_data_file("assets/looks.json").has_value());
}

// Names are keys, never paths: one that is absolute or climbs out is kept as stored,
// reachable only by that exact key, and does not spoil the pack.
TEST_F(data_pack_test, names_are_taken_without_a_character_check)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("data.pak",
                                                   vessarine::write_data_pack({
                                                       {"assets/../../x.json", "climbs"},
                                                       {"/etc/x.json", "absolute"},
                                                       {"..", "dots"},
                                                       {"assets/items/items.json", "items"},
                                                   }))));
    EXPECT_EQ(pack_contents(),
              (std::map<std::string, std::string>{{"..", "dots"},
                                                  {"/etc/x.json", "absolute"},
                                                  {"assets/../../x.json", "climbs"},
                                                  {"assets/items/items.json", "items"}}));
    EXPECT_EQ(vessarine::read_data_file("assets/items/items.json"), "items");
    EXPECT_NE(vessarine::read_data_file("assets/../../x.json"), "climbs") << "the look-up normalises first";
}

// Every refusal leaves an earlier pack in place.
TEST_F(data_pack_test, refused_packs_change_nothing)
{
    zorl::test::temp_dir dir;
    const std::string good = vessarine::write_data_pack({{"assets/items/items.json", "kept"}});
    ASSERT_TRUE(vessarine::load_data_pak(dir.write("good.pak", good)));

    std::string past_end = vessarine::write_data_pack({{"a", "12345"}});
    past_end.pop_back(); // the last entry now reaches one byte past the end
    std::string wrong_magic = good;
    wrong_magic[7] = '2';

    fs::create_directory(dir / "folder.pak");
    const std::pair<const char*, std::string> refused[] = {
        {"missing", ""},
        {"folder", ""},
        {"past end", past_end},
        {"magic", wrong_magic},
    };
    for (const auto& [what, bytes] : refused) {
        const fs::path path = std::string(what) == "missing" ? dir / "nothing.pak"
            : std::string(what) == "folder"                  ? dir / "folder.pak"
                                                             : dir.write("bad.pak", bytes);
        EXPECT_FALSE(vessarine::load_data_pak(path)) << what;
        EXPECT_EQ(pack_contents(), (std::map<std::string, std::string>{{"assets/items/items.json", "kept"}})) << what;
    }

    // Cut at every length: only the whole file loads.
    const std::string two = vessarine::write_data_pack({{"assets/a.json", "alpha"}, {"levels/b.json", "beta!"}});
    for (size_t cut = 0; cut < two.size(); ++cut) {
        ASSERT_FALSE(vessarine::load_data_pak(dir.write("cut.pak", two.substr(0, cut)))) << cut;
    }
    EXPECT_EQ(pack_contents().count("assets/items/items.json"), 1u);
    EXPECT_TRUE(vessarine::load_data_pak(dir.write("cut.pak", two)));
    EXPECT_EQ(pack_contents().size(), 2u);
}

// A small file whose entries all name the same bytes with an enormous size is
// refused by the range check, before anything is allocated.
TEST_F(data_pack_test, sizes_are_checked_against_the_file)
{
    zorl::test::temp_dir dir;
    std::string pack = "VSPACK01";
    put_le(pack, 1, 4);
    put_le(pack, 1, 2);
    pack += "h";
    put_le(pack, 0, 8);
    put_le(pack, 0xffffffffffffff00ull, 8);
    pack += "data";
    EXPECT_FALSE(vessarine::load_data_pak(dir.write("huge.pak", pack)));
    std::string offset = pack;
    for (int i = 0; i < 8; ++i)
        offset[15 + i] = '\xff'; // offset at the u64 limit
    for (int i = 0; i < 8; ++i)
        offset[23 + i] = i ? 0 : '\x02'; // size 2
    EXPECT_FALSE(vessarine::load_data_pak(dir.write("offset.pak", offset)));
    EXPECT_FALSE(vessarine::data_from_pak());
}

} // namespace
