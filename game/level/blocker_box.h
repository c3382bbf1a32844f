// vessarine::blocker_box: one collision shape of a prop or of a level blocker, and
// the two queries over a list of them: push a moving circle out of every shape it
// overlaps (movement), and the nearest hit of a ray (the camera probe). Both scan
// the list in order, allocate nothing and are read-only. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <vector>

namespace zorl {
struct ray;
}

namespace vessarine {

// All world units, angles in degrees. A shape has two parts that the two queries
// read: the walking footprint (a circle or a turned box around `position`) and the
// ray box (a turned box standing on `bottom`, centred at `position` + offset).
struct blocker_box {
    glm::vec3 position{0.0f}; // the walking footprint is centred on its x and z
    float yaw = 0;            // turn about the vertical
    // Half extents of the footprint along the shape's own x and z; either 0 or less:
    // the walking query skips the shape.
    float footprint_x = 0;
    float footprint_z = 0;
    // Above 0: the footprint is a circle of this radius (footprint_x and footprint_z
    // must still be above 0); 0: the turned box footprint_x by footprint_z.
    float trunk_radius = 0;
    // Half extents of the ray box along the shape's own axes; either 0 or less: the
    // ray query skips the shape.
    float half_x = 0;
    float half_z = 0;
    float bottom = 0;   // world height of the ray box's floor
    float height = 0;   // 0 or less: the ray query skips the shape
    float offset_x = 0; // world-axis offset from position to the ray box's centre
    float offset_z = 0;
};

// The position moved out of the footprints of the list (a circle of `radius` against
// each): up to 8 passes, each leaving the deepest overlap by its shortest way out.
// y is never changed.
glm::vec3 push_out_of_blockers(const std::vector<blocker_box>& list, glm::vec3 position, float radius);

// Whether the ray hits the box's ray box nearer than `best` and beyond 0 (a ray that
// starts inside the box does not hit it); on a hit best becomes the distance, in
// units of the direction's length.
bool ray_hits_blocker(const blocker_box& box, const zorl::ray& ray, float& best);

} // namespace vessarine
