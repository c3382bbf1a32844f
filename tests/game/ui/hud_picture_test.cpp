// The whole HUD at 1280 x 800 with a fixture hero, target and effects: the 2D pass
// drawn by the UI renderer, the interface windows laid over it by ImGui's GL
// renderer, saved as test-output/gl_hud_full.png with the pixels that matter checked.
#include "engine/gpu/texture.h"
#include "engine/render/renderer_2d.h"
#include "engine/scene/camera.h"
#include "game/items/bag.h"
#include "game/items/item_defs.h"
#include "game/ui/hud_bar_controls.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/skills_panel.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/skills.h"
#include "game/world/world_units.h"

#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vessarine;
using zorl::test::rgba8;

class gl_hud : public zorl::test::gl_test {};

status_effect picture_effect(status_kind kind, const char* label, float seconds, float power = 0)
{
    status_effect e;
    e.kind = kind;
    e.label = label;
    e.id = label;
    e.seconds_left = seconds;
    e.power = power;
    return e;
}

TEST_F(gl_hud, the_whole_hud_with_a_hero_a_target_and_effects)
{
    constexpr int width = 1280, height = 800;
    const glm::vec2 screen(width, height);
    zorl::test::imgui_frame ui(ImVec2(width, height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(width, height);
    ASSERT_TRUE(picture.ok());

    auto hero = std::make_shared<player>(character_class_id::magician, nullptr, faction::humans, nullptr);
    hero->place({0, 0, 0});
    hero->set_health(hero->max_health() * 0.5f);
    hero->effects().add(picture_effect(status_kind::might, "Battle Song", 100));
    hero->effects().add(picture_effect(status_kind::ward, "Stone Skin", 12, 45));
    hero->effects().add(picture_effect(status_kind::frailty, "Rot", 20));
    hero->effects().add(picture_effect(status_kind::affliction, "Venom", 8));

    auto foe = std::make_shared<remote_avatar>(7, "%s%n##x", faction::smorcs, 200);
    foe->set_level(14);
    foe->place({0, 0, -6});
    foe->set_health(60);
    foe->effects().add(picture_effect(status_kind::frailty, "Rot", 20));
    auto rat = std::make_shared<monster>("rat", nullptr, glm::vec3(3, 0, -10), "", "", "", "", "", 50, 1);
    world_units units;
    units.add(hero);
    units.add(foe);
    units.add(rat);
    hero->set_target(foe);

    auto camera = std::make_shared<zorl::camera>();
    camera->set_position({0, 2, 8});

    auto renderer = std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    hud_panel hud(renderer);
    hud.set_level(12, 300, 1000);
    hud.set_name("Ayla");
    hud.set_honour_protected(true);
    hud.set_key_labels({"1", "2", "3", "4", "5", "6", "7", "8"});
    skills_panel skills;
    character_sheet sheet;

    const auto interface = [&] {
        hud.draw_health_readout(*hero);
        hud.draw_effects(*hero, nullptr);
        hud.draw_level_readout(screen);
        hud.draw_target_readout();
        hud.draw_slot_labels();
        hud::draw_bar_controls(skills, screen, sheet, nullptr);
        (void)skills.take_requests();
    };
    const auto pass_2d = [&] { hud.draw_2d(screen, *hero, units, camera, foe.get(), 0); };
    // The 2D pass refreshes the target's readout values before the windows read them.
    pass_2d();
    ui.step(interface, 2);
    picture.new_frame();
    ui.step(interface);
    picture.render("gl_hud_full", rgba8{40, 60, 50, 255}, pass_2d);

    // The player frame's panel darkens the backdrop; the health meter is red to its
    // half and dark after it.
    const rgba8 panel = picture.at(200, 100);
    EXPECT_LT(panel.g, 40) << panel;
    const rgba8 health = picture.at(108 + 60, 50 + 12);
    EXPECT_GT(health.r, 120) << health;
    EXPECT_LT(health.g, 80) << health;
    const rgba8 health_empty = picture.at(108 + 200, 50 + 12);
    EXPECT_LT(health_empty.r, 60) << health_empty;
    const rgba8 mana = picture.at(108 + 100, 76 + 7);
    EXPECT_GT(mana.b, 150) << mana;

    // The target frame at the top centre, the crosshair at the centre (slot 0 aims).
    const rgba8 target_health = picture.at((width - 280) / 2 + 8 + 40, 18 + 29 + 6);
    EXPECT_GT(target_health.r, 110) << target_health;
    const rgba8 cross = picture.at(width / 2 + 5, height / 2);
    EXPECT_GT(cross.r, 200) << cross;
    EXPECT_GT(cross.g, 200) << cross;

    // The bar's slots hold the magician's spells; the aimed slot has a gold frame.
    const rgba8 aimed_frame = picture.at(411 + 1, 724 + 26);
    EXPECT_GT(aimed_frame.r, 220) << aimed_frame;
    EXPECT_GT(aimed_frame.g, 200) << aimed_frame;
    // The experience meter under the bar: gold over its first 30 %.
    const rgba8 gathered = picture.at(411 + 60, 776 + 6 + 4);
    EXPECT_GT(gathered.r, 120) << gathered;
    EXPECT_GT(gathered.g, 100) << gathered;
    EXPECT_LT(gathered.b, 90) << gathered;

    // The strip: the badge at 325, the two curses at 298 and 271 (frailty purple,
    // affliction green), the blessings from 27 (might orange).
    const rgba8 badge = picture.at(325 + 3, 108 + 12);
    EXPECT_GT(badge.b, 50) << badge;
    const rgba8 curse = picture.at(298 + 6, 108 + 10);
    EXPECT_GT(curse.r, 120) << curse;
    EXPECT_GT(curse.b, 120) << curse;
    const rgba8 blessing = picture.at(27 + 6, 108 + 10);
    EXPECT_GT(blessing.r, 200) << blessing;
    EXPECT_LT(blessing.b, 110) << blessing;

    // Texts from the interface layer, the target's name as typed.
    const std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("Ayla"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Lv12magician"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Lv14%s%n##x"), std::string::npos) << shown;
    EXPECT_NE(shown.find("60/200"), std::string::npos) << shown;
    EXPECT_NE(shown.find("45"), std::string::npos) << shown; // the ward's power
    EXPECT_NE(shown.find("P"), std::string::npos);
}

TEST_F(gl_hud, nameplates_shrink_with_distance_and_ring_the_target)
{
    constexpr int width = 640, height = 400;
    const glm::vec2 screen(width, height);
    zorl::test::framebuffer target(width, height);
    target.bind();
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    auto hero = std::make_shared<player>(character_class_id::warrior, nullptr, faction::humans, nullptr);
    hero->place({0, 0, 10});
    auto near_rat = std::make_shared<monster>("near", nullptr, glm::vec3(-3, 0, -10), "", "", "", "", "", 50, 1);
    auto far_rat = std::make_shared<monster>("far", nullptr, glm::vec3(20, 0, -46), "", "", "", "", "", 50, 1);
    auto dead_rat = std::make_shared<monster>("dead", nullptr, glm::vec3(0, 0, -10), "", "", "", "", "", 50, 1);
    dead_rat->set_health(0);
    auto behind = std::make_shared<monster>("behind", nullptr, glm::vec3(0, 0, 30), "", "", "", "", "", 50, 1);
    world_units units;
    for (const auto& u : {std::shared_ptr<unit>(hero), std::shared_ptr<unit>(near_rat), std::shared_ptr<unit>(far_rat),
                          std::shared_ptr<unit>(dead_rat), std::shared_ptr<unit>(behind)})
        units.add(u);
    auto camera = std::make_shared<zorl::camera>();
    camera->set_position({0, 0, 10});

    auto renderer = std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    hud_panel hud(renderer);
    renderer->begin(screen);
    hud.draw_nameplates(screen, units, camera, near_rat.get(), *hero);
    renderer->end();
    const auto pixels = zorl::test::read_pixels(width, height);
    zorl::test::save_png("gl_hud_nameplates", width, height, pixels);
    const auto at = [&](glm::vec2 p) { return pixels[static_cast<std::size_t>(int(p.y)) * width + int(p.x)]; };

    // The near one (about 20 m) is full size: 64 x 8 ending 4 px above its head.
    glm::vec2 q;
    ASSERT_TRUE(camera->world_to_screen(near_rat->overhead_point(), screen, q));
    const rgba8 near_fill = at(q + glm::vec2(0, -8));
    EXPECT_GT(near_fill.r, 110) << near_fill;
    const rgba8 ring = at(q + glm::vec2(-32 - 2, -8));
    EXPECT_GT(ring.g, 200) << ring; // the gold ring of the target
    // The far one (about 60 m): 0.47 scale, so 30 px wide; nothing 20 px right of its centre.
    ASSERT_TRUE(camera->world_to_screen(far_rat->overhead_point(), screen, q));
    const float s = nameplate_scale(glm::distance(far_rat->position(), camera->position()));
    EXPECT_LT(s, 0.5f);
    EXPECT_GT(at(q + glm::vec2(0, -4 - 4 * s)).r, 110);
    EXPECT_TRUE(zorl::test::near(at(q + glm::vec2(20, -4 - 4 * s)), rgba8{51, 77, 64, 255}, 2));
    // The dead one has no plate.
    ASSERT_TRUE(camera->world_to_screen(dead_rat->overhead_point(), screen, q));
    EXPECT_TRUE(zorl::test::near(at(q + glm::vec2(0, -8)), rgba8{51, 77, 64, 255}, 2)) << at(q + glm::vec2(0, -8));
}

TEST_F(gl_hud, the_bar_names_its_slots_and_greys_what_cannot_be_cast)
{
    constexpr int width = 1280, height = 800;
    const glm::vec2 screen(width, height);
    zorl::test::framebuffer target(width, height);
    target.bind();
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    read_skills(R"({"skills": [{"id": "volley", "name": "Volley", "spell": {"power": 5}},
                               {"id": "shout", "name": "Shout"}]})");
    item_defs().clear();
    item_def tonic;
    tonic.id = "tonic";
    tonic.name = "Tonic";
    tonic.drink.health = 0.3f;
    tonic.icon = "items/icons/tonic.png";
    item_defs().push_back(tonic);
    item_def arrow; // no icon of its own: its slot shows none, not the placeholder
    arrow.id = "arrow";
    arrow.name = "Arrow";
    arrow.stack_max = 99;
    item_defs().push_back(arrow);

    auto hero = std::make_shared<player>(character_class_id::rogue, nullptr, faction::humans, nullptr);
    for (std::size_t n = 0; n < 8; ++n)
        hero->caster().clear_slot(n);
    spell volley;
    volley.id = "volley";
    volley.name = "Volley";
    volley.needs_arrow = true;
    hero->caster().set_slot(0, volley);
    spell costly = volley;
    costly.id = "costly";
    costly.name = "Costly";
    costly.needs_arrow = false;
    costly.mana_cost = 1000;
    hero->caster().set_slot(1, costly);

    auto renderer = std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    hud_panel hud(renderer);
    bag pack;
    hud.set_bag(&pack);
    // Every picture asked for is one plain colour; which were asked for is kept.
    std::vector<std::string> asked;
    icon_cache icons("assets", [&asked](const std::string& path) {
        asked.push_back(path);
        const unsigned char mauve[] = {200, 60, 160, 255};
        return std::make_shared<zorl::texture>(mauve, 1, 1, 4, false, 0);
    });
    hud.set_bar({"volley", "costly", "shout", "tonic", "nothing_known", "arrow"}, &icons);
    hud.set_key_labels({"1", "2"});
    hud.set_drink_cooldown(0.5f);
    const auto bar = [&] {
        renderer->begin(screen);
        hud.draw_action_bar(screen, *hero, -1);
        renderer->end();
    };
    bar();
    ASSERT_EQ(hud.slot_labels.size(), 8u);
    EXPECT_EQ(hud.slot_labels[0].name, "Volley");
    EXPECT_FALSE(hud.slot_labels[0].usable); // no arrow in the bag
    EXPECT_FALSE(hud.slot_labels[1].usable); // not the mana
    EXPECT_EQ(hud.slot_labels[2].name, "Shout");
    EXPECT_FALSE(hud.slot_labels[2].usable); // a known skill with no spell loaded
    EXPECT_EQ(hud.slot_labels[3].name, "Tonic");
    EXPECT_TRUE(hud.slot_labels[3].usable);
    EXPECT_TRUE(hud.slot_labels[4].name.empty()); // drawn as empty
    EXPECT_EQ(hud.slot_labels[5].name, "Arrow");
    EXPECT_EQ(asked, std::vector<std::string>{"assets/items/icons/tonic.png"}) << "the drink's own icon, no other";
    EXPECT_EQ(hud.slot_labels[0].key_label, "1");
    EXPECT_TRUE(hud.slot_labels[2].key_label.empty());
    EXPECT_EQ(hud.slot_labels[5].name_anchor, glm::vec2(411 + 5 * 58 + 26, 724 - 16));
    EXPECT_EQ(hud.slot_labels[5].slot_corner, glm::vec2(411 + 5 * 58, 724));

    // The drink shows its icon, and its shade covers the top half of its slot.
    auto pixels = zorl::test::read_pixels(width, height);
    zorl::test::save_png("gl_hud_bar", width, height, pixels);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    const int drink_x = 411 + 3 * 58 + 26;
    EXPECT_GT(at(drink_x, 724 + 40).r, 150);
    EXPECT_LT(at(drink_x, 724 + 40).g, 100);
    EXPECT_LT(at(drink_x, 724 + 10).b, at(drink_x, 724 + 40).b);

    // With experience to show, the backdrop grows 13 px downwards.
    const rgba8 below_before = at(411 + 100, 776 + 12 + 6);
    hud.set_level(3, 10, 100);
    glClear(GL_COLOR_BUFFER_BIT);
    bar();
    pixels = zorl::test::read_pixels(width, height);
    EXPECT_EQ(below_before, (rgba8{0, 0, 0, 255}));
    EXPECT_GT(at(411 + 100, 776 + 12 + 6).r, 5);

    // An arrow in the bag makes the volley usable.
    pack.add("arrow", 5);
    bar();
    EXPECT_TRUE(hud.slot_labels[0].usable);
    read_skills("");
    item_defs().clear();
}

} // namespace
