/*
 * Turns quest definitions from JSON into a table shared by the whole process, and moves a caller's
 * quest progress along its steps. load_quests fetches the document and hands it to read_quests,
 * which leaves the table alone; find_quest then searches the table. Progress is kept apart, in the
 * caller's map under the quest id, so a reload does not touch it and definitions with the same id
 * share one state.
 */
#include "game/data/quests.h"

#include "engine/console.h"
#include "game/data/asset_source.h"

#include <nlohmann/json.hpp>

namespace vessarine {

namespace {

// The type check comes before get, which would throw on a number or null. An empty string counts
// as present, so an empty title stays empty and is not replaced by the id.
std::string text_or(const nlohmann::json& entry, const char* key, const std::string& fallback)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        return fallback;
    return found->get<std::string>();
}

// Requiring the exact starting state makes repeated or out-of-order calls harmless: quest_ready on
// a quest at 0 changes nothing, and accept_quest on one at 2 does not set it back. An absent quest
// reads as 0, so accepting it inserts 1.
void advance(quest_states& states, const quest& q, int from)
{
    if (q.words_only || quest_state(states, q) != from)
        return;
    states[q.id] = from + 1;
}

} // namespace

std::vector<quest>& quests()
{
    static std::vector<quest> table;
    return table;
}

std::vector<quest> read_quests(const std::string& document)
{
    std::vector<quest> out;
    // The false turns off parse exceptions; malformed text then yields a discarded value, which is
    // not an object and so gives an empty list.
    const nlohmann::json root = nlohmann::json::parse(document, nullptr, false);
    if (!root.is_object())
        return out;
    const auto list = root.find("quests");
    if (list == root.end() || !list->is_array())
        return out;

    for (std::size_t index = 0; index < list->size(); ++index) {
        const nlohmann::json& entry = (*list)[index];
        if (!entry.is_object())
            continue;
        quest q;
        q.id = text_or(entry, "id", "");
        if (q.id.empty())
            continue;
        q.title = text_or(entry, "title", q.id);
        q.text = text_or(entry, "text", "");
        q.finished_text = text_or(entry, "finished_text", "");
        if (const auto flag = entry.find("words_only"); flag != entry.end()) {
            if (!flag->is_boolean()) {
                // A giver whose kind cannot be told would either block a quest or hand
                // one out that was meant as talk only; leave the entry out instead.
                zorl::console_red({"vessarine-vevoze: quests.json", "quest " + q.id,
                                   std::string("words_only must be true or false, but is ") + flag->type_name(),
                                   "left out"});
                continue;
            }
            q.words_only = flag->get<bool>();
        }
        out.push_back(std::move(q));
    }
    return out;
}

void load_quests(const std::filesystem::path& data_folder)
{
    std::vector<quest>& table = quests();
    table.clear();
    const auto document = read_data_file(data_folder.string() + "/quests/quests.json");
    if (!document)
        return;
    table = read_quests(*document);
}

const quest* find_quest(const std::string& id)
{
    for (const quest& q : quests()) {
        if (q.id == id)
            return &q;
    }
    return nullptr;
}

int quest_state(const quest_states& states, const quest& q)
{
    if (q.words_only)
        return 0;
    // Using find instead of operator[] means that asking for a state never inserts an entry.
    const auto found = states.find(q.id);
    return found == states.end() ? 0 : found->second;
}

void accept_quest(quest_states& states, const quest& q) { advance(states, q, 0); }
void quest_ready(quest_states& states, const quest& q) { advance(states, q, 1); }
void finish_quest(quest_states& states, const quest& q) { advance(states, q, 2); }

std::string quest_marker(int state)
{
    if (state == 0 || state == 1)
        return "?";
    if (state == 2)
        return "!";
    // A quest already handed in, at state 3, ends up here and shows no marker.
    return {};
}

} // namespace vessarine
