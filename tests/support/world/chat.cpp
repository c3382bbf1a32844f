// Chat: each line goes back on its channel to whoever hears it, the speaker too (City
// to the level, Near to those within earshot, Party to the party); a line that names
// Hild or Gorm together with "party" or "guild" has them ask the speaker in.
#include "tests/support/world/world.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zorl::test::world {

namespace {

constexpr float earshot = 40; // ground distance of the Near channel

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// At most 255 UTF-8 characters, as the client sends them.
std::string cut_to_255(const std::string& text)
{
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80 && ++characters > 255)
            return text.substr(0, i);
    }
    return text;
}

void answer_of_figures(world_state& w, visitor& v, const std::string& text)
{
    const std::string heard = lowered(text);
    for (figure& f : w.figures) {
        if (f.unit == 0 || f.wanders || heard.find(lowered(f.name)) == std::string::npos)
            continue;
        if (f.side != v.in_world->side) {
            figure_says(v, f, "I keep to my own side.");
        } else if (heard.find("party") != std::string::npos) {
            figure_asks_party(w, v, f);
        } else if (heard.find("guild") != std::string::npos) {
            figure_asks_guild(w, v, f);
        }
    }
}

} // namespace

void figure_says(visitor& to, const figure& f, const std::string& text)
{
    // Said nearby when the figure stands within earshot of the hero; from another level
    // (or far off) it comes as a World line under the figure's name, not tagged Near.
    const bool near =
        to.in_world && to.in_world->level_name == f.level_name && std::hypot(f.x - to.x, f.z - to.z) <= earshot;
    send(to, chat_line(near ? 1 : 3, f.name, text, false));
}

void chat(world_state& w, visitor& v, std::uint8_t channel, const std::string& said)
{
    const std::string text = cut_to_255(said);
    if (channel > 2 || text.empty())
        return;
    const hero& h = *v.in_world;
    const bytes line = chat_line(channel, h.name, text, v.game_master);
    if (channel == 2) {
        const party* p = party_of(w, v.unit);
        if (!p) {
            refuse(v, refusal::not_allowed, "You are in no party.");
            return;
        }
        for (const std::uint32_t unit : p->members) {
            if (visitor* member = visitor_of_unit(w, unit))
                send(*member, line);
        }
    } else {
        for (visitor* other : w.visitors) {
            if (!other->in_world || other->in_world->level_name != h.level_name)
                continue;
            if (channel == 1 && std::hypot(other->x - v.x, other->z - v.z) > earshot)
                continue;
            send(*other, line);
        }
    }
    w.say(h.name + " said: " + text);
    answer_of_figures(w, v, text);
}

} // namespace zorl::test::world
