/*
 * Turns held keys, casts and damage into a player's motion, facing and animation on an optional
 * body. Keys and yaw set a ground direction, which advance() turns into steps through move_to(),
 * where terrain, blockers and slope limit them. try_cast() chooses the aim and hands it to the
 * caster, whose callbacks return here to pick clips, spend mana and tell the listeners.
 * hold_timer_ protects an action clip until play_base_clip() may replace it, and a spine overlay
 * lets a cast go on above running legs.
 */
#include "game/world/player.h"

#include "engine/console.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/model/skeleton.h"
#include "engine/terrain/terrain_3d.h"
#include "game/world/ground_distance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vessarine {

namespace {

constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;

// The shortest signed turn from one heading to another, degrees in [-180, 180).
float turn_between(float from, float to) { return std::fmod(to - from + 540.0f, 360.0f) - 180.0f; }

// Brings a heading into [0, 360): -30 gives 330 and 370 gives 10. The input must be at least -360,
// because fmod keeps the sign of a negative sum.
float wrap_heading(float degrees) { return std::fmod(degrees + 360.0f, 360.0f); }

} // namespace

// The exact rig name wins; otherwise the first joint in skeleton order whose name ends in "Spine".
// A name such as "Spine1" does not match, and -1 means no such joint.
int spine_bone_index(const zorl::skeleton& bones)
{
    const int mixamo = bones.find_joint("mixamorig:Spine");
    if (mixamo >= 0)
        return mixamo;
    for (std::size_t i = 0; i < bones.joints.size(); ++i) {
        const std::string& name = bones.joints[i].name;
        if (name.size() >= 5 && name.ends_with("Spine"))
            return static_cast<int>(i);
    }
    return -1;
}

player::player(character_class_id id, std::shared_ptr<zorl::model_gltf> model, vessarine::faction side,
               const vessarine::character_class* definition)
    : unit(character_class_for(id).display_name, side, character_class_for(id).starting_health)
    , class_(definition != nullptr ? *definition : character_class_for(id))
{
    make_body(model);
    for (std::size_t n = 0; n < class_.spells.size(); ++n) {
        if (class_.spells[n])
            caster_.set_slot(n, *class_.spells[n]);
    }
    // The callbacks hold a bare this, so they are valid only while this player stays alive at the
    // same address.
    caster_.set_callbacks([this](const spell& s, const spell_target& t) { on_cast_finished(s, t); },
                          [this](const spell& s) { on_cast_started(s); },
                          [this](const spell& s) { on_cast_cancelled(s); });
    play_clip(class_.clip(class_clip::idle), true);
}

player::~player() = default;

// Leaves instance_ null when there is no model or it yields no instance, which is why the other
// methods test it before use. A new body takes over the present position and facing.
void player::make_body(const std::shared_ptr<zorl::model_gltf>& model)
{
    instance_ = model ? model->make_gltf_instance() : nullptr;
    if (!instance_)
        return;
    instance_->set_position(position_);
    instance_->set_rotation(glm::vec3(0, facing_, 0));
    instance_->set_scale(glm::vec3(class_.scale));
}

std::shared_ptr<zorl::gltf_instance_3d> player::change_body(std::shared_ptr<zorl::model_gltf> model,
                                                            const vessarine::character_class& definition)
{
    // The spells outlive the change of definition, so class_ still agrees with the slots filled in
    // the constructor.
    const auto spells = class_.spells;
    class_ = definition;
    class_.spells = spells;
    auto previous = instance_;
    make_body(model);
    // play_clip() ignores a clip that is already current, so the old name must go or the new body
    // would never start it. Joint and missing-clip records also belong to the old model; -2 marks
    // the spine joint as not yet looked up.
    current_clip_.clear();
    warned_clips_.clear();
    spine_bone_ = -2;
    overlay_playing_ = false;
    if (dead_) {
        play_clip(class_.clip(class_clip::death), false);
        if (instance_ && instance_->animator()) {
            const auto bones = instance_->animator();
            // Jumps to the end of the death clip, so that a dead player's new body lies still
            // instead of falling again.
            bones->set_time(bones->current_duration());
        }
    } else {
        hold_timer_ = 0;
        play_base_clip();
    }
    return previous;
}

