// Fuzzes the receive path of the game-server protocol: the frame splitter fed in
// pieces whose sizes come from the input, a checked reader over every frame, and the
// bag block. A block that reads whole must write and read back to the same bag.
#include "game/items/bag.h"
#include "game/items/item_defs.h"
#include "game/net/frame_splitter.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void add_items()
{
    using vessarine::item_kind;
    const std::pair<const char*, item_kind> items[] = {
        {"a", item_kind::sword}, {"b", item_kind::shield},   {"c", item_kind::ring},
        {"d", item_kind::armor}, {"e", item_kind::material}, {"f", item_kind::dagger},
    };
    for (const auto& [id, kind] : items) {
        vessarine::item_def item;
        item.id = id;
        item.kind = kind;
        item.stack_max = kind == item_kind::material ? 20 : 1;
        vessarine::item_defs().push_back(item);
    }
}

void read_frame(const std::vector<std::uint8_t>& body)
{
    vessarine::net::message_reader block(body);
    vessarine::bag bag;
    bag.add("e", 5);
    const vessarine::bag before = bag;
    if (!block.get_inventory(bag)) {
        if (!(bag == before))
            __builtin_trap();
    } else {
        vessarine::net::message_writer w(vessarine::net::message_kind::inventory);
        w.put_inventory(bag);
        vessarine::bag again;
        vessarine::net::message_reader r(w.bytes());
        if (!r.get_inventory(again) || !(again == bag))
            __builtin_trap();
    }

    // Every field type, in an order the body itself chooses.
    vessarine::net::message_reader fields(body);
    for (int i = 0; i < 64 && fields.ok(); ++i) {
        const std::size_t before_remaining = fields.remaining();
        switch (fields.get_u8() % 7) {
        case 0:
            fields.get_u16();
            break;
        case 1:
            fields.get_u32();
            break;
        case 2:
            fields.get_u64();
            break;
        case 3:
            fields.get_f32();
            break;
        case 4: {
            float x, y, z;
            fields.get_vec3(x, y, z);
            break;
        }
        case 5: {
            const std::string s = fields.get_string();
            if (s.size() > vessarine::net::max_string_bytes)
                __builtin_trap();
            break;
        }
        default:
            break;
        }
        if (fields.remaining() > before_remaining)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool items = (add_items(), true);
    (void)items;
    if (size == 0)
        return 0;
    // The first byte picks the piece size the stream arrives in.
    const std::size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    vessarine::net::frame_splitter splitter;
    std::vector<std::uint8_t> body;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        const std::size_t held = splitter.buffered();
        splitter.append(data + at, n);
        if (splitter.broken() && splitter.buffered() != held)
            __builtin_trap();
        while (splitter.next(body)) {
            if (body.empty() || body.size() > vessarine::net::max_frame_body)
                __builtin_trap();
            read_frame(body);
        }
    }
    return 0;
}
