// One linked OpenGL program of a vertex and a fragment stage, given as two GLSL
// sources or as two file paths read through the file layer. Compiling reports
// every failure as a red console line and never throws; every shadow sampler of a
// freshly linked program reads texture unit 15 until draw code sets it.
// Shared by everything that draws with it (make_shared); needs the GL context
// current for compile, use and uniform_location.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorl {

// Features a program may be built without, one define each. A source that takes
// them spells "ZORL_VARIANT": built from its text alone it has every feature; a
// variant defines ZORL_VARIANT and the features it keeps.
namespace shader_feature {
inline constexpr std::uint32_t point_lights = 1; // ZORL_POINT_LIGHTS
inline constexpr std::uint32_t fog_banks = 2;    // ZORL_FOG_BANKS
inline constexpr std::uint32_t shadows = 4;      // ZORL_SHADOWS
inline constexpr std::uint32_t distance_fog = 8; // ZORL_DISTANCE_FOG
inline constexpr std::uint32_t terrain = 16;     // ZORL_TERRAIN
inline constexpr std::uint32_t texture = 32;     // ZORL_TEXTURE
inline constexpr std::uint32_t sheen = 64;       // ZORL_SHEEN
inline constexpr std::uint32_t skinning = 128;   // ZORL_SKINNING
inline constexpr std::uint32_t specular = 256;   // ZORL_SPECULAR
inline constexpr std::uint32_t waves = 512;      // ZORL_WAVES
inline constexpr std::uint32_t instanced = 1024; // ZORL_INSTANCED
inline constexpr std::uint32_t all = 2047;
// Not a feature the whole program has but a form of one variant: the light worked out
// at each vertex and handed on as one colour (ZORL_LIT_BY_VERTEX). Given with no
// feature above, for a draw whose every triangle has one normal at its three corners
// and whose back faces are hidden: the light is then the same at every pixel of a
// triangle and at its corners.
inline constexpr std::uint32_t lit_by_vertex = 2048;
} // namespace shader_feature

class shader {
public:
    static constexpr int source_files = 0;   // the two strings are paths for files::read
    static constexpr int source_strings = 1; // the two strings are the GLSL text itself

    // Keeps the two sources (any other kind leaves both empty). Touches no GL.
    shader(const std::string& vertex, const std::string& fragment, int source_kind);
    ~shader();
    shader(const shader&) = delete;
    shader& operator=(const shader&) = delete;

    // Builds a new program from the kept sources and empties the uniform cache.
    void compile();
    // Makes the program current; one that failed to link is never made current
    // (program 0 is, so a broken shader draws nothing rather than with a stale one).
    void use() const;
    uint32_t id() const { return program_; }
    // How many programs this process has deleted so far. GL may give a deleted
    // program's name to the next program made, so whoever remembers programs by
    // name must forget them once this has grown.
    static std::uint64_t programs_deleted();
    // Whether the sources take feature defines (they spell "ZORL_VARIANT").
    bool takes_features() const { return takes_features_; }
    // Whether the fragment stage declares itself solid (it spells
    // "ZORL_SOLID_SURFACE"): it writes every fragment of a draw, discarding none,
    // with the alpha of the surface's texture (1 without one) times
    // "u_material.dissolve". A closed mesh drawn with such a program, an opaque
    // texture and dissolve 1 hides its back faces, which may then be culled.
    bool solid_surface() const { return solid_surface_; }
    // The program of these sources with only the given features (shader_feature
    // bits), built on first ask and kept with this shader; this shader itself for
    // all of them, or when the sources take none. lit_by_vertex counts alone: given
    // with any other feature, it is left out.
    ::zorl::shader& variant(std::uint32_t features);
    // A program of this one's vertex stage and a fragment stage that writes nothing,
    // built on first ask and kept with this shader: what the renderer's depth pass
    // draws with, computing depth and nothing else. The vertex stage declares
    // gl_Position invariant, so that both programs place every vertex alike.
    ::zorl::shader& depth_only();

    // The location, -1 when the program has no such active uniform (or did not
    // link). Answers, misses included, are cached: after the first ask a name costs
    // one hash lookup.
    // Takes a view so that the draw state's per-command lookups make no string.
    int uniform_location(std::string_view name);
    // The same for a name interned by the draw lists (its id and its text): after
    // the first ask one vector index.
    int uniform_location(std::uint32_t name_id, std::string_view name);
    // One vector index: the location of a name asked for before, else unknown_location.
    static constexpr int32_t unknown_location = -2;
    int known_location(std::uint32_t name_id) const
    {
        return name_id < locations_by_id_.size() ? locations_by_id_[name_id] : unknown_location;
    }

private:
    uint32_t program_ = 0;
    struct name_hash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, int32_t, name_hash, std::equal_to<>> uniform_cache_;
    std::vector<int32_t> locations_by_id_; // unknown_location until asked
    std::string vertex_source_;
    std::string fragment_source_;
    bool linked_ = false;
    bool takes_features_ = false;
    bool solid_surface_ = false;
    std::array<std::unique_ptr<shader>, shader_feature::all> variants_;
    std::unique_ptr<shader> lit_by_vertex_;
    std::unique_ptr<shader> depth_only_;
};

} // namespace zorl