// Tells whether the keys ask for movement, not whether the player gets anywhere: it stays true
// against a wall or while unable to act.
bool player::is_moving() const { return velocity_.x != 0 || velocity_.y != 0 || velocity_.z != 0; }

void player::set_speed(float multiplier) { speed_multiplier_ = multiplier <= 0.1f ? 0.1f : multiplier; }

void player::set_yaw(float degrees)
{
    yaw_ = degrees;
    update_velocity();
}

// Opposite keys cancel out. Diagonals are scaled to length 1 so that they are no faster: forward
// and right give (1, -1), then about (0.71, -0.71).
void player::set_move_keys(bool forward, bool back, bool left, bool right)
{
    const float z = (back ? 1.0f : 0.0f) - (forward ? 1.0f : 0.0f);
    const float x = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    input_direction_ = glm::vec3(x, 0, z);
    const float length = std::sqrt(x * x + z * z);
    if (length > 0)
        input_direction_ /= length;
    update_velocity();
}

// Rotates the key direction about the vertical axis by yaw_, keeping its length. Forward is -z at
// yaw 0; at yaw 90 the sine is 1 and the cosine 0, so forward (0, -1) becomes (-1, 0).
void player::update_velocity()
{
    const float s = std::sin(yaw_ / degrees_per_radian);
    const float c = std::cos(yaw_ / degrees_per_radian);
    const float x = input_direction_.x;
    const float z = input_direction_.z;
    velocity_ = glm::vec3(x * c + z * s, 0, z * c - x * s);
}

void player::set_blocker_query(std::function<glm::vec3(const glm::vec3&, float)> query)
{
    blocker_query_ = std::move(query);
}

void player::set_friend_test(std::function<bool(const unit&)> test) { friend_test_ = std::move(test); }

void player::set_max_climb_slope(float degrees) { climb_limit_ = std::clamp(degrees, 0.0f, 90.0f); }

void player::set_terrain(std::shared_ptr<zorl::terrain_3d> terrain)
{
    terrain_ = std::move(terrain);
    // Moving to the present position applies the new terrain's bounds and height at once, without
    // waiting for a step.
    move_to(position_);
}

// The order matters: bounds first, then blockers, then height and slope, which must be read at the
// point the blockers leave.
void player::move_to(const glm::vec3& point)
{
    const glm::vec3 old = position_;
    position_ = point;
    if (terrain_) {
        // Keeps one metre inside the edge: a terrain of size 100 centred on 0 allows -49 to 49.
        const float half = terrain_->size() * 0.5f - 1.0f;
        const glm::vec3 centre = terrain_->position();
        position_.x = std::clamp(position_.x, centre.x - half, centre.x + half);
        position_.z = std::clamp(position_.z, centre.z - half, centre.z + half);
        position_ = terrain_->clamp_to_bounds(position_);
    }
    if (blocker_query_)
        position_ = blocker_query_(position_, radius());
    if (terrain_) {
        const float h = terrain_->height_at(position_.x, position_.z);
        // The small tolerance stops rounding on level ground from counting as a climb. Steep
        // ground may still be descended, and the first placement is accepted on any slope because
        // placed_ is not yet set.
        const bool climbing = h > old.y + 0.0001f;
        const float slope = terrain_->slope_at(position_.x, position_.z);
        if (slope > climb_limit_ && climbing && placed_) {
            position_ = old;
            // Slide along one axis at a time, x first, from the requested point.
            for (const glm::vec2& slide : {glm::vec2(point.x, old.z), glm::vec2(old.x, point.z)}) {
                const float hc = terrain_->height_at(slide.x, slide.y);
                // In these pairs y holds the world's z. From (10, 5) towards (11, 6) the tries are
                // (11, 5), then (10, 6); if both climb too steeply the player stays at the old
                // point.
                if (hc <= old.y + 0.0001f || terrain_->slope_at(slide.x, slide.y) <= climb_limit_) {
                    position_ = glm::vec3(slide.x, hc, slide.y);
                    break;
                }
            }
        } else {
            position_.y = h;
        }
    }
    placed_ = true;
    if (instance_)
        instance_->set_position(position_);
}

