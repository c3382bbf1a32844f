// The bag block: the one composite field of the protocol, carried by "report
// inventory" (client to server) and "inventory" (server to client).
//
//   uint64 coins
//   uint16 s, then s slot entries: uint16 index, string id, uint32 count, uint8 level, uint8 bound
//   uint8 w, then w worn entries: uint8 worn slot, string id (empty: nothing worn), uint8 level, uint8 bound
//   string wearer class, uint8 health, uint8 strength, uint8 dexterity, uint8 intelligence
//
// The four attributes travel as the low byte of each value; that is the format the
// server reads.

#include "game/items/bag.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"

#include <algorithm>
#include <array>

namespace vessarine::net {

namespace {

constexpr attribute attribute_order[] = {attribute::health, attribute::strength, attribute::dexterity,
                                         attribute::intelligence};

struct worn_entry {
    worn_slot slot;
    bag_slot record;
};

} // namespace

void message_writer::put_inventory(const vessarine::bag& b)
{
    put_u64(static_cast<std::uint64_t>(b.coins()));
    const auto& slots = b.slots();
    put_u16(static_cast<std::uint16_t>(b.used_slots()));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const bag_slot& s = slots[i];
        if (!s.filled())
            continue;
        put_u16(static_cast<std::uint16_t>(i));
        put_string(s.id);
        put_u32(static_cast<std::uint32_t>(s.count));
        put_u8(s.level);
        put_u8(s.bound);
    }
    const auto& order = worn_slot_order();
    put_u8(static_cast<std::uint8_t>(order.size()));
    for (worn_slot slot : order) {
        const bag_slot& record = b.worn(slot);
        const bool empty = record.id.empty() || record.count <= 0;
        put_u8(static_cast<std::uint8_t>(slot));
        put_string(record.id);
        put_u8(empty ? 0 : record.level);
        put_u8(empty ? 0 : record.bound);
    }
    put_string(b.wearer_class());
    for (attribute which : attribute_order)
        put_u8(static_cast<std::uint8_t>(b.wearer_attributes().get(which)));
}

bool message_reader::get_inventory(vessarine::bag& out)
{
    const std::uint64_t coins = get_u64();
    const std::uint16_t slot_entries = get_u16();
    std::vector<bag_slot> slots(vessarine::bag::slot_count);
    for (std::uint32_t n = 0; n < slot_entries; ++n) {
        const std::uint16_t index = get_u16();
        std::string id = get_string();
        const std::uint32_t count = get_u32();
        const std::uint8_t level = get_u8();
        const std::uint8_t bound = get_u8();
        if (!ok())
            return false;
        if (index >= vessarine::bag::slot_count || id.empty() || count == 0)
            continue;
        // A count past the signed range is kept as the largest count, not wrapped negative.
        const auto kept = static_cast<std::int32_t>(std::min<std::uint32_t>(count, INT32_MAX));
        slots[index] =
            bag_slot{std::move(id), kept, std::min<std::uint8_t>(level, 3), std::uint8_t(bound != 0 ? 1 : 0)};
    }

    const std::uint8_t worn_entries = get_u8();
    // At most 255 entries; only the six wearing slots are kept, so that a slot number
    // from the wire never picks a record outside them.
    std::vector<worn_entry> worn;
    for (std::uint32_t n = 0; n < worn_entries; ++n) {
        const auto slot = static_cast<worn_slot>(get_u8());
        std::string id = get_string();
        const std::uint8_t level = get_u8();
        const std::uint8_t bound = get_u8();
        if (!ok())
            return false;
        const auto number = static_cast<std::uint8_t>(slot);
        if (id.empty() || number < 1 || number >= vessarine::bag::worn_count)
            continue;
        worn.push_back(
            {slot, bag_slot{std::move(id), 1, std::min<std::uint8_t>(level, 3), std::uint8_t(bound != 0 ? 1 : 0)}});
    }

    const std::string wearer_class = get_string();
    attributes wearer;
    for (attribute which : attribute_order)
        wearer.set(which, get_u8());
    if (!ok())
        return false;

    out.clear_worn();
    out.set_wearer(wearer_class, wearer);
    out.set_slots(slots);
    // Likewise coins past the signed range are kept as the most coins.
    out.set_coins(static_cast<std::int64_t>(std::min<std::uint64_t>(coins, INT64_MAX)));
    for (const worn_entry& entry : worn)
        out.set_worn(entry.slot, entry.record);
    return true;
}

} // namespace vessarine::net
