// The packing tool's output read back by the client's loaders.
#include "game/data/asset_bundles.h"
#include "game/data/asset_source.h"
#include "game/data/data_manifest.h"
#include "game/data/data_pack.h"
#include "tests/support/data_test_support.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using vessarine_pack_test = vessarine::test::data_layer_test;

// Hands one command line to the shell, which splits the arguments at spaces and throws the tool's
// output away. The result is the status from std::system: 0 is success, and the tests take
// anything else as a failure.
int run_tool(const std::string& arguments)
{
    const fs::path tool = zorl::test::binary_dir() / "tools" / "vessarine_pack";
    return std::system((tool.string() + " " + arguments + " >/dev/null 2>&1").c_str());
}

TEST_F(vessarine_pack_test, packs_and_bundles_that_the_loaders_read)
{
    if (!fs::exists(zorl::test::binary_dir() / "tools" / "vessarine_pack"))
        GTEST_SKIP() << "the tool is not built";
    zorl::test::temp_dir source, game;
    source.write("assets/items/items.json", "{\"items\":[1]}");
    source.write("assets/quests/quests.json", "{\"quests\":[]}");
    // The length is given because the string holds a zero byte: counted, it is 7 bytes, while a
    // plain C string would end after the first 4.
    source.write("assets/ui/login.png", std::string("\x89PNG\0\1\2", 7));
    source.write("levels/a.json", "{\"name\":\"a\"}");
    const fs::path src = source.path();
    const fs::path dst = game.path();

    ASSERT_EQ(run_tool("pak " + src.string() + " " + (dst / "data.pak").string()), 0);
    fs::create_directory(dst / "assets");
    ASSERT_EQ(run_tool("bundle --compress " + (src / "assets").string() + " " + (dst / "assets/base.vsa").string()), 0);
    EXPECT_NE(run_tool("bundle"), 0) << "a usage error fails";

    // Taken from the source folders before any pack is opened, to be compared with the packed
    // manifest at the end.
    const auto loose_manifest = vessarine::data_manifest(src / "assets", src / "levels");

    // The names asked for below are relative, so they resolve in the game folder. It holds only
    // data.pak and assets/base.vsa, with no loose JSON or picture and no levels folder, so the
    // contents read can only come from the packs.
    fs::current_path(dst);
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(vessarine::read_asset("assets/ui/login.png"), std::string("\x89PNG\0\1\2", 7));
    EXPECT_EQ(vessarine::list_assets("assets/items"), std::vector<std::string>{"assets/items/items.json"});

    ASSERT_TRUE(vessarine::load_data_pak("data.pak"));
    EXPECT_EQ(vessarine::read_data_file("assets/items/items.json"), "{\"items\":[1]}");
    EXPECT_EQ(vessarine::read_data_file("levels/a.json"), "{\"name\":\"a\"}");
    EXPECT_EQ(vessarine::data_manifest("assets", "levels"), loose_manifest)
        << "the pack's manifest matches the loose files it was made from";
}

} // namespace
