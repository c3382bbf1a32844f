/*
 * Checks the settings that a drawable node carries: their defaults, their clamping, their JSON
 * form and the way they travel down the tree. Two routes are told apart: a setter passes some
 * values to the drawable descendants at once, while adding a child hands it a smaller choice of
 * the parent's current values. Other tests follow the child sets through adds, refusals and
 * removals, and the order in which a batch is drawn. The drawable used here records a single
 * command under its own id, so a recorded list shows which objects were drawn and in what order.
 */
#include "engine/scene/render_object_3d.h"

#include "engine/scene/camera.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "tests/support/console_capture.h"
#include "tests/support/draw_list_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace {

// A drawable that records one command naming itself.
class probe : public zorl::render_object_3d {
public:
    explicit probe(const std::string& name = "") : render_object_3d(name) {}
    void draw(zorl::draw_list& list, const zorl::draw_context&) override { list.set_int(id(), 1); }
};

// The tests only pass this pointer on and compare it; nothing here draws with it.
std::shared_ptr<zorl::shader> fake_shader() { return zorl::test::stand_in<zorl::shader>(); }

// In decimal the fill mode is 6914, the plain number that the JSON test expects from a fresh
// object.
constexpr int gl_fill = 0x1B02, gl_line = 0x1B01, gl_lines = 1;

TEST(render_object_3d, starts_visible_filled_as_triangles_with_effects_off)
{
    probe p;
    EXPECT_TRUE(p.visible());
    EXPECT_EQ(p.render_mode(), gl_fill);
    // 4 is GL_TRIANGLES.
    EXPECT_EQ(p.primitive(), 4);
    EXPECT_EQ(p.render_layer(), 0);
    EXPECT_EQ(p.shader(), nullptr);
    EXPECT_EQ(p.material(), nullptr);
    EXPECT_EQ(p.container(), nullptr);
    EXPECT_EQ(p.fog_limit(), 1.0f);
    EXPECT_EQ(p.sheen_strength(), 0.0f);
    EXPECT_EQ(p.glow_width(), 0.0f);
    EXPECT_EQ(p.outline_width(), 0.0f);
    EXPECT_FALSE(p.is_transparent());
    EXPECT_TRUE(p.casts_shadow());
    EXPECT_EQ(p.bounding_radius(), 0.0f);
    EXPECT_EQ(p.batch_key(), nullptr);
}

TEST(render_object_3d, shared_settings_reach_drawable_descendants_only)
{
    auto root = std::make_shared<probe>(), child = std::make_shared<probe>(), grandchild = std::make_shared<probe>();
    auto cam = std::make_shared<zorl::camera>();
    root->add_child(child);
    root->add_child(cam);
    child->add_child(grandchild);
    auto container = std::make_shared<probe>();
    auto shader = fake_shader();

    root->set_visible(false);
    root->set_render_layer(5);
    root->set_render_mode(gl_line);
    root->set_primitive(gl_lines);
    root->set_shader(shader);
    root->set_container(container);
    // The setters ran on the root after the tree was built, so a value found on the grandchild has
    // come down through both levels.
    for (const auto& p : {child, grandchild}) {
        EXPECT_FALSE(p->visible());
        EXPECT_EQ(p->render_layer(), 5);
        EXPECT_EQ(p->render_mode(), gl_line);
        EXPECT_EQ(p->primitive(), gl_lines);
        EXPECT_EQ(p->shader(), shader);
        EXPECT_EQ(p->container(), container);
    }
    // The camera counts among the children but not among the drawable ones, which is the set that
    // holds the child alone.
    EXPECT_EQ(root->children().size(), 2u);
    ASSERT_EQ(root->drawable_children().size(), 1u);
    EXPECT_EQ(*root->drawable_children().begin(), child);

    // Effect settings stay on their object.
    auto material = std::make_shared<zorl::material>();
    root->set_material(material);
    root->set_glow({1, 0, 0}, 2.0f);
    root->set_fog_limit(0.3f);
    EXPECT_EQ(child->material(), nullptr);
    EXPECT_EQ(child->glow_width(), 0.0f);
    EXPECT_EQ(child->fog_limit(), 1.0f);
}

