/*
 * Builds small trees of object_3d nodes, changes them through the public setters and checks what
 * can be read back. A transform, an owner or an explicit matrix set on one object is written into
 * the objects below it. The child list and the parent link are separate, so a test that needs both
 * calls add_child and set_parent. Directions and the model matrix follow from the stored fields,
 * which is why some tests read, change and read again. The JSON tests also depend on the order in
 * which from_json takes its fields.
 */
#include "engine/scene/object_3d.h"

#include "tests/support/console_capture.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

using zorl::object_3d;

std::shared_ptr<object_3d> make() { return std::make_shared<object_3d>(""); }

void expect_close(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// glm indexes a matrix by column first, so a failure marked [3][1] is the y of the translation.
void expect_close(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "[" << c << "][" << r << "]";
}

TEST(object_3d, ids_are_random_over_the_alphabet_unless_named)
{
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    auto a = make(), b = make();
    for (const auto& object : {a, b}) {
        ASSERT_EQ(object->id().size(), 16u);
        EXPECT_EQ(object->id().find_first_not_of(alphabet), std::string::npos) << object->id();
    }
    EXPECT_NE(a->id(), b->id());
    const std::string first = a->id();
    EXPECT_EQ(a->id(), first) << "drawn once, then kept";
    EXPECT_EQ(std::make_shared<object_3d>("gate")->id(), "gate");
    auto renamed = make();
    renamed->set_id("");
    EXPECT_EQ(renamed->id(), "") << "a set id is not drawn again";
}

TEST(object_3d, directions_follow_pitch_and_yaw_but_not_roll)
{
    struct row {
        glm::vec3 rotation, front, right, up;
    };
    // Sine and cosine of 30 degrees, for the row pitched by 30: front rises from (0, 0, -1) to (0,
    // 0.5, -0.866) and up leans back to (0, 0.866, 0.5). The last row rolls by 45 and expects the
    // unrotated vectors.
    const float s = 0.5f, c = 0.8660254f;
    const row rows[] = {
        {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   {{0, 90, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, -90, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{30, 0, 0}, {0, s, -c}, {1, 0, 0}, {0, c, s}},
        {{0, 180, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 45}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "rotation " << r.rotation.x << " " << r.rotation.y << " " << r.rotation.z);
        auto object = make();
        object->set_rotation(r.rotation);
        expect_close(object->front(), r.front);
        expect_close(object->right(), r.right);
        expect_close(object->up(), r.up);
    }
}

TEST(object_3d, model_matrix_is_translate_then_x_y_z_rotations_then_scale)
{
    auto object = make();
    object->set_position({1, 2, 3});
    object->set_rotation({90, 90, 0});
    object->set_scale({2, 1, 1});
    const glm::mat4 m = object->model_matrix();
    expect_close(glm::vec3(m[3]), {1, 2, 3});
    // Ry(90) takes +x to -z, then Rx(90) takes -z to +y; scale 2 on x.
    expect_close(glm::vec3(m * glm::vec4(1, 0, 0, 0)), {0, 2, 0});
    // front uses yaw outside pitch, so it is not the matrix's -z axis here.
    const glm::vec3 minus_z = glm::normalize(glm::vec3(m * glm::vec4(0, 0, -1, 0)));
    // With both angles at 90 the matrix takes -z to (-1, 0, 0), while front pitches first to (0,
    // 1, 0) and the yaw then leaves that unchanged. They are about 1.41 apart, so the limit of 0.1
    // is far above rounding error.
    EXPECT_GT(glm::length(minus_z - object->front()), 0.1f);
}

TEST(object_3d, model_matrix_follows_every_change_after_it_was_read)
{
    // Each change comes after a read, so a matrix kept from before it would show.
    struct change {
        // Names the row in failures and also picks the object to change, so the text of the
        // parent's row must match the comparison in the loop.
        const char* what;
        void (*apply)(object_3d&);
    };
    const change changes[] = {
        {"position",
         [](object_3d& o) {
             o.set_position({4, -1, 2});
         }},
        {"rotation",
         [](object_3d& o) {
             o.set_rotation({10, 200, -30});
         }},
        {"scale",
         [](object_3d& o) {
             o.set_scale({1, 3, 0.5f});
         }},
        {"a step", [](object_3d& o) { o.move_forward(); }},
        {"a parent's position",
         [](object_3d& o) {
             o.set_position({0, 7, 0});
         }},
        {"an explicit matrix cleared",
         [](object_3d& o) {
             // The rotation is set while the explicit matrix is in force, so the clear has to
             // bring back a matrix with the 45 degrees in it and not the one composed earlier.
             o.set_model_matrix(glm::mat4(3.0f));
             o.set_rotation({0, 45, 0});
             o.clear_model_matrix();
         }},
        {"a document",
         [](object_3d& o) {
             o.from_json({{"type", 0},
                          {"id", "x"},
                          {"position", {{"x", 1}, {"y", 2}, {"z", 3}}},
                          {"rotation", {{"x", 0}, {"y", 90}, {"z", 0}}},
                          {"scale", {{"x", 2}, {"y", 2}, {"z", 2}}}});
         }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        auto parent = make(), object = make();
        parent->add_child(object);
        object->set_position({1, 1, 1});
        object->set_rotation({30, 0, 0});
        (void)object->model_matrix();
        // Compared as std::string because == on two const char pointers compares addresses. In the
        // parent's row the object changes only through the copy passed down: its position goes
        // from (1, 1, 1) to (0, 7, 0).
        c.apply(std::string(c.what) == "a parent's position" ? *parent : *object);
        // Rebuilt from the object's own fields after the change, so the matrix must agree with
        // what the getters report. glm multiplies each step on the right, so a point is scaled
        // first and translated last.
        glm::mat4 expected = glm::translate(glm::mat4(1.0f), object->position());
        const glm::vec3 r = glm::radians(object->rotation());
        expected = glm::rotate(expected, r.x, glm::vec3(1, 0, 0));
        expected = glm::rotate(expected, r.y, glm::vec3(0, 1, 0));
        expected = glm::rotate(expected, r.z, glm::vec3(0, 0, 1));
        expected = glm::scale(expected, object->scale());
        expect_close(object->model_matrix(), expected);
    }
}

TEST(object_3d, transforms_are_copied_down_not_composed)
{
    // Two levels and a sibling show that a copy goes all the way down, but not up or sideways.
    auto root = make(), child = make(), sibling = make(), grandchild = make();
    root->add_child(child);
    root->add_child(sibling);
    child->add_child(grandchild);

    root->set_position({1, 2, 3});
    root->set_rotation({0, 90, 0});
    root->set_scale({2, 2, 2});
    root->set_extra_vector({7, 8, 9});
    for (const auto& object : {root, child, sibling, grandchild}) {
        expect_close(object->position(), {1, 2, 3});
        expect_close(object->rotation(), {0, 90, 0});
        expect_close(object->scale(), {2, 2, 2});
        expect_close(object->extra_vector(), {7, 8, 9});
        expect_close(object->front(), {-1, 0, 0});
        expect_close(object->model_matrix(), root->model_matrix());
    }

    child->set_position({5, 5, 5});
    expect_close(root->position(), {1, 2, 3});
    expect_close(sibling->position(), {1, 2, 3});
    expect_close(grandchild->position(), {5, 5, 5});
}

TEST(object_3d, explicit_matrix_reaches_the_subtree_and_can_be_cleared)
{
    auto root = make(), child = make(), grandchild = make();
    root->add_child(child);
    child->add_child(grandchild);
    root->set_position({1, 0, 0});
    const glm::mat4 composed = root->model_matrix();
    // The 2 also lands in the bottom right corner, where a matrix built from position, rotation
    // and scale has 1, so this one cannot be mistaken for the composed one.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0, 9, 0)) * glm::mat4(2.0f);

    root->set_model_matrix(m);
    for (const auto& object : {root, child, grandchild}) {
        EXPECT_TRUE(object->has_model_matrix());
        expect_close(object->model_matrix(), m);
        // The matrix replaces what model_matrix returns, not the stored position under it; the
        // clear below needs that position to give the composed matrix again.
        expect_close(object->position(), {1, 0, 0});
    }
    root->clear_model_matrix();
    for (const auto& object : {root, child, grandchild}) {
        EXPECT_FALSE(object->has_model_matrix());
        expect_close(object->model_matrix(), composed);
    }
}

TEST(object_3d, moves_step_by_speed_along_the_directions_and_carry_the_subtree)
{
    auto root = make(), child = make();
    root->add_child(child);
    root->set_speed(2.0f);
    root->move_forward();
    expect_close(root->position(), {0, 0, -2});
    // The child's own speed is still 1, so its z of -2 shows that it receives the root's new
    // position and does not take a step of its own.
    expect_close(child->position(), {0, 0, -2});
    root->move_right();
    root->move_up();
    expect_close(root->position(), {2, 2, -2});
    root->move_backward();
    root->move_left();
    root->move_down();
    expect_close(child->position(), {0, 0, 0});
    EXPECT_EQ(child->speed(), 1.0f); // speed is not passed on

    // Turned, the moves follow the turned directions, not the world axes.
    auto turned = make();
    turned->set_rotation({30, 90, 0});
    turned->set_speed(0.5f);
    const glm::vec3 front = turned->front(), right = turned->right(), up = turned->up();
    // Guards the setup: pitch 30 and yaw 90 give a front of about (-0.866, 0.5, 0), 1.41 away from
    // the unturned one. If the rotation had no effect, the checks below would still agree with
    // each other and prove nothing.
    ASSERT_GT(glm::length(front - glm::vec3(0, 0, -1)), 0.5f);
    turned->move_forward();
    expect_close(turned->position(), 0.5f * front);
    turned->move_right();
    expect_close(turned->position(), 0.5f * (front + right));
    turned->move_up();
    expect_close(turned->position(), 0.5f * (front + right + up));
    turned->move_backward();
    turned->move_left();
    turned->move_down();
    expect_close(turned->position(), {0, 0, 0});
}

TEST(object_3d, owner_is_passed_down_and_taken_from_a_new_parent)
{
    auto owner = make(), parent = make(), child = make(), grandchild = make();
    // The owner is set before the child is attached, so the child can get it only through
    // set_parent.
    parent->set_owner(owner);
    child->add_child(grandchild);
    EXPECT_EQ(child->parent(), nullptr); // add_child does not link back

    // Besides taking the owner, the child hands it on to the objects in its own child list, which
    // is how grandchild gets one without having a parent link.
    child->set_parent(parent);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->owner(), owner);
    EXPECT_EQ(grandchild->owner(), owner);
    EXPECT_EQ(grandchild->parent(), nullptr);
}

TEST(object_3d, a_child_is_one_entry_per_object_and_duplicates_are_refused_aloud)
{
    auto root = make(), child = make();
    root->add_child(child);
    zorl::test::console_capture capture;
    // The copy is another pointer variable with the same control block, so a child is recognised
    // by the object owned and not by the pointer passed in.
    root->add_child(std::shared_ptr<object_3d>(child)); // another pointer sharing ownership
    EXPECT_EQ(capture.text(), "\x1b[33mcould not add child (already exists)\x1b[0m\n");
    EXPECT_EQ(root->children().size(), 1u);

    root->add_child(nullptr); // ignored: a walk over the children must not meet it
    // The setter walks the children to copy the position down, so a stored null would be reached
    // here.
    root->set_position({1, 1, 1});
    EXPECT_EQ(root->children().size(), 1u);

    root->remove_child(make()); // absent: ignored
    root->remove_child(child);
    EXPECT_TRUE(root->children().empty());

    auto snapshot = root->children();
    snapshot.insert(child);
    EXPECT_TRUE(root->children().empty());
}

TEST(object_3d, a_removed_subtree_drops_only_its_links_into_itself_and_the_parent)
{
    auto root = make(), other = make(), child = make(), grandchild = make();
    root->add_child(child);
    child->add_child(grandchild);
    child->set_parent(root);
    grandchild->set_parent(child);
    // Owners are set after the parents because set_parent can replace an owner. This owner lies
    // outside the removed subtree and is not the parent it is removed from, so its links must
    // survive.
    child->set_owner(other);
    grandchild->set_owner(other);
    root->remove_child(child);
    EXPECT_EQ(child->parent(), nullptr) << "the link up to the parent goes";
    EXPECT_EQ(grandchild->parent(), nullptr) << "a link inside the subtree goes";
    EXPECT_EQ(child->owner(), other) << "links elsewhere stay";
    EXPECT_EQ(grandchild->owner(), other);
    EXPECT_EQ(child->children().size(), 1u);
}

TEST(object_3d, children_are_walked_in_ownership_order)
{
    auto root = make();
    std::vector<std::shared_ptr<object_3d>> added;
    for (int i = 0; i < 8; ++i) {
        added.push_back(std::make_shared<object_3d>("child" + std::to_string(i)));
        root->add_child(added.back());
    }
    std::vector<std::shared_ptr<object_3d>> expected = added;
    // Sorted at run time because the order typically depends on where the control blocks were
    // allocated. It can differ from the order of adding and from run to run, so a fixed list of
    // ids would not hold.
    std::sort(expected.begin(), expected.end(), std::owner_less<std::shared_ptr<object_3d>>());

    const nlohmann::json form = root->to_json();
    ASSERT_EQ(form["children"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(form["children"][i]["id"], expected[i]->id());
}

TEST(object_3d, json_form_and_round_trip)
{
    auto object = std::make_shared<object_3d>("stone");
    EXPECT_FALSE(object->to_json().contains("children"));

    auto child = std::make_shared<object_3d>("pebble");
    object->add_child(child);
    object->set_position({1, 2, 3});
    object->set_rotation({10, 20, 30});
    object->set_scale({4, 5, 6});
    nlohmann::json form = object->to_json();
    EXPECT_EQ(form["position"], (nlohmann::json{{"x", 1.0}, {"y", 2.0}, {"z", 3.0}}));
    EXPECT_EQ(form["rotation"]["z"], 30.0);
    ASSERT_EQ(form["children"].size(), 1u);
    EXPECT_EQ(form["children"][0]["id"], "pebble");
    EXPECT_EQ(form["children"][0]["scale"]["y"], 5.0);

    form["type"] = 7.9; // truncated
    form["id"] = "boulder";
    form["position"] = {{"x", -1}, {"y", true}, {"z", 0.5}}; // a boolean reads as 1
    form.erase("children");
    auto copy = std::make_shared<object_3d>("");
    auto kept = make();
    // Gives the copy a child of its own, to show that loading passes the new transform down and
    // leaves the child list as it was.
    copy->add_child(kept);
    copy->from_json(form);
    EXPECT_EQ(copy->to_json()["type"], 7);
    EXPECT_EQ(copy->id(), "boulder");
    expect_close(copy->position(), {-1, 1, 0.5f});
    expect_close(kept->position(), {-1, 1, 0.5f}); // through the setters
    expect_close(copy->rotation(), {10, 20, 30});
    expect_close(copy->front(), object->front());
    EXPECT_EQ(copy->children().size(), 1u); // children neither read nor dropped
}

TEST(object_3d, malformed_documents_throw_and_keep_what_was_read_first)
{
    const nlohmann::json good = std::make_shared<object_3d>("good")->to_json();
    struct row {
        const char* what;
        nlohmann::json document;
        // The id tells how far reading got: type and id are taken first, so a fault in either
        // leaves "before", while a fault in a transform field is met after "good" has been stored.
        const char* id_after;
    };
    auto with = [&](const char* key, nlohmann::json value) {
        nlohmann::json d = good;
        d[key] = std::move(value);
        return d;
    };
    auto without = [&](const char* key) {
        nlohmann::json d = good;
        d.erase(key);
        return d;
    };
    // A coordinate given as the string "1" is refused and not parsed. A boolean type is refused
    // too, although the round trip above accepts a boolean coordinate. No default stands in for a
    // missing rotation or z.
    const row rows[] = {
        {"not an object", nlohmann::json::array({1, 2}), "before"},
        {"null document", nlohmann::json(), "before"},
        {"boolean type", with("type", true), "before"},
        {"string id", with("id", 5), "before"},
        {"string coordinate", with("scale", {{"x", "1"}, {"y", 1}, {"z", 1}}), "good"},
        {"missing rotation", without("rotation"), "good"},
        {"missing coordinate", with("position", {{"x", 1}, {"y", 1}}), "good"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new object for each row, since a failed load can leave the object partly changed.
        auto object = std::make_shared<object_3d>("before");
        EXPECT_THROW(object->from_json(r.document), nlohmann::json::exception);
        EXPECT_EQ(object->id(), r.id_after);
    }
}

} // namespace
