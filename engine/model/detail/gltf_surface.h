// The material and base-colour texture of a glTF primitive, as the engine's lit shaders
// take them. Each image becomes at most one texture (and is reported at most once) per
// model load, through the load's image cache. Needs the GL context for textures.
#pragma once

#include <memory>
#include <unordered_map>

namespace tinygltf {
class Model;
}

namespace zorl {

class material;
class texture;

// glTF image index -> texture; a null entry records an image that could not be used.
using gltf_image_cache = std::unordered_map<int, std::shared_ptr<texture>>;

struct gltf_surface {
    std::shared_ptr<::zorl::material> material; // never null
    std::shared_ptr<::zorl::texture> texture;   // may be null
};

struct gltf_load_context {
    const tinygltf::Model& document;
    gltf_image_cache& images;
};

// A material index out of range gives a plain grey surface.
gltf_surface make_gltf_surface(const gltf_load_context& context, int material_index);

} // namespace zorl