TEST(render_object_3d, add_child_hands_over_some_settings_and_not_the_render_mode)
{
    auto parent = std::make_shared<probe>();
    auto container = std::make_shared<probe>();
    auto shader = fake_shader();
    parent->set_visible(false);
    parent->set_render_layer(3);
    parent->set_shader(shader);
    parent->set_container(container);
    parent->set_primitive(gl_lines);
    parent->set_render_mode(gl_line);
    parent->set_material(std::make_shared<zorl::material>());
    parent->set_sheen({1, 1, 1}, 0.5f, 0.1f);

    // The child gets its own child before it joins the parent, so the hand-over has to reach a
    // whole subtree and not just the node being added.
    auto child = std::make_shared<probe>(), grandchild = std::make_shared<probe>();
    child->add_child(grandchild);
    parent->add_child(child);
    for (const auto& p : {child, grandchild}) {
        EXPECT_FALSE(p->visible());
        EXPECT_EQ(p->render_layer(), 3);
        EXPECT_EQ(p->shader(), shader);
        EXPECT_EQ(p->container(), container);
        EXPECT_EQ(p->primitive(), gl_lines);
        // The parent was already in line mode when the child joined, yet the child still fills.
        // The mode comes down only when the setter is called again, as happens after this loop.
        EXPECT_EQ(p->render_mode(), gl_fill);
        EXPECT_EQ(p->material(), nullptr);
        EXPECT_EQ(p->sheen_strength(), 0.0f);
    }
    parent->set_render_mode(gl_line);
    EXPECT_EQ(grandchild->render_mode(), gl_line);

    // Removal keeps what was given; adding again hands over the current settings.
    parent->remove_child(child);
    EXPECT_TRUE(parent->drawable_children().empty());
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(child->container(), container);
    // The child is detached at this point, so layer 8 stops at the parent and the child keeps 3.
    // The second add then brings 8 down as far as the grandchild.
    parent->set_render_layer(8);
    EXPECT_EQ(child->render_layer(), 3);
    parent->add_child(child);
    EXPECT_EQ(grandchild->render_layer(), 8);
}

TEST(render_object_3d, a_second_add_is_refused_without_handing_settings_again)
{
    auto parent = std::make_shared<probe>(), child = std::make_shared<probe>();
    parent->set_render_layer(2);
    parent->add_child(child);
    // The child's layer is moved away from the parent's 2, so that a repeated hand-over would show
    // as 2 instead of 9.
    child->set_render_layer(9);
    zorl::test::console_capture capture;
    parent->add_child(child);
    EXPECT_EQ(capture.text(), "\x1b[33mcould not add child (already exists)\x1b[0m\n");
    EXPECT_EQ(child->render_layer(), 9);
    EXPECT_EQ(parent->drawable_children().size(), 1u);
}

// Children that come and go reuse the nodes of the ones removed: the sets hold exactly
// the present children, a removed child is let go, and a refused add leaves them be.
TEST(render_object_3d, children_added_after_removals_fill_the_sets_exactly)
{
    auto parent = std::make_shared<probe>();
    std::vector<std::shared_ptr<zorl::object_3d>> present;
    std::vector<std::weak_ptr<zorl::object_3d>> removed;
    // Each round adds four children, drawables and plain objects in turn, and removes the three
    // oldest, so the count left grows by one a round. After three rounds 12 were added and 9
    // removed; the three left are the last three added: plain, drawable, plain.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            present.push_back(i % 2 ? std::make_shared<zorl::object_3d>("") : std::make_shared<probe>());
            parent->add_child(present.back());
        }
        for (int i = 0; i < 3; ++i) {
            // The weak pointer is taken before the removal, and the strong one in the list is
            // erased after it. From then on only the parent could still keep the child alive.
            removed.push_back(present.front());
            parent->remove_child(present.front());
            present.erase(present.begin());
        }
        zorl::test::console_capture capture;
        parent->add_child(present.back()); // refused with a spare node at hand
        EXPECT_EQ(capture.text(), "\x1b[33mcould not add child (already exists)\x1b[0m\n");
    }
    zorl::object_set expected(present.begin(), present.end());
    EXPECT_EQ(parent->children(), expected);
    // Each remaining drawable is looked up and the total is compared as well, so neither a lost
    // entry nor a stale extra one can pass.
    std::size_t drawables = 0;
    for (const auto& child : present) {
        if (auto drawable = std::dynamic_pointer_cast<zorl::render_object_3d>(child)) {
            ++drawables;
            EXPECT_EQ(parent->drawable_children().count(drawable), 1u);
        }
    }
    EXPECT_EQ(parent->drawable_children().size(), drawables);
    for (const auto& gone : removed)
        EXPECT_TRUE(gone.expired()) << "a removed child is still held";
}

