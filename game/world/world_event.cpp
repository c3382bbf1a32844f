/*
 * Names event kinds by using their number as a table index, so the table must keep the enum's
 * order.
 */
#include "game/world/world_event.h"

namespace vessarine {

const char* world_event_kind_name(world_event_kind kind)
{
    static constexpr const char* names[] = {"spawned", "despawned", "cast started", "cast finished", "cast cancelled",
                                            "damaged", "healed",    "died",         "item dropped",  "item taken"};
    // A negative kind becomes a huge unsigned index and so yields "unknown".
    const auto index = static_cast<std::uint32_t>(kind);
    return index < std::size(names) ? names[index] : "unknown";
}

} // namespace vessarine
