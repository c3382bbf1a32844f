// vessarine::level: one level of the world as its file levels/<name>.json describes
// it: name and rules, terrain, lighting, sky and fog, and the lists of things placed
// in it. A plain value record: the reader (level_reader.h) fills it, the writer
// (level_writer.h) writes it back, validate_level checks it, and the level scene
// places it. The few questions the game asks of a level are its const members here.
//
// Positions and sizes are in world units; facing, yaw and rotation in degrees; y is
// up and the terrain is centred on the origin. Main thread only.
//
// Four nested records share their names with the fields that hold them (terrain,
// lighting, fog, horizon_wall): outside the record, name the type as
// `struct level::terrain`.
#pragma once

#include "engine/scene/sky.h"
#include "engine/terrain/terrain_3d.h"
#include "game/items/drop_entry.h"
#include "game/level/liquids.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

// The largest terrain resolution (tiles along a side) and monster count of one slot
// that the game will build; the reader keeps larger values as read and
// validate_level reports them.
inline constexpr std::int32_t max_terrain_resolution = 2048;
inline constexpr std::int32_t max_slot_monsters = 200;

struct level {
    struct height_layer {
        float height = 0; // the band starts at this height
        glm::vec3 color{1.0f};
        bool operator==(const height_layer&) const = default;
    };

    struct cliff {
        bool enabled = false; // true once the file gives a "cliff" entry
        glm::vec3 color{0.38f, 0.36f, 0.34f};
        float angle = 32; // degrees of slope
        float blend = 10;
        bool operator==(const cliff&) const = default;
    };

    struct paint_layer {
        std::string name;
        glm::vec3 color{0.5f};
        std::string texture; // asset path; empty: the colour alone
        float tiling = 24;   // repeats across the terrain
        bool operator==(const paint_layer&) const = default;
    };

    struct terrain {
        float size = 180;             // side of the square
        std::int32_t resolution = 96; // tiles along a side; grids have resolution + 1 samples a side
        bool generated = true;        // heights come from the noise settings
        zorl::terrain_noise noise;
        float bounds_radius = 0; // walkable radius around the centre; 0: no bound
        std::vector<height_layer> layers;
        level::cliff cliff;
        glm::vec3 checker_first{0.4f, 0.42f, 0.37f};
        glm::vec3 checker_second{0.31f, 0.33f, 0.29f};
        std::string base_texture; // asset path of the ground under the paint layers
        float base_tiling = 24;
        std::vector<paint_layer> paint_layers;
        // One byte per sample per paint layer, samples row by row: empty or exactly
        // (resolution + 1)² × paint layer count bytes.
        std::vector<std::uint8_t> paintmap;
        // Sculpted heights, samples row by row: empty or exactly (resolution + 1)².
        std::vector<float> heightmap;
        bool operator==(const terrain&) const = default;
    };

    struct lighting {
        glm::vec3 sun_rotation{50.0f, -30.0f, 0.0f}; // degrees
        glm::vec3 sun_color{0.55f, 0.6f, 0.8f};
        glm::vec3 ambient{1.0f};
        glm::vec3 diffuse{0.35f, 0.38f, 0.5f};
        glm::vec3 specular{0.05f};
        bool operator==(const lighting&) const = default;
    };

    struct fog {
        bool enabled = false;
        float near = 60;
        float far = 260;
        glm::vec3 color{0.8f, 0.85f, 0.9f};
        bool match_background = true;
        bool operator==(const fog&) const = default;
    };

    // The same fields in the same order as zorl::fog_bank_data, to which the scene
    // copies it field by field.
    struct fog_bank {
        bool enabled = true;
        glm::vec3 position{0.0f}; // centre
        float radius = 100;
        float inner_radius = 0;
        float bottom = 0;
        float top = 10;
        float density = 0.02f;
        glm::vec3 color{0.8f, 0.82f, 0.85f};
        float billow = 38;
        float spin = 0; // radians a second the billows turn around the centre
        bool operator==(const fog_bank&) const = default;
    };

    struct horizon_wall {
        bool present = false; // true once the file gives a "horizon_wall" object
        std::string style = "stone";
        float inset = 18;                // never below 0
        bool ground_from_terrain = true; // false: the wall stands at `ground`
        float ground = 0;
        float height = 24;       // 4..200
        float tower_every = 110; // distance between towers, 20..1000
        float haze = 0.7f;       // 0..1
        std::string gate = "north";
        bool operator==(const horizon_wall&) const = default;
    };

    struct spawn_point {
        std::string id;
        glm::vec3 position{0.0f};
        float facing = 0;
        std::string faction; // side name; empty: any side
        bool operator==(const spawn_point&) const = default;
    };

    struct prop {
        std::string id;
        std::string model; // .gltf or .glb, relative to the asset folder
        glm::vec3 position{0.0f};
        glm::vec3 rotation{0.0f}; // degrees about x, y, z
        glm::vec3 scale{1.0f};
        bool on_ground = true;
        bool bottom_on_ground = false; // the model's lowest point, not its origin, meets the ground
        bool landmark = false;
        bool blocks = true;
        bool operator==(const prop&) const = default;
    };

