/*
 * Runs is_valid_level_name over a table of names: segments of ASCII letters, digits, hyphens and
 * underscores, joined by single slashes, pass up to 64 characters in total.
 */
#include "game/data/level_name.h"

#include <gtest/gtest.h>

#include <string>

TEST(level_name, only_relative_names_of_plain_segments_pass)
{
    struct row {
        // A std::string keeps the bytes after an embedded zero, which the "a\0b" row needs.
        std::string name;
        bool ok;
    };
    const row rows[] = {
        {"dorazid", true},
        {"dungeons/crypt_2", true},
        {"a-b/C_9/x", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {"../x", false},
        {"..", false},
        {"a/../b", false},
        {"./a", false},
        {"/etc/passwd", false},
        {"a/", false},
        {"a//b", false},
        {"a\\b", false},
        {"a b", false},
        {"a.json", false},
        {std::string("a\0b", 3), false},
        {"caf\xc3\xa9", false},
        {"a\nb", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(vessarine::is_valid_level_name(r.name), r.ok) << r.name;
}
