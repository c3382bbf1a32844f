/*
 * Lets an emitter record into a draw_list and reads the commands back, so the checks are on
 * uniforms, states and instance counts and not on a picture. Small helpers find a uniform by name
 * or the instanced draw's count, and an empty result means that it was not recorded. The
 * draw_context brings in the frame time, the matrices and the eye position. Drawing a shown,
 * non-empty emitter moves its clock on, so the number of draws on one emitter decides the time
 * expected.
 */
#include "engine/scene/particle_emitter.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "tests/support/draw_list_text.h"
#include "tests/support/gl_test.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <optional>

namespace {

using strings = std::vector<std::string>;

// Recording builds the shared quad and program, so these need a context.
// Every emitter shares one program, made on first use and kept for the process.
class gl_particle_emitter : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        allow_cached_gpu_objects();
    }
};

// Returns the first match as a pointer into the list, so it must be used before the list is
// cleared or destroyed; uniform_of copies the value out.
const zorl::uniform_value* find_uniform(const zorl::draw_list& list, const std::string& name)
{
    for (const zorl::draw_command& c : list.commands())
        if (const auto* u = std::get_if<zorl::uniform_value>(&c.payload); u && u->name == name)
            return u;
    return nullptr;
}

template <class T>
std::optional<T> uniform_of(const zorl::draw_list& list, const std::string& name)
{
    const zorl::uniform_value* u = find_uniform(list, name);
    if (!u)
        return std::nullopt;
    // Throws if the uniform was recorded with another type, so a wrong type fails the test and is
    // not taken for a missing uniform.
    return std::get<T>(u->value);
}

// The instance count of the list's one instanced draw; nullopt when none was recorded.
std::optional<std::uint64_t> instances(const zorl::draw_list& list)
{
    for (const zorl::draw_command& c : list.commands())
        if (c.kind == zorl::draw_kind::draw_instanced)
            return std::get<zorl::draw_args>(c.payload).instance_count;
    return std::nullopt;
}

// Steps such as 0.25 and 0.5 are exact in binary, so summed clock values can be compared with
// EXPECT_EQ.
zorl::draw_context frame(float seconds = 0.25f)
{
    zorl::draw_context context;
    context.frame_seconds = seconds;
    return context;
}

