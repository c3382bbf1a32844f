// The cast release's way to the game server: each "cast" request of the release goes
// to the matching sender of the network client, which queues it when the client is
// in the world. play owns one beside the client for the whole run. Main thread only.
#pragma once

#include "game/world/cast_release.h"

namespace vessarine::net {
class client;
}

namespace vessarine {

class client_cast_sender : public cast_sender {
public:
    explicit client_cast_sender(net::client& connection) : client_(connection) {}

    void send_cast_at_monster(const spell& s, std::uint32_t monster_id, const cast_roll& roll, float amount) override;
    void send_cast_at_point(const spell& s, const spell_target& target, const cast_roll& roll, float radius,
                            float amount) override;
    void send_cast_untargeted(const spell& s, const cast_roll& roll, float amount) override;
    void send_cast_at_player(const spell& s, std::uint32_t player_id, const cast_roll& roll, float amount) override;

private:
    net::client& client_;
};

} // namespace vessarine
