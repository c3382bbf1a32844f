/*
 * Holds the rules for a unit's health, mana and life, keeping both pools within their maximum.
 * Damage and set_health both end in die, which runs once per life because it clears the alive flag
 * that they test first; revive sets it again. The hooks run after the numbers have changed, so an
 * override sees the new state.
 */
#include "game/world/unit.h"

#include <algorithm>

namespace vessarine {

namespace {

std::uint32_t unit_id_counter = 1;

} // namespace

std::uint32_t next_unit_id() { return unit_id_counter++; }

unit::unit(const std::string& name, vessarine::faction side, float max_health)
    : id_(next_unit_id())
    , name_(name)
    , faction_(side)
    , max_health_(std::max(1.0f, max_health))
    , health_(max_health_)
{
}

unit::~unit() = default;

void unit::revive(float fraction)
{
    alive_ = true;
    effects_.clear();
    const float h = fraction * max_health_;
    // A fraction of 0 still gives 1 health, so a revived unit is never alive at 0.
    health_ = h < 1 ? 1.0f : std::min(h, max_health_);
}

float unit::walk_to(const glm::vec3& point)
{
    place(point);
    return 0;
}

glm::vec3 unit::overhead_point() const { return position() + glm::vec3(0, height(), 0); }

glm::vec3 unit::aim_point() const { return position() + glm::vec3(0, 0.6f, 0); }

float unit::mana_fraction() const
{
    if (max_mana_ <= 0)
        return 0;
    return std::clamp(mana_ / max_mana_, 0.0f, 1.0f);
}

void unit::die()
{
    health_ = 0;
    alive_ = false;
    effects_.clear();
    // The hook comes last, so damage or healing tried from inside it meets a dead unit and does
    // nothing.
    on_death();
}

float unit::take_damage(float amount)
{
    // Written as a negated test so that NaN is turned away too; amount <= 0 would let it through.
    if (!alive_ || !(amount > 0))
        return 0;
    // A blow of 30 on 12 health takes and reports 12.
    const float taken = std::min(health_, amount);
    health_ -= taken;
    on_damaged(taken);
    // The hook may have changed the health; only a unit still alive dies here.
    if (health_ <= 0 && alive_)
        die();
    return taken;
}

float unit::heal(float amount)
{
    if (!alive_ || !(amount > 0))
        return 0;
    const float healed = std::min(max_health_ - health_, amount);
    health_ += healed;
    on_healed(healed);
    return healed;
}

void unit::set_health(float value)
{
    if (value < 0) {
        health_ = 0;
    } else {
        health_ = std::min(value, max_health_);
    }
    if (alive_ && health_ <= 0)
        die();
}

void unit::set_max_health(float value)
{
    max_health_ = std::max(value, 1.0f);
    health_ = std::min(health_, max_health_);
}

void unit::set_attack(float value) { attack_ = std::max(value, 1.0f); }

void unit::set_defence(float value) { defence_ = std::max(value, 0.0f); }

void unit::set_mana(float value) { mana_ = value < 0 ? 0 : std::min(value, max_mana_); }

void unit::set_max_mana(float value)
{
    max_mana_ = std::max(value, 1.0f);
    mana_ = std::min(mana_, max_mana_);
}

bool unit::has_mana(float cost) const { return cost <= 0 || cost <= mana_; }

bool unit::spend_mana(float cost)
{
    if (cost <= 0)
        return true;
    if (cost > mana_)
        return false;
    mana_ -= cost;
    return true;
}

float unit::restore_mana(float amount)
{
    if (!(amount > 0))
        return 0;
    const float added = std::min(amount, max_mana_ - mana_);
    mana_ += added;
    return added;
}

} // namespace vessarine
