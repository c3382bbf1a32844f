/*
 * Writes bundle files into a temporary game folder, opens them, and checks what reads, existence
 * checks and listings then give. Well-formed bundles go through write_asset_bundle, while
 * hand-made JSON indexes go through frame_asset_bundle, which lets a test state odd offsets, sizes
 * and shapes. The opened bundles are process-wide state seen by both the vessarine readers and
 * zorl::files, so the order is to write the files, call open_asset_bundles, read, and drop the
 * bundles where a later step must not see them. Paths are mostly relative, which makes the working
 * directory part of the setup.
 */
#include "game/data/asset_bundles.h"

#include "engine/console.h"
#include "engine/files.h"
#include "game/data/asset_source.h"
#include "game/data/container_writer.h"
#include "game/data/sealed_blob.h"
#include "tests/support/data_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Each test runs in its own game folder: the working directory, with an assets folder.
struct asset_bundles_test : vessarine::test::data_layer_test {
    void SetUp() override
    {
        data_layer_test::SetUp();
        // The working directory has to change first: the relative "assets" below, and the one the
        // tests pass to open_asset_bundles, resolve against it.
        fs::current_path(game.path());
        fs::create_directory("assets");
    }
    // Only puts the file on disk. Its names are served once a later open_asset_bundles call has
    // read it.
    void bundle(const std::string& file, const std::vector<vessarine::container_entry>& entries, bool compress = true)
    {
        game.write("assets/" + file, vessarine::write_asset_bundle(entries, compress));
    }
    // As a fixture member the folder is there before SetUp and outlasts the test body, so files
    // written through it stay in place for the whole test.
    zorl::test::temp_dir game;
};

// Pads with trailing spaces, which JSON allows after a value, so a test can fix the index length
// without changing its meaning.
std::string plain_index(const std::string& json, size_t pad_to = 0)
{
    std::string index = json;
    // Without this check the unsigned subtraction would wrap when the text is already longer than
    // pad_to. The default of 0 leaves the text as it is.
    if (index.size() < pad_to)
        index.append(pad_to - index.size(), ' ');
    return index;
}

// One index row. The offset counts from the start of the data area, not of the file, and nothing
// here checks it or the size against the data.
struct raw_entry {
    std::string name;
    uint64_t offset;
    uint64_t size;
};

// An index whose entries say whatever they are told to.
std::string index_of(std::initializer_list<raw_entry> entries)
{
    // Starts as an explicit array because a default json value is null, and an empty list would
    // then be written as "files":null.
    nlohmann::json files = nlohmann::json::array();
    // The three braced values become a JSON array, so {"assets/a", 0, 4} is written as
    // ["assets/a",0,4].
    for (const raw_entry& entry : entries)
        files.push_back({entry.name, entry.offset, entry.size});
    return nlohmann::json{{"files", files}}.dump();
}

TEST_F(asset_bundles_test, every_spelling_of_a_stored_path_finds_it)
{
    bundle("base.vsa", {{"assets/ui/login.png", "stored login"}});
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));

    // Although absolute, this path leads into the game folder and so must reach the same stored
    // name.
    const std::string absolute = (game.path() / "assets/ui/login.png").string();
    for (const std::string& path :
         {std::string("assets/ui/login.png"), std::string("./assets/ui/login.png"),
          std::string("assets/ui/../ui/login.png"), absolute, std::string("Assets/UI/Login.PNG")}) {
        EXPECT_EQ(vessarine::read_asset(path), "stored login") << path;
        EXPECT_EQ(zorl::files::read(path), "stored login") << "engine layer: " << path;
        EXPECT_TRUE(vessarine::asset_exists(path)) << path;
        EXPECT_TRUE(zorl::files::exists(path)) << path;
    }
    EXPECT_EQ(vessarine::read_data_file("assets/ui/login.png"), "stored login");
    EXPECT_FALSE(vessarine::asset_exists("assets/ui/missing.png"));

    // Loose files and paths outside the game folder come from the disk.
    game.write("assets/loose.txt", "loose");
    // The file lands in the parent of the temporary folder, which other runs may share. Putting
    // this folder's own name into the file name keeps them apart.
    game.write("../outside-" + game.path().filename().string() + ".txt", "outside");
    EXPECT_EQ(vessarine::read_asset("assets/loose.txt"), "loose");
    EXPECT_EQ(zorl::files::read("assets/loose.txt"), "loose");
    EXPECT_EQ(vessarine::read_asset("../outside-" + game.path().filename().string() + ".txt"), "outside");
    // The file lies beside the game folder rather than in it, so it is removed by hand.
    fs::remove(game.path().parent_path() / ("outside-" + game.path().filename().string() + ".txt"));

    vessarine::drop_asset_bundles();
    // The picture has no loose copy, so once the bundles are dropped both layers must find
    // nothing.
    EXPECT_FALSE(vessarine::read_asset("assets/ui/login.png").has_value());
    EXPECT_FALSE(zorl::files::read("assets/ui/login.png").has_value());
}

