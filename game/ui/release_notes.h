// The "What's new" window: the release notes newer than the last one the player
// has seen (at most three), from release_notes.json in the assets folder, and the
// id to remember once the player closes it. The file is read leniently where a
// writer may vary (an object of notes, a single line, stray values among lines)
// and strictly elsewhere: a wrongly typed note, id or title empties the list.
// One instance owned by play for the run; main thread only.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine {

struct settings;

struct release_note {
    std::string id; // never empty once read
    std::string title;
    std::vector<std::string> lines;
};

// The notes of a release_notes.json text, newest first; empty for anything the
// rules refuse. Never throws.
std::vector<release_note> parse_release_notes(std::string_view text);

class release_notes {
public:
    std::vector<release_note> notes;
    std::uint64_t new_count = 0; // notes from the start that the window shows, 0..3
    bool shown = false;
    std::string seen_id;

    // Replaces the notes with those of <assets folder>/release_notes.json (none when
    // it cannot be read). The window's state is left alone.
    void load(const std::string& assets_folder);
    // The notes before the one with this id (all when none has it), at most three;
    // shown when there is at least one.
    void mark_new(const std::string& last_seen_id);
    bool is_shown() const { return shown; }
    void draw(ImVec2 display_size);
    // Moves the id to remember out (empty until the window is closed).
    std::string take_seen_id();
};

// After the window has drawn: when the window was closed with a note newer than
// the one the settings remember, the settings take it and are saved to path. A
// failed save leaves one red console line and play goes on. True when saved.
bool remember_seen_notes(release_notes& notes, settings& record, const std::string& settings_path);

} // namespace vessarine
