/*
 * Unpacks each cast request into plain values for the matching call of the network client. The
 * spell travels as its id alone, and the roll as its kind, status and status seconds. Nothing is
 * kept between calls, so a request's fate rests with the client.
 */
#include "game/main/client_cast_sender.h"

#include "game/net/client.h"

namespace vessarine {

void client_cast_sender::send_cast_at_monster(const spell& s, std::uint32_t monster_id, const cast_roll& roll,
                                              float amount)
{
    client_.send_cast_at_monster(s.id, monster_id, amount, roll.kind, roll.status, roll.status_seconds);
}

void client_cast_sender::send_cast_at_point(const spell& s, const spell_target& target, const cast_roll& roll,
                                            float radius, float amount)
{
    // Only the point of the target is sent. Radius comes before amount, and both are floats, so
    // swapping them would still compile.
    client_.send_cast_at_point(s.id, target.point.x, target.point.y, target.point.z, radius, amount, roll.kind,
                               roll.status, roll.status_seconds);
}

void client_cast_sender::send_cast_untargeted(const spell& s, const cast_roll& roll, float amount)
{
    client_.send_cast_untargeted(s.id, amount, roll.kind, roll.status, roll.status_seconds);
}

void client_cast_sender::send_cast_at_player(const spell& s, std::uint32_t player_id, const cast_roll& roll,
                                             float amount)
{
    client_.send_cast_at_player(s.id, player_id, amount, roll.kind, roll.status, roll.status_seconds);
}

} // namespace vessarine
