/*
 * Checks what mesh instances and multimesh instances record into a draw list, comparing the
 * commands as lines of text. An object draws into a fresh list, describe turns that list into
 * strings, and the tests compare the whole sequence or count lines by prefix. Order matters in the
 * exact sequences, because the state set before a draw has to be undone after it. The later tests
 * cover how a model hands its settings to its parts, and when a draw may leave out its back faces.
 */
#include "engine/scene/mesh_instance_3d.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/multimesh_3d.h"
#include "engine/scene/multimesh_instance_3d.h"
#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"
#include "tests/support/draw_list_text.h"
#include "tests/support/gl_test.h"
#include "tests/support/lit_scene.h"
#include "engine/render/frustum.h"

#include <glm/gtc/matrix_transform.hpp>

#include <GL/glew.h>

#include <algorithm>

namespace {

using strings = std::vector<std::string>;

// Tests that build meshes, shaders or textures use this fixture; the plain TEST cases get by with
// null meshes.
class gl_mesh_instance_3d : public zorl::test::gl_test {};

// Two triangles share the diagonal from corner 0 to corner 2, hence the 6 indices in the expected
// draws. The corners lie half * sqrt(2) from the origin, which the radius test uses, and the flat
// sheet encloses no volume, which makes it the open mesh of the back face test.
std::shared_ptr<zorl::mesh_3d> square(float half = 1.0f)
{
    std::vector<zorl::vertex> v(4);
    v[0].position = {-half, -half, 0};
    v[1].position = {half, -half, 0};
    v[2].position = {half, half, 0};
    v[3].position = {-half, half, 0};
    return std::make_shared<zorl::mesh_3d>(v, std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}, nullptr);
}

// Both sources are empty. Without the solid surface marker in its text, this program also serves
// as the one that is not solid in the back face test.
std::shared_ptr<zorl::shader> a_shader()
{
    return std::make_shared<zorl::shader>("", "", zorl::shader::source_strings);
}

// Sends the matrix through a scratch list and the same describe call, so expected and actual
// numbers are formatted alike and can be compared as text.
std::string mat4_line(const char* name, const glm::mat4& m)
{
    zorl::draw_list list;
    list.set_mat4(name, m);
    return zorl::test::describe(list).front();
}

// The vertex array and index buffer ids are handed out by GL at run time, so they are read from
// the mesh instead of being written into the expected text.
std::string draw_line(const zorl::mesh_3d& mesh, int primitive, int count)
{
    return "draw_elements " + std::to_string(primitive) + " " + std::to_string(mesh.vertex_array()) + " " +
        std::to_string(mesh.index_buffer()) + " " + std::to_string(count) + " 1";
}

// A new list for each call means the lines belong to one draw only, and two calls on the same
// object can be compared.
strings recorded(zorl::render_object_3d& object, const zorl::draw_context& context = {})
{
    zorl::draw_list list;
    object.draw(list, context);
    return zorl::test::describe(list);
}

