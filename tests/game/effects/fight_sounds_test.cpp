// The fight sounds against a recording audio player: the catalogue's strictness, the
// choice of a cue by id and family, placement by distance and pan, the gap between
// plays, the cast loops' timing and the delayed land sounds.
#include "game/effects/fight_sounds.h"

#include "game/world/skills.h"
#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"
#include "tests/support/recording_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using glm::vec3;
using vessarine::fight_sounds;

// Each row steers the family choice down a different path: school alone (fire, arcane), physical
// by id or range (execute, stab, far_blow), self targeting, and an arrow. The last row has no
// spell at all, so it shows what a record's defaults lead to.
constexpr const char* sound_skills = R"({
  "skills": [
    {"id": "fire_bolt", "spell": {"school": "fire"}},
    {"id": "arcane_orb", "spell": {"school": "arcane"}},
    {"id": "execute", "spell": {"school": "physical", "range": 3}},
    {"id": "stab", "spell": {"school": "physical", "range": 4}},
    {"id": "far_blow", "spell": {"school": "physical", "range": 20}},
    {"id": "rally", "spell": {"school": "physical", "targeting": "self"}},
    {"id": "aimed_shot", "spell": {"school": "physical", "needs_arrow": true, "range": 30}},
    {"id": "no_spell"}
  ],
  "schools": []
})";

// Two tests assert that this text yields 11 cues, so adding or removing an entry means changing
// both counts. Most entries leave out volume, loop and gap to exercise the defaults, and
// quiet.land gives values beyond both ends of the allowed ranges.
constexpr const char* catalogue = R"({"sounds": {
  "fire.cast": {"files": ["fire_cast.wav"], "volume": 0.8, "loop": true},
  "fire.release": {"files": "fire_release.wav"},
  "fire.land": {"files": ["fire_land.wav"]},
  "fire_bolt.land": {"files": ["bolt_land.wav"]},
  "lightning.land": {"files": ["zap.wav"]},
  "heavy.land": {"files": ["thud.wav"]},
  "blade.land": {"files": ["slash.wav"]},
  "buff.land": {"files": ["chime.wav"]},
  "bow.cast": {"files": ["draw.wav"]},
  "rapid.land": {"files": ["tick.wav"], "gap": 0},
  "quiet.land": {"files": ["hush.wav"], "volume": 3, "gap": -1}
}})";

// The skill table is shared by the whole program, not owned by the fixture. It is filled before
// each test and emptied afterwards so that these ids cannot leak into other tests.
class fight_sounds_test : public ::testing::Test {
protected:
    void SetUp() override { vessarine::read_skills(sound_skills); }
    void TearDown() override { vessarine::read_skills(""); }

    // The document has to be on disk before the object is built, because the constructor reads the
    // catalogue. The result goes on playing through the fixture's recorder, so it must not outlive
    // the fixture; the tests hold it in a local.
    std::unique_ptr<fight_sounds> make(const std::string& document)
    {
        dir.write("sounds/sounds.json", document);
        return std::make_unique<fight_sounds>(audio, dir.path().string());
    }

    // Cuts the recorded path after its last slash. A name without a slash comes back whole, since
    // npos + 1 wraps to 0, and an index beyond the recorded plays throws from at().
    std::string played_file(std::size_t i) const
    {
        const std::string& name = audio.played.at(i).name;
        return name.substr(name.rfind('/') + 1);
    }

    zorl::test::temp_dir dir;
    zorl::test::recording_audio audio;
};

