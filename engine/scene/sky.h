// zorl::sky: the backdrop of a scene, a mesh (the unit box) centred on the eye and
// drawn at the far plane with a built-in program that colours each direction of
// view by its height above the horizon, adds stars and a soft sun with its glow,
// and lays the frame's fog banks over it. zorl::sky_settings is its look.
//
// The program is built on the first draw of any sky and shared by all skies for
// the rest of the run. Main thread only.
#pragma once

#include "engine/scene/mesh_instance_3d.h"

#include <glm/glm.hpp>

namespace zorl {

struct sky_settings {
    glm::vec3 zenith{0.16f, 0.32f, 0.62f}; // straight up
    glm::vec3 horizon{0.62f, 0.72f, 0.82f};
    glm::vec3 ground{0.3f, 0.3f, 0.32f}; // below the horizon
    float horizon_falloff = 0.45f;       // exponent of the horizon-to-zenith blend; sent as at least 0.01
    glm::vec3 sun_color{1.0f, 0.93f, 0.78f};
    float sun_size = 1.6f;  // degrees, the disc's angular radius; below 0.05 taken as 0.05
    float sun_glow = 0.35f; // strength and width of the glow; sent as at least 0
    float stars = 0.0f;     // brightness; 0 draws none; sent as at least 0

    bool operator==(const sky_settings&) const = default;
};

class sky : public mesh_instance_3d {
public:
    explicit sky(const std::shared_ptr<mesh_3d>& mesh);
    ~sky() override;

    void set_settings(const sky_settings& settings) { settings_ = settings; }
    sky_settings& settings() { return settings_; }

    // Records the sky program and its uniforms, then one draw of the mesh with depth
    // writes off. The object's own transform, shader and material are not used: the
    // sky is always centred on the eye. Nothing without a mesh.
    void draw(draw_list& list, const draw_context& context) override;

private:
    sky_settings settings_{};
};

} // namespace zorl
