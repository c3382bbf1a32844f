/*
 * Generates two humanoid rigs in memory and writes each as a binary glTF file, with clips made for
 * its own joints.
 */
#include "tests/support/character_rigs.h"

#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"

namespace zorl::test {

void write_character_rigs(const temp_dir& assets)
{
    rig_options body_options;
    body_options.prefix = "mixamorig:";
    const auto body = make_humanoid_rig(body_options);
    assets.write(body_path, humanoid_gltf(body, {make_wave_clip(body, "Idle", 1.0f, 5.0f)}, "Hero").glb());

    rig_options anim_options;
    // Names, size, arm angle and rest pose set this rig apart from the body, so its clips do not
    // fit the body's joints as they stand.
    anim_options.prefix = "Bip ";
    anim_options.size = 1.2f;
    anim_options.arm_droop_degrees = 40.0f;
    anim_options.twisted_rest = true;
    const auto anim = make_humanoid_rig(anim_options);
    assets.write(anim_rig_path,
                 humanoid_gltf(anim,
                               {make_wave_clip(anim, "Idle", 1.0f, 5.0f), make_wave_clip(anim, "Walk", 1.0f, 5.0f),
                                make_wave_clip(anim, "Spell1", 1.5f, 5.0f)},
                               "Anim")
                     .glb());
}

} // namespace zorl::test