// An empty stored file, compressed or not, reads back empty.
TEST_F(asset_bundles_test, an_empty_file_reads_back_empty)
{
    // The two bundles store different names, so both can be open at once and neither hides the
    // other's entry.
    bundle("plain.vsa", {{"assets/plain_empty.txt", ""}}, false);
    bundle("packed.vsa", {{"assets/packed_empty.txt", ""}}, true);
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    // The results are optionals: a missing file would be nullopt, which does not equal "", so this
    // also proves that the entry was found.
    EXPECT_EQ(vessarine::read_asset("assets/plain_empty.txt"), "");
    EXPECT_EQ(vessarine::read_asset("assets/packed_empty.txt"), "");
}

// With a 100-byte index, [a, 0, 40] is bytes 116..155 of the file and [b, 40, 8]
// bytes 156..163; plain (unsealed) indexes and entries are read as they are.
TEST_F(asset_bundles_test, offsets_count_from_the_data_area)
{
    // The data area starts after a 16-byte header and the index: 16 + 100 + 0 = 116 for a.txt and
    // 16 + 100 + 40 = 156 for b.txt.
    const std::string index = plain_index(R"({"files":[["assets/a.txt",0,40],["assets/b.txt",40,8]]})", 100);
    ASSERT_EQ(index.size(), 100u);
    std::string data;
    // Gives 48 different characters, '0' to '_', so a slice that is off by even one byte compares
    // unequal.
    for (int i = 0; i < 48; ++i)
        data.push_back(char('0' + i));
    const std::string file = vessarine::frame_asset_bundle(index, data);
    game.write("assets/worked.vsa", file);
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    // The expected text is cut from the whole framed file instead of from data, which ties the
    // check to absolute file positions and so to the header size.
    EXPECT_EQ(vessarine::read_asset("assets/a.txt"), file.substr(116, 40));
    EXPECT_EQ(vessarine::read_asset("assets/b.txt"), file.substr(156, 8));
}

TEST_F(asset_bundles_test, the_last_bundle_walked_wins_a_shared_name)
{
    bundle("one.vsa", {{"assets/shared.txt", "one"}});
    bundle("two.vsa", {{"assets/shared.txt", "two"}});
    // The order of a directory walk is unspecified, so the expected winner is found by walking the
    // same folder, unchanged, just before the open. Each bundle's content equals its own stem,
    // which makes the last stem the expected text.
    std::string last;
    for (const auto& entry : fs::directory_iterator("assets"))
        last = entry.path().stem().string();
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(vessarine::read_asset("assets/shared.txt"), last);
}

