/*
 * Turns one strength number into a configured emitter; lifetime, colours and intensity are the
 * same for every flame.
 */
#include "game/level/flame.h"

#include "engine/scene/particle_emitter.h"

namespace vessarine {

std::uint64_t flame_particle_count(float strength)
{
    // The formula also reaches 96 at strength 2, so the count does not jump at the cap.
    if (strength > 2.0f)
        return 96;
    return static_cast<std::uint64_t>(36.0f * strength + 24.0f);
}

std::shared_ptr<zorl::particle_emitter> make_flame(float strength)
{
    auto flame = std::make_shared<zorl::particle_emitter>();
    flame->set_style(0);
    flame->set_count(flame_particle_count(strength));
    flame->set_colours(glm::vec3(1.0f, 0.78f, 0.32f), glm::vec3(0.85f, 0.18f, 0.04f));
    flame->set_lifetime(0.9f); // seconds
    // Speed times the 0.9 lifetime equals strength, so change both together.
    flame->set_speed(strength / 0.9f);
    flame->set_size(strength * 0.22f);
    flame->set_radius(strength * 0.14f);
    flame->set_intensity(1.4f);
    return flame;
}

} // namespace vessarine
