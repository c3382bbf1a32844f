/*
 * Finds the key bound to an action by walking the binding table, where the last matching row wins,
 * and names it.
 */
#include "game/ui/key_hints.h"

#include "game/main/key_bindings.h"

namespace vessarine {

int bound_key(const std::map<std::string, std::int32_t>& saved, int action)
{
    int key = -1;
    bool bound = false;
    for (const key_binding& row : key_bindings()) {
        if (row.action != action)
            continue;
        key = row.key;
        bound = true;
        // A reserved saved key is ignored and the row's own key stands.
        if (const auto found = saved.find(row.id); found != saved.end() && !is_reserved_key(found->second))
            key = found->second;
    }
    return bound ? key : default_key(action);
}

std::string bound_key_name(const std::map<std::string, std::int32_t>& saved, int action)
{
    return key_name(bound_key(saved, action));
}

} // namespace vessarine
