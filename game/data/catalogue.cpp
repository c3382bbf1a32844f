/*
 * Fills one process-wide vector of entries and answers look-ups from it. rebuild_catalogue makes
 * the towers in code, turns each model file listed below "monsters" into an entry through
 * monster_entry, then sorts them together. Look-ups return pointers into that vector, so a rebuild
 * leaves earlier ones dangling. scan_model_folder stands apart: it lists other model folders
 * afresh on each call and does not touch the entries.
 */
#include "game/data/catalogue.h"

#include "game/data/asset_source.h"
#include "game/data/lower_ascii.h"
#include "game/data/monster_kinds.h"

#include <algorithm>

namespace vessarine {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

catalogue_entry tower_entry(const std::string& side)
{
    catalogue_entry tower;
    tower.name = "mage_tower_" + side;
    tower.display_name = "Mage Tower";
    tower.group = "towers";
    tower.side = side;
    tower.max_health = 1;
    tower.level = 40;
    tower.flying = false;
    // The tower does not move, and with equal distances a target near enough to be noticed is
    // already within reach.
    tower.aggro_radius = tower.leash_radius = tower.attack_range = 26;
    tower.attack_damage = 260;
    tower.attack_interval = 1;
    tower.move_speed = 0;
    tower.markers = {true, true, false};
    return tower;
}

// Works from the path text alone; the model is not opened here. With data folder "data",
// "data/monsters/zombies/BigRat.glb" gives name "bigrat", display name "Big Rat", model path
// "monsters/zombies/BigRat.glb" and group "zombies". The listed path must begin with the folders
// as spelled in the arguments, or the relative paths come out wrong.
catalogue_entry monster_entry(const std::filesystem::path& data_folder, const std::filesystem::path& monsters,
                              const std::string& listed)
{
    const std::filesystem::path file(listed);
    const std::string stem = file.stem().string();

    catalogue_entry entry;
    entry.name = lower_ascii(stem);
    entry.display_name = display_name_from_stem(stem);
    entry.model_path = file.lexically_relative(data_folder).generic_string();
    entry.group = file.parent_path().lexically_relative(monsters).generic_string();
    // A folder relative to itself is ".", which is what a model directly in "monsters" yields.
    if (entry.group == ".")
        entry.group.clear();

    float size = 2.0f;
    // A kind known by name wins over its group's values. Groups are compared whole, so
    // "zombies/old" takes the last branch.
    if (const auto kind = monster_kinds().find(entry.name); kind != monster_kinds().end()) {
        entry.max_health = kind->second.max_health;
        entry.level = kind->second.level;
        size = kind->second.size;
    } else if (entry.group == "flying") {
        entry.max_health = 120, entry.level = 6, size = 1.5f;
    } else if (entry.group == "zombies") {
        entry.max_health = 150, entry.level = 9, size = 2.0f;
    } else {
        entry.max_health = 120, entry.level = 6, size = 2.0f;
    }

    const auto scale = monster_model_scales().find(entry.name);
    entry.scale = scale != monster_model_scales().end() ? scale->second : size;

    entry.flying = entry.group == "flying";
    if (!entry.flying) {
        entry.attack_range = 2.2f;
        entry.attack_damage = 14;
        entry.attack_interval = 2.2f;
        entry.move_speed = 2.4f;
    }
    // Bigger kinds reach farther and hit harder; the factor follows the kind's size,
    // not the scale its model is drawn at.
    const float factor = std::clamp(0.5f * size, 0.75f, 3.0f);
    // A ground kind of size 2 has factor 1 and keeps 2.2 and 14; a flyer of size 1.5 has factor
    // 0.75, which turns the defaults 2.6 and 9 into 1.95 and 6.75.
    entry.attack_range *= factor;
    entry.attack_damage *= factor;
    return entry;
}

} // namespace

std::vector<catalogue_entry>& catalogue()
{
    static std::vector<catalogue_entry> entries;
    return entries;
}

const catalogue_entry* find_in_catalogue(const std::string& name)
{
    // Models with the same stem in different groups share a name; the one sorted first is found.
    for (const catalogue_entry& entry : catalogue()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

bool is_model_file(const std::string& path)
{
    const std::string extension = lower_ascii(std::filesystem::path(path).extension().string());
    return extension == ".gltf" || extension == ".glb";
}

std::string display_name_from_stem(const std::string& stem)
{
    std::string t = stem;
    std::replace(t.begin(), t.end(), '_', ' ');
    std::string out;
    if (t.empty())
        return out;
    out.reserve(t.size() + t.size() / 2);
    out += t[0];
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const char c = t[i + 1];
        const char before = t[i];
        // After a capital, another capital starts a word only when a small letter follows it: in
        // "OLDRat" the R does, the L and D do not. After a digit it needs no such look ahead, so
        // "Rat2King" gives "Rat2 King".
        const bool new_word =
            is_lower(before) || is_digit(before) || (is_upper(before) && i + 2 < t.size() && is_lower(t[i + 2]));
        if (is_upper(c) && out.back() != ' ' && new_word)
            out += ' ';
        out += c;
    }
    return out;
}

std::vector<std::string> scan_model_folder(const std::filesystem::path& data_folder)
{
    std::vector<std::string> models;
    for (const char* folder : {"buildings", "nature", "scenery", "creatures"}) {
        for (const std::string& listed : list_assets((data_folder / folder).generic_string())) {
            if (!is_model_file(listed))
                continue;
            models.push_back(std::filesystem::path(listed).lexically_relative(data_folder).generic_string());
        }
    }
    std::sort(models.begin(), models.end());
    return models;
}

void rebuild_catalogue(const std::filesystem::path& data_folder)
{
    std::vector<catalogue_entry>& entries = catalogue();
    entries.clear();
    for (const char* side : {"humans", "smorcs"})
        entries.push_back(tower_entry(side));

    const std::filesystem::path monsters = data_folder / "monsters";
    for (const std::string& listed : list_assets(monsters.generic_string())) {
        if (!is_model_file(listed))
            continue;
        entries.push_back(monster_entry(data_folder, monsters, listed));
    }

    // An empty group sorts first. The two towers tie on both keys, and std::sort promises no order
    // between equals, so tell them apart by name or side.
    std::sort(entries.begin(), entries.end(), [](const catalogue_entry& a, const catalogue_entry& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.display_name < b.display_name;
    });
}

} // namespace vessarine
