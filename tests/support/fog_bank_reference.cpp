/*
 * Computes on the CPU the colour and cover that a ring-shaped bank of fog lays over a ray. The ray
 * is first clipped to the bank's floor, ceiling and rims, then the remaining stretch is marched
 * from front to back through two layers of drifting noise. The caller supplies the noise; sky_ray
 * makes a ray long enough for directions that hit nothing.
 */
#include "tests/support/fog_bank_reference.h"

#include <algorithm>
#include <cmath>

namespace zorl::test {

namespace {

// The edges must differ, or this divides by zero.
float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec3 shade(const glm::vec3& base, float h, float billows)
{
    // Higher and thinner fog is lighter: at billows 0.55 the bottom gets 0.15 and the top 1.1, cut
    // to 1.
    const float lit = std::clamp(0.15f + 0.95f * h - 0.9f * (billows - 0.55f), 0.0f, 1.0f);
    return glm::mix(base * glm::vec3(0.36f, 0.37f, 0.43f), base * 1.12f, lit);
}

} // namespace

glm::vec3 sky_ray(const fog_bank_data& bank, const glm::vec3& eye, const glm::vec3& d)
{
    // An eye 30 from the centre of a bank of radius 10 gets a reach of 50, past the far rim at 40
    // for a level ray of unit d.
    const float reach =
        2.0f * bank.radius + glm::length(glm::vec2(eye.x, eye.z) - glm::vec2(bank.centre.x, bank.centre.z));
    return d * reach;
}

glm::vec4 fog_bank_cover(const fog_bank_data& bank, const glm::vec3& eye, const glm::vec3& ray, float time,
                         const noise_sampler& noise)
{
    const auto fog_noise = [&](glm::vec2 p) { return noise(p / 256.0f); };
    const float floor_y = bank.centre.y + bank.bottom;
    const float ceiling_y = bank.centre.y + bank.top;
    // t is a share of the ray, 0 at the eye and 1 at its end, so fog behind the eye or past the
    // end is never counted.
    float t0 = 0.0f, t1 = 1.0f;
    // A nearly level ray would divide by almost nothing; it is either between floor and ceiling
    // all along or misses. Otherwise, from height 5 with ray.y -10, a floor at 0 and a ceiling at
    // 2 leave t from 0.3 to 0.5.
    if (std::abs(ray.y) > 0.0001f) {
        const float tf = (floor_y - eye.y) / ray.y;
        const float tc = (ceiling_y - eye.y) / ray.y;
        t0 = std::max(t0, std::min(tf, tc));
        t1 = std::min(t1, std::max(tf, tc));
    } else if (eye.y < floor_y || eye.y > ceiling_y) {
        return glm::vec4(0.0f);
    }
    const glm::vec2 centre(bank.centre.x, bank.centre.z);
    const glm::vec2 o = glm::vec2(eye.x, eye.z) - centre;
    const glm::vec2 flat(ray.x, ray.z);
    const float a = glm::dot(flat, flat);
    const float b = 2.0f * glm::dot(o, flat);
    const float c = glm::dot(o, o) - bank.radius * bank.radius;
    if (a > 0.000001f) {
        const float disc = b * b - 4.0f * a * c;
        if (disc < 0.0f)
            return glm::vec4(0.0f);
        const float root = std::sqrt(disc);
        t0 = std::max(t0, (-b - root) / (2.0f * a));
        t1 = std::min(t1, (-b + root) / (2.0f * a));
        // Only an eye inside the hole has its start moved to where the ray leaves it. A ray
        // crossing the hole from outside keeps its whole stretch, and the edge term zeroes the
        // samples there.
        const float hole = glm::dot(o, o) - bank.inner * bank.inner;
        if (bank.inner > 0.0f && hole < 0.0f)
            t0 = std::max(t0, (-b + std::sqrt(b * b - 4.0f * a * hole)) / (2.0f * a));
    } else if (c > 0.0f) {
        return glm::vec4(0.0f);
    }
    if (t1 <= t0)
        return glm::vec4(0.0f);

    const float path = (t1 - t0) * glm::length(ray);
    // Steps are about 0.16 of a billow long: a path of 5 with billow 10 takes 4. Long paths stop
    // at 10 steps, so each step grows instead.
    const float steps = std::clamp(std::ceil(path / std::max(bank.billow * 0.16f, 0.05f)), 3.0f, 10.0f);
    const float thickness = std::max(bank.top - bank.bottom, 0.001f);
    const float step_length = path / steps;
    const glm::vec2 drift = glm::vec2(0.6f, 0.25f) * time * bank.billow / 38.0f;
    const float spun = bank.spin * time;
    const float turned = spun - 6.2831853f * std::floor(spun / 6.2831853f); // GLSL mod, never negative
    const float cs = std::cos(turned), sn = std::sin(turned);

    float through = 1.0f;
    glm::vec3 colour(0.0f);
    // Samples sit mid-step, and the march ends once under 1.5% of the background would still show.
    for (int i = 0; i < 10 && float(i) < steps && through >= 0.015f; ++i) {
        const glm::vec3 p = eye + ray * glm::mix(t0, t1, (float(i) + 0.5f) / steps);
        const float h = (p.y - floor_y) / thickness;
        const float body = smoothstep(0.0f, 0.3f, h) * (1.0f - smoothstep(0.5f, 1.0f, h));
        const glm::vec2 rel = glm::vec2(p.x, p.z) - centre;
        const float r = glm::length(rel);
        // The small addition keeps the two inner edges apart when the bank has no hole.
        const float edge =
            (1.0f - smoothstep(0.65f, 1.0f, r / bank.radius)) * smoothstep(bank.inner, bank.inner * 1.2f + 0.001f, r);
        // Turning the sample point backwards makes the noise pattern appear to turn forwards.
        const glm::vec2 back(rel.x * cs + rel.y * sn, -rel.x * sn + rel.y * cs);
        const glm::vec2 q = centre + back + glm::vec2(0.8f * p.y, -0.5f * p.y);
        const float billows =
            0.6f * fog_noise((q + drift) / bank.billow) + 0.4f * fog_noise((q - 1.5f * drift) / (0.37f * bank.billow));
        const float thick = bank.density * body * edge * smoothstep(0.42f, 0.72f, billows) * 2.4f * step_length;
        const float taken = 1.0f - std::exp(-thick);
        colour += through * taken * shade(bank.color, h, billows);
        through *= 1.0f - taken;
    }
    const float hidden = 1.0f - through;
    const glm::vec3 middle = eye + ray * glm::mix(t0, t1, 0.5f);
    const float t = fog_noise((glm::vec2(middle.x, middle.z) + glm::vec2(0.4f * time, 0.0f)) / 70.0f);
    colour *= glm::mix(glm::vec3(0.88f, 0.93f, 1.06f), glm::vec3(1.07f, 1.0f, 0.9f), t);
    // The sum was weighted by cover, so dividing gives the fog's own colour; the floor avoids 0/0
    // where no fog was met.
    return glm::vec4(colour / std::max(hidden, 0.0001f), hidden);
}

} // namespace zorl::test
