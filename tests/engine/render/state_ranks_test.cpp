#include "engine/render/state_ranks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(state_ranks, pairs_are_numbered_in_the_order_first_met_within_one_render)
{
    int shaders[2], materials[3000];
    zorl::state_ranks ranks;
    for (int render = 0; render < 3; ++render) {
        SCOPED_TRACE(render);
        ranks.start();
        // Enough pairs to grow the table several times while numbered ones stay.
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(ranks.rank(&shaders[i % 2], &materials[i]), std::uint32_t(i));
        for (int i = 2999; i >= 0; --i)
            ASSERT_EQ(ranks.rank(&shaders[i % 2], &materials[i]), std::uint32_t(i));
        // The same material under the other program, and no material, are new states.
        EXPECT_EQ(ranks.rank(&shaders[1], &materials[0]), 3000u);
        EXPECT_EQ(ranks.rank(&shaders[0], nullptr), 3001u);
        EXPECT_EQ(ranks.rank(&shaders[0], &materials[0]), 0u);
    }
    // A new render numbers from 0 again, in its own order of meeting.
    ranks.start();
    EXPECT_EQ(ranks.rank(&shaders[0], &materials[7]), 0u);
    EXPECT_EQ(ranks.rank(&shaders[1], &materials[5]), 1u);
    EXPECT_EQ(ranks.rank(&shaders[0], &materials[7]), 0u);
}

} // namespace