    // Zero or empty values are stored as read; what stands in for them is the
    // concern of the code that places monsters.
    struct monster_slot {
        std::string id;
        std::string kind = "armabee";
        std::int32_t count = 5;
        glm::vec3 position{0.0f};
        float radius = 8;
        float hover_height = 0;
        float respawn_seconds = 30;
        std::string spawns_daily_at;
        std::string idle_clip;
        std::string walk_clip;
        std::string attack_clip;
        std::string hit_clip;
        std::string death_clip;
        float scale = 0;
        std::string name;
        float max_health = 0;
        std::int32_t level = 0;        // 0..40
        std::vector<drop_entry> drops; // at most 10
        std::int64_t least_coins = 0;  // never below 0
        std::int64_t most_coins = 0;   // never below least_coins
        float attack_damage = 0;
        float aggro_range = 0;
        float leash_range = 0;
        float attack_range = 0;
        bool passive = false;
        float experience_scale = 1; // 0..100
        bool boss = false;
        bool operator==(const monster_slot&) const = default;
    };

    struct npc {
        std::string id;
        std::string model; // empty: the villager model of the kind
        float scale = 0;
        bool on_ground = false;
        std::string kind = "villager_wizard";
        std::string name;
        glm::vec3 position{0.0f};
        float facing = 0;
        std::string idle_clip;
        std::string role; // "market", "upgrade", "respec", "bulletin" or none
        float reach = 4;  // radius of the service
        std::string quest;
        bool operator==(const npc&) const = default;
    };

    struct statue {
        std::string id;
        std::string class_name = "warrior"; // the file's "class"
        std::string side = "humans";
        std::string armour;
        std::string weapon;
        std::uint8_t weapon_level = 0; // 0..3
        std::string offhand;
        std::uint8_t offhand_level = 0; // 0..3
        std::string clip;
        float time = 0; // seconds into the pose clip
        glm::vec3 position{0.0f};
        float facing = 0;
        float scale = 1; // at least 0.05
        glm::vec3 colour{0.8f, 0.78f, 0.74f};
        std::string warchief; // a side whose warchief the statue shows; empty: none
        bool operator==(const statue&) const = default;
    };

    struct water_area {
        std::string id = "water";
        glm::vec3 position{0.0f}; // centre; the surface is at its y
        area_shape shape = area_shape::circle;
        float radius = 12;            // of a circle
        glm::vec2 size{24.0f, 16.0f}; // of a rectangle, along its two axes
        float facing = 0;             // turn of a rectangle
        liquid_kind kind = liquid_kind::lake;

        // Whether the point (x, z) at height y lies inside the area and below its
        // surface; depth, when given, receives how far below.
        bool contains(float x, float z, float y, float* depth) const;
        bool operator==(const water_area&) const = default;
    };

    // A box of `size` centred on `position`, turned by `yaw` about the vertical.
    struct blocker {
        std::string id = "blocker";
        glm::vec3 position{0.0f};
        glm::vec3 size{2.0f, 4.0f, 2.0f}; // each at least 0.05
        float yaw = 0;
        bool operator==(const blocker&) const = default;
    };

    struct light {
        std::string id;
        glm::vec3 position{0.0f};
        glm::vec3 color{1.0f, 0.62f, 0.28f};
        float range = 26;
        float intensity = 7;
        bool flicker = true;
        float flame = 0; // strength of the flame drawn at the light, never below 0
        bool night_only = false;
        bool operator==(const light&) const = default;
    };

    struct portal {
        std::string id;
        std::string label;
        glm::vec3 position{0.0f};
        float radius = 3;
        glm::vec3 color{0.62f, 0.42f, 1.0f};
        float height = 4;
        std::string target_level; // a level name from data: check it before it makes a path
        std::string target_spawn;
        bool operator==(const portal&) const = default;
    };

    struct music_region {
        std::string id;
        std::string track;
        glm::vec3 position{0.0f};
        float radius = 60;
        float fade_seconds = 3;
        float volume = 0.7f;
        bool operator==(const music_region&) const = default;
    };

    std::string name = "untitled";
    std::string display_name;
    bool pvp = false;
    bool parties_across_sides = false;
    std::vector<std::string> factions; // sides admitted by name; empty admits every side
    std::int32_t min_level = 1;
    level::terrain terrain;
    level::lighting lighting;
    zorl::sky_settings sky;
    bool day_and_night = false;
    level::fog fog;
    std::vector<fog_bank> fog_banks;
    level::horizon_wall horizon_wall;
    std::vector<spawn_point> spawns{spawn_point{"start", glm::vec3(0.0f), 180.0f, ""}};
    std::vector<prop> props;
    std::vector<monster_slot> monster_slots;
    std::vector<npc> npcs;
    std::vector<statue> statues;
    std::vector<water_area> water;
    std::vector<blocker> blockers;
    std::vector<light> lights;
    std::vector<portal> portals;
    std::vector<music_region> music;
    // What the reader noted while reading the file (ground it discarded), in order.
    std::vector<std::string> load_problems;

    // True when `factions` is empty or holds the side exactly.
    bool admits_side(const std::string& side) const;
    // The first spawn point with exactly this id; null when none.
    const spawn_point* find_spawn_by_id(const std::string& id) const;
    // The first spawn point of the side, else the first neutral one, else (with a red
    // console line) the first of all; null only when there are none.
    const spawn_point* find_spawn(const std::string& side) const;
    // prefix + "_" + the smallest n from 1 that no placed thing uses as its id.
    std::string make_unique_id(const std::string& prefix) const;

    bool operator==(const level&) const = default;
};

} // namespace vessarine
