// A level's statues dressed by the real wardrobe and drawn: an ordinary statue in its
// own armour's body, and the seat of a side's leader in the gear the server names, both
// frozen in stone with their held items, under the leader's label. The picture is saved
// as test-output/gl_wardrobe_statues.png.
#include "game/front/wardrobe_statues.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_3d.h"
#include "game/front/wardrobe.h"
#include "game/items/held_item.h"
#include "game/level/statues.h"
#include "game/net/client.h"
#include "game/net/message_writer.h"
#include "game/ui/side_leaders.h"
#include "tests/support/avatar_world.h"
#include "tests/support/console_capture.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

namespace {

using namespace vessarine;

// "warchiefs": the humans led by Ulla of the Ravens, a warrior in mail with a sword
// (an item this game does not know).
std::vector<std::uint8_t> humans_led_by_ulla()
{
    net::message_writer w(net::message_kind::warchiefs);
    w.put_u8(1);
    for (const char* text : {"humans", "Ulla", "Ravens", "warrior", "mail", "sword"})
        w.put_string(text);
    w.put_u8(1);
    w.put_string("");
    w.put_u8(0);
    w.put_u8(1);
    w.put_u64(3600);
    w.put_u64(7200);
    w.put_u16(14);
    w.put_u8(0);
    return w.bytes();
}

struct level::statue stone(const std::string& id, float x)
{
    struct level::statue q;
    q.id = id;
    q.position = {x, 0.0f, 0.0f};
    q.colour = {0.7f, 0.7f, 0.65f};
    q.weapon = "blade";
    return q;
}

class gl_wardrobe_statues : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        zorl::test::write_avatar_assets(assets);
    }
    void TearDown() override
    {
        zorl::test::unload_avatar_tables();
        renderer_test::TearDown();
    }
    zorl::test::temp_dir assets;
};

TEST_F(gl_wardrobe_statues, the_level_statues_and_the_leaders_seat_stand_dressed_in_stone)
{
    ASSERT_TRUE(window);
    zorl::test::console_capture quiet;
    wardrobe closet(assets.path().string());
    wardrobe_statues dresser(closet);
    statues figures(scene, &dresser, assets.path().string());

    level current;
    struct level::statue ordinary = stone("founder", 0.9f);
    ordinary.class_name = "rogue";
    ordinary.armour = "tunic";
    struct level::statue seat = stone("seat", -0.9f);
    seat.armour = "tunic";
    seat.warchief = "humans";
    current.statues = {ordinary, seat};

    net::client connection;
    connection.apply_body(humans_led_by_ulla());
    std::uint32_t built = 0;
    std::vector<statue_label> labels;
    place_warchief_statues(warchief_statues{
        .connection = connection,
        .built_version = built,
        .labels = labels,
        .current_level = current,
        .terrain = nullptr,
        .scene_statues = figures,
    });

    ASSERT_EQ(figures.figures.size(), 2u);
    const statue_figure& founder = figures.figures[0];
    const statue_figure& ulla = figures.figures[1];
    EXPECT_EQ(founder.instance->model(), closet.model("bodies/plain.glb")) << "the rogue's own body";
    EXPECT_EQ(ulla.instance->model(), closet.model("bodies/hero_rare.glb")) << "the leader's mail";
    EXPECT_FALSE(ulla.instance->animating()) << "frozen";
    EXPECT_FLOAT_EQ(ulla.instance->sheen_strength(), 0.12f);
    ASSERT_TRUE(ulla.weapon && ulla.weapon->item_model()) << "the seat's blade stands for the unknown sword";
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].title, "Warchief of the Humans");
    EXPECT_EQ(labels[0].subtitle, "Ulla  \xC2\xB7  Ravens");
    EXPECT_NE(built, 0u);

    for (const statue_figure& f : figures.figures) {
        f.instance->set_shader(lit);
        if (const auto blade = f.weapon->item_model())
            blade->set_shader(lit);
    }
    scene->camera()->set_fov(45.0f);
    scene->camera()->set_position({0.0f, 1.0f, 4.5f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gl_wardrobe_statues", width, height);

    const zorl::test::rgba8 background = pixel(4, 4);
    for (const float x : {-0.9f, 0.9f}) {
        const zorl::test::rgba8 body = pixel_at({x, 1.1f, 0.0f});
        EXPECT_FALSE(zorl::test::near(body, background, 12)) << "a figure at x " << x << ": " << body;
        // Stone: the grey of the statue's colour, no hue of its own.
        EXPECT_LT(std::abs(int(body.r) - int(body.b)), 50) << body;
    }

    figures.clear();
    EXPECT_TRUE(scene->children().empty());
}

} // namespace
