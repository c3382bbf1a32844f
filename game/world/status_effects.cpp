/*
 * Keeps a unit's effects in one list in order of arrival and answers questions by scanning it. add
 * appends or refreshes; tick ages the list, hands out periodic amounts and drops what has run out.
 * Until that tick a used-up effect stays listed and still counts for has. The element functions at
 * the end build an effect and send it through add, so its matching rules decide whether a hit
 * stacks or refreshes.
 */
#include "game/world/status_effects.h"

#include <algorithm>

namespace vessarine {

namespace {

// Whole seconds are counted with a little slack, so that frame times which add up to
// one second in decimal still report on that frame.
constexpr float whole_second = 0.9999f;

bool is_named(const status_effect& effect, const std::string& text)
{
    return effect.label == text || effect.id == text;
}

bool is_burning(const status_effect& effect) { return effect.id.starts_with("burning_"); }

} // namespace

bool status_effects::add(const status_effect& effect)
{
    // The kind must agree first, then the id or, unless the newcomer asks for ids only, the label.
    // Burning stacks share the label "Burning", so without by_id_only burning_1 would merge into
    // burning_0. Empty labels never match.
    const auto match = std::find_if(effects_.begin(), effects_.end(), [&](const status_effect& e) {
        if (e.kind != effect.kind)
            return false;
        if (e.id == effect.id)
            return true;
        return !effect.by_id_only && !effect.label.empty() && e.label == effect.label;
    });
    if (match == effects_.end()) {
        effects_.push_back(effect);
        return true;
    }
    // Power and time are raised separately: 3 power with 2 seconds left, met by 1 power for 10
    // seconds, becomes 3 for 10. The old id and pending amount stay, so what was gathered is still
    // reported, now under the new source.
    if (is_harmful(match->kind)) {
        match->power = std::max(match->power, effect.power);
        match->seconds_left = std::max(match->seconds_left, effect.seconds_left);
        match->source = effect.source;
        match->label = effect.label;
        match->cause = effect.cause;
    }
    return false;
}

void status_effects::tick(std::vector<status_tick>& out, float dt)
{
    out.clear();
    running_total_ += dt;
    // One timer serves all periodic effects, so one added midway joins the running second and its
    // first report can be smaller.
    const bool whole = running_total_ >= whole_second;
    bool periodic_seen = false;
    for (status_effect& effect : effects_) {
        if (!is_periodic(effect.kind)) {
            effect.seconds_left -= dt;
            continue;
        }
        periodic_seen = true;
        // Only the time the effect still had counts towards its amount.
        const float step = std::min(effect.seconds_left, dt);
        if (step > 0)
            effect.pending += step * effect.power;
        const float left = effect.seconds_left - dt;
        // An effect that runs out does not wait for the shared second: power 5 with 0.3 seconds
        // left and a dt of 0.5 gathers 1.5 and reports it now, before the removal below.
        if ((left <= 0 || whole) && effect.pending > 0) {
            // Reported, not applied: damage dealt inside this loop could reach unit::die, which
            // clears the list being walked.
            out.push_back({effect.kind, effect.pending, effect.id, effect.source});
            effect.pending = 0;
        }
        effect.seconds_left = left;
    }
    // With nothing periodic on, the timer is held at 0, so the first such effect starts a full
    // second.
    if (!periodic_seen || whole)
        running_total_ = 0;
    std::erase_if(effects_, [](const status_effect& e) {
        return e.seconds_left <= 0 || (e.kind == status_kind::ward && e.power <= 0);
    });
}

void status_effects::clear()
{
    effects_.clear();
    running_total_ = 0;
}

bool status_effects::has(status_kind kind) const
{
    return std::any_of(effects_.begin(), effects_.end(), [&](const status_effect& e) { return e.kind == kind; });
}

float status_effects::sum(status_kind kind) const
{
    float total = 0;
    for (const status_effect& effect : effects_) {
        if (effect.kind == kind)
            total += effect.power;
    }
    return total;
}

bool status_effects::cannot_act() const { return has(status_kind::stunned) || has(status_kind::encased); }
bool status_effects::is_hidden() const { return has(status_kind::hidden); }
bool status_effects::is_seeing() const { return has(status_kind::seeing); }
bool status_effects::is_encased() const { return has(status_kind::encased); }
bool status_effects::is_unfaltering() const { return has(status_kind::unfaltering); }

float status_effects::damage_factor() const { return 1 + sum(status_kind::might); }

float status_effects::evasion() const
{
    const float evasive = sum(status_kind::evasive);
    return evasive > 0 ? std::min(evasive, 0.75f) : 0.0f;
}

std::pair<float, float> status_effects::taken_factor() const
{
    const float guarded = std::clamp(sum(status_kind::guarded), 0.0f, 0.75f);
    return {(1 + sum(status_kind::frailty)) * (1 - guarded), guarded};
}

float status_effects::speed_factor() const
{
    // The floor applies after both sums, so haste can offset a heavy slow: hobbled 0.8 alone gives
    // 0.35, with hastened 0.3 it gives 0.5.
    return std::max(0.35f, 1 - sum(status_kind::hobbled) + sum(status_kind::hastened));
}

int status_effects::taunter() const
{
    const status_effect* longest = nullptr;
    for (const status_effect& effect : effects_) {
        if (effect.kind != status_kind::taunted)
            continue;
        if (!longest || effect.seconds_left > longest->seconds_left)
            longest = &effect;
    }
    return longest ? longest->source : 0;
}

float status_effects::absorb(float amount)
{
    for (status_effect& effect : effects_) {
        if (amount <= 0)
            break;
        // A ward with nothing left (or a negative power from the server) soaks
        // nothing; taken as it was, a negative ward would add to the blow.
        if (effect.kind != status_kind::ward || effect.power <= 0)
            continue;
        // Wards of 30 and 50 against a blow of 40 give 30 and 10, leaving 0 and 40.
        const float take = std::min(effect.power, amount);
        effect.power -= take;
        amount -= take;
    }
    return amount;
}

int status_effects::dispel(bool harmful, int count)
{
    int removed = 0;
    while (removed < count) {
        // The search restarts each round because erase invalidates the iterators. Powers are
        // compared raw across kinds, so an affliction of 5 goes before a stun of 1.
        auto strongest = effects_.end();
        for (auto it = effects_.begin(); it != effects_.end(); ++it) {
            if (is_harmful(it->kind) != harmful)
                continue;
            if (strongest == effects_.end() || it->power > strongest->power)
                strongest = it;
        }
        if (strongest == effects_.end())
            break;
        effects_.erase(strongest);
        ++removed;
    }
    return removed;
}

bool status_effects::has_blessing(const std::string& text) const
{
    return std::any_of(effects_.begin(), effects_.end(),
                       [&](const status_effect& e) { return !is_harmful(e.kind) && is_named(e, text); });
}

bool status_effects::take_off(const std::string& text)
{
    const auto found = std::find_if(effects_.begin(), effects_.end(),
                                    [&](const status_effect& e) { return !is_harmful(e.kind) && is_named(e, text); });
    if (found == effects_.end())
        return false;
    effects_.erase(found);
    return true;
}

void status_effects::remove_kind(status_kind kind)
{
    std::erase_if(effects_, [&](const status_effect& e) { return e.kind == kind; });
}

int status_effects::burning_count() const
{
    return static_cast<int>(std::count_if(effects_.begin(), effects_.end(), [](const status_effect& e) {
        return e.kind == status_kind::affliction && is_burning(e);
    }));
}

void apply_burning(status_effects& effects, int source, const std::string& source_name, float damage)
{
    if (damage <= 0)
        return;
    status_effect burn;
    burn.kind = status_kind::affliction;
    // A hit of 200 burns for 2 a second, 20 over the full time.
    burn.power = damage * 0.01f;
    burn.seconds_left = 10;
    burn.label = "Burning";
    burn.cause = source_name;
    burn.by_id_only = true;
    burn.source = source;

    const auto& list = effects.list();
    for (const char* stack : {"burning_0", "burning_1", "burning_2"}) {
        const bool on = std::any_of(list.begin(), list.end(), [&](const status_effect& e) { return e.id == stack; });
        if (!on) {
            burn.id = stack;
            effects.add(burn);
            return;
        }
    }
    // All three ids were found above, so shortest cannot stay null. Refreshing through add keeps
    // the stronger power: a weak hit on a strong stack only renews its time.
    const status_effect* shortest = nullptr;
    for (const status_effect& effect : list) {
        if (!is_burning(effect))
            continue;
        if (!shortest || effect.seconds_left < shortest->seconds_left)
            shortest = &effect;
    }
    burn.id = shortest->id;
    effects.add(burn);
}

void apply_frostbite(status_effects& effects, int source)
{
    status_effect frost;
    frost.kind = status_kind::hobbled;
    frost.power = 0.35f;
    frost.seconds_left = 8;
    frost.id = "Frostbite";
    frost.label = "Frostbite";
    frost.cause = "freeze";
    frost.source = source;
    effects.add(frost);
}

void apply_shock(status_effects& effects, int source)
{
    // add would refresh a running stun back up to 1 second, so repeated sparks could hold a unit
    // without end. Any stun blocks the shock, whatever its source.
    if (effects.has(status_kind::stunned))
        return;
    status_effect shock;
    shock.kind = status_kind::stunned;
    shock.power = 1;
    shock.seconds_left = 1;
    shock.id = "Shocked";
    shock.label = "Shocked";
    shock.cause = "spark";
    shock.source = source;
    effects.add(shock);
}

} // namespace vessarine
