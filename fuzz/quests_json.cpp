// quests/quests.json as a data file may hold it: the table read from it, then each
// quest looked up and walked through its states as the quest dialogues do.
#include "game/data/quests.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vessarine::quests() = vessarine::read_quests(std::string(reinterpret_cast<const char*>(data), size));
    vessarine::quest_states states;
    for (const vessarine::quest& q : vessarine::quests()) {
        if (q.id.empty() || vessarine::find_quest(q.id) == nullptr)
            __builtin_trap();
        vessarine::accept_quest(states, q);
        vessarine::quest_ready(states, q);
        (void)vessarine::quest_marker(vessarine::quest_state(states, q));
        vessarine::finish_quest(states, q);
        if (vessarine::quest_state(states, q) != (q.words_only ? 0 : 3))
            __builtin_trap();
    }
    return 0;
}
