// The game's sounds as the synthesiser makes them from the recipes of data/settings/sounds.json:
// each recipe clean and levelled, the clips exactly the samples they were when the recipes were
// code, and what a broken recipe file does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/sound_recipe.h"
#include "game/services/recipes.h"
#include "render/synth.h"

namespace {

class Synth : public testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        game::SoundSettings::Install();
    }
};

// Every recipe, whichever clip uses it (tests/sound checks that every clip the game can play has
// one): sounds short enough for a one-shot, starting and ending without a click, levelled to
// -3 dBFS or below, and none a copy of another.
TEST_F(Synth, EveryRecipeIsCleanLevelledAndItsOwn) {
    std::set<std::vector<float>> seen;
    ASSERT_FALSE(render::KnownSoundNames().empty());
    for (const std::string& name : render::KnownSoundNames()) {
        SCOPED_TRACE(name);
        std::vector<float> s = render::SynthesiseSamples(name, 44100);
        ASSERT_GT(s.size(), 44100u / 50);
        // The music beds are rounds of a few bars; everything else is a one-shot.
        EXPECT_LT(s.size(), name.starts_with("music_") ? 44100u * 8 : 44100u * 7 / 2) << "short sounds";
        float peak = 0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_LE(peak, 0.7079f) << "above -3 dBFS";
        EXPECT_GT(peak, 0.3f) << "too quiet to hear";
        EXPECT_LT(std::abs(s.front()), 0.01f) << "starts without a click";
        EXPECT_LT(std::abs(s.back()), 0.01f) << "ends without a click";
        EXPECT_TRUE(seen.insert(s).second) << "sounds the same as another clip";
    }
}

TEST_F(Synth, UnknownNamesGetDistinctBlips) {
    auto a = render::SynthesiseSamples("sound_somethingnew", 44100);
    auto b = render::SynthesiseSamples("sound_otherthing", 44100);
    EXPECT_FALSE(a.empty());
    EXPECT_LT(a.size(), 44100u / 2);
    EXPECT_NE(a, b);
}

TEST_F(Synth, RegisteredLengthIsKeptAndTheCutIsFaded) {
    struct Case {
        float registered;
        size_t expectSamples;  // 0 = the recipe's own
    };
    for (Case c : {Case{0.f, 0}, Case{0.1f, 4410}, Case{3.f, 132300}}) {
        SCOPED_TRACE(c.registered);
        engine::AudioClip clip;
        clip.name = "sound_win";
        clip.length = c.registered;
        render::SynthesiseClip(clip);
        size_t natural = render::SynthesiseSamples("sound_win", 44100).size();
        EXPECT_EQ(clip.samples.size(), c.expectSamples ? c.expectSamples : natural);
        EXPECT_FLOAT_EQ(clip.length, clip.samples.size() / 44100.f);
        EXPECT_LT(std::abs(clip.samples.back()), 0.01f);
    }
}

// FNV-1a over the bytes of every sample.
uint64_t HashOf(const std::vector<float>& samples) {
    uint64_t h = 1469598103934665603ull;
    for (float v : samples) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
    }
    return h;
}

// The clips as the synthesiser makes them at the game's 44.1 kHz, and the stand-in blip: a change
// to the synthesiser shows here; a recipe re-levelled on purpose records its clip again. The figures come from this platform's maths library: where a
// new one moves the last bits of sin, exp or pow, listen to the clips and record them again.
TEST_F(Synth, EveryClipIsTheSamplesItWasRecordedAs) {
    struct Clip {
        const char* name;
        size_t samples;
        uint64_t hash;
    };
    const Clip clips[] = {
        {"escalator", 88200, 0x902c601b32cc339eull},
        {"gate_burst", 13230, 0x28511c25d757269full},
        {"gate_tick", 2646, 0x3f65fea17020f152ull},
        {"portal_out", 22050, 0x85fdcf0d0439cd32ull},
        {"runner_death", 19845, 0x5641af53ad37efddull},
        {"runner_fall", 33075, 0x8142435714666594ull},
        {"sound_atmbeeps", 18081, 0xf43ee344aa2d5d5full},
        {"sound_babypickup", 18522, 0xebc0482496096d73ull},
        {"sound_button", 4410, 0xf95be44dc412dadfull},
        {"sound_buttonphysical", 3969, 0xabb82fab55c01713ull},
        {"sound_cashpickup", 18522, 0x89f1617efe1ef65dull},
        {"sound_coffindirt", 31752, 0x0fb3bdfa70cf0e4cull},
        {"sound_coffinlid", 21168, 0x4e35888281b89d1cull},
        {"sound_confettiflag", 28923, 0x5e37567f3bbe31a8ull},
        {"sound_deathskull", 29106, 0x1b29026cb7065c4full},
        {"sound_fail", 55566, 0x3e88e33d5700d681ull},
        {"sound_flygate", 26460, 0x2bd472a9688be54aull},
        {"sound_funeral", 134504, 0xbeb1dba699294c97ull},
        {"sound_gateclose", 15876, 0xb58f8eeeca373248ull},
        {"sound_gateopen", 15876, 0x7115c678033475d3ull},
        {"sound_healthpickup", 10143, 0xf48dcbcd46f69d34ull},
        {"sound_healthpickupglass", 19845, 0x253cdbf9415d467cull},
        {"sound_heavengate", 63945, 0xb505e59558959a94ull},
        {"sound_jumppad", 15435, 0xea2dbef47bc7e29full},
        {"sound_morpholder", 37485, 0x68ed9819fd307a6dull},
        {"sound_morphyounger", 32634, 0x2eeec1960f2c54e0ull},
        {"sound_poolsplash", 22050, 0x5ff18c8ab5a4e1feull},
        {"sound_portal", 30870, 0x3c639a86c41ad695ull},
        {"sound_step", 4410, 0xe0ed8c2b28a6ec21ull},
        {"sound_tombstone", 26460, 0xd31210fa757f88adull},
        {"sound_wheelend", 35280, 0xab8adddf9a089b5cull},
        {"sound_wheelspin", 118718, 0x6cd3412cb6d403a9ull},
        {"sound_win", 60858, 0xd08e67a9d2485267ull},
        {"sound_somethingnew", 8820, 0xb081dd0b33ff311cull},
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        const std::vector<float> s = render::SynthesiseSamples(c.name, 44100);
        EXPECT_EQ(s.size(), c.samples);
        EXPECT_EQ(HashOf(s), c.hash);
    }
}