bool contains(const strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind with position 0 matches only at the start of a line. The command name is part of the
// prefix, so "set_vec4 u_sheen" does not count the "set_float u_sheen_tint" lines.
long count_of(const strings& lines, const std::string& prefix)
{
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// The surface block of an untextured draw with a default material in a default frame.
const strings default_surface = {
    "set_int u_texture_enabled 0",
    "set_vec3 u_material.ambient 1 1 1",
    "set_vec3 u_material.diffuse 1 1 1",
    "set_vec3 u_material.specular 1 1 1",
    "set_float u_material.shininess 4",
    "set_float u_material.dissolve 1",
    "set_int u_material.accept_light 1",
    "set_float u_material.fog_limit 1",
    "set_float u_waves 0",
    "set_int u_lighting_enabled 1",
    "set_int u_point_lighting_enabled 1",
    // What the sun gives the surface: the default sun, straight down, on white.
    "set_vec3 u_sun_ambient 1 1 1",
    "set_vec3 u_sun_diffuse 1 1 1",
    "set_vec3 u_sun_specular 1 1 1",
    "set_vec3 u_to_sun 0 -1 0",
    "set_float u_terrain_extent 0",
    "set_mat4 u_light_space mat4 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
    "set_int u_shadows_enabled 0",
    "set_int u_shadow_map 12",
    "set_float u_shadow_softness 1",
};

// A null mesh is a valid state for both kinds of instance: drawing records nothing at all, not
// even the shader or polygon mode, and the radius is 0.
TEST(mesh_instance_3d, without_a_mesh_records_nothing)
{
    zorl::mesh_instance_3d empty(nullptr);
    EXPECT_TRUE(recorded(empty).empty());
    EXPECT_EQ(empty.bounding_radius(), 0.0f);
    EXPECT_FALSE(empty.is_transparent());
    auto glass = std::make_shared<zorl::material>();
    glass->set_dissolve(0.5f);
    empty.set_material(glass);
    EXPECT_TRUE(empty.is_transparent()); // its own material still counts

    zorl::multimesh_instance_3d nothing(nullptr);
    EXPECT_TRUE(nothing.drawable_children().empty());
    EXPECT_EQ(nothing.bounding_radius(), 0.0f);
    EXPECT_TRUE(recorded(nothing).empty());
}

// Pins the order for an opaque object: polygon mode, program, surface block, skinning switch,
// model matrix, draw. There are no blend, depth mask or sheen lines, since the defaults need none.
// A new uniform in the draw path has to be added here or to default_surface.
TEST_F(gl_mesh_instance_3d, a_plain_draw_is_this_exact_sequence)
{
    auto mesh = square();
    zorl::mesh_instance_3d instance(mesh);
    instance.set_shader(a_shader());
    instance.set_position({1, 2, 3});
    strings expected = {"polygon_mode 1032 6914", "use_shader shader"};
    expected.insert(expected.end(), default_surface.begin(), default_surface.end());
    expected.push_back("set_int u_skinning_enabled 0");
    expected.push_back(mat4_line("u_model", instance.model_matrix()));
    expected.push_back(draw_line(*mesh, GL_TRIANGLES, 6));
    EXPECT_EQ(recorded(instance), expected);
    EXPECT_FALSE(instance.is_transparent());

    // A missing program does not stop the draw; the null is passed on in the list.
    instance.set_shader(nullptr); // recorded as it is
    EXPECT_EQ(recorded(instance)[1], "use_shader null");
}

// A derived drawable's own uniforms come after the material setup.
class hooked : public zorl::mesh_instance_3d {
public:
    using mesh_instance_3d::mesh_instance_3d;
    // A recognisable value that marks where the hook runs: after the blend and depth settings,
    // before the object's fog limit, the sheen and the draw. A derived class can therefore
    // override material uniforms, but not those two effects.
    void push_uniforms(zorl::draw_list& list, const zorl::draw_context&) override { list.set_float("u_hook", 1.0f); }
};

// Turns on the optional steps together to pin their order and their clean-up. After the draw,
// sheen, depth mask and blend mode are put back in the reverse of the order they were set, so the
// next object starts from the plain state.
TEST_F(gl_mesh_instance_3d, a_transparent_sheened_fogged_draw_is_this_exact_sequence)
{
    auto mesh = square();
    const unsigned char white[4] = {255, 255, 255, 255};
    auto texture = std::make_shared<zorl::texture>(white, 1, 1, 4, false, 0);
    // Same vertices and indices as the square, now with a texture, which adds the bind_texture
    // line and sets u_texture_enabled to 1.
    auto textured = std::make_shared<zorl::mesh_3d>(mesh->vertices(), mesh->indices(), texture);
    hooked instance(textured);
    auto glass = std::make_shared<zorl::material>();
    glass->set_dissolve(0.5f);
    glass->set_blend_mode(1);
    glass->set_fog_limit(0.7f);
    glass->set_accept_light(false);
    instance.set_material(glass);
    // Lower than the material's 0.7, so the uniform is sent twice: 0.7 with the material, then 0.4
    // for the object. The later value is the one the draw uses.
    instance.set_fog_limit(0.4f);
    // Colour and strength travel in one vec4, (1, 0.8, 0.2, 0.5), and the tint of 0.3 in its own
    // float.
    instance.set_sheen({1.0f, 0.8f, 0.2f}, 0.5f, 0.3f);
    instance.set_render_mode(GL_LINE);
    instance.set_primitive(GL_LINES);

    zorl::draw_context context;
    // The frame asks for shadows, yet the expected lines for this unlit surface still hold
    // u_shadows_enabled 0.
    context.shadows_enabled = true;
    const strings expected = {
        "polygon_mode 1032 6913",
        "use_shader null",
        "set_int u_texture_enabled 1",
        "bind_texture texture 0",
        "set_vec3 u_material.ambient 1 1 1",
        "set_vec3 u_material.diffuse 1 1 1",
        "set_vec3 u_material.specular 1 1 1",
        "set_float u_material.shininess 4",
        "set_float u_material.dissolve 0.5",
        "set_int u_material.accept_light 0",
        "set_float u_material.fog_limit 0.7",
        "set_float u_waves 0",
        "set_int u_lighting_enabled 0",
        "set_int u_point_lighting_enabled 0",
        // Unlit: the surface's own colour, nothing of the sun.
        "set_vec3 u_sun_ambient 1 1 1",
        "set_vec3 u_sun_diffuse 0 0 0",
        "set_vec3 u_sun_specular 0 0 0",
        "set_vec3 u_to_sun 0 -1 0",
        "set_float u_terrain_extent 0",
        "set_mat4 u_light_space mat4 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
        "set_int u_shadows_enabled 0",
        "set_int u_shadow_map 12",
        "set_float u_shadow_softness 1",
        "set_int u_skinning_enabled 0",
        mat4_line("u_model", glm::mat4(1.0f)),
        "blend_mode 1",
        "depth_mask false",
        "set_float u_hook 1",
        "set_float u_material.fog_limit 0.4",
        "set_vec4 u_sheen 1 0.8 0.2 0.5",
        "set_float u_sheen_tint 0.3",
        draw_line(*textured, GL_LINES, 6),
        "set_vec4 u_sheen 0 0 0 0",
        "set_float u_sheen_tint 0",
        "depth_mask true",
        "blend_mode 0",
    };
    EXPECT_EQ(recorded(instance, context), expected);
    EXPECT_TRUE(instance.is_transparent());
}

// Each row sets up one mix of own material, mesh material, fog limit and sheen, then counts lines
// instead of comparing whole sequences, so the rows do not depend on unrelated uniforms.
TEST_F(gl_mesh_instance_3d, material_and_effect_cases)
{
    // The fog limit of 0.7 lies between the 0.4 and 0.9 used by the rows, so both sides of the
    // comparison with the object's limit are covered.
    auto with_dissolve = [](float dissolve) {
        auto m = std::make_shared<zorl::material>();
        m->set_dissolve(dissolve);
        m->set_fog_limit(0.7f);
        return m;
    };
    struct row {
        const char* what;
        std::shared_ptr<zorl::material> own, mesh_material;
        float fog_limit, sheen;
        bool transparent;
        // One fog line comes from the material block, and a second appears once the object's limit
        // is below 1. Sheen gives two lines: set before the draw, cleared after it.
        long fog_lines, sheen_lines;
        const char* blend; // the blend line before the draw, or empty
    };
    const row rows[] = {
        {"dissolve exactly 1", with_dissolve(1.0f), nullptr, 1.0f, 0.0f, false, 1, 0, ""},
        {"mesh material decides without an own one", nullptr, with_dissolve(0.5f), 1.0f, 0.0f, true, 1, 0,
         "blend_mode 2"},
        {"own material replaces the mesh's", with_dissolve(1.0f), with_dissolve(0.5f), 1.0f, 0.0f, false, 1, 0, ""},
        {"object fog limit below the material's", with_dissolve(1.0f), nullptr, 0.4f, 0.0f, false, 2, 0, ""},
        {"object fog limit above the material's", with_dissolve(1.0f), nullptr, 0.9f, 0.0f, false, 2, 0, ""},
        {"sheen on", nullptr, nullptr, 1.0f, 0.5f, false, 1, 2, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto mesh = square();
        if (r.mesh_material)
            mesh->set_material(r.mesh_material);
        zorl::mesh_instance_3d instance(mesh);
        // A null own material leaves the decision to the mesh's material; a non-null one replaces
        // it entirely, even when the mesh's is see-through and its own is not.
        instance.set_material(r.own);
        instance.set_fog_limit(r.fog_limit);
        instance.set_sheen({1, 1, 1}, r.sheen, 0.0f);
        const strings lines = recorded(instance);
        EXPECT_EQ(instance.is_transparent(), r.transparent);
        EXPECT_EQ(count_of(lines, "set_float u_material.fog_limit"), r.fog_lines);
        EXPECT_EQ(count_of(lines, "set_vec4 u_sheen"), r.sheen_lines);
        // Two lines for a transparent draw: the material's mode before it and mode 0 after it. The
        // depth mask pairs false with true in the same way.
        EXPECT_EQ(count_of(lines, "blend_mode"), r.transparent ? 2 : 0);
        EXPECT_EQ(count_of(lines, "depth_mask"), r.transparent ? 2 : 0);
        if (*r.blend) {
            EXPECT_TRUE(contains(lines, r.blend));
        }
    }

    // The object's limit is sent only when it is the smaller.
    auto mesh = square();
    mesh->set_material(with_dissolve(1.0f));
    zorl::mesh_instance_3d instance(mesh);
    instance.set_fog_limit(0.9f);
    const strings lines = recorded(instance);
    // Both lines hold 0.7: the material's own, and the object's step, which sends the smaller of
    // 0.9 and 0.7.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "set_float u_material.fog_limit 0.7"), 2);
}

TEST_F(gl_mesh_instance_3d, bounding_radii)
{
    auto mesh = square(std::sqrt(2.0f)); // corners 2 from the origin
    zorl::mesh_instance_3d instance(mesh);
    // The largest scale by absolute value counts, so -3 acts as 3 and the radius is 2 * 3 = 6.
    // Using the signed maximum, 1, would give a sphere too small for the stretched mesh.
    instance.set_scale({1, -3, 0.5f});
    EXPECT_FLOAT_EQ(instance.bounding_radius(), 6.0f);

    auto group = std::make_shared<zorl::multimesh_3d>();
    group->meshes() = {square(0.5f), nullptr, mesh};
    zorl::multimesh_instance_3d model(group);
    model.set_scale({1, -3, 0.5f});
    // The largest mesh alone has radius 6 under this scale; the group reports 8.1, which is 1.35
    // times that. The null entry in the list does no harm.
    EXPECT_FLOAT_EQ(model.bounding_radius(), 8.1f);

    auto only_null = std::make_shared<zorl::multimesh_3d>();
    only_null->meshes() = {nullptr};
    EXPECT_EQ(zorl::multimesh_instance_3d(only_null).bounding_radius(), 0.0f);
}

// Follows settings from the model down to its parts. They are set on the model after the parts
// exist, so the checks prove that its setters pass them on and that a draw of the model runs
// through the parts.
TEST_F(gl_mesh_instance_3d, a_multimesh_instance_draws_its_parts_with_its_own_settings)
{
    auto group = std::make_shared<zorl::multimesh_3d>();
    group->meshes() = {square(1), square(2), nullptr, square(3)};
    auto model = std::make_shared<zorl::multimesh_instance_3d>(group);
    const zorl::drawable_set parts = model->drawable_children();
    // The null mesh gets a part as well, so there are 4 parts but only 3 draws.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(model->children().size(), 4u);

    auto shader = a_shader();
    model->set_shader(shader);
    model->set_position({0, 5, 0});
    model->set_sheen({0, 1, 0}, 0.25f, 0.5f);
    model->set_fog_limit(0.5f);

    zorl::draw_list list;
    model->draw(list, {});
    const strings lines = zorl::test::describe(list);

    // One draw per part with a mesh, in the drawable set's order.
    strings expected_draws, actual_draws;
    for (const auto& part : parts) {
        // The set holds base class pointers, and mesh() is needed to work out the expected draw
        // line.
        auto* instance = dynamic_cast<zorl::mesh_instance_3d*>(part.get());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->shader(), shader);
        EXPECT_EQ(instance->sheen_strength(), 0.25f);
        EXPECT_EQ(instance->fog_limit(), 0.5f);
        if (instance->mesh())
            expected_draws.push_back(draw_line(*instance->mesh(), GL_TRIANGLES, 6));
    }
    for (const std::string& line : lines)
        if (line.rfind("draw_elements", 0) == 0)
            actual_draws.push_back(line);
    EXPECT_EQ(actual_draws, expected_draws);
    // The three drawn parts use the model's own matrix, so moving the model to y = 5 moves them
    // with it.
    EXPECT_EQ(count_of(lines, mat4_line("u_model", model->model_matrix())), 3);
    EXPECT_EQ(count_of(lines, "set_vec4 u_sheen 0 1 0 0.25"), 3);
    // Counts only the lines with the object's 0.5. The material blocks send 1, which this prefix
    // does not match.
    EXPECT_EQ(count_of(lines, "set_float u_material.fog_limit 0.5"), 3);

    // set_material reaches every part; transparency asks only the model's own.
    auto glass = std::make_shared<zorl::material>();
    glass->set_dissolve(0.5f);
    (*parts.begin())->set_material(glass);
    // One part is now glass, but the model does not look into its parts. Only a material set on
    // the model itself changes the answer.
    EXPECT_FALSE(model->is_transparent());
    auto shared = std::make_shared<zorl::material>();
    model->set_material(shared);
    for (const auto& part : parts)
        EXPECT_EQ(part->material(), shared);
    model->set_material(glass);
    EXPECT_TRUE(model->is_transparent());
}

// A part that takes its siblings out of the model when it is given a material.
class jealous_part : public zorl::mesh_instance_3d {
public:
    // The back pointer is weak so that a part does not keep its own model alive.
    explicit jealous_part(std::weak_ptr<zorl::render_object_3d> model)
        : mesh_instance_3d(nullptr)
        , model_(std::move(model))
    {
    }
    void set_material(std::shared_ptr<zorl::material> material) override
    {
        // The base call comes first, so this part has stored the material before it starts to take
        // its siblings out.
        mesh_instance_3d::set_material(std::move(material));
        if (auto model = model_.lock())
            for (const auto& other : model->drawable_children())
                if (other.get() != this)
                    model->remove_child(other);
    }

private:
    std::weak_ptr<zorl::render_object_3d> model_;
};

// The first part to receive the material removes the other two from the model. A walk over the
// live set would then miss them or use a broken iterator, so set_material must settle which parts
// to visit before it calls the first one.
TEST(multimesh_instance_3d, set_material_reaches_every_part_it_had_even_when_parts_change_the_set)
{
    auto model = std::make_shared<zorl::multimesh_instance_3d>(nullptr);
    // Keeps the parts alive after they leave the model, so their materials can still be read at
    // the end.
    std::vector<std::shared_ptr<jealous_part>> parts;
    for (int i = 0; i < 3; ++i) {
        parts.push_back(std::make_shared<jealous_part>(model));
        model->add_child(parts.back());
    }
    auto material = std::make_shared<zorl::material>();
    model->set_material(material);
    for (const auto& part : parts)
        EXPECT_EQ(part->material(), material);
}

TEST_F(gl_mesh_instance_3d, a_multimesh_instance_gives_new_parts_its_settings_when_built)
{
    auto group = std::make_shared<zorl::multimesh_3d>();
    group->meshes() = {square(), square()};
    zorl::multimesh_instance_3d model(group);
    group->meshes().push_back(square()); // later changes to the list make no parts
    EXPECT_EQ(model.drawable_children().size(), 2u);
    // Visibility and render layer are set after construction and must reach both parts, just as
    // shader, sheen and fog limit do.
    model.set_visible(false);
    model.set_render_layer(2);
    for (const auto& part : model.drawable_children()) {
        EXPECT_FALSE(part->visible());
        EXPECT_EQ(part->render_layer(), 2);
    }
}

} // namespace

namespace {

// The back_faces_hidden of the one draw the object records.
bool back_faces_hidden(zorl::render_object_3d& object, const zorl::draw_context& context)
{
    // Searches the commands for the first draw. The kind is tested before std::get, which throws
    // if the payload holds another type.
    zorl::draw_list list;
    object.draw(list, context);
    for (const zorl::draw_command& command : list.commands())
        if (command.kind == zorl::draw_kind::draw_elements)
            return std::get<zorl::draw_args>(command.payload).back_faces_hidden;
    // Without this, an object that drew nothing would pass the cases that expect false.
    ADD_FAILURE() << "no draw recorded";
    return false;
}

// A closed box seen from (0, 0, eye_z), near plane 0.1.
zorl::draw_context looking_from(float eye_z)
{
    // Looks along -z with a field of view of 1 radian. The near plane lies 0.1 ahead of the eye,
    // so eye_z = 5 puts it at z = 4.9.
    zorl::draw_context context;
    context.view = glm::lookAt(glm::vec3(0, 0, eye_z), glm::vec3(0, 0, eye_z - 1), glm::vec3(0, 1, 0));
    context.projection = glm::perspective(1.0f, 1.0f, 0.1f, 100.0f);
    context.eye_position = {0, 0, eye_z};
    // Projection times view takes world points to clip space, so the frustum is in world space. It
    // is built last because it needs both matrices, and the three view fields must describe the
    // same eye.
    context.frustum = zorl::frustum(context.projection * context.view);
    return context;
}

// Back faces may be skipped only if nobody could see them. The first two cases and the last meet
// the conditions; the others each break one, so a failure names the condition that was lost.
TEST_F(gl_mesh_instance_3d, a_draw_hides_its_back_faces_only_when_closed_opaque_solid_and_wholly_before_the_eye)
{
    // The program declares itself solid through this marker in its second source.
    auto solid = std::make_shared<zorl::shader>("", "// ZORL_SOLID_SURFACE", zorl::shader::source_strings);
    // The two texels differ only in alpha, 128 against 255, so the texture cases turn on
    // see-through texels and not on merely having a texture.
    const unsigned char see_through[4] = {255, 255, 255, 128}, full[4] = {255, 255, 255, 255};
    auto veiled = std::make_shared<zorl::texture>(see_through, 1, 1, 4, false, 0);
    auto painted = std::make_shared<zorl::texture>(full, 1, 1, 4, false, 0);
    auto box = zorl::test::box_mesh({1, 1, 1});
    // Reuses the box's vertices and indices, so the texture is the only difference from the plain
    // box.
    auto painted_box = std::make_shared<zorl::mesh_3d>(box->vertices(), box->indices(), painted);
    auto veiled_box = std::make_shared<zorl::mesh_3d>(box->vertices(), box->indices(), veiled);

    struct case_ {
        const char* name;
        std::shared_ptr<zorl::mesh_3d> mesh;
        float eye_z;
        bool hidden;
        // A plain function pointer, so the lambdas in the table cannot capture; what they need
        // comes in as arguments.
        void (*change)(zorl::mesh_instance_3d&, const std::shared_ptr<zorl::shader>&);
    };
    using change = void (*)(zorl::mesh_instance_3d&, const std::shared_ptr<zorl::shader>&);
    const change none = [](zorl::mesh_instance_3d&, const std::shared_ptr<zorl::shader>&) {};
    const case_ cases[] = {
        {"a box in front of the eye", box, 5.0f, true, none},
        {"an opaque texture", painted_box, 5.0f, true, none},
        {"a texture with see-through texels", veiled_box, 5.0f, false, none},
        {"the eye inside the box", box, 0.2f, false, none},
        {"the near plane through the box", box, 0.65f, false, none},
        {"an open mesh", square(0.5f), 5.0f, false, none},
        {"see-through", box, 5.0f, false,
         [](zorl::mesh_instance_3d& i, const std::shared_ptr<zorl::shader>&) {
             auto glass = std::make_shared<zorl::material>();
             // Through a half dissolved surface the far side shows, so its back faces have to be
             // drawn.
             glass->set_dissolve(0.5f);
             i.set_material(glass);
         }},
        {"drawn as lines", box, 5.0f, false,
         [](zorl::mesh_instance_3d& i, const std::shared_ptr<zorl::shader>&) { i.set_render_mode(GL_LINE); }},
        {"mirrored", box, 5.0f, false,
         [](zorl::mesh_instance_3d& i, const std::shared_ptr<zorl::shader>&) {
             // A negative scale on one axis reverses the winding of the triangles. Hiding back
             // faces would then drop the ones that face the viewer.
             i.set_scale({-1, 1, 1});
         }},
        {"a program that is not solid", box, 5.0f, false,
         [](zorl::mesh_instance_3d& i, const std::shared_ptr<zorl::shader>&) { i.set_shader(a_shader()); }},
        {"turned and grown", box, 8.0f, true,
         [](zorl::mesh_instance_3d& i, const std::shared_ptr<zorl::shader>&) {
             // Rotation and uneven positive scales keep the winding, so hiding is still allowed.
             // The eye stands at 8 instead of 5 because the box is up to three times larger.
             i.set_rotation({30, 40, 50});
             i.set_scale({2, 3, 2});
         }},
    };
    for (const case_& c : cases) {
        zorl::mesh_instance_3d instance(c.mesh);
        // Set before the case's change runs, so the case with another program can replace it.
        instance.set_shader(solid);
        c.change(instance, solid);
        EXPECT_EQ(back_faces_hidden(instance, looking_from(c.eye_z)), c.hidden) << c.name;
    }
}

} // namespace
