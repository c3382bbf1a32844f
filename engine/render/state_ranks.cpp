/*
 * Hands out small consecutive numbers for pointer pairs from a hash table with linear probing.
 * start must come before each render's first rank: it raises the stamp, which makes older slots
 * read as empty without touching them. rank tries the pair asked last, then probes from home and
 * claims the first stale slot for a new pair.
 */
#include "engine/render/state_ranks.h"

#include <cstdint>
#include <utility>

namespace zorl {

void state_ranks::start()
{
    ++render_;
    if (render_ == 0) {
        // After four billion renders the stamps start over: every slot is emptied once
        // (stamp 0 is never a render's).
        for (slot& s : slots_)
            s.render = 0;
        render_ = 1;
    }
    used_ = 0;
    has_last_ = false;
}

std::size_t state_ranks::home(const void* shader, const void* material) const
{
    const std::uint64_t mixed = std::uint64_t(reinterpret_cast<std::uintptr_t>(shader)) * 0x9e3779b97f4a7c15ull ^
        std::uint64_t(reinterpret_cast<std::uintptr_t>(material)) * 0xc2b2ae3d27d4eb4full;
    // The mask works as a modulo only because the table's size is a power of two: 64 at first,
    // then doubled by grow.
    return std::size_t(mixed >> 32) & (slots_.size() - 1);
}

void state_ranks::grow()
{
    std::vector<slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, slot{});
    for (const slot& s : old) {
        if (s.render != render_)
            continue;
        std::size_t i = home(s.shader, s.material);
        while (slots_[i].render == render_)
            i = (i + 1) & (slots_.size() - 1);
        // The slot moves with its rank, so numbers already handed out in this render stay valid.
        slots_[i] = s;
    }
}

std::uint32_t state_ranks::rank(const void* shader, const void* material)
{
    if (has_last_ && shader == last_shader_ && material == last_material_)
        return last_rank_;
    // At most half full, so that a search ends soon at an empty slot.
    if (2 * (std::size_t(used_) + 1) > slots_.size())
        grow();
    std::size_t i = home(shader, material);
    while (slots_[i].render == render_ && (slots_[i].shader != shader || slots_[i].material != material))
        i = (i + 1) & (slots_.size() - 1);
    slot& found = slots_[i];
    if (found.render != render_)
        found = {shader, material, render_, used_++};
    last_shader_ = shader;
    last_material_ = material;
    last_rank_ = found.rank;
    has_last_ = true;
    return found.rank;
}

} // namespace zorl
