// zorl::state_ranks: the 3D renderer's numbering of the draw states (program and
// material) of one render, which its opaque drawables are sorted by. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorl {

// Numbers the (shader, material) pairs of one render in the order they are first
// met, 0 up: an open-addressed table kept from render to render, whose entries of
// earlier renders count as empty, so that numbering allocates nothing once warm.
class state_ranks {
public:
    // Forgets the numbers of the last render; called before each render's first rank.
    void start();
    std::uint32_t rank(const void* shader, const void* material);

private:
    struct slot {
        const void* shader = nullptr;
        const void* material = nullptr;
        std::uint32_t render = 0; // the render that numbered it; 0 none
        std::uint32_t rank = 0;
    };
    std::size_t home(const void* shader, const void* material) const;
    void grow();

    std::vector<slot> slots_;
    std::uint32_t render_ = 1;
    std::uint32_t used_ = 0;
    // The pair asked for last, which the next drawable most often shares.
    const void* last_shader_ = nullptr;
    const void* last_material_ = nullptr;
    std::uint32_t last_rank_ = 0;
    bool has_last_ = false;
};

} // namespace zorl
