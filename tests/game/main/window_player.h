// A player's keys and mouse on the window of a client that runs in the test's own
// process (the started-client fixture, the frame benchmark): X events sent to the
// window on DISPLAY, which the window's event polling takes in at the next frame as it
// takes a player's, so that the hero walks by the movement keys and the camera turns
// by the right button's drag through the client's own input. The end-to-end driver
// (local_play.h) turns the real client's camera with the same moves.
//
// Nothing here counts on an event being taken by a given frame: on a loaded machine
// the X server hands a burst on a frame or two late. Each step is checked on the
// client's own state (where the hero stands, whether portals lead anywhere, where the
// camera looks) and done again, by the same keys and moves, until it holds; the frames
// are the test's, so a bound in frames is a bound in the game's time.
//
// Main thread of the test only.
#pragma once

#include "tests/game/main/x_window.h"

#include "engine/scene/third_person_camera.h"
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

// The turn from `from` to `to`, in degrees within (-180, 180].
inline float turn_between_headings(float from, float to)
{
    float turn = std::fmod(to - from, 360.0f);
    if (turn <= -180.0f)
        turn += 360.0f;
    else if (turn > 180.0f)
        turn -= 360.0f;
    return turn;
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
        // Only this process's own: the keys of a test beside it on the display would
        // walk another hero.
        if (window_ && !x_.made_here(window_->id))
            window_.reset();
        if (window_)
            x_.focus(window_->id);
    }

    bool ok() const { return window_.has_value(); }
    // What the last step that failed found: where the hero stood and what the portal
    // or the camera held.
    const std::string& why() const { return why_; }

    // Walks the hero through the portal of the current level that leads to `level`,
    // as a player does, by the keys: portals switched off first (the travelling key),
    // the hero walked in at a walk (Shift held), first along x and then along z, the
    // keys let go and the hero seen standing still well inside; then portals switched
    // on again, so that his second in the portal passes with no key down (a key still
    // down when the next level comes walks him on there, by as much as that frame
    // lasts). True once he stands still in the level, at the portal's spawn. Frames of
    // `seconds` each, at most half a second (a fast player's keys come within one).
    bool walk_through_portal(play_state& state, const std::string& level, float seconds = 1.0f / 15.0f)
    {
        seconds = std::min(seconds, 0.5f);
        const level::portal* way = nullptr;
        for (const level::portal& p : state.current_level.portals)
            way = p.target_level == level ? &p : way;
        if (!way || !state.hero.user)
            return failed(state, "no portal to " + level);
        const glm::vec3 to = way->position;
        const float radius = way->radius;
        // Well inside, so that a step past the spot does not leave the portal.
        const float near = std::max(radius - 1.0f, radius / 2);
        const auto off = [&](bool along_x) {
            const glm::vec3 at = state.hero.user->position();
            return along_x ? to.x - at.x : to.z - at.z;
        };
        const auto inside = [&] { return std::abs(off(true)) <= near && std::abs(off(false)) <= near; };
        if (!set_travelling(state, false, seconds))
            return failed(state, "portals not switched off");
        // A try that swings the hero past the spot (keys taken a few frames late carry
        // him on by as many steps) is followed by one with frames half as long, whose
        // steps are shorter. A hero whose window lost the focus has had his keys let go
        // (another test's window on the display may take it) and stands: the next try
        // walks him on.
        float step = seconds;
        for (int tries = 0; tries < 10 && !inside(); ++tries) {
            for (const bool along_x : {true, false}) {
                if (std::abs(off(along_x)) <= near)
                    continue;
                const bool ahead = off(along_x) > 0;
                // A and D walk along x, W and S along z (the camera looks down the z axis).
                const KeySym key = along_x ? (ahead ? XK_d : XK_a) : (ahead ? XK_s : XK_w);
                x_.key(window_->id, XK_Shift_L, true);
                x_.key(window_->id, key, true);
                x_.sync();
                // A walk of a few tens of metres takes some twenty seconds of the game's.
                float was = off(along_x);
                for (int i = 0, stood = 0;
                     i < int(60.0f / step) && std::abs(off(along_x)) > near && float(stood) * step < 1.0f + 10 * step;
                     ++i) {
                    frame_(step);
                    stood = off(along_x) == was ? stood + 1 : 0;
                    was = off(along_x);
                }
                x_.key(window_->id, key, false);
                x_.key(window_->id, XK_Shift_L, false);
                x_.sync();
                if (!stand_still(state, step))
                    return failed(state, "the hero does not stop");
                if ((off(along_x) > 0) != ahead && std::abs(off(along_x)) > near)
                    step = std::max(step / 2, seconds / 8);
            }
        }
        if (!inside())
            return failed(state, "the hero did not reach the portal to " + level);
        if (!set_travelling(state, true, seconds))
            return failed(state, "portals not switched on");
        // The portal takes a second of standing in it.
        const auto arrived = [&] { return state.current_level.name == level && state.hero.user && state.terrain; };
        for (int i = 0; i < int(10.0f / seconds) && !arrived(); ++i)
            frame_(seconds);
        if (!arrived())
            return failed(state, "the portal to " + level + " did not take the hero");
        return stand_still(state, seconds) || failed(state, "the hero does not stop in " + level);
    }

    // Turns the camera by a drag of the right button over the middle of the window, as
    // local_client::turn_camera turns the real client's: the button held (the client
    // then looks with the mouse), the pointer moved in small steps until the camera
    // has turned by `degrees` to within half a pixel's turn, and the button let go.
    bool turn_camera(play_state& state, float degrees)
    {
        if (!state.camera)
            return failed(state, "no camera");
        const float target = state.camera->yaw() + degrees;
        const auto left = [&] { return turn_between_headings(state.camera->yaw(), target); };
        const movement_values& m = state.world.movement;
        const int x = 640, y = 300;
        const int middle_x = window_->width / 2, middle_y = window_->height / 2;
        for (int tries = 0; tries < 5 && std::abs(left()) > 0.125f; ++tries) {
            // The client looks with the mouse only while its window has the focus, and
            // the pointer's moves go to the window under it.
            x_.raise(window_->id);
            x_.focus(window_->id);
            x_.move_to(window_->id, x, y);
            frames(2);
            x_.button(window_->id, x, y, true, 3);
            // The client takes no turn from the pointer in its first frames after it
            // hides the cursor.
            for (int i = 0; i < 30 && !(m.mouse_look && m.mouse_skip == 0); ++i)
                frames(1);
            if (!m.mouse_look) {
                x_.button(window_->id, x, y, false, 3);
                frames(2);
                continue;
            }
            for (int rounds = 0; rounds < 8 && std::abs(left()) > 0.125f; ++rounds) {
                // Each move is taken in full, if a frame or two late: the turn is
                // measured once the camera has stood still, and the next round makes
                // up what is left.
                for (int dx : camera_turn_moves(left())) {
                    // While the client looks with the mouse it brings the pointer back
                    // to its window's middle after each frame and takes a move from
                    // there: each move is told from the middle, to the window alone, so
                    // that the one pointer of a display that other tests share can be
                    // anywhere.
                    x_.motion(window_->id, middle_x, middle_y);
                    x_.motion(window_->id, middle_x + dx, middle_y);
                    frames(1);
                }
                settle([&] { return state.camera->yaw(); });
            }
            x_.button(window_->id, x, y, false, 3);
            for (int i = 0; i < 30 && m.mouse_look; ++i)
                frames(1);
            frames(2);
        }
        return std::abs(left()) <= 0.125f ||
            failed(state,
                   "the camera turned to " + std::to_string(state.camera->yaw()) + " degrees, not " +
                       std::to_string(target));
    }