// The default emitter's whole recording, matrices by name only.
TEST_F(gl_particle_emitter, records_its_uniforms_blend_and_one_instanced_draw_in_order)
{
    zorl::particle_emitter emitter;
    emitter.set_position({1, 2, 3});
    zorl::draw_context context = frame();
    context.view = glm::mat4(2.0f);
    zorl::draw_list list;
    emitter.draw(list, context);
    strings lines = zorl::test::describe(list);
    ASSERT_EQ(lines.size(), 24u);
    for (std::size_t i : {1u, 2u, 3u})
        lines[i] = lines[i].substr(0, lines[i].find(" mat4"));
    // Only the start and the last two numbers of this line are fixed; what stands between is left
    // unchecked. The 48 is the instance count and agrees with u_count below.
    ASSERT_EQ(lines[21].rfind("draw_instanced 4 ", 0), 0u) << lines[21];
    EXPECT_EQ(lines[21].substr(lines[21].size() - 5), " 6 48");
    lines[21] = "draw";
    // The order matters at the end: blending is set and depth writes are switched off before the
    // draw, and both are put back after it so that they do not carry over into later draws. The
    // path count is sent as 0 even without a path.
    const strings expected = {
        "use_shader shader",
        "set_mat4 u_model",
        "set_mat4 u_view",
        "set_mat4 u_projection",
        "set_float u_time 0.25",
        "set_float u_lifetime 1.1",
        "set_float u_speed 1",
        "set_float u_size 0.18",
        "set_float u_radius 0.1",
        "set_vec3 u_span 0 0 0",
        "set_int u_path_count 0",
        "set_int u_count 48",
        "set_int u_style 0",
        "set_int u_once 0",
        "set_float u_births 0",
        "set_vec3 u_born 1 0.75 0.25",
        "set_vec3 u_dying 0.9 0.15 0.05",
        "set_float u_intensity 1",
        "set_int u_dark 0",
        "blend_mode 1",
        "depth_mask false",
        "draw",
        "depth_mask true",
        "blend_mode 0",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(uniform_of<glm::mat4>(list, "u_model"), emitter.model_matrix());
    EXPECT_EQ(uniform_of<glm::mat4>(list, "u_view"), context.view);
}

TEST_F(gl_particle_emitter, a_dark_emitter_is_alpha_blended)
{
    zorl::particle_emitter emitter;
    emitter.set_dark(true);
    zorl::draw_list list;
    emitter.draw(list, frame());
    const strings lines = zorl::test::describe(list);
    EXPECT_EQ(lines[18], "set_int u_dark 1");
    EXPECT_EQ(lines[19], "blend_mode 2");
    EXPECT_EQ(lines.back(), "blend_mode 0");
}

// Thinning from the eye: every particle near by, a fifth at 60, none beyond, at least one.
TEST_F(gl_particle_emitter, thinning_by_distance_sets_the_instance_count_and_u_count)
{
    struct row {
        std::uint64_t count;
        float distance;
        std::optional<std::uint64_t> drawn;
    };
    // The numbers fit a fraction falling in a straight line from 1 at 15 to 0.2 at 60, times the
    // count and rounded down: at 37.5 it is 0.6, and 0.6 * 48 = 28.8 gives 28; at 60, 9.6 gives 9.
    // For 2 particles at 59 this would be 0, which is raised to 1.
    const row rows[] = {
        {48, 0.0f, 48}, {48, 10.0f, 48}, {48, 15.0f, 48}, {48, 37.5f, 28}, {48, 60.0f, 9}, {48, 60.01f, std::nullopt},
        {2, 59.0f, 1},
    };
    for (const row& r : rows) {
        zorl::particle_emitter emitter;
        emitter.set_count(r.count);
        emitter.set_thinning(true);
        emitter.set_position({3, 1, -2});
        zorl::draw_context context = frame();
        // (0.6, 0, 0.8) has length 1, so the eye ends up r.distance away from the emitter.
        context.eye_position = glm::vec3(3, 1, -2) + glm::vec3(0.6f, 0.0f, 0.8f) * r.distance;
        zorl::draw_list list;
        emitter.draw(list, context);
        EXPECT_EQ(instances(list), r.drawn) << "distance " << r.distance;
        if (r.drawn) {
            // The shader is told the thinned number, not the one given to set_count.
            EXPECT_EQ(uniform_of<std::int32_t>(list, "u_count"), std::int32_t(*r.drawn));
        } else {
            EXPECT_TRUE(list.commands().empty());
        }
    }

    // An emitter hung on a bone is drawn from an explicit matrix: the distance is
    // taken from where that matrix puts it, not from its stored position.
    for (const auto& [eye, drawn] : {std::pair{glm::vec3(100, 0, 10), std::optional<std::uint64_t>(48)},
                                     std::pair{glm::vec3(3, 1, -2), std::optional<std::uint64_t>()}}) {
        zorl::particle_emitter hung;
        hung.set_count(48);
        hung.set_thinning(true);
        hung.set_position({3, 1, -2});
        // The first eye is 10 from (100, 0, 0) but about 98 from the stored position, so measuring
        // from the latter would drop the draw. The second eye sits on the stored position, about
        // 97 from where the matrix puts the emitter, and nothing is drawn.
        hung.set_model_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)));
        zorl::draw_context context = frame();
        context.eye_position = eye;
        zorl::draw_list list;
        hung.draw(list, context);
        EXPECT_EQ(instances(list), drawn) << "eye at " << eye.x << "," << eye.y << "," << eye.z;
    }

    // Without thinning the distance does not matter.
    zorl::particle_emitter plain;
    zorl::draw_context far_away = frame();
    far_away.eye_position = {500, 0, 0};
    zorl::draw_list list;
    plain.draw(list, far_away);
    EXPECT_EQ(instances(list), 48u);
}

// The clock advances by the frame's seconds on each draw, also when thinning drops
// the draw; hidden and empty emitters keep theirs.
TEST_F(gl_particle_emitter, its_clock_runs_only_while_it_is_shown)
{
    zorl::particle_emitter emitter;
    emitter.set_thinning(true);
    zorl::draw_list list;
    // The list is cleared first because the lookup returns the first u_time it finds, which would
    // otherwise be an older draw's.
    const auto time_after = [&](const zorl::draw_context& context) {
        list.clear();
        emitter.draw(list, context);
        return uniform_of<float>(list, "u_time");
    };

    EXPECT_EQ(time_after(frame(0.5f)), 0.5f);
    zorl::draw_context beyond = frame(0.25f);
    beyond.eye_position = {100, 0, 0};
    EXPECT_EQ(time_after(beyond), std::nullopt);
    // 0.5, plus 0.25 from the dropped draw, plus 0.25 makes 1.
    EXPECT_EQ(time_after(frame(0.25f)), 1.0f);

    emitter.set_visible(false);
    EXPECT_EQ(time_after(frame(5.0f)), std::nullopt);
    emitter.set_visible(true);
    emitter.set_count(0);
    EXPECT_EQ(time_after(frame(5.0f)), std::nullopt);
    emitter.set_count(3);
    // Changing settings never resets the clock.
    emitter.set_style(6);
    emitter.set_lifetime(4.0f);
    // 1.0 + 0.5: the two 5-second frames, one hidden and one with no particles, were not counted,
    // or this would be 11.5.
    EXPECT_EQ(time_after(frame(0.5f)), 1.5f);
}

