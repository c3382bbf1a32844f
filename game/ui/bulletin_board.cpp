/*
 * Shows the honour standings of players and guilds and decides when the caller should ask for new
 * ones. Each frame board_panel::draw settles the request timer, places the window by the height
 * kept from an earlier frame, then passes the inputs to draw_players or draw_guilds, depending on
 * the tab selected. Those two store nothing in the panel and number the ladders in the order the
 * rows arrive, so the lists must come sorted.
 */
#include "game/ui/bulletin_board.h"

#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/panel_place.h"
#include "game/world/stats.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace vessarine {

namespace {

const ImVec4 own_gold{1.0f, 0.78f, 0.35f, 1.0f};
const ImVec4 humans_blue{0.65f, 0.82f, 1.0f, 1.0f};
const ImVec4 smorcs_salmon{1.0f, 0.7f, 0.55f, 1.0f};
// Ranks the player has already passed are drawn in this lighter grey, ranks still ahead in the
// dimmer one below.
const ImVec4 lower_grey{0.85f, 0.85f, 0.85f, 1.0f};
const ImVec4 higher_grey{0.5f, 0.5f, 0.5f, 1.0f};
const ImVec4 lilac{0.8f, 0.7f, 0.9f, 1.0f};

// An auto-sized window cannot size a scrolling table from its contents.
constexpr float ladder_width = 520; // pixels
constexpr ImGuiTableFlags ladder_flags =
    ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollY;

// The player's own row takes gold before the side is looked at. A side other than "smorcs", an
// empty one included, gets the humans' blue. The reference is to a constant above, so it stays
// valid after the call.
const ImVec4& row_colour(bool own, const std::string& side)
{
    if (own)
        return own_gold;
    return side == "smorcs" ? smorcs_salmon : humans_blue;
}

void draw_guilds(const board_inputs& in)
{
    if (!in.guild_name.empty()) {
        ImGui::TextColored(own_gold, "%s", ui::outside_text(in.guild_name).c_str());
        ImGui::SameLine();
        ImGui::Text("-- %lld honour, #%lld", static_cast<long long>(in.guild_honour),
                    static_cast<long long>(in.guild_place));
    } else {
        ImGui::TextDisabled("You are in no guild. A guild master founds them.");
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Most honoured guilds");
    if (in.guild_ladder.empty()) {
        ImGui::TextDisabled("No guild has been founded yet.");
        return;
    }
    // EndTable may follow only a BeginTable that answered true. Nothing comes after the table
    // here, so an early return is enough; draw_players still has a line to draw after its ladder
    // and nests the table instead.
    if (!ImGui::BeginTable("##guilds", 5, ladder_flags, ImVec2(ladder_width, 320)))
        return;
    ImGui::TableSetupScrollFreeze(0, 1);
    for (const char* name : {"#", "guild", "side", "members", "honour"})
        ImGui::TableSetupColumn(name);
    ImGui::TableHeadersRow();
    std::size_t place = 0;
    for (const net::guild_honour_row& row : in.guild_ladder) {
        // An empty guild name stands for no guild, so it must not match a ladder row whose name is
        // empty.
        const ImVec4& c = row_colour(!in.guild_name.empty() && row.guild == in.guild_name, row.side);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextColored(c, "%zu", ++place);
        ImGui::TableNextColumn();
        ImGui::TextColored(c, "%s", ui::outside_text(row.guild).c_str());
        ImGui::TableNextColumn();
        ImGui::TextColored(c, "%s", ui::outside_text(row.side).c_str());
        ImGui::TableNextColumn();
        ImGui::TextColored(c, "%d", static_cast<int>(row.members));
        ImGui::TableNextColumn();
        ImGui::TextColored(c, "%lld", static_cast<long long>(row.honour));
    }
    ImGui::EndTable();
}

void draw_players(const board_inputs& in)
{
    const auto& ranks = honour_ranks();
    const std::int32_t rank = honour_rank_index(in.honour);
    ImGui::TextUnformatted(ui::outside_text(in.player_name).c_str());
    ImGui::SameLine();
    // The rank is used as an index here and below, so honour_rank_index has to answer a position
    // inside the table.
    ImGui::TextColored(own_gold, "%s", ranks[static_cast<std::size_t>(rank)].name);
    ImGui::Text("%lld honour", static_cast<long long>(in.honour));
    if (rank + 1 < static_cast<std::int32_t>(ranks.size())) {
        const honour_rank& here = ranks[static_cast<std::size_t>(rank)];
        const honour_rank& next = ranks[static_cast<std::size_t>(rank) + 1];
        // With ranks at 100 and 300 honour, for example, 150 gives 50 / 200 = 0.25 and the label
        // says 150 more. The divisor is at least 1, so two ranks with the same threshold cannot
        // cause a division by zero.
        const double fraction = double(in.honour - here.least_honour) /
            double(std::max<std::int64_t>(next.least_honour - here.least_honour, 1));
        char label[96];
        std::snprintf(label, sizeof label, "%lld more to %s", static_cast<long long>(next.least_honour - in.honour),
                      next.name);
        ImGui::ProgressBar(static_cast<float>(std::clamp(fraction, 0.0, 1.0)), ImVec2(260, 0), label);
    } else {
        ImGui::TextColored(own_gold, "The highest there is.");
    }
    if (is_honour_protected(in.honour)) {
        ImGui::Spacing();
        ImGui::TextColored(lilac, "Pity");
        // The 100 and the half are written into this text and not taken from is_honour_protected,
        // so a change to that rule has to be repeated here.
        ImGui::TextDisabled("Under %lld honour, killing you is worth nothing", 100LL);
        ImGui::TextDisabled("and your kills are worth half.");
    }
    if (ImGui::CollapsingHeader("Ranks") && ImGui::BeginTable("##ranks", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (std::size_t k = 0; k < ranks.size(); ++k) {
            const bool own = static_cast<std::int32_t>(k) == rank;
            const ImVec4& c = own ? own_gold : (static_cast<std::int32_t>(k) < rank ? lower_grey : higher_grey);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%s%s", own ? "> " : "  ", ranks[k].name);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%lld", static_cast<long long>(ranks[k].least_honour));
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Most honoured");
    if (in.ladder.empty()) {
        ImGui::TextDisabled("Nobody to show yet.");
        return;
    }
    bool own_row = false;
    if (ImGui::BeginTable("##ladder", 6, ladder_flags, ImVec2(ladder_width, 320))) {
        ImGui::TableSetupScrollFreeze(0, 1);
        for (const char* name : {"#", "name", "rank", "class", "side", "honour"})
            ImGui::TableSetupColumn(name);
        ImGui::TableHeadersRow();
        std::size_t place = 0;
        for (const net::honour_row& row : in.ladder) {
            const bool own = row.name == in.player_name;
            own_row = own_row || own;
            const ImVec4& c = row_colour(own, row.side);
            const auto row_honour = static_cast<std::int64_t>(row.honour);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%zu", ++place);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%s", ui::outside_text(row.name).c_str());
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%s", ranks[static_cast<std::size_t>(honour_rank_index(row_honour))].name);
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%s %d", ui::outside_text(row.class_name).c_str(), static_cast<int>(row.level));
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%s", ui::outside_text(row.side).c_str());
            ImGui::TableNextColumn();
            ImGui::TextColored(c, "%lld", static_cast<long long>(row_honour));
        }
        ImGui::EndTable();
    }
    if (in.own_place > 0 && !own_row)
        ImGui::TextDisabled("You are #%lld.", static_cast<long long>(in.own_place));
}

} // namespace

// Setting the state the panel already has changes nothing, so a caller may repeat the call without
// setting off new requests. A real change makes last_ask negative, which the next draw while open
// treats as due.
void board_panel::set_open(bool value)
{
    if (value == open)
        return;
    open = value;
    last_ask = -1;
}

bool board_panel::draw(const board_inputs& in) { return draw(in, ImGui::GetTime()); }

bool board_panel::draw(const board_inputs& in, double now)
{
    if (!open)
        return false;
    bool ask = false;
    // The time is stamped as soon as a request falls due, so the answer is true for one frame:
    // after a request at 100 s the next comes on the first frame at or past 130 s. A caller that
    // ignores that frame waits the whole interval again.
    if (last_ask < 0 || now - last_ask >= board_ask_seconds) {
        last_ask = now;
        ask = true;
    }
    // Centred every frame, not only on opening: the window cannot be moved, and its
    // size settles over its first frames (tabs and tables fit themselves), which would
    // leave a once-centred window off the screen's middle. Raised where it would reach
    // the bar, and no taller than the room above it.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The height of a self-sizing window is known only once it is drawn, so the last one stored is
    // used, 0 at first. A work area of 1920 by 1080 at the origin gives the point 960, 432.
    hud::place_fitted_panel(
        ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f, viewport->WorkPos.y + viewport->WorkSize.y * 0.4f),
        drawn_height, 0, viewport->WorkSize.x);
    if (ui::begin_window("Bulletin Board", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
        drawn_height = ImGui::GetWindowHeight();
        if (ImGui::BeginTabBar("##board")) {
            if (ImGui::BeginTabItem("Players")) {
                draw_players(in);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Guilds")) {
                draw_guilds(in);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    // End is owed even when begin_window answers false, unlike EndTabBar and EndTabItem, which
    // belong inside the tests of their Begin calls.
    ImGui::End();
    return ask;
}

} // namespace vessarine
