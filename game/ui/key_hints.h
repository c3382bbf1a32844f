// The keys the interface names in its hints (the bar slots' labels, the toolbar's
// tooltips, the interact key over townsfolk and chests), read from the saved bindings
// as bound_keys would bind them but without building the whole map every frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vessarine {

// key_for(bound_keys(saved), action), without allocating.
int bound_key(const std::map<std::string, std::int32_t>& saved, int action);

// key_name of that key.
std::string bound_key_name(const std::map<std::string, std::int32_t>& saved, int action);

} // namespace vessarine