TEST_F(gl_particle_emitter, setters_store_lifetime_births_and_particle_speed_as_sent)
{
    struct row {
        float lifetime, births, sent_lifetime, sent_births;
    };
    // A lifetime of zero or less is sent as 0.001 and negative births as 0; the first row's values
    // pass unchanged.
    const row rows[] = {{2.0f, 3.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.001f, 0.0f}, {-2.0f, 0.0f, 0.001f, 0.0f}};
    for (const row& r : rows) {
        zorl::particle_emitter emitter;
        emitter.set_lifetime(r.lifetime);
        emitter.set_once(true, r.births);
        zorl::draw_list list;
        emitter.draw(list, frame());
        EXPECT_EQ(uniform_of<float>(list, "u_lifetime"), r.sent_lifetime);
        EXPECT_EQ(uniform_of<float>(list, "u_births"), r.sent_births);
        EXPECT_EQ(uniform_of<std::int32_t>(list, "u_once"), 1);
    }

    // set_speed is the particles' speed; the object's own movement speed stays.
    zorl::particle_emitter emitter;
    emitter.set_speed(3.0f);
    // Size and intensity are not clamped as the lifetime is: -1 and 0 arrive as given.
    emitter.set_size(-1.0f);
    emitter.set_intensity(0.0f);
    zorl::draw_list list;
    emitter.draw(list, frame());
    EXPECT_EQ(uniform_of<float>(list, "u_speed"), 3.0f);
    EXPECT_EQ(emitter.speed(), 1.0f);
    EXPECT_EQ(uniform_of<float>(list, "u_size"), -1.0f);
    EXPECT_EQ(uniform_of<float>(list, "u_intensity"), 0.0f);

    EXPECT_TRUE(emitter.is_transparent());
    EXPECT_FALSE(emitter.casts_shadow());
    EXPECT_EQ(emitter.bounding_radius(), 0.0f);
}

TEST_F(gl_particle_emitter, a_path_is_sent_as_twelve_points_with_their_length_fractions)
{
    const auto path_of = [](zorl::particle_emitter& emitter) {
        zorl::draw_list list;
        emitter.draw(list, frame());
        // The -1 keeps a missing u_path_count apart from one sent as 0.
        return std::make_pair(uniform_of<std::int32_t>(list, "u_path_count").value_or(-1),
                              uniform_of<std::vector<glm::vec4>>(list, "u_path[0]"));
    };

    zorl::particle_emitter emitter;
    // Segments of 3 and 4 make a length of 7, so the points carry 0, 3/7 and 1 in w. The unused
    // entries up to the twelfth repeat the last point.
    emitter.set_path({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    auto [count, path] = path_of(emitter);
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 12u);
    EXPECT_EQ((*path)[0], glm::vec4(0, 0, 0, 0));
    EXPECT_EQ((*path)[1], glm::vec4(3, 0, 0, 3.0f / 7.0f));
    for (std::size_t i = 2; i < 12; ++i)
        EXPECT_EQ((*path)[i], glm::vec4(3, 4, 0, 1)) << i;

    // Too few points, or no length: no path, count sent as 0.
    for (const std::vector<glm::vec3>& points :
         {std::vector<glm::vec3>{{1, 2, 3}}, std::vector<glm::vec3>{{1, 2, 3}, {1, 2, 3}}, std::vector<glm::vec3>{}}) {
        // The emitter still holds the valid path from before, so this also shows that an unusable
        // one replaces it.
        emitter.set_path(points);
        auto [none, sent] = path_of(emitter);
        EXPECT_EQ(none, 0);
        EXPECT_FALSE(sent);
    }

    // Fifteen points: only the first twelve count.
    std::vector<glm::vec3> long_path;
    for (int i = 0; i < 15; ++i)
        long_path.push_back({float(i), 0, 0});
    emitter.set_path(long_path);
    auto [twelve, kept] = path_of(emitter);
    EXPECT_EQ(twelve, 12);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->back(), glm::vec4(11, 0, 0, 1));
    // The fractions use the length of the kept points, 11, and not the full 14.
    EXPECT_FLOAT_EQ((*kept)[1].w, 1.0f / 11.0f);
}

} // namespace
