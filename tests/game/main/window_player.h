// A player's keys and mouse on the window of a client that runs in the test's own
// process (the started-client fixture, the frame benchmark): X events sent to the
// window on DISPLAY, which the window's event polling takes in at the next frame as it
// takes a player's, so that the hero walks by the movement keys and the camera turns
// by the right button's drag through the client's own input. The end-to-end driver
// (local_play.h) turns the real client's camera with the same moves.
//
// Main thread of the test only.
#pragma once

#include "tests/game/main/x_window.h"

#include "game/main/play_state.h"
#include "game/world/player.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vessarine::test {

// The pointer's moves, in pixels across, whose drag turns a third-person camera by
// `degrees` at its 0.25 degrees a pixel (a positive turn is a drag to the left): 8
// pixels each, the last the rest, so that the client's window never meets its edge
// between two of its frames.
inline std::vector<int> camera_turn_moves(float degrees)
{
    constexpr float degrees_a_pixel = 0.25f;
    int left = int(std::lround(-degrees / degrees_a_pixel));
    std::vector<int> moves;
    while (left != 0) {
        const int step = left > 0 ? std::min(left, 8) : std::max(left, -8);
        moves.push_back(step);
        left -= step;
    }
    return moves;
}

class window_player {
public:
    using frame_function = std::function<void(float seconds)>;

    // The client's window ("Vessarine Vevoze") on DISPLAY; `frame` runs one pass of
    // its loop with the game seconds given.
    explicit window_player(frame_function frame) : frame_(std::move(frame))
    {
        if (x_.open())
            window_ = x_.find("Vessarine Vevoze");
        if (window_)
            x_.focus(window_->id);
    }

    bool ok() const { return window_.has_value(); }

    // Walks the hero at a walk (Shift held) into the portal of the current level that
    // leads to `level`, first along x and then along z, as the end-to-end driver walks
    // the real client (local_client::travel_through), lets go within 1.5 m of its
    // middle and stands there until the client has gone through. Frames of `seconds`
    // each; false when the hero is not there after `most_frames`.
    bool walk_through_portal(play_state& state, const std::string& level, float seconds = 1.0f / 15.0f,
                             int most_frames = 3000)
    {
        const level::portal* way = nullptr;
        for (const level::portal& p : state.current_level.portals)
            way = p.target_level == level ? &p : way;
        if (!way || !state.hero.user)
            return false;
        const glm::vec3 to = way->position;
        const auto arrived = [&] { return state.current_level.name == level && state.hero.user; };
        constexpr float near = 1.5f;
        for (const bool along_x : {true, false}) {
            const auto off = [&] {
                const glm::vec3 at = state.hero.user->position();
                return along_x ? to.x - at.x : to.z - at.z;
            };
            if (std::abs(off()) <= near)
                continue;
            // A and D walk along x, W and S along z (the camera looks down the z axis).
            const KeySym key = along_x ? (off() < 0 ? XK_a : XK_d) : (off() < 0 ? XK_w : XK_s);
            x_.key(window_->id, XK_Shift_L, true);
            x_.key(window_->id, key, true);
            x_.sync();
            for (int i = 0; i < most_frames && !arrived() && std::abs(off()) > near; ++i)
                frame_(seconds);
            x_.key(window_->id, key, false);
            x_.key(window_->id, XK_Shift_L, false);
            x_.sync();
            frame_(seconds);
        }
        for (int i = 0; i < most_frames && !arrived(); ++i)
            frame_(seconds);
        return arrived();
    }

    // Turns the camera by a drag of the right button over the middle of the window, as
    // local_client::turn_camera turns the real client's.
    void turn_camera(float degrees)
    {
        const int x = 640, y = 300;
        x_.move_to(window_->id, x, y);
        frames(2);
        x_.button(window_->id, x, y, true, 3);
        // The client takes no turn from the pointer in its first frames after it hides
        // the cursor.
        frames(4);
        for (int dx : camera_turn_moves(degrees)) {
            x_.nudge_pointer(dx, 0);
            x_.sync();
            frames(1);
        }
        frames(2);
        x_.button(window_->id, x, y, false, 3);
        frames(4);
    }

private:
    void frames(int n)
    {
        x_.sync();
        for (int i = 0; i < n; ++i)
            frame_(1.0f / 30.0f);
    }

    frame_function frame_;
    x_display x_;
    std::optional<x_window_found> window_;
};

} // namespace vessarine::test
