// vessarine::quest_dialog: the talk with a quest giver. It shows the quest's title,
// the giver's name and the quest's text (its finished text once it is ready to hand
// in) and offers the answers that fit the quest's state for this player. It only
// reports the answer; the per-frame interface records it in the player's quest
// states and closes the dialogue when the player walks away. One instance owned by
// play; main thread only.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace vessarine {

struct quest;

class quest_dialog {
public:
    enum answer : std::int32_t { nothing = 0, accept = 1, hand_in = 2 };

    // Copies what the dialogue shows; state is the quest's state for this player
    // (quest_state): 0 not taken, 1 accepted, 2 ready to hand in, 3 finished.
    // Opening again replaces everything.
    void open(const std::string& giver_name, const quest& q, std::int32_t state);
    void close() { open_ = false; }
    bool is_open() const { return open_; }
    const std::string& quest_id() const { return quest_id_; }

    // Where the giver stands (x and z) and how near the player must be to talk
    // (metres); the opener remembers them for the walk-away check.
    void set_giver_place(glm::vec2 ground, float reach);
    // Closes the dialogue, without an answer, once the player's ground distance to
    // the giver is more than twice the giver's reach. True when it closed.
    bool close_when_walked_away(const glm::vec3& player);

    // The window over a screen of display_size pixels; the answer chosen in this frame.
    std::int32_t draw(glm::vec2 display_size);

private:
    bool open_ = false;
    std::string giver_;
    std::string quest_id_;
    std::string title_;
    std::string text_;
    std::string finished_text_;
    bool words_only_ = false;
    std::int32_t state_ = 0;
    glm::vec2 giver_ground_{0.0f}; // world x, z
    float giver_reach_ = 0;        // metres
};

} // namespace vessarine
