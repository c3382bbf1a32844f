// The built-in numbers of the known monster kinds, and the model scale each kind's
// model is drawn at. The content catalogue reads both when it makes an entry for a
// monster model. Both tables are built on first use and never change afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vessarine {

struct monster_kind {
    float max_health = 0;
    // Sets the catalogue's combat size factor; also the model scale when the
    // model-scale table has no value for the kind.
    float size = 0;
    std::int32_t level = 0;
};

// Kind name (lower case, the model file's stem) to its numbers; 42 kinds.
const std::unordered_map<std::string, monster_kind>& monster_kinds();

// Kind name to model scale; 37 kinds (five kinds are drawn at their size).
const std::unordered_map<std::string, float>& monster_model_scales();

} // namespace vessarine
