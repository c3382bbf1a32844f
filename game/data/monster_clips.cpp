/*
 * Matches a model's clip names against ranked word lists, one list per role. pick_monster_clips
 * holds the lists and runs the same search for each role separately, so one clip can fill several
 * roles: a model whose only clip is "Walk" gets it for both idle and walk.
 */
#include "game/data/monster_clips.h"

#include "game/data/lower_ascii.h"

namespace vessarine {

namespace {

// Each text lower-cased, in order.
std::vector<std::string> lowered(const std::vector<std::string>& texts)
{
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::string& text : texts)
        out.push_back(lower_ascii(text));
    return out;
}

// Plain byte search, so both sides must already be lower-cased. An empty list gives false, which
// is how a role without excluded words rejects nothing.
bool holds_any(const std::string& text, const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        if (text.find(word) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

std::string find_clip_for_role(const std::vector<std::string>& clips, const std::vector<std::string>& candidates,
                               const std::vector<std::string>& excluded)
{
    const std::vector<std::string> excluded_lower = lowered(excluded);
    const std::vector<std::string> clips_lower = lowered(clips);

    for (const std::string& candidate : candidates) {
        // Testing the candidate is enough in this pass, because a clip chosen here has exactly the
        // same name.
        if (holds_any(lower_ascii(candidate), excluded_lower))
            continue;
        for (const std::string& clip : clips) {
            if (clip == candidate)
                return candidate;
        }
    }
    for (const std::string& candidate : candidates) {
        const std::string candidate_lower = lower_ascii(candidate);
        // The index ties each lower-cased name to its original, so the match ignores case while
        // the caller gets the model's own spelling.
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const std::string& name = clips_lower[i];
            if (name.find(candidate_lower) != std::string::npos && !holds_any(name, excluded_lower))
                return clips[i];
        }
    }
    return {};
}

monster_clips pick_monster_clips(const std::vector<std::string>& clips)
{
    static const std::vector<std::string> idle_names = {"Flying_Idle", "Idle", "Idle_Attack", "Walk"};
    static const std::vector<std::string> idle_excluded = {"restpose", "baselayer"};
    static const std::vector<std::string> hit_names = {"HitReact", "RecieveHit", "HitRecieve", "Hit_Reaction",
                                                       "Hit",      "GetDamage",  "TakeDamage", "Damage",
                                                       "Flinch",   "Reaction"};
    static const std::vector<std::string> death_names = {"Death", "Die", "Dead", "Dying"};
    static const std::vector<std::string> attack_names = {
        "Attack", "Attack1",       "Attack_01", "Bite",  "Punch",  "Swing", "Slash",  "Headbutt",
        "Spell1", "Flying_Attack", "Atack",     "Combo", "Strike", "Stab",  "Thrust", "Slam"};
    // Without these words the loose pass would take a clip such as "Attack_Reaction" for an
    // attack, because its name contains "attack".
    static const std::vector<std::string> attack_excluded = {"Reaction", "React", "Hit_", "GetDamage", "Damage"};
    static const std::vector<std::string> walk_names = {"Walk", "Flying_Forward", "Fly_Forward", "Fast_Flying",
                                                        "Run",  "Move",           "Crawl"};
    static const std::vector<std::string> none;

    monster_clips picked;
    picked.idle = find_clip_for_role(clips, idle_names, idle_excluded);
    picked.hit = find_clip_for_role(clips, hit_names, none);
    picked.death = find_clip_for_role(clips, death_names, none);
    picked.attack = find_clip_for_role(clips, attack_names, attack_excluded);
    picked.walk = find_clip_for_role(clips, walk_names, none);
    return picked;
}

} // namespace vessarine