TEST_F(asset_bundles_test, letter_case_falls_back_to_the_first_name_byte_wise)
{
    // In byte order 'A' (0x41) comes before 'a' (0x61), so assets/Ab.txt is the first name
    // although it is added second. An exact match is preferred; spellings that match neither name
    // exactly fall back to that first one.
    bundle("case.vsa", {{"assets/aB.txt", "lower first"}, {"assets/Ab.txt", "upper first"}});
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(vessarine::read_asset("assets/aB.txt"), "lower first");
    EXPECT_EQ(vessarine::read_asset("assets/Ab.txt"), "upper first");
    EXPECT_EQ(vessarine::read_asset("assets/ab.txt"), "upper first");
    EXPECT_EQ(vessarine::read_asset("ASSETS/AB.TXT"), "upper first");
}

TEST_F(asset_bundles_test, listings_merge_bundle_and_disk)
{
    bundle("ui.vsa", {{"assets/ui/a.png", "a"}, {"assets/ui/deep/c.png", "c"}, {"assets/other.txt", "o"}});
    // The same name is in the bundle and on the disk, with different contents: listings must show
    // it once, and a read must give the bundle's text.
    game.write("assets/ui/a.png", "a on disk");
    game.write("assets/ui/b.png", "b");
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));

    EXPECT_EQ(vessarine::list_assets("assets/ui"),
              (std::vector<std::string>{"assets/ui/a.png", "assets/ui/b.png", "assets/ui/deep/c.png"}));
    // The folder text is kept as the caller gave it, so "./" leads each result, for bundled and
    // loose files alike.
    EXPECT_EQ(vessarine::list_assets("./assets/ui"),
              (std::vector<std::string>{"./assets/ui/a.png", "./assets/ui/b.png", "./assets/ui/deep/c.png"}));
    // The bundle file itself is listed as a loose file. It comes before the ui folder's files
    // because '.' (0x2E) sorts before '/' (0x2F).
    EXPECT_EQ(vessarine::list_assets("assets"),
              (std::vector<std::string>{"assets/other.txt", "assets/ui.vsa", "assets/ui/a.png", "assets/ui/b.png",
                                        "assets/ui/deep/c.png"}));
    EXPECT_TRUE(vessarine::list_assets("assets/UI").empty()) << "listings are case-sensitive";
    EXPECT_EQ(vessarine::list_assets("assets/u"), std::vector<std::string>{}) << "a prefix is not a folder";
    EXPECT_EQ(vessarine::read_asset("assets/ui/a.png"), "a") << "the bundle comes before the disk";
}

TEST_F(asset_bundles_test, which_files_count_as_bundles)
{
    // The extension has to be exactly ".vsa". "x.VSA" differs in case, and std::filesystem takes
    // ".vsa" to be a stem without an extension, while "x.old.vsa" does end in ".vsa".
    bundle("x.VSA", {{"assets/upper.txt", "u"}});
    bundle(".vsa", {{"assets/dot.txt", "d"}});
    bundle("x.old.vsa", {{"assets/old.txt", "o"}});
    // A null "files" counts as a readable bundle with no entries, unlike an index with no "files"
    // at all, which is refused in the next test.
    game.write("assets/nothing.vsa", vessarine::frame_asset_bundle(plain_index(R"({"files":null})"), ""));
    // The extra key "v" must not get in the way, since the bundle is expected to open without a
    // report.
    game.write("assets/keyed.vsa",
               vessarine::frame_asset_bundle(plain_index(R"({"files":{"z":["assets/k.txt",0,1]},"v":2})"), "k"));

    testing::internal::CaptureStderr();
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "ignored names and null files print nothing";
    EXPECT_EQ(vessarine::read_asset("assets/old.txt"), "o");
    EXPECT_EQ(vessarine::read_asset("assets/k.txt"), "k") << "an object of entries is read by its values";
    EXPECT_FALSE(vessarine::read_asset("assets/upper.txt").has_value());
    EXPECT_FALSE(vessarine::read_asset("assets/dot.txt").has_value());
}

