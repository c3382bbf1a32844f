/*
 * Checks where a read is answered from. read_data_file asks a loaded pack first; on a miss, and
 * for read_asset from the start, an installed source answers alone, and the disk is used only when
 * no source is set. The source and the pack are process-wide, so the order in which a test
 * installs, removes and loads them decides what it sees. Loose files, pack entries and sources
 * hold different texts, so the text that comes back tells which one answered.
 */
#include "game/data/asset_source.h"

#include "game/data/container_writer.h"
#include "game/data/data_pack.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using vessarine::test::data_layer_test;
namespace fs = std::filesystem;

// A source that serves one fixed file and says which source it is.
class fixed_source : public vessarine::asset_source {
public:
    explicit fixed_source(std::string tag) : tag_(std::move(tag)) {}
    std::optional<std::string> read(const std::string& path) override
    {
        // Any other name is a miss, which lets tests see whether a miss in the source goes on to
        // the disk.
        if (path == "held.txt")
            return tag_;
        return std::nullopt;
    }
    bool exists(const std::string& path) override { return path == "held.txt"; }
    // Repeats the folder it was asked for and adds the tag, so list("x") on a source tagged
    // "source" gives "x/source".
    std::vector<std::string> list(const std::string& folder) override { return {folder + "/" + tag_}; }

private:
    std::string tag_;
};

using asset_source_test = data_layer_test;

TEST_F(asset_source_test, disk_without_a_source_or_pack)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    dir.write("assets/items/items.json", "{\"items\":[]}");
    dir.write("assets/empty.json", "");

    EXPECT_EQ(vessarine::read_data_file("assets/items/items.json"), "{\"items\":[]}");
    EXPECT_FALSE(vessarine::read_data_file("assets/items/missing.json").has_value());
    EXPECT_EQ(vessarine::read_asset("assets/empty.json"), std::string()) << "an empty file is a value";
    EXPECT_FALSE(vessarine::read_asset("assets").has_value()) << "a folder is not a file";
    // Loose files were read without a pack being loaded, so this must still be false.
    EXPECT_FALSE(vessarine::data_from_pak());
}

TEST_F(asset_source_test, exists_follows_links_and_refuses_folders)
{
    zorl::test::temp_dir dir;
    const auto file = dir.write("real.png", "x");
    // The link leads to a regular file and counts as one, while the folder made below does not,
    // although it exists.
    fs::create_symlink(file, dir / "link.png");
    fs::create_directory(dir / "folder");

    EXPECT_TRUE(vessarine::asset_exists(file.string()));
    EXPECT_TRUE(vessarine::asset_exists((dir / "link.png").string()));
    EXPECT_FALSE(vessarine::asset_exists((dir / "folder").string()));
    EXPECT_FALSE(vessarine::asset_exists((dir / "missing.png").string()));
}

TEST_F(asset_source_test, disk_listing_is_sorted_relative_and_files_only)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    dir.write("F/b.png", "b");
    dir.write("F/A/x.png", "x");
    dir.write("F/deep/er/z.txt", "z");
    // A folder without files adds nothing to the listing.
    fs::create_directory("F/empty");
    dir.write("outside/o.png", "o");
    fs::create_symlink(dir / "outside/o.png", "F/linked.png"); // a link to a file is a file
    fs::create_symlink(dir / "outside", "F/linked_folder");    // a link to a folder is not entered

    // The order is by bytes, so the capital in "F/A" puts it before "F/b.png". No path below
    // linked_folder appears.
    const std::vector<std::string> expected = {"F/A/x.png", "F/b.png", "F/deep/er/z.txt", "F/linked.png"};
    EXPECT_EQ(vessarine::list_files_on_disk("F"), expected);
    EXPECT_EQ(vessarine::list_assets("F"), expected);
    EXPECT_EQ(vessarine::list_files_on_disk("./F").front(), "./F/A/x.png") << "the folder text is kept as given";
    // A path that is a file or does not exist gives an empty list rather than an error.
    EXPECT_TRUE(vessarine::list_files_on_disk("F/b.png").empty());
    EXPECT_TRUE(vessarine::list_files_on_disk("missing").empty());
}

