// Chat text from other players, split into runs: whatever arrives, splitting must not
// crash, the runs joined give the plain form, every link's level is 0..255, and plain
// text without "[[" comes back unchanged.
#include "game/items/item_defs.h"
#include "game/ui/chat_links.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool items = [] {
        vessarine::item_def sword;
        sword.id = "sword_golden";
        sword.name = "Golden Sword";
        vessarine::item_defs().push_back(sword);
        return true;
    }();
    (void)items;

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<vessarine::chat::text_run> runs;
    vessarine::chat::split_links(text, 0xffffffffu, runs);
    std::string joined;
    for (const auto& run : runs) {
        if (run.fixed)
            std::abort();
        joined += run.text;
    }
    if (joined != vessarine::chat::plain_text(text))
        std::abort();
    if (text.find("[[") == std::string::npos && joined != text)
        std::abort();

    // Reusing a list that already holds runs gives the same runs.
    std::vector<vessarine::chat::text_run> reused(3);
    reused[1].text = "left over";
    const std::size_t used = vessarine::chat::split_links_reusing(text, 0xffffffffu, reused, 0);
    if (used != runs.size())
        std::abort();
    for (std::size_t i = 0; i < used; ++i)
        if (reused[i].text != runs[i].text || reused[i].item_id != runs[i].item_id)
            std::abort();
    return 0;
}
