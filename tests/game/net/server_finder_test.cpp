// The server-finder document reader: only a host and a port in range count.
#include "game/net/server_finder.h"

#include "tests/support/cuts.h"

#include <gtest/gtest.h>

namespace {

using vessarine::net::read_server_finder;

TEST(server_finder, documents)
{
    using found = std::optional<std::pair<std::string, uint16_t>>;
    struct case_t {
        const char* document;
        // std::nullopt marks a refused document. The bad ports would expose a narrowing to 16 bits
        // before the range check: 65536 would turn into 0, -4000 into 61536, and
        // 18446744073709551615 would pass as 65535.
        found expected;
    } cases[] = {
        {R"({"host":"game.example","port":4000})", found{{"game.example", 4000}}},
        {R"({"port":65535,"host":"10.0.0.2","extra":[1,2]})", found{{"10.0.0.2", 65535}}},
        {R"({"host":"h","port":1})", found{{"h", 1}}},
        {R"({"host":"h","port":0})", std::nullopt},
        {R"({"host":"h","port":65536})", std::nullopt},
        {R"({"host":"h","port":-4000})", std::nullopt},
        {R"({"host":"h","port":18446744073709551615})", std::nullopt},
        {R"({"host":"h","port":4000.0})", std::nullopt},
        {R"({"host":"h","port":"4000"})", std::nullopt},
        {R"({"host":"h"})", std::nullopt},
        {R"({"host":"","port":4000})", std::nullopt},
        {R"({"port":4000})", std::nullopt},
        {R"({"host":null,"port":4000})", std::nullopt},
        {R"([{"host":"h","port":4000}])", std::nullopt},
        {"", std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(read_server_finder(c.document), c.expected);
    }
}

TEST(server_finder, every_cut_is_refused)
{
    // Uncut, this text is the first accepted row of the table above, so a refusal here comes from
    // the missing bytes alone. An unfinished document must not yield a host with a shortened port
    // such as 400.
    zorl::test::for_each_cut(std::string_view(R"({"host":"game.example","port":4000})"),
                             [](std::string_view cut) { EXPECT_FALSE(read_server_finder(cut)); });
}

} // namespace