TEST_F(asset_source_test, installed_source_answers_until_removed)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    // On disk the file has the same name as the one the source serves, so the text read shows
    // which of them answered.
    dir.write("held.txt", "disk");
    dir.write("loose.txt", "loose");

    vessarine::set_asset_source(std::make_shared<fixed_source>("source"));
    EXPECT_EQ(vessarine::read_asset("held.txt"), "source");
    EXPECT_FALSE(vessarine::read_asset("loose.txt").has_value()) << "the source's answer is final";
    EXPECT_FALSE(vessarine::asset_exists("loose.txt"));
    EXPECT_EQ(vessarine::list_assets("x"), std::vector<std::string>{"x/source"});
    EXPECT_EQ(vessarine::read_data_file("held.txt"), "source");

    // A null source uninstalls the current one, and the loose files become visible again.
    vessarine::set_asset_source(nullptr);
    EXPECT_EQ(vessarine::read_asset("held.txt"), "disk");
    EXPECT_TRUE(vessarine::asset_exists("loose.txt"));
    EXPECT_EQ(vessarine::list_assets("."), (std::vector<std::string>{"./held.txt", "./loose.txt"}));
}

TEST_F(asset_source_test, data_file_comes_from_the_pack_by_its_normal_name)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    // The pack holds another text under this same name, so a read from the disk would be noticed.
    dir.write("assets/items/items.json", "loose items");
    dir.write("assets/other.json", "loose other");
    dir.write("data.pak", vessarine::write_data_pack({{"assets/items/items.json", "packed items"}}));
    ASSERT_TRUE(vessarine::load_data_pak("data.pak"));
    EXPECT_TRUE(vessarine::data_from_pak());

    // Each spelling reduces to assets/items/items.json once "." and ".." parts and doubled slashes
    // are resolved.
    for (const char* path : {"assets/items/items.json", "./assets/items/../items/items.json",
                             "assets//items/items.json", "././assets/items/items.json"}) {
        EXPECT_EQ(vessarine::read_data_file(path), "packed items") << path;
    }
    EXPECT_EQ(vessarine::read_data_file("assets/other.json"), "loose other") << "a miss reads the disk";

    // With a source installed as well, the pack is still asked first, and only its misses reach
    // the source.
    vessarine::set_asset_source(std::make_shared<fixed_source>("source"));
    EXPECT_EQ(vessarine::read_data_file("assets/items/items.json"), "packed items");
    EXPECT_FALSE(vessarine::read_data_file("Assets/items/items.json").has_value())
        << "letter case counts in the pack; the miss goes to the source, which has no such file";
    EXPECT_EQ(vessarine::read_data_file("held.txt"), "source");
}

// Readers on several threads while the main thread swaps the source: every answer
// comes whole from one source or the disk, and no source dies under a reader.
TEST_F(asset_source_test, concurrent_reads_while_the_source_is_swapped)
{
    zorl::test::temp_dir dir;
    fs::current_path(dir.path());
    dir.write("held.txt", "disk");
    dir.write("data.pak", vessarine::write_data_pack({{"packed.json", "packed"}}));

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> rounds{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const auto got = vessarine::read_data_file("held.txt");
                // These three are the contents of the disk file and of the two sources. held.txt
                // exists in each of them, so having no value is also wrong.
                if (!got || (*got != "disk" && *got != "a" && *got != "b"))
                    ++wrong;
                const auto listed = vessarine::list_assets("f");
                // Either source lists one name. The disk has no folder "f", so an empty list is
                // right while no source is set.
                if (listed.size() != 1 && !listed.empty())
                    ++wrong;
                // No value is accepted because a reader may get here before the first load, and
                // neither the disk nor a source has this name.
                const auto packed = vessarine::read_data_file("packed.json");
                if (packed && *packed != "packed")
                    ++wrong;
                (void)vessarine::asset_exists("held.txt");
                ++rounds;
            }
        });
    }
    // At least 2000 swaps are made, and more until the readers have done 4000 rounds, so that
    // swaps and reads overlap.
    for (int i = 0; i < 2000 || rounds < 4000; ++i) {
        // Replaces the previous source, which a reader may be calling at that moment.
        vessarine::set_asset_source(std::make_shared<fixed_source>(i % 2 ? "a" : "b"));
        // Every third round removes the source again, so that reads from the disk get their turn
        // too.
        if (i % 3 == 0)
            vessarine::set_asset_source(nullptr);
        // Runs in round 0 and then every 500 rounds, so the pack is also reloaded while it is
        // being read.
        if (i % 500 == 0)
            vessarine::load_data_pak("data.pak");
    }
    // The threads use locals of this function by reference, so they must end before it returns.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