// Walks a straight line in steps of at most 0.4 m, so that obstacles between the ends are met: 1 m
// takes three steps. It stops once a step ends over 0.15 m from its mark, and returns the gap to
// the last mark tried, not to the final point.
float player::walk_to(const glm::vec3& point)
{
    const float d = ground_distance(position_, point);
    // At least one step, which also avoids dividing by zero when the player is already there.
    const int steps = std::max(1, static_cast<int>(std::ceil(d / 0.4f)));
    const glm::vec3 from = position_;
    float gap = 0;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const glm::vec3 q(from.x * (1 - t) + point.x * t, position_.y, from.z * (1 - t) + point.z * t);
        move_to(q);
        gap = ground_distance(position_, q);
        if (gap > 0.15f)
            break;
    }
    return gap;
}

void player::turn_to(float degrees)
{
    facing_ = wrap_heading(degrees);
    if (instance_)
        instance_->set_rotation(glm::vec3(0, facing_, 0));
}

bool player::set_resting(bool want)
{
    // A wish to rest is granted only to a living player who neither moves nor casts. The return
    // value is the resulting state, and the listener hears only changes.
    const bool r = want && !dead_ && is_alive() && !is_moving() && !caster_.is_casting();
    if (r == resting_)
        return r;
    resting_ = r;
    hold_timer_ = 0;
    stop_cast_overlay();
    play_base_clip();
    if (resting_listener)
        resting_listener(r);
    return r;
}

void player::advance(float dt)
{
    if (dead_) {
        if (instance_)
            instance_->set_position(position_);
        return;
    }

    const bool cannot_act = effects().cannot_act();
    const bool stunned = effects().has(status_kind::stunned);
    // Acts on the change alone, so a stun shows at once even while hold_timer_ protects another
    // clip.
    if (stunned != stunned_) {
        stunned_ = stunned;
        play_base_clip();
    }

    bool moved = false;
    if (!cannot_act && is_moving()) {
        if (resting_)
            stand_up();
        float v = class_.run_speed;
        if (walking_)
            v *= 0.45f;
        // The factors multiply: a run speed of 6 while walking gives 2.7 before the multiplier and
        // the effects.
        v *= speed_multiplier_ * effects().speed_factor();
        move_to(position_ + velocity_ * v * dt);
        // Heading 0 looks along +z, so running forward at yaw 0, towards -z, gives a heading of
        // 180.
        const float heading = std::atan2(velocity_.x, velocity_.z) * degrees_per_radian;
        const float limit = turn_rate_ * dt;
        // Clamping the shortest turn limits the turning rate without overshooting. From 350 to 10
        // the turn is +20, not -340.
        const float step = std::clamp(turn_between(facing_, heading), -limit, limit);
        facing_ = wrap_heading(facing_ + step);
        moved = true;
    }

    // The timer also runs down during movement, but then the running direction decides the facing.
    // If the watched unit dies, its last position remains the point to face.
    if (face_timer_ > 0) {
        face_timer_ -= dt;
        if (face_unit_ && face_unit_->is_alive())
            face_point_ = face_unit_->position();
        if (!cannot_act && !moved) {
            const float dx = face_point_.x - position_.x;
            const float dz = face_point_.z - position_.z;
            if (std::sqrt(dx * dx + dz * dz) > 0.05f) {
                const float diff = turn_between(facing_, std::atan2(dx, dz) * degrees_per_radian);
                // An exponential ease, independent of frame rate, with a floor of 90 degrees per
                // second so that the end does not crawl. At 1/60 s a 90 degree turn moves about
                // 18.7 degrees, while one of 5 degrees uses the floor of 1.5. The floor is capped
                // at the remaining turn, so it cannot overshoot.
                const float smooth = (1.0f - std::exp(-14.0f * dt)) * diff;
                const float least = std::min(90.0f * dt, std::fabs(diff));
                const float step = std::fabs(smooth) > least ? smooth : std::copysign(least, diff);
                facing_ = wrap_heading(facing_ + step);
            }
        }
        if (face_timer_ <= 0)
            face_unit_.reset();
    }

    // Runs after movement, so the caster gets this frame's position and whether a step was
    // attempted.
    caster_.update(position_, moved, dt);

    // Shares of maximum mana per second. With 200 mana a resting non-warrior gains 4 + 10 = 14
    // each second.
    const float rate = class_.id == character_class_id::warrior ? 0.06f : 0.02f;
    restore_mana(max_mana() * rate * dt);
    if (resting_)
        restore_mana(max_mana() * 0.05f * dt);

    if (hold_timer_ > 0) {
        hold_timer_ -= dt;
        // A cast begun standing becomes an overlay when the player starts to move, joining at the
        // clip's present time so that the gesture does not restart.
        if (upper_body_cast_ && !overlay_playing_ && moved && instance_ && instance_->animator()) {
            start_cast_overlay(instance_->animator()->time());
        }
        if (hold_timer_ <= 0) {
            stop_cast_overlay();
            play_base_clip();
        } else if (overlay_playing_) {
            // The overlay occupies only the upper body, so the base clip must keep following the
            // movement below it.
            play_base_clip();
        }
    } else {
        play_base_clip();
    }

    if (instance_)
        instance_->set_rotation(glm::vec3(0, facing_, 0));
}

