// The whole client, started as a real process: where it finds its data, the lines it
// prints, the single-copy rule and how it ends.
#include "game/data/container_writer.h"
#include "tests/game/main/client_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using vessarine::test::client_process;
using std::chrono::seconds;

const std::string bundles_line = "\x1b[32mvessarine-vevoze: assets from their bundles\x1b[0m\n";
const std::string pack_line = "\x1b[32mvessarine-vevoze: game data from data.pak\x1b[0m\n";

// A quest document the quest loader reports by name (a words_only that is not true
// or false), so the red line shows which copy of quests.json the client read.
std::string quests_marked(const std::string& marker)
{
    return R"({"quests": [{"id": ")" + marker + R"(", "words_only": "yes"}]})";
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Started from a working directory that holds nothing, with plain files, bundles or
// a data pack beside the executable: the copy of quests.json that is read shows
// where the client looked.
TEST(client_start, finds_its_data_beside_the_executable)
{
    struct case_ {
        const char* name;
        bool bundles;
        bool pack;
        const char* read; // the marker of the quests.json that must be read
    };
    const case_ cases[] = {
        {"plain files", false, false, "from_disk"},
        {"bundles", true, false, "from_bundle"},
        {"data pack", false, true, "from_pack"},
        {"bundles and data pack", true, true, "from_pack"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::test::temp_dir dir;
        const fs::path program = vessarine::test::stage_client(dir / "client");
        dir.write("client/assets/quests/quests.json", quests_marked("from_disk"));
        const std::string entry = "assets/quests/quests.json";
        if (c.bundles) {
            dir.write("client/assets/game.vsa", vessarine::write_asset_bundle({{entry, quests_marked("from_bundle")}}, true));
        }
        if (c.pack) dir.write("client/data.pak", vessarine::write_data_pack({{entry, quests_marked("from_pack")}}));
        fs::create_directory(dir / "elsewhere");

        client_process client(program, dir / "elsewhere", dir / "config");
        const std::string read_line = "quest " + std::string(c.read) + ",";
        EXPECT_TRUE(client.wait_for_output(read_line)) << client.out() << client.err();
        client.send(SIGTERM);
        const auto end = client.finish();
        EXPECT_EQ(end.status, 0) << end.err;
        EXPECT_EQ(end.out.find(bundles_line) != std::string::npos, c.bundles) << end.out;
        EXPECT_EQ(end.out.find(pack_line) != std::string::npos, c.pack) << end.out;
        for (const char* other : {"from_disk", "from_bundle", "from_pack"}) {
            if (std::string(other) != c.read) {
                EXPECT_EQ(end.out.find(other), std::string::npos) << end.out;
            }
        }
    }
}

} // namespace
