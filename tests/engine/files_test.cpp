#include "engine/files.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A source that answers from a fixed name and counts how many of its kind are alive.
class counting_source : public zorl::files::source {
public:
    explicit counting_source(std::string answer) : answer_(std::move(answer)) { ++alive; }
    ~counting_source() override { --alive; }
    std::optional<std::string> read(const std::string& path) override
    {
        if (path == "held")
            return answer_;
        return std::nullopt;
    }
    bool exists(const std::string& path) override { return path == "held"; }
    static inline std::atomic<int> alive{0};

private:
    std::string answer_;
};

struct files_test : ::testing::Test {
    void TearDown() override { zorl::files::set_source(nullptr); }
};

TEST_F(files_test, disk_without_a_source)
{
    zorl::test::temp_dir dir;
    const auto empty = dir.write("empty.txt", "");
    const auto full = dir.write("sub/full.bin", std::string("a\0b\r\n", 5));

    EXPECT_FALSE(zorl::files::exists(dir.path().string())) << "a directory is not a file";
    EXPECT_FALSE(zorl::files::read(dir.path().string()).has_value());
    EXPECT_FALSE(zorl::files::read((dir / "missing").string()).has_value());
    EXPECT_FALSE(zorl::files::exists((dir / "missing").string()));

    auto read_empty = zorl::files::read(empty.string());
    ASSERT_TRUE(read_empty.has_value());
    EXPECT_TRUE(read_empty->empty());

    EXPECT_TRUE(zorl::files::exists(full.string()));
    EXPECT_EQ(zorl::files::read(full.string()), std::string("a\0b\r\n", 5)) << "bytes come back raw";
}

TEST_F(files_test, installed_source_answers_alone)
{
    zorl::test::temp_dir dir;
    const auto on_disk = dir.write("on_disk.txt", "disk");
    zorl::files::set_source(std::make_shared<counting_source>("from source"));

    EXPECT_EQ(zorl::files::read("held"), "from source");
    EXPECT_TRUE(zorl::files::exists("held"));
    EXPECT_FALSE(zorl::files::read(on_disk.string()).has_value()) << "the source's empty answer is final";
    EXPECT_FALSE(zorl::files::exists(on_disk.string()));
    EXPECT_EQ(zorl::files::read_from_disk(on_disk.string()), "disk");

    zorl::files::set_source(nullptr);
    EXPECT_EQ(zorl::files::read(on_disk.string()), "disk");
}

// A source whose read blocks until released, to catch a swap during a read.
class blocking_source : public zorl::files::source {
public:
    std::atomic<bool> inside{false}, release{false};
    std::atomic<bool>* destroyed;
    explicit blocking_source(std::atomic<bool>* flag) : destroyed(flag) {}
    ~blocking_source() override { *destroyed = true; }
    std::optional<std::string> read(const std::string&) override
    {
        inside = true;
        while (!release)
            std::this_thread::yield();
        return "old";
    }
    bool exists(const std::string&) override { return true; }
};

TEST_F(files_test, swapping_the_source_during_a_read_keeps_the_old_one_alive)
{
    std::atomic<bool> destroyed{false};
    auto old_source = std::make_shared<blocking_source>(&destroyed);
    auto* raw = old_source.get();
    zorl::files::set_source(std::move(old_source));

    std::optional<std::string> answer;
    std::thread reader([&] { answer = zorl::files::read("x"); });
    while (!raw->inside)
        std::this_thread::yield();

    zorl::files::set_source(std::make_shared<counting_source>("new"));
    EXPECT_FALSE(destroyed) << "the old source must outlive the read inside it";
    EXPECT_EQ(zorl::files::read("held"), "new") << "new reads already see the new source";

    raw->release = true;
    reader.join();
    EXPECT_EQ(answer, "old");
    EXPECT_TRUE(destroyed) << "released once its last read ended";
}

} // namespace
