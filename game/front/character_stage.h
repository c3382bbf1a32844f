// vessarine::character_stage: the 3D scene behind the front screen. One backdrop per
// side ("humans", "smorcs"), each a small level of its own (levels/stages/<side>.json)
// with its own scene, an orbiting camera and a hero preview standing in it. The game
// loop asks for one slice of loading per frame: the shown side first, large props
// each in a step of their own and before the others, then the hero.
//
// Main thread only (GL); no lock. play owns the one stage for the whole run.
#pragma once

#include "game/level/level.h"

#include <glm/vec3.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class scene_3d;
class shader;
class third_person_camera;
} // namespace zorl

namespace vessarine {

class character_preview;
class level_scene;
class preview_wardrobe;

class character_stage {
public:
    using clock_function = std::function<std::chrono::steady_clock::time_point()>;

    struct backdrop {
        backdrop();
        ~backdrop();
        backdrop(backdrop&&) noexcept;
        backdrop& operator=(backdrop&&) noexcept;

        std::string side;
        std::shared_ptr<zorl::scene_3d> scene;
        std::shared_ptr<zorl::third_person_camera> camera;
        std::unique_ptr<vessarine::level_scene> level_scene;
        std::unique_ptr<character_preview> hero;
        std::vector<struct level::prop> pending;
        std::uint64_t next_prop = 0;
        glm::vec3 stand_point{0.0f};
        glm::vec3 clear_colour{0.6f, 0.6f, 0.6f};
        bool failed = false;
    };

    // Loads nothing yet.
    character_stage(std::shared_ptr<zorl::shader> shader, preview_wardrobe* wardrobe, std::string assets_dir,
                    std::string levels_dir);
    ~character_stage();
    character_stage(const character_stage&) = delete;
    character_stage& operator=(const character_stage&) = delete;

    // "smorcs" exactly shows the smorcs; anything else the humans.
    void set_side(const std::string& side);
    const backdrop& current() const { return backdrops[current_side]; }
    backdrop& current() { return backdrops[current_side]; }
    bool ready() const;
    character_preview* hero_preview() const;
    std::shared_ptr<zorl::scene_3d> scene() const;
    glm::vec3 clear_colour() const;

    // One slice: a step of the shown side, and once that one is done or failed, a step
    // of the other too. The result is that of the last step run.
    bool load_slice();
    // One step of that backdrop; true once it is ready or failed.
    bool load_step(backdrop& into);
    // Sways the shown backdrop's camera and animates its level, once it is ready.
    void update(float dt);
    // Frees what both backdrops built; a side that failed stays failed.
    void unload();
    // Takes the heroes' looks off; the heroes stay.
    void clear_heroes();

    // Large props are built first, each in a step of its own.
    static bool is_large_prop(const struct level::prop& prop);

    // The level file of a side's stage.
    std::string level_path(std::size_t index) const;
    float time() const { return time_; }
    std::size_t current_side_index() const { return current_side; }
    const backdrop& backdrop_at(std::size_t index) const { return backdrops[index]; }
    // The clock the slices and build steps are timed with (tests give their own).
    void set_clock(clock_function clock) { clock_ = std::move(clock); }

private:
    void level_step(backdrop& into, std::size_t index);
    void build_step(backdrop& into);
    void hero_step(backdrop& into);

    std::shared_ptr<zorl::shader> shader;
    preview_wardrobe* wardrobe;
    std::string assets_dir;
    std::string levels_dir;
    std::array<backdrop, 2> backdrops;
    std::uint64_t current_side = 0;
    float time_ = 0.0f;
    clock_function clock_;
};

// The level names of the two stages, by side index.
inline constexpr std::array<const char*, 2> stage_sides{"humans", "smorcs"};
inline constexpr std::array<const char*, 2> stage_level_names{"stages/humans", "stages/smorcs"};

} // namespace vessarine
