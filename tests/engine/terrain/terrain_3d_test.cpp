// The height field: sources, height, normal and slope queries, bounds, ray casts
// and the sculpting brush. A terrain builds its mesh on construction, so these run
// in the GL fixture.
#include "engine/terrain/terrain_3d.h"

#include "engine/scene/camera.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/vertex.h"
#include "tests/support/gl_test.h"

#include <cmath>
#include <random>

namespace {

// Checks the terrain's height field from its sources through to the queries built on it. Heights
// come from sculpted samples, a height function or generated noise, and the tests switch between
// these and compare height, normal, slope and bounds with values worked out by hand. Ray casts are
// also compared with a plain step-by-step march written here, which serves as the definition of a
// correct hit. The brush tests apply strokes one after another to the same samples, so their order
// matters.
class gl_terrain_height : public zorl::test::gl_test {};

// Resolution 2 over 4 units: samples at -2, 0 and 2 on each axis.
std::shared_ptr<zorl::terrain_3d> small_sculpted()
{
    // Samples run along x first, then z, so index 4 is the centre. They lie on the plane 4 + x/2 +
    // 1.5 * z, which makes any height between them easy to work out. The check inside is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    auto t = std::make_shared<zorl::terrain_3d>(2, 4.0f);
    EXPECT_TRUE(t->set_heights({0, 1, 2, //
                                3, 4, 5, //
                                6, 7, 8}));
    return t;
}

// The ray cast exactly as the ground defines it, with no shortcuts: the ray
// parameter starts at 0.35 and grows by 0.35 a step, added each time.
bool reference_raycast(const zorl::terrain_3d& t, const zorl::ray& r, glm::vec3& hit)
{
    // The direction is used as given, not normalised, so the step of 0.35 and the limit of 2000
    // count in multiples of its length.
    const glm::vec3 o = r.origin, d = r.direction;
    bool above = o.y >= t.height_at(o.x, o.z);
    float lo = 0.0f, hi = 0.0f, previous = 0.0f;
    for (float s = 0.35f;; s += 0.35f) {
        // Reaching the limit without a crossing is a miss, after roughly 5700 steps.
        if (s >= 2000.0f)
            return false;
        const bool now = o.y + s * d.y >= t.height_at(o.x + s * d.x, o.z + s * d.z);
        // Only a change from above to below counts. A ray that starts underground has to come out
        // first, and coming out is not a hit.
        if (!now && above) {
            lo = previous;
            hi = s;
            break;
        }
        above = now;
        previous = s;
    }
    // Throughout the halving lo stays on the above side and hi on the below side. Twenty rounds
    // shrink the 0.35 bracket to about 3.3e-7.
    for (int k = 0; k < 20; ++k) {
        const float mid = (lo + hi) * 0.5f;
        if (o.y + mid * d.y >= t.height_at(o.x + mid * d.x, o.z + mid * d.z))
            lo = mid;
        else
            hi = mid;
    }
    const float s = (lo + hi) * 0.5f;
    // Only the first crossing is judged. If it lies outside the square the answer is a miss, with
    // no search for a later one, and hit is left unwritten.
    if (!t.contains(o.x + s * d.x, o.z + s * d.z))
        return false;
    hit = o + s * d;
    return true;
}

TEST_F(gl_terrain_height, construction_clamps_and_sizes_the_samples)
{
    // Both values are below their minimum and are raised to 1. One cell then needs two samples per
    // side, one at each end.
    auto t = std::make_shared<zorl::terrain_3d>(0, 0.5f);
    EXPECT_EQ(t->resolution(), 1);
    EXPECT_EQ(t->size(), 1.0f);
    EXPECT_EQ(t->samples_per_side(), 2);
    EXPECT_FALSE(t->has_ground());

    auto s = small_sculpted();
    EXPECT_TRUE(s->sculpted());
    // Resolution 2 needs exactly 3 * 3 = 9 values, so one too few and one too many are both
    // refused.
    EXPECT_FALSE(s->set_heights(std::vector<float>(8, 1.0f)));
    EXPECT_FALSE(s->set_heights(std::vector<float>(10, 1.0f)));
    EXPECT_EQ(s->heights()[4], 4.0f) << "a refused vector keeps the old samples";
    EXPECT_TRUE(s->set_heights(std::vector<float>(9, 1.0f)));
    s->clear_heights();
    EXPECT_FALSE(s->sculpted());
    EXPECT_FALSE(s->has_ground());
}

TEST_F(gl_terrain_height, heights_from_samples)
{
    auto t = small_sculpted();
    t->set_position({10.0f, 100.0f, -20.0f});
    struct {
        float x, z, height; // local
    } const cases[] = {
        {-2, -2, 0},    {0, 0, 4},     {2, 2, 8},  {2, -2, 2},  // at samples
        {-1, -2, 0.5f}, {0, -1, 2.5f}, {1, 1, 6},               // between them
        {-9, -9, 0},    {9, 0, 5},     {0, 50, 7}, {30, 30, 8}, // beyond the square: the nearest border
    };
    // sample_heights takes local coordinates and leaves out the terrain's own height, while
    // height_at takes world ones and adds it. Local (1, 1) gives 6 from the first and, asked at
    // (11, -19), 106 from the second.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(t->sample_heights(c.x, c.z), c.height) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(t->height_at(c.x + 10.0f, c.z - 20.0f), c.height + 100.0f) << c.x << "," << c.z;
    }
    // Coordinates that are not finite give 0, unlike finite ones beyond the square, which take the
    // nearest border height.
    EXPECT_EQ(t->sample_heights(NAN, 0.0f), 0.0f);
    EXPECT_EQ(t->sample_heights(0.0f, INFINITY), 0.0f);
    // World (11, -19) is local (1, 1), so the height is 6 + 100. The y passed in is ignored.
    EXPECT_EQ(t->on_ground({11.0f, -5.0f, -19.0f}), glm::vec3(11.0f, 106.0f, -19.0f));
}