TEST_F(Synth, ABrokenRecipeFileNamesItsFieldAndLeavesTheBlip) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {R"({"sounds": [{"name": "sound_win", "peak": 0.9, "parts": [{"kind": "tone", "duration": 0.1, "pitch": 440, "amp": 1}]}]})",
         "settings/sounds.json: sounds[0].peak: expected a level above 0 and at most 0.7079 (-3 dBFS)"},
        {R"({"sounds": [{"name": "sound_win", "peak": 0.5, "parts": [{"kind": "tone", "duration": 0.1, "pitch": "H4", "amp": 1}]}]})",
         "settings/sounds.json: sounds[0].parts[0].pitch: expected a pitch (Hz, or a note such as \"C5\" or \"F#4\"), got a string"},
        {R"({"sounds": [{"name": "sound_win", "peak": 0.5, "parts": [{"kind": "tone", "duration": 0.1, "amp": 1}]}]})",
         "settings/sounds.json: sounds[0].parts[0].pitch: missing field"},
        {R"({"sounds": [{"name": "sound_win", "peak": 0.5, "parts": [{"kind": "tone", "count": 3, "duration": 0.1, "pitch": ["C4", "E4"], "amp": 1}]}]})",
         "settings/sounds.json: sounds[0].parts[0].count: expected one repetition per pitch (2)"},
        {R"({"sounds": [{"name": "a", "peak": 0.5, "parts": [{"kind": "noise", "duration": 0.1, "amp": 1}]},
                        {"name": "a", "peak": 0.5, "parts": [{"kind": "noise", "duration": 0.1, "amp": 1}]}]})",
         "settings/sounds.json: sounds[1].name: \"a\" has a recipe already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            game::SoundSettings::FromJson(engine::JsonReader(nlohmann::json::parse(c.file), "settings/sounds.json"));
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("agesprint_sounds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "settings");
    std::ofstream(dir / "settings" / "sounds.json") << cases[0].file;
    engine::Resources::SetDataDir(dir);
    engine::Log::Clear();
    game::SoundSettings::Install();
    // Read from the file's text, the problem carries the value's line and column after the file.
    const std::string fromFile = std::string(cases[0].message).replace(std::strlen("settings/sounds.json"), 1, ":1:43:");
    EXPECT_TRUE(engine::Log::Contains(fromFile)) << fromFile;
    EXPECT_TRUE(render::KnownSoundNames().empty());
    EXPECT_LT(render::SynthesiseSamples("sound_win", 44100).size(), 44100u / 2) << "the blip";
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    std::filesystem::remove_all(dir);
}

TEST(Notes, NamesCountSemitonesFromA4) {
    struct Case {
        const char* note;
        int semitones;
    };
    for (Case c : {Case{"A4", 0}, Case{"A5", 12}, Case{"A2", -24}, Case{"C4", -9}, Case{"F#4", -3}, Case{"Bb3", -11}, Case{"C#4", -8},
                   Case{"B5", 14}}) {
        int semitones = 99;
        ASSERT_TRUE(game::NoteSemitones(c.note, semitones)) << c.note;
        EXPECT_EQ(semitones, c.semitones) << c.note;
    }
    for (const char* bad : {"", "A", "H4", "A#", "C44", "c4", "E#x"}) {
        int semitones = 0;
        EXPECT_FALSE(game::NoteSemitones(bad, semitones)) << bad;
    }
}

}  // namespace