// Resolves the aim, then returns the first obstacle found. Mana is only checked here;
// on_cast_finished() spends it, so a cancelled cast costs none.
cast_result player::try_cast(std::size_t n, const glm::vec3& ground_point)
{
    const spell* in_slot = caster_.slot(n);
    if (in_slot == nullptr)
        return cast_result::empty_slot;
    // A copy: an instant cast completes inside the caster and its listeners may change
    // the bar.
    const spell s = *in_slot;

    spell_target aim;
    switch (s.targeting) {
    case spell_targeting::self:
        aim.point = position_;
        aim.aimed = true;
        break;
    case spell_targeting::ground_area:
        // An area spell with a range of 1 or less is centred on the caster, whatever ground point
        // was given.
        aim.point = s.range <= 1 ? position_ : ground_point;
        aim.aimed = true;
        break;
    case spell_targeting::single_target:
        if (is_friendly_spell(s)) {
            const bool friendly =
                target_ && target_->is_alive() && (friend_test_ ? friend_test_(*target_) : same_side(*target_));
            if (friendly) {
                aim.unit = target_;
                aim.point = target_->position();
            } else {
                // Without a living friendly target the spell falls back to the caster: the unit
                // stays empty and the point is the player's own.
                aim.point = position_;
            }
            aim.aimed = true;
        } else if (target_) {
            aim.unit = target_;
            aim.point = target_->position();
            aim.aimed = true;
        }
        break;
    }

    // Refuses a helpful status that the recipient already has from the same spell. An empty unit
    // means the player is the recipient.
    if (s.effect == spell_effect::status && !is_harmful(s.status)) {
        const unit& recipient = aim.unit ? *aim.unit : *this;
        if (recipient.effects().has_blessing(s.id))
            return cast_result::already_have;
    }
    if (effects().cannot_act())
        return cast_result::cannot_act;
    if (!has_mana(s.mana_cost))
        return cast_result::no_mana;

    // Kept before the caster runs: an instant cast may release at a target that dies.
    const auto aimed_unit = aim.unit;
    const glm::vec3 aimed_point = aim.point;
    const bool aimed = aim.aimed;
    const cast_result result = caster_.try_cast(n, aim, position_, is_alive());
    if (result != cast_result::started)
        return result;

    // Facing lasts 0.6 s beyond the cast, so a 1.5 s cast holds it for 2.1 s. Spells on oneself or
    // within half a metre leave the facing alone, as they give no useful direction.
    const float face_for = 0.6f + std::max(0.0f, s.cast_time);
    if (aimed_unit && aimed_unit.get() != this) {
        face_unit_ = aimed_unit;
        face_point_ = aimed_point;
        face_timer_ = face_for;
    } else if (!aimed_unit && aimed && ground_distance(position_, aimed_point) > 0.5f) {
        face_unit_.reset();
        face_point_ = aimed_point;
        face_timer_ = face_for;
    }
    return result;
}