TEST_F(gl_terrain_height, normals_and_slopes)
{
    // With no height source the ground is level at the terrain's own y.
    auto t = std::make_shared<zorl::terrain_3d>(16, 32.0f);
    t->set_position({0.0f, 7.0f, 0.0f});
    EXPECT_FLOAT_EQ(t->height_at(3.0f, 4.0f), 7.0f);
    EXPECT_EQ(t->normal_at(3.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(t->slope_at(3.0f, 4.0f), 0.0f);

    // The slope is the arctangent of the length of (rise_x, rise_z): for 1 and 1 that is
    // atan(1.4142), or 54.7356 degrees.
    struct {
        float rise_x, rise_z, slope; // height = rise_x * x + rise_z * z
    } const planes[] = {
        {0.0f, 0.0f, 0.0f},      {std::tan(30.0f * 0.017453292f), 0.0f, 30.0f},
        {0.0f, -1.0f, 45.0f},    {1.0f, 1.0f, 54.7356f},
        {50.0f, 0.0f, 88.8542f},
    };
    for (const auto& p : planes) {
        t->set_height_function([&](float x, float z) { return p.rise_x * x + p.rise_z * z; });
        const glm::vec3 n = t->normal_at(1.0f, -2.0f);
        // The normal of a plane leans away from the rise: rise_z of -1 gives (0, 0.707, 0.707)
        // once normalised.
        const glm::vec3 expected = glm::normalize(glm::vec3(-p.rise_x, 1.0f, -p.rise_z));
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
        EXPECT_NEAR(n.x, expected.x, 1e-4f);
        EXPECT_NEAR(n.z, expected.z, 1e-4f);
        EXPECT_NEAR(t->slope_at(1.0f, -2.0f), p.slope, 1e-2f);
    }
}

TEST_F(gl_terrain_height, sources_switch_in_order)
{
    auto t = std::make_shared<zorl::terrain_3d>(4, 8.0f);
    t->set_height_function([](float x, float) { return x; });
    EXPECT_FALSE(t->sculpted());
    EXPECT_TRUE(t->has_ground());
    t->bake_heights();
    ASSERT_TRUE(t->sculpted());
    // Five samples per side, 2 units apart, start at x = -4, so index 4 ends the first row at x =
    // 4.
    EXPECT_EQ(t->heights()[0], -4.0f);
    EXPECT_EQ(t->heights()[4], 4.0f);
    EXPECT_TRUE(t->set_heights(std::vector<float>(25, 9.0f)));
    EXPECT_EQ(t->height_at(1.0f, 1.0f), 9.0f) << "samples win over the function";
    t->bake_heights();
    EXPECT_EQ(t->heights(), std::vector<float>(25, 9.0f)) << "baking keeps sculpted samples";
    t->clear_heights();
    EXPECT_EQ(t->height_at(1.0f, 1.0f), 1.0f) << "and the function comes back";

    zorl::terrain_noise noise;
    noise.seed = 4;
    // Setting noise replaces the height function as the source, and setting a function afterwards
    // turns generation off again.
    t->set_noise(noise);
    EXPECT_TRUE(t->generated());
    EXPECT_EQ(t->noise().seed, 4);
    t->set_height_function([](float, float) { return 2.0f; });
    EXPECT_FALSE(t->generated());
}

TEST_F(gl_terrain_height, generated_ground_is_flat_at_the_centre_and_the_edges)
{
    auto t = std::make_shared<zorl::terrain_3d>(64, 128.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 10.0f;
    // The ground is flat out to 20 and the noise is fully in by 20 + 12 = 32. The edge fade takes
    // the last 10 units before the border at 64, so the ring at 40 lies between both fades.
    noise.flat_radius = 20.0f;
    noise.flat_falloff = 12.0f;
    noise.edge_falloff = 10.0f;
    t->set_noise(noise);

    float inner = 0.0f, ring = 0.0f;
    for (int a = 0; a < 360; a += 5) {
        const float c = std::cos(a * 0.017453292f), s = std::sin(a * 0.017453292f);
        for (float r : {0.0f, 5.0f, 19.9f})
            inner = std::max(inner, std::abs(t->height_at(r * c, r * s)));
        // Noise can pass through zero at any one point, so the check uses the largest height
        // around the whole ring.
        ring = std::max(ring, std::abs(t->height_at(40.0f * c, 40.0f * s)));
    }
    EXPECT_EQ(inner, 0.0f);
    EXPECT_GT(ring, 0.5f) << "beyond the falloff the noise is at full height";
    float border = 0.0f;
    // Half steps are exact in a float, so the walk ends on 64 itself. It covers the +z and -x
    // edges and a line at z = 90, beyond the square.
    for (float u = -64.0f; u <= 64.0f; u += 0.5f)
        border = std::max({border, std::abs(t->height_at(u, 64.0f)), std::abs(t->height_at(-64.0f, u)),
                           std::abs(t->height_at(u, 90.0f))});
    EXPECT_EQ(border, 0.0f);

    // The same settings give the same ground.
    auto again = std::make_shared<zorl::terrain_3d>(64, 128.0f);
    again->set_noise(noise);
    EXPECT_EQ(again->height_at(37.5f, -41.25f), t->height_at(37.5f, -41.25f));
}

TEST_F(gl_terrain_height, bounds_and_containment)
{
    auto t = std::make_shared<zorl::terrain_3d>(4, 10.0f);
    t->set_position({100.0f, 0.0f, 50.0f});
    EXPECT_TRUE(t->contains(105.0f, 45.0f)) << "edges are included";
    EXPECT_FALSE(t->contains(105.01f, 50.0f));
    // This point would be inside the square if it were taken as local, so it shows that contains()
    // works in world coordinates.
    EXPECT_FALSE(t->contains(5.0f, 5.0f));

    // A negative radius is stored as 0, and 0 switches the clamp off: the far point below comes
    // back unchanged.
    t->set_bounds_radius(-3.0f);
    EXPECT_EQ(t->bounds_radius(), 0.0f);
    EXPECT_EQ(t->clamp_to_bounds({500.0f, 1.0f, 500.0f}), glm::vec3(500.0f, 1.0f, 500.0f));

    t->set_bounds_radius(4.0f);
    // The circle is centred on the terrain's position and measured in x and z only. A point at
    // distance 10 has its offset scaled by 4/10, so 110 becomes 104.
    struct {
        glm::vec3 in, out;
    } const cases[] = {
        {{100, 2, 50}, {100, 2, 50}},     // the centre itself
        {{102, 2, 51}, {102, 2, 51}},     // inside
        {{104, 0, 50}, {104, 0, 50}},     // on the circle
        {{110, 3, 50}, {104, 3, 50}},     // pulled back, y kept
        {{97, 5, 46}, {97.6f, 5, 46.8f}}, // (-3, -4) at 5 becomes (-2.4, -3.2)
    };
    for (const auto& c : cases) {
        const glm::vec3 got = t->clamp_to_bounds(c.in);
        EXPECT_NEAR(got.x, c.out.x, 1e-4f);
        EXPECT_EQ(got.y, c.out.y);
        EXPECT_NEAR(got.z, c.out.z, 1e-4f);
    }
}

TEST_F(gl_terrain_height, raycast_straight_down_and_from_below)
{
    auto t = small_sculpted();
    glm::vec3 hit(-1.0f);
    // The ground here is 4 + 0.25 + 0.75 = 5. With no sideways direction, x and z must come back
    // exactly, while y may be off by a few of the final bracket widths.
    ASSERT_TRUE(t->raycast({{0.5f, 50.0f, 0.5f}, {0.0f, -1.0f, 0.0f}}, hit));
    EXPECT_EQ(hit.x, 0.5f);
    EXPECT_EQ(hit.z, 0.5f);
    EXPECT_NEAR(hit.y, t->height_at(0.5f, 0.5f), 0.35f / (1 << 20) * 4.0f);

    // Starting under the ground and going up, it leaves the ground without a hit.
    glm::vec3 untouched(-7.0f);
    // The ray crosses the ground at 5 on its way up, which is not a hit, and a miss must leave the
    // output as it was.
    EXPECT_FALSE(t->raycast({{0.5f, -5.0f, 0.5f}, {0.0f, 1.0f, 0.0f}}, untouched));
    EXPECT_EQ(untouched, glm::vec3(-7.0f));

    // From under the ground it reports only a later crossing from above.
    auto hill = std::make_shared<zorl::terrain_3d>(64, 64.0f);
    // The ray runs level at y = 0. It starts inside the block of height 10, comes out at x = 0
    // over the dip of -5, and enters the block of height 20 at x = 10, the only crossing from
    // above.
    hill->set_height_function([](float x, float) { return x < 0.0f ? 10.0f : (x < 10.0f ? -5.0f : 20.0f); });
    ASSERT_TRUE(hill->raycast({{-20.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, hit));
    EXPECT_NEAR(hit.x, 10.0f, 0.01f);
    EXPECT_EQ(hit.y, 0.0f);
}

TEST_F(gl_terrain_height, raycast_without_ground_meets_the_plane)
{
    auto t = std::make_shared<zorl::terrain_3d>(4, 20.0f);
    t->set_position({0.0f, 2.0f, 0.0f});
    glm::vec3 hit(0.0f);
    // From 12 down to the plane at 2 takes 10 lengths of the direction, so x goes from 1 to 1 + 10
    // * 0.5 = 6.
    ASSERT_TRUE(t->raycast({{1.0f, 12.0f, 0.0f}, {0.5f, -1.0f, 0.0f}}, hit));
    EXPECT_NEAR(hit.x, 6.0f, 1e-5f);
    EXPECT_NEAR(hit.y, 2.0f, 1e-5f);
    EXPECT_FALSE(t->raycast({{0.0f, 12.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, hit)) << "horizontal";
    EXPECT_FALSE(t->raycast({{0.0f, 12.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, hit)) << "away from it";
    // Ten lengths of 2 end at x = 20, past the half size of 10.
    EXPECT_FALSE(t->raycast({{0.0f, 12.0f, 0.0f}, {2.0f, -1.0f, 0.0f}}, hit)) << "lands outside the square";
}

TEST_F(gl_terrain_height, raycast_at_grazing_angles_and_outside_the_square)
{
    auto t = std::make_shared<zorl::terrain_3d>(32, 64.0f);
    // Waves on the square, a deep trench all around it.
    t->set_height_function([](float x, float z) {
        // The trench is far below the waves, which stay within about 3.6 of zero, so a low ray can
        // pass over it and still meet the square.
        return std::abs(x) > 32.0f || std::abs(z) > 32.0f ? -10.0f : std::sin(x * 0.3f) * 2.0f + z * 0.05f;
    });
    glm::vec3 hit(0.0f);
    // Almost level, coming in from far outside the square.
    const zorl::ray grazing{{-200.0f, 3.0f, 1.0f}, glm::normalize(glm::vec3(1.0f, -0.012f, 0.0f))};
    // After 168 units the ray reaches the edge at x = -32 still about 1 above zero, well clear of
    // the trench, and then runs into the side of a wave.
    ASSERT_TRUE(t->raycast(grazing, hit));
    EXPECT_TRUE(t->contains(hit.x, hit.z));
    EXPECT_NEAR(hit.y, t->height_at(hit.x, hit.z), 1e-3f);
    // A first crossing outside the square is a miss, even when the ray would meet
    // the square's ground later.
    EXPECT_FALSE(t->raycast({{-200.0f, 30.0f, 1.0f}, glm::normalize(glm::vec3(1.0f, -0.3f, 0.0f))}, hit));
    EXPECT_FALSE(t->raycast({{-40.0f, 5.0f, 1.0f}, {0.0f, -1.0f, 0.0f}}, hit)) << "straight down beside the square";
    // A ray that ends its 2000 units still above the ground.
    EXPECT_FALSE(t->raycast({{0.0f, 50.0f, 0.0f}, glm::normalize(glm::vec3(1.0f, 0.001f, 0.3f))}, hit));
}

TEST_F(gl_terrain_height, raycast_agrees_with_the_plain_march)
{
    // The cast skips work where the ray is clear of the ground's height range or
    // past the square; on every kind of ray its answer must be the plain march's.
    auto sculpted = std::make_shared<zorl::terrain_3d>(32, 48.0f);
    // Resolution 32 needs 33 samples per side. The sine gives bumps, and k % 33 adds a ramp along
    // x of up to 6.4.
    std::vector<float> heights(33 * 33);
    for (std::size_t k = 0; k < heights.size(); ++k)
        heights[k] = std::sin(static_cast<float>(k) * 0.37f) * 3.0f + static_cast<float>(k % 33) * 0.2f;
    ASSERT_TRUE(sculpted->set_heights(heights));
    sculpted->set_position({5.0f, -2.0f, 9.0f});
    auto generated = std::make_shared<zorl::terrain_3d>(16, 64.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 8.0f;
    generated->set_noise(noise);

    // The engine is fixed by the standard, but the distributions and the order in which
    // constructor arguments are evaluated are not, so the rays may differ between toolchains.
    // Nothing below depends on particular rays, apart from the loose hit count at the end.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f), height(-15.0f, 25.0f), dir(-1.0f, 1.0f);
    int hits = 0;
    for (const auto& t : {sculpted, generated}) {
        for (int k = 0; k < 600; ++k) {
            // Every third ray is nearly level, the case with the longest marches. Directions are
            // not normalised, so the distance covered by one step varies from ray to ray.
            glm::vec3 d(dir(random), dir(random) * (k % 3 == 0 ? 0.05f : 1.0f), dir(random));
            if (k % 7 == 0)
                d = {0.0f, -1.0f, 0.0f};
            const zorl::ray r{{spread(random), height(random), spread(random)}, d};
            // Both outputs start at the same odd value, so comparing them after a miss also
            // catches a cast that wrote its output anyway.
            glm::vec3 got(123.0f), want(123.0f);
            const bool hit = t->raycast(r, got);
            ASSERT_EQ(hit, reference_raycast(*t, r, want)) << k;
            // Exact equality is intended. Any shortcut has to arrive at the same accumulated ray
            // parameter as adding 0.35 step by step, because a product would round differently.
            EXPECT_EQ(got, want) << k;
            hits += hit;
        }
    }
    // Agreement would mean little if nearly all of the 1200 rays missed, so a fair number of hits
    // is required.
    EXPECT_GT(hits, 100);
}

TEST_F(gl_terrain_height, sculpt_brushes)
{
    auto t = std::make_shared<zorl::terrain_3d>(8, 16.0f); // step 2
    // The result tells whether any sample changed, which is why the refused strokes below and the
    // smoothing of flat ground all give false.
    EXPECT_FALSE(t->sculpt({0, 0, 0}, 7, 4.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(t->sculpted()) << "an unknown mode still bakes the ground first";
    EXPECT_FALSE(t->sculpt({0, 0, 0}, zorl::terrain_3d::sculpt_raise, 4.0f, 1.0f, 0.0f, 0.0f)) << "dt 0";
    EXPECT_FALSE(t->sculpt({0, 0, 0}, zorl::terrain_3d::sculpt_raise, 0.0f, 1.0f, 1.0f, 0.0f)) << "radius 0";
    EXPECT_FALSE(t->sculpt({0, 0, 0}, zorl::terrain_3d::sculpt_smooth, 6.0f, 1.0f, 1.0f, 0.0f)) << "flat stays flat";
    EXPECT_FALSE(t->sculpt({500, 0, 0}, zorl::terrain_3d::sculpt_raise, 4.0f, 1.0f, 1.0f, 0.0f)) << "off the terrain";

    // Raise: the centre by strength * dt, falling off with smoothstep to 0 at the radius.
    ASSERT_TRUE(t->sculpt({0, 0, 0}, zorl::terrain_3d::sculpt_raise, 4.0f, 2.0f, 0.5f, 0.0f));
    // This is a reference to the live samples, so at() shows the result of each later stroke
    // without fetching them again.
    const auto& h = t->heights();
    auto at = [&](int j, int i) { return h[static_cast<std::size_t>(i) * 9 + j]; };
    EXPECT_FLOAT_EQ(at(4, 4), 1.0f);
    EXPECT_FLOAT_EQ(at(5, 4), 0.5f) << "d 2 of 4: smoothstep(0.5)";
    EXPECT_EQ(at(6, 4), 0.0f) << "d equal to the radius is skipped";
    EXPECT_EQ(at(0, 0), 0.0f);
    // The patched mesh carries the new heights.
    EXPECT_FLOAT_EQ(t->mesh()->vertices()[4 * 9 + 4].position.y, 1.0f);

    // Flatten pulls towards the target by the clamped weight: fully at the centre.
    ASSERT_TRUE(t->sculpt({0, 0, 0}, zorl::terrain_3d::sculpt_flatten, 4.0f, 10.0f, 1.0f, -3.0f));
    EXPECT_FLOAT_EQ(at(4, 4), -3.0f);
    // Smooth reads the samples as they were before the stroke.
    std::vector<float> before = h;
    // The four neighbours, 2 units away, lie inside the radius of 2.5 and are smoothed in the same
    // stroke, so reading them after their update could give a different mean. The large strength
    // clamps to full weight at the centre.
    ASSERT_TRUE(t->sculpt({0, 0, 0}, zorl::terrain_3d::sculpt_smooth, 2.5f, 100.0f, 1.0f, 0.0f));
    const float mean = (before[40] + before[39] + before[41] + before[31] + before[49]) / 5.0f;
    EXPECT_FLOAT_EQ(at(4, 4), mean);
    // Lower, near a corner: the ranges clamp into the grid.
    ASSERT_TRUE(t->sculpt({-8, 0, -8}, zorl::terrain_3d::sculpt_lower, 3.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(at(0, 0), -1.0f);
}

TEST_F(gl_terrain_height, sculpting_a_generated_ground_starts_from_its_heights)
{
    auto t = std::make_shared<zorl::terrain_3d>(16, 32.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 5.0f;
    t->set_noise(noise);
    // The point lies on a sample, as samples are 2 units apart starting at -16. Between samples
    // the baked ground is interpolated and might not match the noise it came from.
    const float before = t->height_at(10.0f, 10.0f);
    ASSERT_TRUE(t->sculpt({-10, 0, -10}, zorl::terrain_3d::sculpt_raise, 3.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(t->sculpted());
    EXPECT_FLOAT_EQ(t->height_at(10.0f, 10.0f), before) << "away from the brush nothing moved";
}

} // namespace