TEST_F(fight_sounds_test, the_catalogue_takes_defaults_and_clamps)
{
    const auto sounds = make(catalogue);
    const auto& cues = sounds->catalogue();
    ASSERT_EQ(cues.size(), 11u);
    EXPECT_EQ(cues.at("fire.release").files, std::vector<std::string>{"fire_release.wav"}) << "one text is a list";
    EXPECT_FLOAT_EQ(cues.at("fire.release").volume, 1.0f);
    EXPECT_FALSE(cues.at("fire.release").loop);
    // The cue gives no gap, so this is the default the gap test below relies on.
    EXPECT_FLOAT_EQ(cues.at("fire.release").gap, 0.04f);
    EXPECT_TRUE(cues.at("fire.cast").loop);
    // The document's volume of 3 comes down to 1, and its gap of -1 comes up to 0.
    EXPECT_FLOAT_EQ(cues.at("quiet.land").volume, 1.0f);
    EXPECT_FLOAT_EQ(cues.at("quiet.land").gap, 0.0f);

    sounds->play_named("fire.release", vec3(0.0f));
    ASSERT_EQ(audio.played.size(), 1u);
    // The player receives the folder given to the constructor, then the sounds subfolder, then the
    // file name from the catalogue.
    EXPECT_EQ(audio.played[0].name, dir.path().string() + "/sounds/fire_release.wav");
}

