/*
 * Checks which asset paths is_safe_asset_path accepts and how asset_file_path joins a folder to
 * one.
 */
#include "game/data/asset_path.h"

#include <gtest/gtest.h>

#include <string>

TEST(asset_path, only_relative_paths_that_stay_inside_pass)
{
    struct row {
        std::string path;
        bool ok;
    };
    // Two dots are refused only as a whole path part: "..tree.glb" passes, "props/.." does not.
    // The last row states its length, 13, because the text would otherwise end at the embedded
    // zero byte.
    const row rows[] = {
        {"props/tree.glb", true},
        {"tree.glb", true},
        {"./props/tree.glb", true},
        {"props/..tree.glb", true},
        {"music/caf\xc3\xa9.ogg", true},
        {"", false},
        {"/etc/passwd", false},
        {"../tree.glb", false},
        {"props/../../tree.glb", false},
        {"props/..", false},
        {"..", false},
        {"props\\tree.glb", false},
        {"props/tree\n.glb", false},
        {std::string("props/a\0b.glb", 13), false},
    };
    for (const row& r : rows)
        EXPECT_EQ(vessarine::is_safe_asset_path(r.path), r.ok) << r.path;
}

TEST(asset_path, the_file_path_joins_folder_and_path_in_generic_form)
{
    EXPECT_EQ(vessarine::asset_file_path("assets", "props/tree.glb"), "assets/props/tree.glb");
    EXPECT_EQ(vessarine::asset_file_path("assets/", "tree.glb"), "assets/tree.glb");
}