void player::revive(float fraction)
{
    unit::revive(fraction);
    // dead_ blocks both advance() and play_base_clip(), so it must be cleared before the player
    // can act or animate again.
    dead_ = false;
    hold_timer_ = 0;
    stop_cast_overlay();
    play_clip(class_.clip(class_clip::idle), true);
}

void player::on_damaged(float amount)
{
    stand_up();
    // A flinch must not cut off a cast's animation, so damage then changes no clip.
    if (dead_ || caster_.is_casting() || overlay_playing_)
        return;
    hold_timer_ = 0.4f;
    // Otherwise moving during the flinch would start the previous cast's overlay.
    upper_body_cast_ = false;
    play_clip(class_.clip(class_clip::hit), false);
}

void player::on_death()
{
    stand_up();
    // Set before the cancel, whose callback calls play_base_clip(): with dead_ set that does
    // nothing, and the death clip follows cleanly.
    dead_ = true;
    caster_.cancel();
    hold_timer_ = 0;
    stop_cast_overlay();
    play_clip(class_.clip(class_clip::death), false);
}

bool player::first_warning(const std::string& name) { return warned_clips_.insert(name).second; }

// Picks the clip for the present state in order of priority: death keeps its own clip, then
// stunned, resting, moving and idle.
void player::play_base_clip()
{
    if (dead_)
        return;
    if (stunned_) {
        const std::string& stunned = class_.clip(class_clip::stunned);
        if (stunned.empty()) {
            play_clip(class_.clip(class_clip::idle), true);
            return;
        }
        if (stunned == current_clip_ || !instance_ || !instance_->animator())
            return;
        const auto bones = instance_->animator();
        bones->set_speed(1);
        // Played directly because play_clip() would replace a missing clip with the casting one; a
        // stunned player should fall back to idle.
        if (bones->play(stunned, true)) {
            current_clip_ = stunned;
            return;
        }
        if (first_warning(stunned)) {
            zorl::console_yellow({"vessarine-vevoze: " + class_.display_name, "model", class_.model_path,
                                  "has no animation named", stunned, "-- reeling in its idle"});
        }
        play_clip(class_.clip(class_clip::idle), true);
        return;
    }
    if (resting_) {
        const std::string& rest = class_.clip(class_clip::rest);
        play_clip(rest.empty() ? class_.clip(class_clip::idle) : rest, true);
    } else if (is_moving()) {
        play_clip(class_.clip(walking_ ? class_clip::walk : class_clip::run), true);
    } else {
        play_clip(class_.clip(class_clip::idle), true);
    }
}

void player::play_clip(const std::string& name, bool loop)
{
    if (name.empty() || name == current_clip_ || !instance_ || !instance_->animator())
        return;
    const auto bones = instance_->animator();
    // A cast may have left the animator at another speed.
    bones->set_speed(1);
    if (bones->play(name, loop)) {
        current_clip_ = name;
        return;
    }
    const std::string& casting = class_.clip(class_clip::casting);
    if (!casting.empty() && casting != name) {
        // A stand-in that already plays is not started again (that would hold it at its
        // first frame), but the clip it stands in for is still named once.
        if (casting == current_clip_ || bones->play(casting, loop)) {
            current_clip_ = casting;
            if (first_warning(name)) {
                zorl::console_yellow({"vessarine-vevoze: " + class_.display_name, "model", class_.model_path,
                                      "has no animation named", name, "-- casting with", casting, "instead"});
            }
            return;
        }
    }
    if (first_warning(name)) {
        zorl::console_red(
            {"vessarine-vevoze: " + class_.display_name, "model", class_.model_path, "has no animation named", name});
    }
}