// Bundles that cannot be read are reported one line each and skipped.
TEST_F(asset_bundles_test, bad_bundles_are_reported_and_skipped)
{
    const auto frame = [](const std::string& json) { return vessarine::frame_asset_bundle(json, "data"); };
    // The index length is stored from byte 8 on, lowest byte first. The length of "{}" is 2;
    // setting byte 11 to 0x10 and byte 8 to 0x01 makes it 0x10000001, far more than the file
    // holds.
    std::string long_index = frame("{}");
    long_index[8 + 3] = 0x10; // 0x10000000
    long_index[8 + 0] = 0x01; // one over the limit
    // Each row pairs a label for failure messages with one file's bytes. "index cut short" keeps
    // 20 bytes, the 16-byte header and 4 of the 12 index bytes. From "entry not an array" to "name
    // a number", a single malformed entry makes the whole bundle unreadable, whereas a well-formed
    // entry with a name leading outside is only skipped.
    const std::pair<const char*, std::string> bad[] = {
        {"magic", "\x8bVSBNDL\x02" + std::string(8, '\0')},
        {"short", std::string("\x8bVSBN", 5)},
        {"index too long", long_index},
        {"index cut short", frame("{\"files\":[]}").substr(0, 20)},
        {"not json", frame("{files")},
        {"comments", frame("{\"files\":[] /* no */}")},
        {"no files", frame("{\"other\":[]}")},
        {"not an object", frame("[]")},
        {"files a string", frame("{\"files\":\"x\"}")},
        {"entry not an array", frame("{\"files\":[{\"name\":\"assets/a\"}]}")},
        {"entry too short", frame("{\"files\":[[\"assets/a\",0]]}")},
        {"offset no u64 holds", frame("{\"files\":[[\"assets/a\",1e30,2]]}")},
        {"negative fraction", frame("{\"files\":[[\"assets/a\",-0.5,2]]}")},
        {"name a number", frame("{\"files\":[[7,0,2]]}")},
        {"damaged seal", vessarine::frame_asset_bundle(vessarine::seal_blob("{\"files\":[]}", true).substr(0, 40), "")},
    };
    // Serves as the number in the file name and, after the loop, as the count. Row i becomes
    // bad<i>.vsa, so bad[i].first names the case behind a missing line.
    int file = 0;
    for (const auto& [what, bytes] : bad)
        game.write("assets/bad" + std::to_string(file++) + ".vsa", bytes);

    testing::internal::CaptureStderr();
    // The result is false because not one bundle in the folder could be read.
    EXPECT_FALSE(vessarine::open_asset_bundles("assets"));
    const std::string report = testing::internal::GetCapturedStderr();
    for (int i = 0; i < file; ++i) {
        // Each line is searched for separately, since the order in which the folder is walked is
        // not fixed.
        const std::string line = "assets: assets/bad" + std::to_string(i) + ".vsa is not a bundle this game can read\n";
        EXPECT_NE(report.find(line), std::string::npos) << bad[i].first;
    }
    // Together with the searches above, the newline count shows that there is exactly one line per
    // file and nothing else.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), file);

    // With one good bundle beside them, only the good one's names are served.
    bundle("good.vsa", {{"assets/good.txt", "good"}});
    // The bad files are still there and are reported again. Capturing and discarding that text
    // keeps it out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(vessarine::open_asset_bundles("assets"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(vessarine::read_asset("assets/good.txt"), "good");
    // That is the 15 bad files, good.vsa itself and the bundled good.txt, 17 names in all.
    EXPECT_EQ(vessarine::list_assets("assets").size(), size_t(file) + 2) << "the bundle files and good.txt";
}

