/*
 * Tests zorl::files on real temporary folders: reading through a replaceable source, then
 * replacing files. Reads go to the disk until a test installs a source, which the whole process
 * shares, so the fixture takes it out again after each test. The swap test parks one thread inside
 * the old source while the main thread installs another. The failing replacements run in a child
 * process, since the limits they need could not be undone here, and their result comes back as
 * text through a pipe. The successful ones run in this process under a changed umask.
 */
#include "engine/files.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Runs even when a test stops at a failed ASSERT, so a leftover source cannot answer the reads
    // of the next test.
    void TearDown() override { zorl::files::set_source(nullptr); }
};

TEST_F(files_test, disk_without_a_source)
{
    zorl::test::temp_dir dir;
    const auto empty = dir.write("empty.txt", "");
    // The length is given because a string made from the bare literal would stop at the NUL and
    // hold only "a".
    const auto full = dir.write("sub/full.bin", std::string("a\0b\r\n", 5));

    EXPECT_FALSE(zorl::files::exists(dir.path().string())) << "a directory is not a file";
    EXPECT_FALSE(zorl::files::read(dir.path().string()).has_value());
    EXPECT_FALSE(zorl::files::read((dir / "missing").string()).has_value());
    EXPECT_FALSE(zorl::files::exists((dir / "missing").string()));

    auto read_empty = zorl::files::read(empty.string());
    // An empty file is an engaged optional holding an empty string, which keeps it apart from a
    // missing file. ASSERT stops here on failure, as the next line dereferences the optional.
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
    // read_from_disk goes past the installed source, so the file is shown to be there although
    // read and exists deny it.
    EXPECT_EQ(zorl::files::read_from_disk(on_disk.string()), "disk");

    zorl::files::set_source(nullptr);
    EXPECT_EQ(zorl::files::read(on_disk.string()), "disk");
}

// A source whose read blocks until released, to catch a swap during a read.
class blocking_source : public zorl::files::source {
public:
    std::atomic<bool> inside{false}, release{false};
    // Points at a flag owned by the test. The destructor writes through it, so the flag has to
    // outlive the source.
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
    // Taken before the move, which leaves the test without a reference of its own. After the swap
    // below, only the read in progress keeps this pointer valid, and it must not be used once
    // release is set.
    auto* raw = old_source.get();
    zorl::files::set_source(std::move(old_source));

    std::optional<std::string> answer;
    std::thread reader([&] { answer = zorl::files::read("x"); });
    // Without this wait the swap could come first: the read of "x" would then reach the new source
    // and find nothing, and raw would dangle.
    while (!raw->inside)
        std::this_thread::yield();

    zorl::files::set_source(std::make_shared<counting_source>("new"));
    EXPECT_FALSE(destroyed) << "the old source must outlive the read inside it";
    EXPECT_EQ(zorl::files::read("held"), "new") << "new reads already see the new source";

    raw->release = true;
    // The answer is a plain optional written by the reader thread, so it may be looked at only
    // after the join. The join also makes sure that the reader has let go of the old source before
    // destroyed is checked.
    reader.join();
    EXPECT_EQ(answer, "old");
    EXPECT_TRUE(destroyed) << "released once its last read ended";
}

// ---- replacing a file ------------------------------------------------------------

using zorl::files::file_access;
using replace_step = zorl::files::replace_result::step;

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps the bytes unchanged.
std::string text_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. The struct
// starts zeroed, so a failed stat gives 0.
unsigned mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Entries of the folder whose name holds ".tmp".
int temporaries_in(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().find(".tmp") != std::string::npos;
    return count;
}

// Where the child runs replace_file: as it is, with files limited in size (a disk
// that fills up), or as another user where this one is root and so may write
// anywhere (a folder that cannot be written).
enum class child_as { itself, small_files, other_user };