TEST(render_object_3d, effect_setters_clamp)
{
    probe p;
    // Only the width is clamped, here from -2 to 0; the colour given in the same call is still
    // stored.
    p.set_glow({0.1f, 0.2f, 0.3f}, -2.0f);
    EXPECT_EQ(p.glow_width(), 0.0f);
    EXPECT_EQ(p.glow_colour(), glm::vec3(0.1f, 0.2f, 0.3f));
    p.set_outline({0, 1, 0}, -1.0f);
    EXPECT_EQ(p.outline_width(), 0.0f);
    p.set_outline({0, 1, 0}, 1.5f);
    EXPECT_EQ(p.outline_width(), 1.5f);
    p.set_sheen({1, 0, 0}, -1.0f, -0.5f);
    EXPECT_EQ(p.sheen_strength(), 0.0f);
    EXPECT_EQ(p.sheen_tint(), 0.0f);
    EXPECT_EQ(p.sheen_colour(), glm::vec3(1, 0, 0));
    // Fog is limited at both ends: 1.5 becomes 1, -0.2 becomes 0, and 0.4 lies inside the range
    // and stays as it is.
    const std::pair<float, float> fog[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (auto [given, stored] : fog) {
        p.set_fog_limit(given);
        EXPECT_EQ(p.fog_limit(), stored) << given;
    }
}

TEST(render_object_3d, json_adds_layer_and_mode_and_reads_them_without_passing_on)
{
    auto parent = std::make_shared<probe>("parent"), child = std::make_shared<probe>("child");
    nlohmann::json fresh = parent->to_json();
    EXPECT_EQ(fresh["render_layer"], 0);
    EXPECT_EQ(fresh["render_mode"], 6914);

    parent->add_child(child);
    // These setters run after the child has joined, so the child's own entry in the saved form
    // carries the parent's values.
    parent->set_render_layer(4);
    parent->set_render_mode(gl_line);
    nlohmann::json form = parent->to_json();
    EXPECT_EQ(form["children"][0]["render_layer"], 4);
    EXPECT_EQ(form["children"][0]["render_mode"], gl_line);

    // A fractional layer is cut and not rounded: 6.7 is read as 6.
    form["render_layer"] = 6.7;
    form["render_mode"] = gl_fill;
    parent->from_json(form);
    EXPECT_EQ(parent->render_layer(), 6);
    EXPECT_EQ(parent->render_mode(), gl_fill);
    // Reading changes the parent alone. Unlike the setters, it does not push 6 and the fill mode
    // down to the child.
    EXPECT_EQ(child->render_layer(), 4);
    EXPECT_EQ(child->render_mode(), gl_line);

    // A mode of the wrong type and a form without the mode both throw, so reading never falls back
    // to a default mode.
    form["render_mode"] = true;
    EXPECT_THROW(parent->from_json(form), nlohmann::json::exception);
    form.erase("render_mode");
    EXPECT_THROW(parent->from_json(form), nlohmann::json::exception);
}

TEST(render_object_3d, draw_batch_draws_exactly_the_batch_in_order)
{
    auto self = std::make_shared<probe>("self"), a = std::make_shared<probe>("a"), b = std::make_shared<probe>("b");
    zorl::draw_list list;
    const zorl::draw_context context;
    // An empty batch records nothing, not even the object it is called on. The next call names b
    // before a, and the list keeps that order, again without self.
    self->draw_batch(list, context, {});
    EXPECT_TRUE(list.commands().empty());
    self->draw_batch(list, context, {b.get(), a.get()});
    EXPECT_EQ(zorl::test::describe(list), (std::vector<std::string>{"set_int b 1", "set_int a 1"}));
}

} // namespace
