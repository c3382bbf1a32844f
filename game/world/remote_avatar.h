// vessarine::remote_avatar: another player in the world unit list, as the server
// last reported them (server player id, position, level). It draws nothing; its
// model and held items live in the avatar records kept beside it under the same
// player id, which also create, move and remove it. Main thread only.
#pragma once

#include "game/world/unit.h"

#include <cstdint>
#include <memory>

namespace vessarine {

class remote_avatar : public unit {
public:
    remote_avatar(std::uint32_t player_id, const std::string& name, vessarine::faction side, float max_health);

    glm::vec3 position() const override { return avatar_position_; }
    // Moves the avatar to the point at once (and so does the base walk_to).
    void place(const glm::vec3& point) override { avatar_position_ = point; }

    std::uint32_t player_id() const { return player_id_; }
    // No terrain or blocker check.
    void set_position(const glm::vec3& point) { avatar_position_ = point; }
    void set_level(std::int32_t level) { avatar_level_ = level < 1 ? 1 : level; }
    std::int32_t level() const { return avatar_level_; }

private:
    std::uint32_t player_id_;         // the player's id on the game server
    glm::vec3 avatar_position_{0.0f}; // world metres
    std::int32_t avatar_level_ = 1;   // never below 1
};

// The same object viewed as an avatar, sharing ownership; empty when it is not one.
std::shared_ptr<remote_avatar> as_remote_avatar(const std::shared_ptr<unit>& any);

} // namespace vessarine
