/*
 * Turns fight events into positioned sounds, chosen by name from a catalogue read once at
 * construction. A spell and an event give a key such as "bow.release", tried first with the
 * spell's own id and then with its family; play_cue then applies distance, direction and the cue's
 * gap before it starts the sound. set_listener supplies the position and ear axis used for that,
 * so it belongs before the sounds of a frame. update advances the clock that gaps are measured on,
 * follows running cast loops and plays landings whose delay has run out.
 */
#include "game/effects/fight_sounds.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/platform/audio.h"
#include "game/data/asset_path.h"
#include "game/effects/spell_elements.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

namespace vessarine {

namespace {

constexpr float full_volume_within = 4.0f; // metres
constexpr float fade_span = 41.0f;         // metres from full volume to silence
constexpr float pan_limit = 0.75f;
constexpr float loop_end_fade = 0.12f;   // seconds, when a cast's time runs out
constexpr float loop_stop_fade = 0.1f;   // seconds, when the cast is stopped
constexpr float one_shot_forget = -3.0f; // a one-shot cast cue's entry goes below this

sound_cue read_cue(const std::string& name, const nlohmann::json& value)
{
    if (!value.is_object())
        throw std::runtime_error("cue '" + name + "' is not an object");
    // The one required field, either a list or a single name; without it at() throws, as get()
    // does for a value of the wrong type. Both end in the catch of read_sound_catalogue.
    const nlohmann::json& files = value.at("files");
    sound_cue cue;
    auto take = [&](const nlohmann::json& entry) {
        std::string file = entry.get<std::string>();
        // A file name becomes a path under the sounds folder: it must stay inside it.
        if (is_safe_asset_path(file))
            cue.files.push_back(std::move(file));
        else
            zorl::console_red({"sounds: sounds.json:", "cue", zorl::console_clean(name),
                               "leaves out a file outside the sounds folder"});
    };
    if (files.is_array()) {
        for (const nlohmann::json& entry : files)
            take(entry);
    } else {
        take(files);
    }
    if (const auto it = value.find("volume"); it != value.end())
        cue.volume = std::clamp(it->get<float>(), 0.0f, 1.0f);
    if (const auto it = value.find("loop"); it != value.end())
        cue.loop = it->get<bool>();
    if (const auto it = value.find("gap"); it != value.end())
        cue.gap = std::max(it->get<float>(), 0.0f);
    return cue;
}

} // namespace

std::map<std::string, sound_cue> read_sound_catalogue(const std::string& document)
{
    std::map<std::string, sound_cue> cues;
    try {
        const nlohmann::json root = nlohmann::json::parse(document);
        const nlohmann::json& sounds = root.at("sounds");
        if (!sounds.is_object())
            throw std::runtime_error("\"sounds\" is not an object");
        for (const auto& [name, value] : sounds.items()) {
            sound_cue cue = read_cue(name, value);
            // Keeps out cues whose files were all refused or whose list was empty: play_cue picks
            // from 0 to size - 1, which would wrap around for an empty list.
            if (!cue.files.empty())
                cues[name] = std::move(cue);
        }
    } catch (const std::exception& e) {
        // One bad cue silences the whole fight: what was read so far goes too.
        cues.clear();
        zorl::console_red({"sounds: sounds.json:", zorl::console_clean(e.what())});
    }
    return cues;
}

// The first test that matches decides, so order matters: a skill listed as heavy stays "heavy"
// even when its damage effect and a range of 6 or less would make it "blade". An empty result
// means no family, and find_cue then finds nothing.
std::string sound_family_of(const std::string& spell_id)
{
    if (impact_kind_of(spell_id) == 7)
        return "bow";
    const std::string element = visual_element_of(spell_id);
    if (!element.empty())
        return element == "arcane" ? "lightning" : element;
    const skill* found = find_skill(spell_id);
    if (found == nullptr || !found->spell.has_spell)
        return {};
    if (std::find(std::begin(heavy_hit_skills), std::end(heavy_hit_skills), spell_id) != std::end(heavy_hit_skills))
        return "heavy";
    if (found->spell.effect == "damage" && found->spell.range <= 6.0f)
        return "blade";
    if (found->spell.targeting == "self")
        return "buff";
    return {};
}

fight_sounds::fight_sounds(zorl::audio& player, const std::string& assets_folder)
    : audio(player)
    , folder(assets_folder + "/sounds/")
{
    if (const std::optional<std::string> text = zorl::files::read(folder + "sounds.json"))
        cues = read_sound_catalogue(*text);
    else
        zorl::console_red({"sounds: no sounds.json; the fight will be silent"});
}

void fight_sounds::set_listener(const glm::vec3& position, const glm::vec3& right)
{
    listener = position;
    const glm::vec3 flat{right.x, 0.0f, right.z};
    // Only the horizontal part counts. When it is too short to normalise, the previous ear axis
    // stays in use.
    const float length = glm::length(flat);
    if (length > 0.001f)
        ear_axis = flat / length;
}

std::pair<float, float> fight_sounds::gain_and_pan(const glm::vec3& point) const
{
    const glm::vec3 offset = point - listener;
    const float d = glm::length(offset);
    // t is 0 at 4 metres and 1 at 45, and the gain is the square of what is left: at 24.5 metres t
    // is 0.5 and the gain 0.25. Within 1 metre the pan is central, which also avoids dividing by a
    // zero distance.
    const float t = (d - full_volume_within) / fade_span;
    float gain = 0.0f;
    if (t < 0.0f)
        gain = 1.0f;
    else if (t <= 1.0f)
        gain = (1.0f - t) * (1.0f - t);
    const float pan = d > 1.0f ? pan_limit * glm::dot(offset / d, ear_axis) : 0.0f;
    return {gain, pan};
}

std::uint32_t fight_sounds::play_cue(const std::string& full_name, const sound_cue& cue, const glm::vec3& point,
                                     float* out_volume)
{
    const auto [gain, pan] = gain_and_pan(point);
    // A cue too faint to hear returns before last_played is touched, so it does not hold back a
    // nearer one. With a gap of 0.2 and the last start at 5.0, a call at 5.1 returns 0.
    const float v = cue.volume * gain;
    if (v <= 0.01f)
        return 0;
    if (const auto it = last_played.find(full_name); it != last_played.end() && cue.gap > clock - it->second)
        return 0;
    last_played[full_name] = clock;
    // Handed back without the distance gain, since update multiplies a loop's volume by a fresh
    // gain on each step.
    if (out_volume != nullptr)
        *out_volume = cue.volume;
    std::uniform_int_distribution<std::size_t> pick(0, cue.files.size() - 1);
    path_.assign(folder).append(cue.files[pick(random_engine)]);
    return audio.play_sound(path_, cue.loop, v, pan);
}

const sound_cue* fight_sounds::find_cue(const std::string& spell_id, const std::string& event,
                                        std::string& full_name) const
{
    // The name is built in kept storage; the family is worked out only when the
    // spell's own cue is missing.
    const auto look_up = [&](const std::string& candidate) -> const sound_cue* {
        if (candidate.empty())
            return nullptr;
        lookup_.assign(candidate).append(1, '.').append(event);
        const auto it = cues.find(lookup_);
        if (it == cues.end())
            return nullptr;
        full_name = lookup_;
        return &it->second;
    };
    // The pointer returned refers into cues. full_name receives the key that matched, which is
    // also the key for the gap, so spells that fall back to one family share its gap.
    if (const sound_cue* cue = look_up(spell_id))
        return cue;
    return look_up(sound_family_of(spell_id));
}

void fight_sounds::start_cast(std::uint32_t unit_id, const std::string& spell_id, const glm::vec3& point,
                              float cast_seconds)
{
    // The old sound is stopped first, so a unit has at most one entry and falls silent even when
    // the new spell has no cue.
    stop_cast_loop(unit_id);
    std::string& name = cue_name_;
    const sound_cue* cue = find_cue(spell_id, "cast", name);
    if (cue == nullptr || cast_seconds <= 0.0f)
        return;
    cast_loop entry;
    entry.point = point;
    // The sign tells the kinds apart: a loop counts down from the cast time, a one-shot starts at
    // -1 and is forgotten below -3, about 2 seconds later. Until then stop_cast_loop can still cut
    // it short.
    entry.remaining = cue->loop ? cast_seconds : -1.0f;
    entry.volume = cue->volume;
    entry.handle = play_cue(name, *cue, point, &entry.volume);
    if (entry.handle != 0)
        cast_loops[unit_id] = entry;
}

void fight_sounds::stop_cast_loop(std::uint32_t unit_id)
{
    const auto it = cast_loops.find(unit_id);
    if (it == cast_loops.end())
        return;
    audio.stop_sound(it->second.handle, loop_stop_fade);
    cast_loops.erase(it);
}

void fight_sounds::play_release(const std::string& spell_id, const glm::vec3& point)
{
    if (const sound_cue* cue = find_cue(spell_id, "release", cue_name_))
        play_cue(cue_name_, *cue, point);
}

void fight_sounds::play_land(const std::string& spell_id, const glm::vec3& point, float delay)
{
    if (find_cue(spell_id, "land", cue_name_) == nullptr)
        return;
    // The name is copied into the queue, because the next lookup overwrites cue_name_. Volume and
    // pan follow from where the listener is when the sound is due.
    if (delay > 0.0f)
        delayed.push_back({cue_name_, point, delay});
    else
        play_named(cue_name_, point);
}

void fight_sounds::play_named(const std::string& full_name, const glm::vec3& point)
{
    if (const auto it = cues.find(full_name); it != cues.end())
        play_cue(full_name, it->second, point);
}

void fight_sounds::update(float dt)
{
    clock += dt;
    for (auto it = cast_loops.begin(); it != cast_loops.end();) {
        cast_loop& entry = it->second;
        const float old = entry.remaining;
        entry.remaining = old - dt;
        // The value before the step decides the kind: a loop at 0.05 with a step of 0.1 lands on
        // -0.05 and ends here rather than being taken for a one-shot.
        if (old >= 0.0f && entry.remaining <= 0.0f) {
            audio.stop_sound(entry.handle, loop_end_fade);
            it = cast_loops.erase(it);
            continue;
        }
        if (old >= 0.0f) {
            const auto [gain, pan] = gain_and_pan(entry.point);
            audio.adjust_sound(entry.handle, entry.volume * gain, pan);
        } else if (entry.remaining < one_shot_forget) {
            // A one-shot cue plays out by itself; only its entry is forgotten.
            it = cast_loops.erase(it);
            continue;
        }
        ++it;
    }

    // The due sounds leave the queue first, then play in queue order, so that the gap
    // is judged when each one sounds.
    due_.clear();
    // Entries still waiting move down over the holes: if the first of three is due, the second
    // goes to slot 0 and the third to slot 1, and resize drops the rest. An entry already in its
    // slot is not moved onto itself.
    std::size_t kept = 0;
    for (delayed_sound& entry : delayed) {
        entry.delay -= dt;
        if (entry.delay <= 0.0f)
            due_.push_back(std::move(entry));
        else if (&delayed[kept++] != &entry)
            delayed[kept - 1] = std::move(entry);
    }
    delayed.resize(kept);
    // Two landings of one cue due in the same step see the same clock, so with a gap above 0 the
    // second is held back once the first has sounded.
    for (const delayed_sound& entry : due_)
        play_named(entry.key, entry.point);
}

std::function<void(const std::string&, const glm::vec3&)> land_sound_hook(fight_sounds& sounds)
{
    // The hook holds a reference, so sounds has to outlive it.
    return [&sounds](const std::string& spell_id, const glm::vec3& point) { sounds.play_land(spell_id, point, 0.0f); };
}

} // namespace vessarine