// A stored name that is absolute or climbs out of the game folder is left out with
// one red line; the bundle and its other entries stay.
TEST_F(asset_bundles_test, names_leaving_the_game_folder_are_skipped_one_by_one)
{
    // All three entries point at the same valid 4 bytes, so only the name can decide which are
    // left out.
    game.write(
        "assets/outside.vsa",
        vessarine::frame_asset_bundle(
            index_of({{"assets/../../etc/passwd", 0, 4}, {"/etc/passwd", 0, 4}, {"assets/good.txt", 0, 4}}), "data"));
    // Skipped names are printed on the engine console, while unreadable bundles are reported on
    // stderr, so the two are captured separately.
    zorl::test::console_capture console;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the bundle itself is readable";
    const std::string printed = console.text();
    for (const char* name : {"assets/../../etc/passwd", "/etc/passwd"}) {
        // The expected line is built with console_format so that its colouring and spacing match
        // what the console prints.
        const std::string line = zorl::console_format(
            zorl::console_colour::red,
            {"assets: skipping", name, "in", "assets/outside.vsa", "- a stored name must stay inside the game folder"});
        EXPECT_NE(printed.find(line), std::string::npos) << printed;
    }
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
    EXPECT_EQ(vessarine::read_asset("assets/good.txt"), "data");
    EXPECT_EQ(vessarine::list_assets("assets"), (std::vector<std::string>{"assets/good.txt", "assets/outside.vsa"}));
}

// Index numbers are unsigned 64-bit: a fraction is cut, and a size of -1 runs past the
// file. An offset so large that 16 + L + offset wraps (-1, or one that wraps to the
// file's first byte) lies past the end rather than in the bundle's own header or
// index. The bundle and its other entries stay.
TEST_F(asset_bundles_test, index_numbers_are_taken_as_unsigned)
{
    // An offset of -1 becomes 2^64 - 1, and so does a size of -1. The offset 1.9 is cut to 1, so 2
    // bytes from there give "at" out of "data".
    const std::string head = R"({"files":[["assets/good.txt",0,4],["assets/neg.txt",-1,2],)"
                             R"(["assets/cut.txt",1.9,2],["assets/big.txt",0,-1],["assets/wrap.txt",)";
    // The index's length does not depend on the digits of the wrapping offset, which
    // are padded to 20 of them.
    const size_t length = head.size() + 20 + std::string(",8]]}").size();
    // Gives 2^64 - (16 + length), so 16 + length + offset comes to 0 modulo 2^64. If the sum were
    // allowed to wrap, the 8-byte entry would return the start of the file's own header.
    std::string wrapping = std::to_string(uint64_t(0) - uint64_t(16 + length));
    // A value this close to 2^64 already has 20 digits, so no spaces are added here; a shorter one
    // would be padded with JSON whitespace.
    wrapping.insert(0, 20 - wrapping.size(), ' ');
    const std::string index = head + wrapping + ",8]]}";
    // If the real length differed from the assumed one, the offset would no longer wrap to byte 0
    // and the case would test something else.
    ASSERT_EQ(index.size(), length);
    const std::string file = vessarine::frame_asset_bundle(index, "data");
    game.write("assets/numbers.vsa", file);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(vessarine::read_asset("assets/good.txt"), "data");
    EXPECT_EQ(vessarine::read_asset("assets/cut.txt"), "at");
    // The names stay in the index although their bytes cannot be read, so existence and reading
    // give different answers.
    for (const char* past_end : {"assets/neg.txt", "assets/big.txt", "assets/wrap.txt"}) {
        EXPECT_FALSE(vessarine::read_asset(past_end).has_value()) << past_end;
        EXPECT_TRUE(vessarine::asset_exists(past_end)) << past_end;
    }
}

