// Scattering on zorl::terrain_3d: reproducible placement of instances under a slope
// limit, a height window, a clear centre and an edge margin, and the list of placed
// objects that follows the terrain into its scene container.
#include "engine/terrain/terrain_3d.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model.h"
#include "engine/terrain/seeded_random.h"

#include <algorithm>
#include <cmath>

namespace zorl {

std::vector<std::shared_ptr<object_3d>> terrain_3d::scatter(const std::shared_ptr<model>& model,
                                                            const terrain_scatter& settings)
{
    if (!model)
        return {};
    // The lambda may hold model by reference because the factory is used only during this call.
    return scatter_instances([&model](int) -> std::shared_ptr<object_3d> { return model->make_instance(); }, settings);
}

std::vector<std::shared_ptr<object_3d>> terrain_3d::scatter_instances(const instance_factory& factory,
                                                                      const terrain_scatter& settings)
{
    std::vector<std::shared_ptr<object_3d>> placed;
    if (!factory || settings.count <= 0)
        return placed;

    // Each try takes two draws (x, z); an accepted instance one more for its scale
    // and, with a random yaw, one for its turn. Rejected tries take no more.
    seeded_random random(settings.seed);
    // With half 64 and margin 4, places are drawn from -60 to 60. A negative margin counts as
    // none, and one wider than the terrain leaves only the centre.
    float reach = half();
    if (settings.margin >= 0.0f)
        reach -= settings.margin;
    reach = std::max(reach, 0.0f);
    // Tries are counted per instance. One that runs out of them is left out, so the result can be
    // shorter than count.
    const int tries = std::max(1, settings.attempts);
    placed.reserve(static_cast<std::size_t>(settings.count));

    for (int index = 0; index < settings.count; ++index) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            // The order of draws is part of the result: an extra draw, or x and z swapped, would
            // move everything placed by the same seed.
            const float x = random.uniform(-reach, reach);
            const float z = random.uniform(-reach, reach);
            if (settings.clear_radius > 0.0f && std::sqrt(x * x + z * z) < settings.clear_radius)
                continue;
            const glm::vec3 n = local_normal(x, z);
            if (std::acos(std::clamp(n.y, -1.0f, 1.0f)) * degrees_per_radian > settings.max_slope)
                continue;
            // The height window is tested in world height, with the terrain's own position
            // included, while slope and clear radius use local coordinates.
            const float y = local_height(x, z) + position_.y;
            if (y < settings.min_height || y > settings.max_height)
                continue;

            // Called only once a place has passed every test. A null result gives up this index
            // without further draws and goes on to the next.
            std::shared_ptr<object_3d> object = factory(index);
            if (!object)
                break;
            object->set_position({x + position_.x, y, z + position_.z});
            const float s = random.uniform(settings.min_scale, settings.max_scale);
            object->set_scale(object->scale() * s);
            glm::vec3 rotation(0.0f);
            if (settings.random_yaw)
                rotation.y = random.uniform(0.0f, 360.0f);
            if (settings.align_to_normal) {
                // Tilts the object's up axis towards the normal. A normal of (0, 0.866, 0.5) gives
                // 30 degrees about x; a lean towards +x needs a negative turn about z.
                rotation.x = std::atan2(n.z, n.y) * degrees_per_radian;
                rotation.z = -std::atan2(n.x, n.y) * degrees_per_radian;
            }
            object->set_rotation(rotation);
            add_scattered(object);
            placed.push_back(std::move(object));
            break;
        }
    }
    return placed;
}

void terrain_3d::add_scattered(std::shared_ptr<object_3d> object)
{
    // The list keeps its own reference, so objects placed before there is a container can be
    // handed over by set_container.
    scattered_.push_back(object);
    if (container_)
        container_->add_child(std::move(object));
}

void terrain_3d::place_on_ground(std::shared_ptr<object_3d> object, const glm::vec3& point)
{
    if (!object)
        return;
    object->set_position(on_ground(point));
    add_scattered(std::move(object));
}

void terrain_3d::clear_scatter()
{
    // Only objects in the list are removed; the container's other children stay.
    if (container_) {
        for (const std::shared_ptr<object_3d>& object : scattered_)
            container_->remove_child(object);
    }
    scattered_.clear();
}

void terrain_3d::set_container(std::shared_ptr<object_3d> container)
{
    render_object_3d::set_container(container);
    if (container) {
        // A null container leaves the list intact for the next one.
        for (const std::shared_ptr<object_3d>& object : scattered_)
            container->add_child(object);
    }
}

} // namespace zorl
