/*
 * Writes a skill's spell as one line of text. describe_spell works out the place of a ground-area
 * spell once, lets main_phrase say what the spell does and secondary_phrase what else a hit
 * brings, then appends the conditions, times, cost, replaced skill and note in a fixed order. The
 * phrases compare the text names from the skills data directly rather than the runtime enums. All
 * numbers pass through number_text, so that they look alike everywhere in the line.
 */
#include "game/world/spell_description.h"

#include "game/world/skills.h"

#include <cmath>
#include <cstdio>

namespace vessarine {

namespace {

// The status phrase of a status spell, before its place and its seconds.
std::string status_phrase(const spell_data& s, const std::string& place)
{
    // Three statuses return early because the place belongs in the middle of their sentence, as in
    // "slows everything within 6m of you by 30%". The others build a phrase first and get the
    // place at its end.
    const std::string& status = s.status;
    const std::string percent = percent_text(s.power);
    if (status == "stunned")
        return place.empty() ? "stuns" : "stuns everything " + place;
    if (status == "hobbled")
        return place.empty() ? "slows by " + percent : "slows everything " + place + " by " + percent;
    if (status == "taunted")
        return place.empty() ? "monsters fight only you" : "monsters " + place + " fight only you";

    std::string phrase;
    if (status == "might") {
        phrase = "+" + percent + " attack";
    } else if (status == "hastened") {
        phrase = "+" + percent + " speed";
    } else if (status == "guarded") {
        phrase = "takes " + percent + " less damage";
    } else if (status == "frailty") {
        phrase = "takes " + percent + " more damage";
    } else if (status == "hidden") {
        phrase = "hidden";
    } else if (status == "seeing") {
        phrase = "reveals the hidden";
    } else if (status == "encased") {
        phrase = "sealed in ice";
    } else if (status == "unfaltering") {
        phrase = "cannot fall below 1 health";
    } else if (status == "evasive") {
        phrase = percent + " of blows miss";
    } else if (status == "ward") {
        if (!s.share_of_their_health) {
            phrase = "absorbs " + number_text(s.power) + " damage";
        } else if (s.power >= 0.999f && s.power <= 1.001f) {
            // A share within 0.001 of 1 is worded as the whole health, so a small float error does
            // not matter; 0.5 reads "a barrier of 50% of your health".
            phrase = "a barrier as strong as your whole health";
        } else {
            phrase = "a barrier of " + percent + " of your health";
        }
    } else if (status == "affliction" || status == "renewal") {
        const bool renewal = status == "renewal";
        std::string amount;
        // The share of health is tested before scales, in the same order as power_text. A renewal
        // with power 0.05 that scales reads "5% of attack back every second".
        if (s.share_of_their_health) {
            amount = percent + " of their health";
        } else if (s.scales) {
            amount = percent + " of attack";
        } else {
            amount = number_text(s.power) + (renewal ? " health" : " damage");
        }
        phrase = amount + (renewal ? " back every second" : " every second");
    } else {
        // A status without wording of its own is shown by its name in the data.
        phrase = status;
    }
    if (!place.empty())
        phrase += " to everything " + place;
    return phrase;
}

// Gives the first part of the line, chosen by the effect's text. The place is empty for a spell
// without an area, and the effects from drain on leave it out.
std::string main_phrase(const spell_data& s, const std::string& place)
{
    const std::string& effect = s.effect;
    const std::string power = power_text(s.power, s.scales, s.share_of_their_health);
    if (effect == "damage") {
        std::string phrase = power;
        if (s.strikes > 1)
            phrase += " in " + std::to_string(s.strikes) + " blows";
        if (!place.empty())
            phrase += " to everything " + place;
        return phrase;
    }
    if (effect == "healing") {
        std::string phrase;
        // Healing words its amount itself instead of using power_text, which would say "damage"
        // for a fixed amount and "their health" even for a spell cast on oneself.
        if (s.share_of_their_health) {
            phrase =
                "restores " + percent_text(s.power) + (s.targeting == "self" ? " of your health" : " of their health");
        } else if (s.scales) {
            phrase = "restores health equal to " + percent_text(s.power) + " of attack";
        } else {
            phrase = "restores " + number_text(s.power) + " health";
        }
        if (!place.empty())
            phrase += " to everybody of yours " + place;
        return phrase;
    }
    // A might of power 0.2 lasting 10 seconds reads "+20% attack, for 10s".
    if (effect == "status")
        return status_phrase(s, place) + ", for " + seconds_text(s.status_seconds);
    if (effect == "dispel") {
        std::string phrase = "removes up to " + number_text(s.power) + " harmful effects";
        if (!place.empty())
            phrase += " from everybody of yours " + place;
        return phrase;
    }
    if (effect == "drain")
        return power + ", and you keep " + percent_text(s.keeps) + " of it as health";
    // The sign of the power carries the direction, so it is dropped from the number: -8 reads "8
    // units back".
    if (effect == "leap")
        return number_text(std::fabs(s.power)) + (s.power < 0 ? " units back" : " units forward");
    // Here the range is the length of the leap and the power the blow after it: range 20 and a
    // scaling power of 1.2 read "leaps to them from up to 20 units, then 120% of attack".
    if (effect == "close")
        return "leaps to them from up to " + number_text(s.range) + " units, then " + power;
    if (effect == "fetch")
        return "brings a party member to you";
    if (effect == "exchange")
        return "spends " + percent_text(s.power) + " of your mana, restores all your health";
    if (effect == "revive")
        return "offers to raise the dead";
    return effect;
}

// " and stuns for 2s" for the few secondary statuses worth a mention on a hit.
std::string secondary_phrase(const spell_data& s)
{
    // A status spell has its status told by main_phrase already, and a dispel gets no mention of
    // one.
    if (s.effect == "status" || s.effect == "dispel")
        return "";
    // Written as "not above 0", so that a NaN duration is left out as well.
    if (s.status.empty() || s.status == "might" || !(s.status_seconds > 0))
        return "";
    std::string part;
    if (s.status == "stunned") {
        part = " stuns for " + seconds_text(s.status_seconds);
    } else if (s.status == "hobbled") {
        // The strength comes from status_power, because power holds the amount of the hit itself.
        part = " slows by " + percent_text(s.status_power) + " for " + seconds_text(s.status_seconds);
    } else if (s.status == "frailty") {
        part = " they take " + percent_text(s.status_power) + " more for " + seconds_text(s.status_seconds);
    } else {
        return "";
    }
    // Each part starts with its own space and the chance brings its own commas, so the pieces join
    // without gaps: " and stuns for 2s" or " and, 30% of the time, stuns for 2s".
    const std::string chance = s.status_chance < 0.999f ? ", " + percent_text(s.status_chance) + " of the time," : "";
    return " and" + chance + part;
}

} // namespace

std::string number_text(float value)
{
    // Room enough for the largest float, which has 39 digits before the point.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string text = buffer;
    // Zeros are removed only from a text with a point, and the loop stops at that point, so
    // "100.00" becomes "100" and not "1".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string seconds_text(float value) { return number_text(value) + "s"; }

// A share of 0.125 gives "12.5%". Rounding to two decimals comes after the multiplication, which
// hides the float error of shares such as 0.3.
std::string percent_text(float share) { return number_text(share * 100) + "%"; }

std::string power_text(float power, bool scales, bool share_of_their_health)
{
    // When both flags are set, the share of health wins over the share of attack.
    if (share_of_their_health)
        return percent_text(power) + " of their health";
    if (scales)
        return percent_text(power) + " of attack";
    return number_text(power) + " damage";
}

std::string describe_spell(const skill& source)
{
    const spell_data& s = source.spell;
    if (!s.has_spell)
        return source.note.empty() ? "not yet written" : source.note;

    std::string place;
    // A range of 0.5 or less means that the area lies around the caster. Without a radius above 0
    // the place stays empty and the spell reads as if it had no area.
    if (s.targeting == "ground_area" && s.radius > 0) {
        place = "within " + number_text(s.radius) + "m of " + (s.range > 0.5f ? "where it lands" : "you");
    }

    std::string text = main_phrase(s, place);
    text += secondary_phrase(s);
    if (s.only_below > 0)
        text += ", only below " + percent_text(s.only_below) + " health";
    if (s.players_only)
        text += ", players only";
    text += s.cast_time <= 0 ? ", instant" : ", " + seconds_text(s.cast_time) + " cast";
    text += s.cooldown <= 0 ? ", no cooldown" : ", " + seconds_text(s.cooldown) + " cooldown";
    text += s.mana_cost <= 0 ? ", free" : ", " + number_text(s.mana_cost) + " mana";
    if (!source.replaces.empty()) {
        // The replaced skill may be absent from the loaded tables; its id is shown then in place
        // of its name.
        const skill* replaced = find_skill(source.replaces);
        text += " -- in place of " + (replaced ? replaced->name : source.replaces);
    }
    if (!source.note.empty())
        text += " -- " + source.note;
    return text;
}

} // namespace vessarine