// replace_file in a child process under those limits; its answer comes back whole.
zorl::files::replace_result replace_in_child(child_as how, const std::string& path, const std::string& bytes)
{
    int ends[2];
    // The reason travels in the temporary field, which the test prints when the failed step
    // differs. No row expects the step done, so this result cannot pass for a real one.
    if (::pipe(ends) != 0)
        return {replace_step::done, "no pipe", {}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        bool ready = true;
        if (how == child_as::small_files) {
            // Past the limit a write fails with EFBIG instead of raising the signal.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are both 4096 bytes, so a 64 KiB write gets part of the way and
            // then fails.
            const rlimit limit{4096, 4096};
            ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        } else if (how == child_as::other_user && ::geteuid() == 0) {
            // The group goes first, because after setuid the process would no longer be allowed to
            // change it. A user who is not root skips this, being bound by the folder's mode
            // already.
            ready = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        }
        std::ostringstream said;
        if (ready) {
            const auto result = zorl::files::replace_file(path, bytes);
            // Three fields parted by spaces, as the parent's >> reads them back; the path must
            // therefore hold no white space. A child that could not set its limits sends nothing.
            said << int(result.failed) << ' ' << result.error.value() << ' ' << result.temporary;
        }
        const std::string text = said.str();
        (void)!::write(ends[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[512];
    // The end of the data comes only when every write end is closed, the parent's own included.
    // Reading before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::istringstream in(said);
    int failed = -1, error = 0;
    zorl::files::replace_result result;
    if (!(in >> failed >> error >> result.temporary))
        return {replace_step::done, "the child could not run the write", {}};
    result.failed = replace_step(failed);
    result.error = {error, std::generic_category()};
    return result;
}

// Every failure leaves the old file byte for byte and no temporary file, and says
// which step failed and why.
TEST(replace_file, a_failed_replace_leaves_the_old_file_whole_and_says_why)
{
    const std::string old_text = "{\"old\": true}\n";
    const std::string big(64 * 1024, 'n'); // well past the child's 4 KiB
    struct row {
        const char* what;
        child_as how;
        // Runs after the old file is written, so it can take away the access or the folder that
        // writing it needed.
        std::function<void(const std::filesystem::path& folder)> prepare;
        bool old_file;
        replace_step failed;
        int error;
        // Tells whether the temporary file got as far as being created, and so whether its name
        // was filled in.
        bool temporary_made;
    };
    const row rows[] = {
        {"a full disk", child_as::small_files, [](const auto&) {}, true, replace_step::writing, EFBIG, true},
        {"a folder that cannot be written", child_as::other_user,
         [](const auto& folder) { ::chmod(folder.c_str(), 0555); }, true, replace_step::writing, EACCES, false},
        {"a folder that does not exist", child_as::itself,
         [](const auto& folder) { std::filesystem::remove_all(folder); }, false, replace_step::writing, ENOENT, false},
        {"a folder in the file's place", child_as::itself,
         [](const auto& folder) {
             std::filesystem::remove(folder / "file.json");
             std::filesystem::create_directories(folder / "file.json/inside");
         },
         false, replace_step::replacing, EISDIR, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        zorl::test::temp_dir dir;
        ::chmod(dir.path().c_str(), 0755); // another user may pass through
        const std::filesystem::path folder = dir / "folder";
        const std::filesystem::path path = dir.write("folder/file.json", old_text);
        r.prepare(folder);

        const auto result = replace_in_child(r.how, path.string(), big);
        EXPECT_EQ(int(result.failed), int(r.failed)) << result.temporary;
        EXPECT_EQ(result.error.value(), r.error) << result.error.message();
        EXPECT_FALSE(result);
        if (r.temporary_made) {
            EXPECT_EQ(result.temporary.rfind(path.string() + ".tmp.", 0), 0u) << result.temporary;
            // ".tmp." is 5 characters and the filled-in part 6, together 11. When creation fails,
            // the six X stay in the name as they are.
            EXPECT_EQ(result.temporary.size(), path.string().size() + 11) << result.temporary;
        } else {
            EXPECT_EQ(result.temporary, path.string() + ".tmp.XXXXXX");
        }

        ::chmod(folder.c_str(), 0755);
        if (r.old_file) {
            EXPECT_EQ(text_of(path), old_text);
        }
        // One row removes the folder itself, and iterating over a missing folder would throw.
        if (std::filesystem::exists(folder)) {
            EXPECT_EQ(temporaries_in(folder), 0);
        }
    }
}

TEST(replace_file, writes_the_bytes_whole_with_the_asked_access)
{
    struct row {
        const char* what;
        file_access access;
        unsigned old_mode; // 0: no old file
        mode_t umask;
        unsigned wanted;
    };
    // Without an old file to copy from, the wanted mode is 0666 less the umask: 022 gives 0644,
    // 077 gives 0600 and 027 gives 0640. Owner only is 0600 whatever the umask, even 0277, which
    // would clear the owner's write bit.
    const row rows[] = {
        {"a new usual file", file_access::usual, 0, 022, 0644},
        {"a usual file over a private one", file_access::usual, 0600, 022, 0644},
        {"a usual file under a strict umask", file_access::usual, 0, 077, 0600},
        {"the old file's bits kept", file_access::kept, 0640, 022, 0640},
        {"nothing to keep", file_access::kept, 0, 027, 0640},
        {"owner only over an open file", file_access::owner_only, 0644, 0, 0600},
        {"owner only under a umask that takes the owner's writing", file_access::owner_only, 0, 0277, 0600},
    };
    // The text has 4 + 1 + 10 + 2 = 17 characters; the count of 18 takes in the literal's closing
    // NUL, so the file must end with a zero byte too.
    const std::string bytes("line\0with a nul\r\n", 18);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        zorl::test::temp_dir dir;
        const std::filesystem::path path = dir / "file";
        if (r.old_mode != 0) {
            dir.write("file", "old and much longer than the new bytes, which must not keep its tail");
            ::chmod(path.c_str(), r.old_mode);
        }
        // The umask belongs to the whole process. It is put back before the ASSERT below, which
        // could leave the test early.
        const mode_t before = ::umask(r.umask);
        const auto result = zorl::files::replace_file(path.string(), bytes, r.access);
        ::umask(before);
        ASSERT_TRUE(result) << result.error.message();
        EXPECT_EQ(text_of(path), bytes);
        EXPECT_EQ(mode_of(path), r.wanted);
        EXPECT_EQ(temporaries_in(dir.path()), 0);
    }

    // Nothing at all is a whole file too.
    zorl::test::temp_dir dir;
    ASSERT_TRUE(zorl::files::replace_file((dir / "empty").string(), ""));
    EXPECT_EQ(text_of(dir / "empty"), "");
}

} // namespace
