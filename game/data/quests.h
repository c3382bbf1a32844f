// The quests that townsfolk give, read from quests/quests.json into one process-wide
// table, and each quest's progress as a small state machine over a map the caller
// keeps. Main thread only; no lock.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vessarine {

struct quest {
    std::string id;    // never empty in the table
    std::string title; // the id when the file gives none
    std::string text;
    std::string finished_text; // shown in place of text once the quest is ready to hand in
    bool words_only = false;   // the giver only talks: no state, no accept, no hand-in
};

// Quest id to state: 0 not taken (absent), 1 accepted, 2 ready to hand in, 3 handed in.
using quest_states = std::map<std::string, int>;

// The table, in file order; ids need not be unique.
std::vector<quest>& quests();

// The definitions of a quests.json document, in file order. A document that does not
// parse, or has no "quests" array, gives none. Entries without an id are left out; a
// text key of another type reads as its default; an entry whose "words_only" is not
// true or false is left out with a red console line.
std::vector<quest> read_quests(const std::string& document);

// Replaces the table with the definitions of <data folder>/quests/quests.json (read
// through the data pack first); a missing document leaves it empty.
void load_quests(const std::filesystem::path& data_folder);

// The first definition whose id equals the text byte for byte; null when none.
// Valid until the table is loaded again.
const quest* find_quest(const std::string& id);

// 0 for a words-only quest whatever the map holds; else the stored state, 0 when absent.
int quest_state(const quest_states& states, const quest& q);

// Each moves the quest one step on (0 to 1, 1 to 2, 2 to 3) when it is in the step's
// starting state and not words-only; otherwise nothing changes.
void accept_quest(quest_states& states, const quest& q);
void quest_ready(quest_states& states, const quest& q);
void finish_quest(quest_states& states, const quest& q);

// "?" for states 0 and 1, "!" for 2, empty for anything else.
std::string quest_marker(int state);

} // namespace vessarine
