// The icon cache over real GL textures: one texture per path for the run, failures
// kept and reported once, item and status-effect icons, and path joining.
#include "engine/gpu/texture.h"
#include "game/items/item_defs.h"
#include "game/ui/icon_cache.h"
#include "game/world/skills.h"
#include "game/world/status_effects.h"

#include "tests/game/main/png_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vessarine;

// Each test starts from the same small world: three pictures in a temporary assets folder, two
// items and two skills. The item and skill tables are reached through free functions and outlive a
// test, so they are filled before each one and emptied after it. A test that adds rows of its own,
// as the one for refused paths does, leans on that clearing.
class gl_icon_cache : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        // The base set-up runs before anything else here and its tear-down after everything else,
        // so the fixture's own work stays inside the span the base class covers.
        gl_test::SetUp();
        folder = assets.path().string();
        // The placeholder is 4 x 4 and the other pictures 8 x 8, so a texture's width alone tells
        // which file it was read from.
        assets.write("items/icons/_placeholder.png", kit_test::png_bytes(4, 4, 128, 128, 128));
        assets.write("items/icons/sword.png", kit_test::png_bytes(8, 8, 200, 40, 40));
        assets.write("skills/bolt.png", kit_test::png_bytes(8, 8, 40, 40, 200));
        item_defs().clear();
        item_def sword;
        sword.id = "sword";
        sword.icon = "items/icons/sword.png";
        item_defs().push_back(sword);
        item_def potion; // no icon: the placeholder
        potion.id = "potion";
        item_defs().push_back(potion);
        // The skill "plain" is known but has no icon, which the status-effect test needs to tell a
        // skill without a picture from a name nobody knows.
        read_skills(R"({"skills": [{"id": "bolt", "icon": "skills/bolt.png"}, {"id": "plain"}]})");
    }
    void TearDown() override
    {
        item_defs().clear();
        read_skills(R"({"skills": []})");
        gl_test::TearDown();
    }

    zorl::test::temp_dir assets;
    std::string folder;
};

TEST_F(gl_icon_cache, one_texture_per_path_read_once)
{
    icon_cache icons(folder);
    const auto first = icons.icon("items/icons/sword.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->id(), 0u);
    EXPECT_TRUE(glIsTexture(first->id()));
    EXPECT_EQ(first->width(), 8);

    // The file is gone: a second request is a lookup, not a read.
    std::filesystem::remove(assets / "items/icons/sword.png");
    EXPECT_EQ(icons.icon("items/icons/sword.png"), first);
    EXPECT_EQ(icons.icon_id("items/icons/sword.png"), first->id());
    // load() is given the full path and icon() a path inside the folder. Both must end at the same
    // key, or the deleted file would be read again here and the count below would be 2.
    EXPECT_EQ(icons.load(folder + "/items/icons/sword.png"), first);
    EXPECT_EQ(icons.picture_count(), 1u);

    // A missing file: the texture layer's own object without a GL name, kept too.
    const auto missing = icons.icon("nowhere.png");
    ASSERT_NE(missing, nullptr);
    // A failed read still gives an object, so a caller can't test the pointer alone; the id of 0
    // is what says there is nothing to draw. The entry counts as a picture, which takes the total
    // from 1 to 2.
    EXPECT_EQ(icons.icon_id("nowhere.png"), 0u);
    EXPECT_EQ(icons.picture_count(), 2u);

    // The cache's share goes with it; a panel's copy keeps its texture alive.
    const std::uint32_t name = first->id();
    {
        // This second cache reads its own bolt picture and is destroyed at the closing brace. The
        // sword's texture is held by the first cache and by the local pointer, so its GL name must
        // still be valid afterwards.
        icon_cache other(folder);
        EXPECT_NE(other.icon("skills/bolt.png"), nullptr);
    }
    EXPECT_TRUE(glIsTexture(name));
}

TEST_F(gl_icon_cache, a_throwing_path_is_reported_once_and_never_retried)
{
    int made = 0;
    // The maker passed in replaces the reading of files, which lets the test count attempts and
    // throw on demand. The exception must stop inside the cache: icon() is expected to return
    // null, not to throw.
    icon_cache icons(folder, [&made](const std::string& path) -> std::shared_ptr<zorl::texture> {
        ++made;
        if (path.find("bad") != std::string::npos)
            throw std::runtime_error("out of texture memory");
        return std::make_shared<zorl::texture>(path, false, 0);
    });
    std::string first_text, later_text;
    {
        // Each capture lives in its own block, so the report of the first failure and the output
        // of later requests are kept in separate strings.
        zorl::test::console_capture console;
        EXPECT_EQ(icons.icon("bad.png"), nullptr);
        first_text = console.text();
    }
    {
        zorl::test::console_capture console;
        // Five rounds with two requests each make ten lookups of a path that has failed; the
        // maker's count must still be 1 after them.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(icons.icon("bad.png"), nullptr);
            EXPECT_EQ(icons.icon_id("bad.png"), 0u);
        }
        later_text = console.text();
    }
    EXPECT_EQ(made, 1);
    // The message reaches the capture with commas between its pieces, so the expected text has
    // them around the path and the colon as well.
    EXPECT_NE(first_text.find("icons: could not load," + folder + "/bad.png,:,out of texture memory"),
              std::string::npos)
        << first_text;
    EXPECT_TRUE(later_text.empty()) << later_text;
    EXPECT_EQ(icons.picture_count(), 1u);
}

