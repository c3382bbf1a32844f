// The per-frame interface's context as play makes it over its state: what it says of
// the hero follows the hero who entered the world.

#include "tests/game/main/play_world_fixture.h"

#include "game/main/play_interface.h"
#include "game/ui/interface_frame.h"

namespace {

using namespace vessarine;

class gl_play_interface : public play_world_support::play_world_fixture {};

TEST_F(gl_play_interface, the_portrait_and_the_store_dress_the_heros_own_calling_and_skin)
{
    if (!window)
        GTEST_SKIP();
    play_state& s = *state;
    s.icons.emplace(s.assets_folder);
    s.skills.emplace();
    s.hud.emplace(nullptr);
    ASSERT_TRUE(enter_world());
    ASSERT_EQ(s.hero.class_id, character_class_id::rogue);

    interface_frame_context* context = interface_context(s);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->class_id, character_class_id::rogue) << character_class_name(context->class_id);
    s.hero.skin_id = "rogue_shade";
    EXPECT_EQ(context->worn_skin, "rogue_shade");
}

} // namespace
