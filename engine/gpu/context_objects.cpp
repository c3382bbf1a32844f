#include "engine/gpu/context_objects.h"

#include <utility>
#include <vector>

namespace zorl {

namespace {

std::vector<std::function<void()>>& releases()
{
    // Never destroyed: a release left at process exit refers to objects whose
    // context has gone, and running it then would call GL without one.
    static auto* list = new std::vector<std::function<void()>>();
    return *list;
}

} // namespace

void release_with_context(std::function<void()> release)
{
    if (release)
        releases().push_back(std::move(release));
}

void release_context_objects()
{
    std::vector<std::function<void()>> due;
    due.swap(releases());
    for (auto it = due.rbegin(); it != due.rend(); ++it)
        (*it)();
}

} // namespace zorl