TEST_F(asset_bundles_test, damaged_entries_read_as_missing)
{
    // Has the same name as the damaged entry below, so a read that fell back to the disk would
    // show up as "loose copy".
    game.write("assets/a.txt", "loose copy");
    const std::string good = vessarine::seal_blob("content", false);
    std::string damaged = vessarine::seal_blob("content", false);
    damaged.pop_back(); // now shorter than its stated length
    // The two blobs lie back to back, which makes good.size() the offset of the damaged one.
    const std::string data = good + damaged;
    // past_end is one byte longer than the data area, huge has the largest signed 64-bit size, and
    // far starts well beyond the file.
    const std::string index = index_of({{"assets/good.txt", 0, good.size()},
                                        {"assets/a.txt", good.size(), damaged.size()},
                                        {"assets/past_end.txt", 0, data.size() + 1},
                                        {"assets/huge.txt", 0, 0x7fffffffffffffffull},
                                        {"assets/far.txt", 0xfffffffffff0ull, 4}});
    // Here the index is sealed as well, so the data area begins after the sealed bytes, not after
    // the length of the JSON text.
    game.write("assets/d.vsa", vessarine::frame_asset_bundle(vessarine::seal_blob(index, true), data));
    ASSERT_TRUE(vessarine::open_asset_bundles("assets"));
    EXPECT_EQ(vessarine::read_asset("assets/good.txt"), "content");
    for (const char* name : {"assets/a.txt", "assets/past_end.txt", "assets/huge.txt", "assets/far.txt"}) {
        EXPECT_FALSE(vessarine::read_asset(name).has_value()) << name << ": no fall-back to a loose copy";
        EXPECT_TRUE(vessarine::asset_exists(name)) << name;
    }
}

// Cut at every length: opening never crashes, and whatever it serves is either the
// stored content or nothing.
TEST_F(asset_bundles_test, every_cut_of_a_bundle)
{
    const std::string whole =
        vessarine::write_asset_bundle({{"assets/a.txt", "alpha alpha"}, {"assets/b.txt", "beta"}}, true);
    // Runs from an empty file to one that lacks just its last byte. The complete bundle is left
    // out on purpose of the loop bound.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        game.write("assets/cut.vsa", whole.substr(0, cut));
        testing::internal::CaptureStderr();
        const bool opened = vessarine::open_asset_bundles("assets");
        const std::string report = testing::internal::GetCapturedStderr();
        if (!opened) {
            EXPECT_NE(report.find("is not a bundle"), std::string::npos) << cut;
            // Nothing was opened in this round, and bundles from earlier rounds were dropped, so
            // there is nothing to read.
            continue;
        }
        for (const auto& [name, content] :
             {std::pair{"assets/a.txt", "alpha alpha"}, std::pair{"assets/b.txt", "beta"}}) {
            const auto got = vessarine::read_asset(name);
            // Partial or garbled text fails here; only the full content or no value is accepted.
            EXPECT_TRUE(!got || *got == content) << name << " cut at " << cut;
        }
        // Without the drop, the bundle of one cut could still answer in the next round.
        vessarine::drop_asset_bundles();
    }
}

// Readers on both layers while the main thread installs and drops the bundles.
TEST_F(asset_bundles_test, concurrent_reads_while_bundles_come_and_go)
{
    // a.txt is in the bundle and on the disk, so a read must succeed whichever state it meets.
    // p.png is only in the bundle, so its listing has either that one name or none.
    bundle("base.vsa", {{"assets/a.txt", "bundled"}, {"assets/ui/p.png", "picture"}});
    game.write("assets/a.txt", "loose");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, rounds{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            while (!stop) {
                // Odd-numbered threads read through the game layer and even-numbered ones through
                // the engine layer.
                const auto got = t % 2 ? vessarine::read_asset("assets/a.txt") : zorl::files::read("assets/a.txt");
                if (!got || (*got != "bundled" && *got != "loose"))
                    ++wrong;
                const auto listed = vessarine::list_assets("assets/ui");
                if (!listed.empty() && listed != std::vector<std::string>{"assets/ui/p.png"})
                    ++wrong;
                (void)vessarine::asset_exists("assets/ui/p.png");
                ++rounds;
            }
        });
    }
    // Runs at least 200 times and goes on until the readers have made 2000 rounds, so that opening
    // and reading overlap even if the threads start late.
    for (int i = 0; i < 200 || rounds < 2000; ++i) {
        if (!vessarine::open_asset_bundles("assets"))
            ++wrong;
        // Bundles are dropped on odd rounds only. After an even round they stay open, so the next
        // open replaces a set that is in use.
        if (i % 2)
            vessarine::drop_asset_bundles();
    }
    // The readers hold references to the locals of this function, and destroying a joinable thread
    // ends the program, so they are stopped and joined before anything goes out of scope.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
