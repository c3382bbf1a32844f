/*
 * Maps a metallic-roughness material onto the ambient, diffuse, specular and shininess values of
 * the engine's material, and finds its base-colour texture. The factors are converted first; then
 * the texture index is followed to an image, which is looked up in the load's cache or reduced to
 * 8-bit rows and uploaded. A broken link along that path costs the surface its texture but not its
 * material.
 */
#include "engine/model/detail/gltf_surface.h"

#include "engine/console.h"
#include "engine/scene/material.h"
#include "engine/gpu/texture.h"

#include <tiny_gltf.h>

#include <algorithm>

namespace zorl {

namespace {

// 8-bit rows as the texture takes them; 16-bit images keep their high bytes. Empty when the
// decoded pixels do not cover the stated size.
std::vector<unsigned char> eight_bit_pixels(const tinygltf::Image& image)
{
    // Counts channel values, not pixels: a 4 x 2 RGBA image gives 32, so it needs 32 bytes at 8
    // bits and 64 at 16.
    const std::size_t texels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
        static_cast<std::size_t>(image.component);
    if (image.bits == 16 && image.image.size() >= 2 * texels) {
        std::vector<unsigned char> out(texels);
        for (std::size_t i = 0; i < texels; ++i) {
            out[i] = image.image[2 * i + 1]; // little-endian 16-bit channels
        }
        return out;
    }
    // A bit depth of 0 or less is taken as 8. Bytes beyond the stated size are left out.
    if ((image.bits == 8 || image.bits <= 0) && image.image.size() >= texels) {
        return std::vector<unsigned char>(image.image.begin(),
                                          image.image.begin() + static_cast<std::ptrdiff_t>(texels));
    }
    return {};
}

// The caller must have checked index against the image list. A null result means the image could
// not be used, whether found now or on an earlier call.
std::shared_ptr<texture> image_texture(const gltf_load_context& context, int index)
{
    if (const auto it = context.images.find(index); it != context.images.end()) {
        return it->second;
    }
    const auto& image = context.document.images[index];
    std::shared_ptr<texture> made;
    std::vector<unsigned char> pixels;
    // Tested before the sizes are multiplied as unsigned numbers, where a negative width would
    // turn into a huge one.
    if (image.width >= 1 && image.height >= 1 && image.component >= 1 && image.component <= 4) {
        pixels = eight_bit_pixels(image);
    }
    if (pixels.empty()) {
        console_red({"model_gltf: image", std::to_string(index), "could not be decoded"});
    } else {
        // Chosen by the longer side: 512 x 512 gets 0, 1024 x 16 gets 1.
        const int filter = std::max(image.width, image.height) > 512 ? 1 : 0;
        made = std::make_shared<texture>(pixels.data(), image.width, image.height, image.component, false, filter);
    }
    context.images[index] = made; // also a null one: each image is tried and reported once
    return made;
}

} // namespace

gltf_surface make_gltf_surface(const gltf_load_context& context, int material_index)
{
    gltf_surface out;
    out.material = std::make_shared<material>();
    const auto& document = context.document;
    // A primitive without a material has index -1 and lands here too.
    if (material_index < 0 || static_cast<std::size_t>(material_index) >= document.materials.size()) {
        out.material->set_ambient(glm::vec3(0.2f));
        out.material->set_diffuse(glm::vec3(0.8f));
        out.material->set_specular(glm::vec3(0.2f));
        out.material->set_shininess(16.0f);
        out.material->set_dissolve(1.0f);
        return out;
    }
    const auto& m = document.materials[material_index];
    const auto& pbr = m.pbrMetallicRoughness;
    glm::vec3 base(1.0f);
    float alpha = 1.0f;
    // Without a full four-part factor the base stays opaque white.
    if (pbr.baseColorFactor.size() == 4) {
        base = glm::vec3(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2]);
        alpha = static_cast<float>(pbr.baseColorFactor[3]);
    }
    const float metallic = static_cast<float>(pbr.metallicFactor);
    const float gloss = 1.0f - static_cast<float>(pbr.roughnessFactor);
    // Squaring makes the highlight widen quickly as roughness grows: roughness 0 gives 256, 0.5
    // gives 64, and 0.95 gives 0.64, which is raised to 2. The negated test below also catches a
    // NaN.
    float shininess = gloss * gloss * 256.0f;
    if (!(shininess > 2.0f)) {
        shininess = 2.0f;
    }
    // White highlights for non-metals, the base colour for metals.
    const glm::vec3 tint = metallic * base + glm::vec3(1.0f - metallic);
    // Highlight strength falls with roughness as well: at roughness 1 gloss is 0 and the specular
    // colour is black. A half-metallic pure red has the tint (1, 0.5, 0.5).
    out.material->set_name(m.name);
    out.material->set_diffuse(base);
    out.material->set_ambient(base * 0.2f);
    out.material->set_specular(tint * gloss * 0.5f);
    out.material->set_shininess(shininess);
    out.material->set_dissolve(alpha);

    const int t = pbr.baseColorTexture.index;
    if (t < 0 || static_cast<std::size_t>(t) >= document.textures.size()) {
        return out;
    }
    // A texture only points at an image, and may have no source (-1); the cache is keyed by the
    // image, so textures sharing one image share the upload.
    const int source = document.textures[t].source;
    if (source < 0 || static_cast<std::size_t>(source) >= document.images.size()) {
        return out;
    }
    out.texture = image_texture(context, source);
    return out;
}

} // namespace zorl