TEST_F(fight_sounds_test, a_bad_catalogue_silences_the_fight_with_one_line)
{
    struct row {
        const char* document; // null: no sounds.json at all
        const char* line;
        std::size_t cues;
    };
    // One entry of the wrong type costs the whole catalogue: a.land is valid in several of these
    // rows, yet the expected count is 0. Only the last two rows keep it, because there b.land is
    // well formed and merely has no usable file.
    const row rows[] = {
        {nullptr, "sounds: no sounds.json; the fight will be silent", 0},
        {R"({"sounds": {"a.land": {"files": ["a.wav"]}, "b.land": {"files": ["b.wav"], "loop": 1}}})",
         "sounds: sounds.json:", 0},
        {R"({"sounds": {"a.land": {"files": ["a.wav"]}, "b.land": "b.wav"}})", "sounds: sounds.json:", 0},
        {R"({"sounds": {"a.land": {"files": ["a.wav"]}, "b.land": {"volume": 1}}})", "sounds: sounds.json:", 0},
        {R"({"sounds": {"a.land": {"files": ["a.wav", 7]}}})", "sounds: sounds.json:", 0},
        {R"({"sounds": {"a.land": {"files": ["a.wav"], "gap": "x"}}})", "sounds: sounds.json:", 0},
        {R"({"cues": {}})", "sounds: sounds.json:", 0},
        {R"({"sounds": {"a.land": {"files": [)", "sounds: sounds.json:", 0},
        // An empty list drops only its own cue; a file outside the folder is left out.
        {R"({"sounds": {"a.land": {"files": ["a.wav"]}, "b.land": {"files": []}}})", nullptr, 1},
        {R"({"sounds": {"a.land": {"files": ["a.wav"]}, "b.land": {"files": ["../../x.wav"]}}})",
         "outside the sounds folder", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.document != nullptr ? r.document : "(none)");
        // A fresh folder for each row keeps an earlier row's sounds.json from being found, which
        // matters most for the row that expects none.
        zorl::test::temp_dir empty;
        if (r.document != nullptr)
            empty.write("sounds/sounds.json", r.document);
        // The capture must begin before the constructor runs, as that is where the catalogue's
        // complaint is printed.
        zorl::test::console_capture capture;
        fight_sounds sounds(audio, empty.path().string());
        const std::string text = capture.text();
        EXPECT_EQ(sounds.catalogue().size(), r.cues);
        if (r.line != nullptr) {
            EXPECT_NE(text.find(r.line), std::string::npos) << text;
            EXPECT_NE(text.find("\x1b[31m"), std::string::npos) << "red: " << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
    // This test never calls make(), so the fixture's own folder holds no sounds.json. Playing and
    // casting must then do nothing, even for a spell the skill table knows.
    fight_sounds silent(audio, dir.path().string());
    silent.play_release("fire_bolt", vec3(0.0f));
    silent.start_cast(3, "fire_bolt", vec3(0.0f), 2.0f);
    EXPECT_TRUE(audio.played.empty());
}

TEST_F(fight_sounds_test, a_cut_catalogue_gives_no_cues)
{
    zorl::test::console_capture quiet;
    // A shortened document must not yield the cues that came before the cut. The uncut text is
    // read afterwards to show that the emptiness comes from the cutting.
    zorl::test::for_each_cut(std::string_view(catalogue), [](std::string_view cut) {
        EXPECT_TRUE(vessarine::read_sound_catalogue(std::string(cut)).empty()) << cut.size();
    });
    EXPECT_EQ(vessarine::read_sound_catalogue(catalogue).size(), 11u);
}

TEST_F(fight_sounds_test, cues_are_found_by_id_then_family)
{
    const auto sounds = make(catalogue);
    struct row {
        const char* spell;
        const char* event;
        const char* found; // null: none
    };
    const row rows[] = {
        {"fire_bolt", "land", "fire_bolt.land"}, // the spell's own cue beats its family's
        {"fire_bolt", "release", "fire.release"},
        {"arcane_orb", "land", "lightning.land"},
        {"execute", "land", "heavy.land"}, // heavy although short-range damage
        {"stab", "land", "blade.land"},
        {"rally", "land", "buff.land"},
        {"aimed_shot", "cast", "bow.cast"},
        {"far_blow", "land", nullptr},
        {"no_spell", "land", "lightning.land"}, // the record's default school is arcane
        {"nobody", "land", nullptr},
        {"rapid", "land", "rapid.land"}, // unknown ids still find cues named after them
    };
    for (const row& r : rows) {
        // The marker value shows that a failed search leaves the caller's name untouched.
        std::string name = "unchanged";
        const vessarine::sound_cue* cue = sounds->find_cue(r.spell, r.event, name);
        if (r.found == nullptr) {
            EXPECT_EQ(cue, nullptr) << r.spell;
            EXPECT_EQ(name, "unchanged");
        } else {
            EXPECT_NE(cue, nullptr) << r.spell;
            EXPECT_EQ(name, r.found) << r.spell;
        }
    }
    // An empty family means that only a cue named after the id itself can match. An unknown id
    // gets one, and so does a physical spell with a range of 20.
    EXPECT_EQ(vessarine::sound_family_of("nobody"), "");
    EXPECT_EQ(vessarine::sound_family_of("far_blow"), "");
}

TEST_F(fight_sounds_test, volume_falls_with_distance_and_pan_stops_short_of_the_side)
{
    const auto sounds = make(catalogue);
    // The second vector is the listener's right, and only its direction counts: its length of 2
    // does not change the pans expected below.
    sounds->set_listener(vec3(10.0f, 0.0f, 10.0f), vec3(0.0f, 0.0f, -2.0f)); // right is -z
    struct row {
        vec3 offset;
        float gain, pan;
    };
    // A straight fall from 4 m to 45 m would give 0.5 at 24.5 m, but the expected gain is 0.25.
    // Height counts towards distance but not pan, as the point 45 m overhead shows, and pan is
    // still worked out at 60 m where the gain is 0.
    const row rows[] = {
        {{0.0f, 0.0f, -4.0f}, 1.0f, 0.75f},  {{0.0f, 0.0f, 4.0f}, 1.0f, -0.75f},
        {{24.5f, 0.0f, 0.0f}, 0.25f, 0.0f},  {{0.0f, 45.0f, 0.0f}, 0.0f, 0.0f},
        {{0.0f, 0.0f, -60.0f}, 0.0f, 0.75f}, {{0.0f, 0.5f, 0.5f}, 1.0f, 0.0f}, // within 1 m: centred
    };
    for (const row& r : rows) {
        const auto [gain, pan] = sounds->gain_and_pan(vec3(10.0f, 0.0f, 10.0f) + r.offset);
        EXPECT_NEAR(gain, r.gain, 1e-5f) << r.offset.x << " " << r.offset.y << " " << r.offset.z;
        EXPECT_NEAR(pan, r.pan, 1e-5f) << r.offset.x << " " << r.offset.y << " " << r.offset.z;
    }

    sounds->set_listener(vec3(10.0f, 0.0f, 10.0f), vec3(0.0f, 1.0f, 0.0f)); // no horizontal part: kept
    // The point lies 4 m along -z, so a pan of 0.75 proves that the earlier right vector is still
    // in use.
    EXPECT_NEAR(sounds->gain_and_pan(vec3(10.0f, 0.0f, 6.0f)).second, 0.75f, 1e-5f);

    sounds->play_named("fire.release", vec3(10.0f + 24.5f, 0.0f, 10.0f));
    sounds->play_named("fire.land", vec3(10.0f, 0.0f, 10.0f + 45.0f));
    ASSERT_EQ(audio.played.size(), 1u) << "nothing plays at 45 m";
    EXPECT_NEAR(audio.played[0].volume, 0.25f, 1e-5f);
}

TEST_F(fight_sounds_test, a_cue_waits_out_its_gap_counted_from_every_attempt)
{
    const auto sounds = make(catalogue);
    sounds->play_named("fire.land", vec3(0.0f));
    sounds->update(0.03f);
    sounds->play_named("fire.land", vec3(0.0f)); // 0.03 s after: dropped by the 0.04 s gap
    sounds->update(0.02f);
    // The dropped call did not restart the gap: this one comes only 0.02 s after it, but 0.05 s
    // after the last play, which is beyond 0.04 s.
    sounds->play_named("fire.land", vec3(0.0f)); // 0.05 s after the first
    EXPECT_EQ(audio.played.size(), 2u);

    for (int i = 0; i < 3; ++i)
        sounds->play_named("rapid.land", vec3(0.0f)); // "gap": 0 always plays
    EXPECT_EQ(audio.played.size(), 5u);

    // A failed play still counts: the retry 0.03 s later is held back by the gap.
    audio.fail_sounds = true;
    sounds->play_named("blade.land", vec3(0.0f));
    audio.fail_sounds = false;
    sounds->update(0.03f);
    sounds->play_named("blade.land", vec3(0.0f));
    // The recorder lists the failed play too, so the total goes from 5 to 6 with that one, and the
    // held-back retry adds nothing.
    EXPECT_EQ(audio.played.size(), 6u);
    EXPECT_EQ(played_file(5), "slash.wav");
    // A handle of 0 stands for a sound that did not start.
    EXPECT_EQ(audio.played[5].id, 0u);
}

TEST_F(fight_sounds_test, a_looping_cast_sound_lasts_the_cast_and_a_one_shot_plays_out)
{
    const auto sounds = make(catalogue);
    sounds->set_listener(vec3(0.0f), vec3(1.0f, 0.0f, 0.0f));
    sounds->start_cast(7, "fire_bolt", vec3(10.0f, 0.0f, 0.0f), 2.0f);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_TRUE(audio.played[0].loop);
    const auto handle = audio.played[0].id;
    ASSERT_EQ(sounds->casting().count(7), 1u);

    // The listener moves onto the sound after it has started, so the updates have to work out the
    // volume afresh from the stored place.
    sounds->set_listener(vec3(10.0f, 0.0f, 0.0f), vec3(1.0f, 0.0f, 0.0f));
    int frames = 0;
    // The limit of 100 frames keeps the test from hanging if the cast never ends.
    while (sounds->casting().count(7) != 0 && frames < 100) {
        sounds->update(0.25f);
        ++frames;
    }
    EXPECT_EQ(frames, 8) << "stopped in the frame its 2 s run out";
    ASSERT_EQ(audio.stopped.size(), 1u);
    EXPECT_EQ(audio.stopped[0].id, handle);
    EXPECT_FLOAT_EQ(audio.stopped[0].fade, 0.12f);
    // Eight updates of 0.25 s use up the 2 s. The first seven adjust the loop, and the eighth
    // stops it without adjusting it.
    ASSERT_EQ(audio.adjusted.size(), 7u);
    EXPECT_FLOAT_EQ(audio.adjusted[0].volume, 0.8f) << "the listener came to the sound: full cue volume";

    // A one-shot cue is never stopped by the timer; its entry goes after 3 s.
    sounds->start_cast(8, "aimed_shot", vec3(0.0f), 1.0f);
    // The cue does not loop, so the entry holds -1 in place of the 1 s cast time.
    ASSERT_EQ(sounds->casting().at(8).remaining, -1.0f);
    // Twenty updates make 5 s, past both the cast time and the 3 s after which the entry is
    // dropped. The stop count stays at the one from the loop above.
    for (int i = 0; i < 20; ++i)
        sounds->update(0.25f);
    EXPECT_EQ(sounds->casting().count(8), 0u);
    EXPECT_EQ(audio.stopped.size(), 1u);
}

TEST_F(fight_sounds_test, a_new_cast_or_a_stop_fades_the_units_sound)
{
    const auto sounds = make(catalogue);
    sounds->start_cast(7, "fire_bolt", vec3(0.0f), 2.0f);
    sounds->update(0.05f); // beyond the cue's gap
    sounds->start_cast(7, "fire_bolt", vec3(0.0f), 2.0f);
    ASSERT_EQ(audio.stopped.size(), 1u);
    EXPECT_EQ(audio.stopped[0].id, audio.played[0].id);
    // A replaced loop fades over 0.1 s, a little quicker than the 0.12 s used when the cast time
    // runs out.
    EXPECT_FLOAT_EQ(audio.stopped[0].fade, 0.1f);
    // The entry must now hold the second sound's handle, or the stop below would address the one
    // already fading.
    EXPECT_EQ(sounds->casting().at(7).handle, audio.played[1].id);

    sounds->stop_cast_loop(7);
    sounds->stop_cast_loop(7); // nothing left to stop
    EXPECT_EQ(audio.stopped.size(), 2u);

    // No cast time, no cue, or a sound that did not start: nothing is held.
    sounds->start_cast(9, "fire_bolt", vec3(0.0f), 0.0f);
    sounds->start_cast(9, "far_blow", vec3(0.0f), 2.0f);
    audio.fail_sounds = true;
    // This carries the clock past the 0.04 s gap since the last fire.cast play, so the next start
    // reaches the player and fails there instead of being dropped earlier.
    sounds->update(0.05f);
    sounds->start_cast(9, "fire_bolt", vec3(0.0f), 2.0f);
    EXPECT_TRUE(sounds->casting().empty());
}

TEST_F(fight_sounds_test, a_delayed_land_sound_sounds_when_its_time_is_reached)
{
    const auto sounds = make(catalogue);
    sounds->play_land("stab", vec3(1.0f), 0.5f);
    sounds->play_land("fire_bolt", vec3(2.0f), 0.0f); // at once
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(played_file(0), "bolt_land.wav");
    ASSERT_EQ(sounds->waiting().size(), 1u);
    // The cue is looked up when the sound is queued, so the entry already carries the family's key
    // and not the spell id.
    EXPECT_EQ(sounds->waiting()[0].key, "blade.land");

    sounds->update(0.25f);
    sounds->update(0.2f);
    EXPECT_EQ(audio.played.size(), 1u);
    // The first two updates add up to 0.45 s, short of the 0.5 s delay; this one brings the total
    // to 0.5 s, and reaching the delay is enough.
    sounds->update(0.05f);
    ASSERT_EQ(audio.played.size(), 2u);
    EXPECT_EQ(played_file(1), "slash.wav");
    EXPECT_TRUE(sounds->waiting().empty());

    sounds->play_land("far_blow", vec3(0.0f), 0.5f); // no cue: nothing queued
    EXPECT_TRUE(sounds->waiting().empty());

    // The skill visuals' hook plays the land sound at once.
    sounds->update(0.05f);
    // The update before this call gets past the gap left by the slash just played. The object is
    // turned into a hook and called directly, and the sound is recorded without a further update.
    vessarine::land_sound_hook (*sounds)("stab", vec3(0.0f));
    ASSERT_EQ(audio.played.size(), 3u);
    EXPECT_EQ(played_file(2), "slash.wav");
}

} // namespace