TEST_F(gl_icon_cache, empty_names_load_nothing_and_paths_join_with_one_slash)
{
    std::vector<std::string> asked;
    icon_cache icons("assets", [&asked](const std::string& path) -> std::shared_ptr<zorl::texture> {
        asked.push_back(path);
        return nullptr;
    });
    EXPECT_EQ(icons.icon(""), nullptr);
    EXPECT_EQ(icons.icon_id(""), 0u);
    EXPECT_EQ(icons.picture_count(), 0u);
    EXPECT_EQ(icons.item_icon_count(), 0u);

    icons.icon("ui/a.png");
    icons.icon("ui/b.png");
    icons.icon("ui/a.png");
    // The exact list proves two things: the empty names above never reached the maker, and the
    // second request for a.png was answered from the cache although the maker had returned null
    // for it.
    EXPECT_EQ(asked, (std::vector<std::string>{"assets/ui/a.png", "assets/ui/b.png"}));
    EXPECT_EQ(icons.picture_count(), 2u);
}

TEST_F(gl_icon_cache, icon_names_from_data_never_leave_the_assets_folder)
{
    std::vector<std::string> asked;
    icon_cache icons("assets", [&asked](const std::string& path) -> std::shared_ptr<zorl::texture> {
        asked.push_back(path);
        return nullptr;
    });
    // The refusal has to work on names that come from the item table, from the skill table and
    // straight from a caller, so one of each is tried: parent steps, a rooted path, and parent
    // steps written with backslashes.
    item_def escaping;
    escaping.id = "escaping";
    escaping.icon = "../../secret.png";
    item_defs().push_back(escaping);
    read_skills(R"({"skills": [{"id": "rooted", "icon": "/etc/passwd"}]})");

    std::string first, later;
    {
        zorl::test::console_capture console;
        EXPECT_EQ(icons.item_icon("escaping"), nullptr);
        // find_skill() is dereferenced without a check, so this line depends on "rooted" having
        // been read just above.
        EXPECT_EQ(icons.icon(find_skill("rooted")->icon), nullptr);
        EXPECT_EQ(icons.icon("items\\..\\x.png"), nullptr);
        first = console.text();
    }
    {
        zorl::test::console_capture console;
        // The second round goes through the id functions, which must give 0 and stay silent
        // because the refusal is already remembered.
        EXPECT_EQ(icons.item_icon_id("escaping"), 0u);
        EXPECT_EQ(icons.icon_id("/etc/passwd"), 0u);
        later = console.text();
    }
    // The message after << is evaluated only when the check fails, and then the list has an
    // element, so front() is never called on an empty vector.
    EXPECT_TRUE(asked.empty()) << asked.front();
    // The report names the joined path: "/etc/passwd" under "assets" reads "assets//etc/passwd",
    // with both slashes kept.
    for (const char* path : {"assets/../../secret.png", "assets//etc/passwd", "assets/items\\..\\x.png"})
        EXPECT_NE(first.find(std::string("icons: could not load,") + path +
                             ",:,not a relative path inside the assets folder"),
                  std::string::npos)
            << path << " in " << first;
    EXPECT_TRUE(later.empty()) << "refused once: " << later;
}

TEST_F(gl_icon_cache, items_get_their_icon_and_unknown_ids_share_the_placeholder)
{
    icon_cache icons(folder);
    const auto sword = icons.item_icon("sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->width(), 8);
    const auto potion = icons.item_icon("potion");
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(potion->width(), 4); // the placeholder
    EXPECT_EQ(icons.item_icon_count(), 2u);

    // Ids out of chat links are anybody's text: they share the placeholder's one
    // picture and leave the item map as it was.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(icons.item_icon("made_up_" + std::to_string(i)), potion);
    EXPECT_EQ(icons.item_icon_count(), 2u);
    // The two pictures are sword.png and the placeholder; a hundred made-up ids add neither a
    // picture nor an item entry.
    EXPECT_EQ(icons.picture_count(), 2u);
    EXPECT_EQ(icons.item_icon_id("made_up_1"), potion->id());
}

TEST_F(gl_icon_cache, a_status_effect_tries_its_cause_then_its_id)
{
    icon_cache icons(folder);
    // The expected textures come from the same cache before the cases run, so comparing pointers
    // also shows that a status effect shares the picture already loaded.
    const auto bolt = icons.icon("skills/bolt.png");
    const auto sword = icons.item_icon("sword");

    struct status_case {
        const char* what;
        const char* cause;
        const char* id;
        std::shared_ptr<zorl::texture> expected;
    } cases[] = {
        {"the cause names a skill with an icon", "bolt", "sword", bolt},
        {"no cause: the id", "", "bolt", bolt},
        {"the cause's skill has no icon, the id is an item", "plain", "sword", sword},
        {"the cause is an item (a drink)", "sword", "", sword},
        {"neither is known", "who", "what", nullptr},
        {"both empty", "", "", nullptr},
    };
    for (const status_case& c : cases) {
        status_effect effect;
        effect.cause = c.cause;
        effect.id = c.id;
        // Unlike an unknown item, an effect with no known cause or id gets null and not the
        // placeholder. The third case shows the fallback: "plain" is found but has no icon, so the
        // search goes on to the id "sword" and finds the item.
        EXPECT_EQ(icons.icon_for_status(effect), c.expected) << c.what;
        EXPECT_EQ(icons.icon_id_for_status(effect), c.expected ? c.expected->id() : 0u) << c.what;
    }
}

} // namespace
