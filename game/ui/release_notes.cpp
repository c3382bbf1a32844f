/*
 * Reads the release notes, works out by position in the list how many are unseen, shows those, and
 * passes the newest id on to the settings. The order of calls matters: load comes before mark_new,
 * which searches the loaded notes, then draw runs, then remember_seen_notes. Closing the window
 * fills seen_id and taking it empties it, so each closing leads to at most one save.
 */
#include "game/ui/release_notes.h"

#include "engine/console.h"
#include "game/data/asset_source.h"
#include "game/main/settings.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/hud_layout.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace vessarine {

namespace {

using json = nlohmann::json;

// Lines: strings kept, anything else among them skipped; one string is one line;
// an object gives its string values in key order; other values give none.
std::vector<std::string> read_lines(const json& value)
{
    std::vector<std::string> lines;
    if (value.is_string()) {
        lines.push_back(value.get<std::string>());
    } else if (value.is_array() || value.is_object()) {
        // Iterating an object visits its values, so {"a": "x", "b": 3} gives just "x". Nested
        // arrays are skipped, not flattened.
        for (const json& entry : value)
            if (entry.is_string())
                lines.push_back(entry.get<std::string>());
    }
    return lines;
}

// A text field: missing reads empty; present and not a string refuses the file.
bool read_text(const json& note, const char* key, std::string& out)
{
    // The caller has already checked that note is an object. A missing key leaves out untouched,
    // which is empty for a fresh note.
    const auto found = note.find(key);
    if (found == note.end())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

} // namespace

std::vector<release_note> parse_release_notes(std::string_view text)
{
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value, tested below.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return {};
    const auto list = root.find("notes");
    if (list == root.end() || list->is_null())
        return {};
    if (!list->is_array() && !list->is_object())
        return {};

    std::vector<release_note> notes;
    for (const json& entry : *list) { // an object's values come in key order
        // One entry of the wrong type also drops the notes gathered before it.
        if (!entry.is_object())
            return {};
        release_note note;
        if (!read_text(entry, "id", note.id) || !read_text(entry, "title", note.title))
            return {};
        if (const auto lines = entry.find("lines"); lines != entry.end())
            note.lines = read_lines(*lines);
        // Skipped only after the type checks, so a note without an id can still empty the list
        // through a wrongly typed title. Ids must not be empty, since an empty seen_id means there
        // is nothing to remember.
        if (note.id.empty())
            continue;
        notes.push_back(std::move(note));
    }
    return notes;
}

void release_notes::load(const std::string& assets_folder)
{
    // Cleared first, so a file that cannot be read leaves no notes rather than the former ones.
    notes.clear();
    const std::optional<std::string> text = read_asset(assets_folder + "/release_notes.json");
    if (text)
        notes = parse_release_notes(*text);
}

void release_notes::mark_new(const std::string& last_seen_id)
{
    // Starting at the size makes an unknown id count every note as new. With ids d, c, b, a, last
    // seen c gives index 1 and one new note; an unknown id gives 4, capped to 3 below.
    std::size_t index = notes.size();
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].id == last_seen_id) {
            index = i;
            break;
        }
    new_count = std::min<std::uint64_t>(index, 3);
    // An empty list also gives index 0, so the window stays hidden when there are no notes.
    shown = index != 0;
}

void release_notes::draw(ImVec2 display_size)
{
    if (!shown)
        return;
    const float w = std::min(display_size.x - 40.0f, 560.0f);
    ImGui::SetNextWindowPos(ImVec2(0.5f * display_size.x, 0.45f * display_size.y), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(w, 0.0f), ImGuiCond_Appearing);
    // Around its middle no lower than the room above the bar.
    const float room = hud::window_room(glm::vec2(display_size.x, display_size.y)).max.y;
    // The window is centred at 45% of the height and grows both ways, hence twice the distance
    // down to the room's edge. On an 800 px screen with the room ending at 650, that is 2 * (650 -
    // 360) = 580, which is less than the 640 of the other limit.
    const float tallest = std::min(0.8f * display_size.y, 2.0f * (room - 0.45f * display_size.y));
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0.0f), ImVec2(w, tallest));
    bool open = true;
    if (ui::begin_window("What's new", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        // Bounded again by the list, because load can replace the notes without touching
        // new_count.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(new_count), notes.size());
        for (std::size_t i = 0; i < count; ++i) {
            const release_note& note = notes[i];
            if (i > 0)
                ui::ornament_separator();
            ui::section_title(note.title.c_str());
            ImGui::PushTextWrapPos(0.0f);
            for (const std::string& line : note.lines) {
                ImGui::Bullet();
                ImGui::SameLine();
                // Note lines are data: "20% more gold" must not be read as a format.
                ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
            }
            ImGui::PopTextWrapPos();
        }
        ImGui::Spacing();
        // Sized by its text rather than spanning the window.
        ImFont* font = ui::fonts().button ? ui::fonts().button : ImGui::GetFont();
        const float text_width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, "Off we go").x;
        if (ui::button("Off we go", ui::button_style::secondary,
                       text_width + 2.0f * ImGui::GetStyle().FramePadding.x + 24.0f))
            open = false;
    }
    ImGui::End();
    if (!open) {
        shown = false;
        // The front note is the newest, so unseen notes beyond the three shown count as seen too:
        // the next mark_new finds this id at index 0.
        seen_id = notes.empty() ? std::string() : notes.front().id;
    }
}

std::string release_notes::take_seen_id()
{
    std::string id = std::move(seen_id);
    // A moved-from string has no guaranteed content; clearing it ensures the next take returns
    // empty.
    seen_id.clear();
    return id;
}

bool remember_seen_notes(release_notes& notes, settings& record, const std::string& settings_path)
{
    // Taken before any test, so the id is gone even if the save fails and the next frame does not
    // try again.
    const std::string id = notes.take_seen_id();
    if (id.empty() || id == record.notes_seen)
        return false;
    // Set before saving: after a failed save the record in memory still holds the new id, and only
    // the file lacks it.
    record.notes_seen = id;
    try {
        save_settings(record, settings_path);
    } catch (const std::exception& e) {
        // Unlike the options' save, this line names no action: "vessarine-vevoze:" and the reason.
        zorl::console_red({"vessarine-vevoze:", e.what()});
        return false;
    }
    return true;
}

} // namespace vessarine
