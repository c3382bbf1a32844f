// Shared by the data-layer tests: a fixture that starts and ends each test with no
// asset source, no engine file source, no data pack, and the working directory back
// where it was.
#pragma once

#include "engine/files.h"
#include "game/data/asset_source.h"
#include "game/data/data_pack.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vessarine::test {

inline void forget_data_pack()
{
    std::lock_guard lock(data_mutex());
    pack_state() = data_pack_state{};
}

struct data_layer_test : ::testing::Test {
    void SetUp() override { reset(); }
    void TearDown() override
    {
        reset();
        std::filesystem::current_path(start_dir_);
    }
    static void reset()
    {
        set_asset_source(nullptr);
        ::zorl::files::set_source(nullptr);
        forget_data_pack();
    }

private:
    std::filesystem::path start_dir_ = std::filesystem::current_path();
};

} // namespace vessarine::test