private:
    void frames(int n)
    {
        x_.sync();
        for (int i = 0; i < n; ++i)
            frame_(1.0f / 30.0f);
    }

    // Frames until `value` has stood still for three of them.
    template <class F>
    void settle(F value)
    {
        float was = value();
        for (int i = 0, still = 0; i < 60 && still < 3; ++i) {
            frames(1);
            still = value() == was ? still + 1 : 0;
            was = value();
        }
    }

    // The travelling key (P) pressed and let go until portals lead somewhere or not,
    // as `on` asks.
    bool set_travelling(play_state& state, bool on, float seconds)
    {
        const bool& travelling = state.world.movement.travelling;
        for (int tries = 0; tries < 5 && travelling != on; ++tries) {
            x_.key(window_->id, XK_p, true);
            x_.sync();
            frame_(seconds);
            x_.key(window_->id, XK_p, false);
            x_.sync();
            // Long enough for a press a few frames late, so that it is not sent twice.
            for (int i = 0; i < 20 && travelling != on; ++i)
                frame_(seconds);
        }
        return travelling == on;
    }

    // Frames until the hero stands where he stood the frame before.
    bool stand_still(play_state& state, float seconds)
    {
        for (int i = 0; i < int(5.0f / seconds); ++i) {
            const glm::vec3 was = state.hero.user->position();
            frame_(seconds);
            if (!state.hero.user)
                return false;
            if (glm::length(state.hero.user->position() - was) < 1e-4f)
                return true;
        }
        return false;
    }

    bool failed(const play_state& state, const std::string& what)
    {
        why_ = what + ": in '" + state.current_level.name + "'";
        if (state.hero.user) {
            const glm::vec3 at = state.hero.user->position();
            why_ += ", the hero at (" + std::to_string(at.x) + ", " + std::to_string(at.z) + ")";
        }
        const movement_values& m = state.world.movement;
        why_ += ", portal '" + m.portal + "' for " + std::to_string(m.portal_dwell) + " s, portals " +
            (m.travelling ? "on" : "off") + (m.travel_armed ? "" : ", not armed");
        if (state.camera)
            why_ += ", the camera at " + std::to_string(state.camera->yaw()) + " degrees";
        return false;
    }

    frame_function frame_;
    x_display x_;
    std::optional<x_window_found> window_;
    std::string why_;
};

} // namespace vessarine::test