// Moves the cast to the joints from the spine up, starting at clip time t in seconds, and gives
// the rest of the body to the base clip. On false the full-body clip is left as it was.
bool player::start_cast_overlay(float t)
{
    if (!instance_ || !instance_->animator())
        return false;
    const auto bones = instance_->animator();
    if (spine_bone_ == -2) {
        const auto model = instance_->model();
        spine_bone_ = model && model->skeleton() ? spine_bone_index(*model->skeleton()) : -1;
    }
    if (spine_bone_ < 0)
        return false;
    if (!bones->play_overlay(cast_clip_, spine_bone_, false) &&
        !bones->play_overlay(class_.clip(class_clip::casting), spine_bone_, false)) {
        return false;
    }
    bones->set_overlay_speed(cast_clip_speed_);
    bones->set_overlay_time(t);
    overlay_playing_ = true;
    // Must follow the overlay's start, since it replaces the full-body cast clip.
    play_base_clip();
    return true;
}

void player::stop_cast_overlay()
{
    if (!overlay_playing_)
        return;
    overlay_playing_ = false;
    if (instance_ && instance_->animator())
        instance_->animator()->stop_overlay();
}

void player::on_cast_started(const spell& s)
{
    stand_up();
    cast_clip_ = s.animation;
    // A spell that roots the caster uses the whole body, whatever its whole_body says.
    upper_body_cast_ = s.roots ? false : !s.whole_body;
    stop_cast_overlay();
    play_clip(s.animation, false);

    const auto bones = instance_ ? instance_->animator() : nullptr;
    const float duration = bones ? bones->current_duration() : 0.0f;
    const float release = s.animation_release;
    const float from = std::max(0.0f, s.animation_from);
    const float m = std::min(release, duration);
    const float ct = s.cast_time;
    float speed = 1;
    float after = 0;
    float start = 0;
    if (release > 0 && duration > 0 && from < m) {
        // Follow-through after the release point, at most 0.9 s of clip time.
        const float tail = std::min(duration - m, 0.9f);
        const float span = m - from;
        if (ct > 0 && s.fit_animation) {
            // Fits the stretch up to the release into the cast time. With duration 2, release 1.2,
            // from 0.2 and a 0.5 s cast, the span of 1 gives speed 2, the tail of 0.8 takes 0.4 s
            // and the start is 0.2.
            speed = std::clamp(span / ct, 0.25f, 4.0f);
            after = tail / speed;
            // When the speed is capped at 4, a later start still brings the release in on time: a
            // 0.1 s cast in that example starts at 0.8.
            start = std::max(0.0f, m - ct * speed);
        } else {
            speed = s.animation_speed > 0 ? s.animation_speed : 1.0f;
            // At its own speed the clip may outlast the cast; this is what remains. The example at
            // speed 1 leaves 1.8 - 0.5 = 1.3 s.
            after = std::max(0.0f, (tail + span) / speed - ct);
            start = from;
        }
    } else {
        // With no usable release point the whole clip is fitted to the cast time, or plays at the
        // spell's own speed.
        speed = s.fit_animation && ct > 0 && duration > 0 ? std::clamp(duration / ct, 0.25f, 4.0f) : s.animation_speed;
        start = from < duration ? from : 0.0f;
    }
    cast_clip_speed_ = speed;
    if (bones) {
        bones->set_speed(speed);
        if (start > 0)
            bones->set_time(start);
    }
    const float rest = speed > 0 ? (duration - start) / speed : 0.0f;
    // At least 0.55 s, so that quick casts remain visible. An instant spell without follow-through
    // holds for the rest of its clip.
    hold_timer_ = ct > 0 || after > 0 ? std::max(0.55f, after + ct) : std::max(0.55f, rest);
    if (upper_body_cast_ && is_moving())
        start_cast_overlay(start);
    if (casting_listener)
        casting_listener(s, ct);
}

// Unlike a finished cast, this drops the hold at once. The listener takes a time of 0 as the end
// of casting.
void player::on_cast_cancelled(const spell& s)
{
    hold_timer_ = 0;
    stop_cast_overlay();
    play_base_clip();
    if (casting_listener)
        casting_listener(s, 0);
}

// hold_timer_ is left running so that the follow-through can play out. Mana is spent and the end
// of casting announced before the release listener acts on the target.
void player::on_cast_finished(const spell& s, const spell_target& target)
{
    spend_mana(s.mana_cost);
    if (casting_listener)
        casting_listener(s, 0);
    if (release_listener)
        release_listener(s, target);
}

} // namespace vessarine
