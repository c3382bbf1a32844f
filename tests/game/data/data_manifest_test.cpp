/*
 * Checks the list of names and digests that data_manifest builds, and the comparison of two such
 * lists. The tests write small files into a temporary folder, ask for the manifest and compare its
 * digests with ones hashed here from the expected bytes. Loading a pack changes what later
 * data_manifest calls return, since a loaded pack takes the place of the loose files, so the order
 * of loads and calls matters within a test.
 */
#include "game/data/data_manifest.h"

#include "engine/sha256.h"
#include "game/data/container_writer.h"
#include "game/data/data_pack.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using data_manifest_test = vessarine::test::data_layer_test;

std::string hex_of(const std::string& bytes)
{
    zorl::sha256 hash;
    hash.reset();
    hash.update(bytes.data(), bytes.size());
    return hash.hex_digest();
}

// Keeps the manifest's own order and any duplicates, so comparing the result with a list checks
// the sorting as well as the membership.
std::vector<std::string> names_of(const vessarine::data_digests& manifest)
{
    std::vector<std::string> names;
    for (const auto& [name, digest] : manifest)
        names.push_back(name);
    return names;
}

TEST_F(data_manifest_test, loose_documents_and_levels_in_name_order)
{
    zorl::test::temp_dir game;
    // Each document's content is its own path below the data folder, so no two digests are equal
    // and a digest paired with the wrong name would show.
    for (const char* document : {"items/items.json", "skills/skills.json", "characters/looks.json",
                                 "skins/catalog.json", "quests/quests.json"}) {
        game.write(std::string("data/") + document, document);
    }
    game.write("levels/b.json", "level b");
    game.write("levels/a.json", "level a");
    // These four must stay out of the list: the extension is matched case-sensitively, other
    // extensions are skipped, subfolders of levels are not entered, and the data folder yields
    // only its fixed set of documents.
    game.write("levels/x.JSON", "wrong case");
    game.write("levels/notes.txt", "not a level");
    game.write("levels/old/c.json", "one level too deep");
    game.write("data/extra.json", "not in the fixed list");

    // The data folder's own name does not enter the names.
    const auto manifest = vessarine::data_manifest(game / "data", game / "levels");
    EXPECT_EQ(names_of(manifest),
              (std::vector<std::string>{"assets/characters/looks.json", "assets/items/items.json",
                                        "assets/quests/quests.json", "assets/skills/skills.json",
                                        "assets/skins/catalog.json", "levels/a.json", "levels/b.json"}));
    // In name order characters/looks.json comes first, so index 1 is the items document; five
    // documents precede the levels, so index 5 is levels/a.json.
    EXPECT_EQ(manifest[1].second, hex_of("items/items.json"));
    EXPECT_EQ(manifest[5].second, hex_of("level a"));

    // Missing documents and a missing levels folder are left out without a fuss.
    fs::remove(game / "data/skins/catalog.json");
    fs::create_directory(game / "data/quests/quests.json.d");
    // Five documents less the removed catalog leave four. The new folder quests.json.d only
    // resembles a document name, and quests.json beside it still counts.
    EXPECT_EQ(vessarine::data_manifest(game / "data", game / "nowhere").size(), 4u);
    EXPECT_TRUE(vessarine::data_manifest(game / "nothing", game / "nowhere").empty());
}

TEST_F(data_manifest_test, a_loaded_pack_is_the_whole_manifest)
{
    zorl::test::temp_dir game;
    game.write("data/items/items.json", "loose items");
    game.write("levels/a.json", "loose level");

    // A pack with no entries still counts as loaded, so the manifest is empty rather than falling
    // back to the two loose files.
    ASSERT_TRUE(vessarine::load_data_pak(game.write("empty.pak", vessarine::write_data_pack({}))));
    EXPECT_TRUE(vessarine::data_manifest(game / "data", game / "levels").empty()) << "loose files are not consulted";

    // This load replaces the empty pack. Its entries are given out of order and come back sorted,
    // with the shorter items.json ahead of items.json.bak. No name is filtered out here, unlike
    // with loose files, and the digests are those of the plain contents, not of the scrambled
    // bytes stored in the pack.
    ASSERT_TRUE(
        vessarine::load_data_pak(game.write("data.pak",
                                            vessarine::write_data_pack({{"notes.txt", "notes"},
                                                                        {"assets/items/items.json", "packed items"},
                                                                        {"assets/items/items.json.bak", "x"}}))));
    const auto manifest = vessarine::data_manifest(game / "data", game / "levels");
    EXPECT_EQ(manifest,
              (vessarine::data_digests{{"assets/items/items.json", hex_of("packed items")},
                                       {"assets/items/items.json.bak", hex_of("x")},
                                       {"notes.txt", hex_of("notes")}}));
}

// The cache is keyed by size and write time: a same-size rewrite with the old time
// keeps the old digest, a new time makes the file read again.
TEST_F(data_manifest_test, cached_digests_follow_size_and_time)
{
    zorl::test::temp_dir game;
    const fs::path level = game.write("levels/a.json", "first");
    // Remembered so that the later rewrites can be given a chosen time instead of the moment they
    // happen.
    const auto written = fs::last_write_time(level);
    const auto first = vessarine::data_manifest(game / "data", game / "levels");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].second, hex_of("first"));

    // Both texts are five bytes long, so once the old time is put back neither part of the key has
    // changed and the digest of "first" is still expected.
    game.write("levels/a.json", "other");
    fs::last_write_time(level, written);
    EXPECT_EQ(vessarine::data_manifest(game / "data", game / "levels")[0].second, hex_of("first"));

    fs::last_write_time(level, written + std::chrono::seconds(1));
    EXPECT_EQ(vessarine::data_manifest(game / "data", game / "levels")[0].second, hex_of("other"));

    // The time equals that of the previous reading, so only the size, ten bytes instead of five,
    // can cause the new read.
    game.write("levels/a.json", "longer now");
    fs::last_write_time(level, written + std::chrono::seconds(1));
    EXPECT_EQ(vessarine::data_manifest(game / "data", game / "levels")[0].second, hex_of("longer now"));
}

// The result is the first name in a whose first namesake in b is missing or has another digest.
// The comparison is one-sided: names found only in b, such as R, are no difference.
TEST(first_manifest_difference, walks_a_in_order)
{
    const vessarine::data_digests a = {{"P", "D"}, {"Q", "E"}};
    struct difference_case {
        vessarine::data_digests b;
        std::optional<std::string> first;
    };
    // The order of b does not matter. In the first case b starts with a matching Q, but the walk
    // begins at P in a, finds "not D" against "D" and returns P.
    const difference_case cases[] = {
        {{{"Q", "E"}, {"P", "not D"}}, "P"},
        {{{"Q", "E"}, {"P", "D"}, {"R", "F"}}, std::nullopt},
        {{{"P", "D"}}, "Q"},
        {{{"P", "D"}, {"P", "other"}, {"Q", "E"}}, std::nullopt}, // the first partner counts
        {{{"P", "other"}, {"P", "D"}, {"Q", "E"}}, "P"},
        {{}, "P"},
    };
    for (const difference_case& c : cases)
        EXPECT_EQ(vessarine::first_manifest_difference(a, c.b), c.first);
    EXPECT_EQ(vessarine::first_manifest_difference({}, a), std::nullopt);
}

} // namespace
