/*
 * Builds a character_model from a class, side, rarity tier and optional skin body: the body model,
 * the clips it borrows and the grips of both hands. dress gets its files through model, which
 * keeps loaded models and remembers failures, so callers share one model per path. Clips are
 * therefore borrowed into a shared body once, while the rigs are built and corrected anew in each
 * call, since they belong to the returned value.
 */
#include "game/front/wardrobe.h"

#include "engine/console.h"
#include "engine/model/humanoid.h"
#include "engine/model/model_gltf.h"
#include "engine/model/retarget.h"
#include "game/data/asset_path.h"
#include "game/front/looks.h"

#include <exception>
#include <string>

namespace vessarine {

namespace {

// The orientation is not set here; correct_grip fills it in when the body is not the one the grips
// were made on.
hand_rig rig_of(const bone_grip& entry)
{
    hand_rig rig;
    rig.bone = entry.bone;
    rig.grip = entry.grip;
    rig.strip_bone_scale = true;
    return rig;
}

} // namespace

wardrobe::wardrobe(std::string assets_dir) : assets_dir_(std::move(assets_dir)) {}

std::shared_ptr<zorl::model_gltf> wardrobe::model(const std::string& path)
{
    // A path that failed before is turned away here, so it is reported once and not read again at
    // each dress.
    if (path.empty() || failed_.count(path) != 0)
        return nullptr;
    if (const auto it = cache_.find(path); it != cache_.end())
        return it->second;
    if (!is_safe_asset_path(path)) {
        // Paths come from looks.json and the skins catalogue: they never leave the folder.
        zorl::console_red({"wardrobe: could not load", path, "-", "not a relative path inside the asset folder"});
        failed_[path] = true;
        return nullptr;
    }
    try {
        auto loaded = std::make_shared<zorl::model_gltf>(asset_file_path(assets_dir_, path));
        cache_[path] = loaded;
        return loaded;
    } catch (const std::exception& e) {
        zorl::console_red({"wardrobe: could not load", path, "-", e.what()});
        failed_[path] = true;
        return nullptr;
    }
}

// Gives the rig the inverse of its bone's rest correction, with the bone looked up in the body's
// skeleton. Both models must have a skeleton.
void wardrobe::correct_grip(const zorl::model_gltf& body, const zorl::model_gltf& authored_on,
                            const std::vector<std::int32_t>& joint_map, hand_rig& rig)
{
    const int joint = body.skeleton()->find_joint(rig.bone);
    const glm::quat q = zorl::joint_rest_correction(*authored_on.skeleton(), *body.skeleton(), joint_map, joint);
    // This is the squared length, so the conjugate divided by it is the inverse even when q is not
    // of unit length: w = 2 with the rest 0 gives 4, then 2 / 4 = 0.5. A zero q gives the
    // identity.
    const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    rig.orientation =
        norm > 0.0f ? glm::quat(q.w / norm, -q.x / norm, -q.y / norm, -q.z / norm) : glm::quat(1, 0, 0, 0);
}

character_model wardrobe::dress(character_class_id id, faction side, rarity tier, const std::string& skin_body)
{
    character_model dressed;
    dressed.armour_tier = static_cast<std::uint8_t>(tier);
    dressed.definition = looks::setup_for(id, side, tier);
    const class_look* look = looks::find(character_class_name(id));

    if (!look) {
        // The class's own model, its built-in weapon joint first.
        dressed.model = model(dressed.definition.model_path);
        dressed.weapon_rig.node = dressed.definition.weapon_node;
        dressed.weapon_rig.bone = dressed.definition.weapon_bone;
        dressed.offhand_rig.bone = dressed.definition.offhand_bone;
        dressed.offhand_rig.grip = default_weapon_grip();
        return dressed;
    }

    // A copy, since a skin body may take its place.
    std::string path = look->body_model(side, tier);
    if (!skin_body.empty() && model(skin_body))
        path = skin_body; // a failing skin falls back to the looks body
    dressed.model = model(path);
    // Without a body the caller still gets the tier and the definition, with a null model and no
    // rigs from the looks.
    if (!dressed.model)
        return dressed;

    // Marked before borrowing, so that a body is never asked twice, whatever happens.
    if (borrowed_.insert(path).second) {
        for (const std::string& file : look->animations) {
            if (file == path)
                continue;
            const auto lender = model(file);
            if (!lender)
                continue;
            const std::uint64_t added = dressed.model->borrow_clips(*lender, false);
            zorl::console_yellow({"wardrobe:", path, "borrowed", std::to_string(added), "clips from", file});
        }
    }

    dressed.weapon_rig = rig_of(bone_grip{look->weapon_bone, look->weapon_grip});
    dressed.offhand_rig = rig_of(bone_grip{look->offhand_bone, look->offhand_grip});
    for (const auto& [kind, entry] : look->weapon_grips)
        dressed.weapon_rigs[kind] = rig_of(entry);
    for (const auto& [kind, entry] : look->offhand_grips)
        dressed.offhand_rigs[kind] = rig_of(entry);

    // The grips are taken as made on the first animation file, so a body that is that very file
    // needs no correction. If the file fails to load, the grips stay as the looks give them. Each
    // per-kind rig is corrected by itself, since it may name another bone.
    if (!look->animations.empty() && look->animations.front() != path) {
        if (const auto authored_on = model(look->animations.front())) {
            const zorl::joint_map map =
                zorl::match_humanoid_joints(*authored_on->skeleton(), *dressed.model->skeleton());
            correct_grip(*dressed.model, *authored_on, map, dressed.weapon_rig);
            correct_grip(*dressed.model, *authored_on, map, dressed.offhand_rig);
            for (auto& [kind, rig] : dressed.weapon_rigs)
                correct_grip(*dressed.model, *authored_on, map, rig);
            for (auto& [kind, rig] : dressed.offhand_rigs)
                correct_grip(*dressed.model, *authored_on, map, rig);
        }
    }
    return dressed;
}

} // namespace vessarine
