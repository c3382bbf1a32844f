/*
 * Holds the fixed beam settings by skill id and returns a copy of the matching row, or a plain
 * beam when there is none. The tables are constant, so a caller may alter its copy without
 * affecting later lookups.
 */
#include "game/effects/beam_look.h"

#include <string_view>

namespace vessarine {

namespace {

// The rows fill beam_look by position, so a change to the order of its fields must be carried
// through each row here and plain_beam.
struct named_beam {
    // A view is enough, since the ids are string literals that last for the whole run.
    std::string_view id;
    beam_look look;
};

// core colour, glow colour, core width, glow width, core strength, glow strength,
// jitter, branches, lifetime, flicker, light intensity, light range.
const named_beam beam_rows[] = {
    {"lightning_strike",
     {{0.95f, 0.97f, 1.0f}, {0.3f, 0.48f, 1.0f}, 0.14f, 0.9f, 1, 0.35f, 0.07f, 3, 0.45f, true, 9, 18}},
    {"synapse_surge",
     {{0.95f, 0.97f, 1.0f}, {0.55f, 0.35f, 1.0f}, 0.18f, 1.2f, 1, 0.35f, 0.07f, 4, 0.45f, true, 9, 18}},
    {"holy_smite", {{1.0f, 0.97f, 0.8f}, {1.0f, 0.78f, 0.28f}, 0.45f, 1.8f, 1, 0.3f, 0, 0, 0.55f, false, 6, 14}},
    {"basic_smite", {{1.0f, 0.97f, 0.8f}, {1.0f, 0.78f, 0.28f}, 0.45f, 1.8f, 1, 0.3f, 0, 0, 0.55f, false, 6, 14}},
    {"greater_heal", {{1.0f, 0.95f, 0.7f}, {1.0f, 0.85f, 0.45f}, 1.1f, 2.6f, 0.28f, 0.12f, 0, 0, 1.3f, false, 3, 14}},
    {"resurrect", {{1.0f, 0.95f, 0.7f}, {1.0f, 0.85f, 0.45f}, 1.4f, 3.2f, 0.28f, 0.12f, 0, 0, 2.4f, false, 3, 14}},
    {"flash_heal", {{1.0f, 0.96f, 0.74f}, {1.0f, 0.84f, 0.4f}, 0.6f, 1.6f, 0.32f, 0.14f, 0, 0, 0.75f, false, 2.5f, 14}},
    {"basic_heal", {{1.0f, 0.96f, 0.74f}, {1.0f, 0.84f, 0.4f}, 0.6f, 1.6f, 0.32f, 0.14f, 0, 0, 0.75f, false, 2.5f, 14}},
    {"teleport", {{0.88f, 0.8f, 1.0f}, {0.55f, 0.36f, 1.0f}, 0.9f, 2.4f, 0.32f, 0.14f, 0, 0, 1.6f, false, 3, 14}},
    {"mind_flay", {{0.85f, 0.55f, 1.0f}, {0.45f, 0.05f, 0.7f}, 0.07f, 0.35f, 1, 0.4f, 0.04f, 0, 0.9f, false, 0, 14}},
    {"vampiric_touch",
     {{1.0f, 0.35f, 0.45f}, {0.55f, 0.0f, 0.1f}, 0.07f, 0.35f, 1, 0.4f, 0.04f, 0, 0.9f, false, 0, 14}},
};

// Straight, because its jitter is 0, and without a light, because its intensity is 0; the range of
// 14 then has no effect.
const beam_look plain_beam = {
    {0.92f, 0.95f, 1.0f}, {0.3f, 0.45f, 1.0f}, 0.16f, 0.7f, 1, 0.35f, 0, 0, 0.4f, false, 0, 14};

} // namespace

beam_look beam_look_for(const std::string& skill_id)
{
    // The first match wins, so a second row with the same id would never be reached.
    for (const named_beam& row : beam_rows)
        if (row.id == skill_id)
            return row.look;
    return plain_beam;
}

} // namespace vessarine
