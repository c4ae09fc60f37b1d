// What a player hears around the events: the music beds of the menu and of each environment,
// dipping under event sounds and silent with the sound switch; footsteps while the runner runs;
// a sound for every tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/audio.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/character.h"
#include "game/runner/footsteps.h"
#include "game/core/music_player.h"
#include "game/services/sound_manager.h"
#include "game/core/screen_autoplay.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::MusicPlayer;

// "CanyonEnvironment" → "music_canyon".
std::string BedOf(const std::string& environment) {
    // A name without "Environment" is kept whole, because find then returns npos and substr runs
    // to the end.
    std::string place = environment.substr(0, environment.find("Environment"));
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(place.begin(), place.end(), place.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return "music_" + place;
}

class Music : public ::testing::Test {
protected:
    MusicPlayer* music() { return MusicPlayer::Instance(); }
    // Members are built in the order they are declared, so this one must stay above g: the audio
    // state is reset before the game world exists and can play anything.
    struct FreshAudio {
        FreshAudio() { engine::Audio::ResetForTests(); }
    } m_audio;
    game_test::GameWorld g;
};

TEST_F(Music, TheMenuAndEachEnvironmentHaveTheirBedWhichDipsUnderEventsAndStopsWithTheSwitch) {
    g.world.Seconds(0.2);
    ASSERT_TRUE(music());
    EXPECT_EQ(music()->playing(), "music_menu");
    EXPECT_TRUE(music()->m_source->isPlaying());
    EXPECT_TRUE(music()->m_source->loop);

    g.gm()->StartGame();
    g.world.Seconds(0.2);
    // The expected bed is derived from the level that was actually spawned, so the test holds
    // whichever environment that is.
    EXPECT_EQ(music()->playing(), BedOf(g.gm()->spawnedLevel->environmentTemplate));
    EXPECT_TRUE(music()->m_source->isPlaying());

    // Taken before the event sound, as the measure for both the dip and the return: with a full
    // volume of 0.5, the dip must go below 0.3.
    const float full = music()->m_source->volume;
    game::SoundManager::Instance()->PlaySoundOneShot(g.gm()->soundCashPickup, false, 1.f, 1.f);
    g.world.Seconds(0.2);
    EXPECT_LT(music()->m_source->volume, full * 0.6f) << "the bed dips under an event";
    g.world.Seconds(2.0);
    EXPECT_FLOAT_EQ(music()->m_source->volume, full) << "and comes back after it";

    game::SoundManager::Instance()->OnSoundChanged(false);
    g.world.Seconds(0.5);
    EXPECT_FALSE(music()->m_source->isPlaying());
    // Stricter than the check above: no voice at all may remain, neither the bed nor a leftover
    // effect.
    EXPECT_EQ(engine::Audio::Simulated().ActiveVoices(), 0);
    game::SoundManager::Instance()->OnSoundChanged(true);
    g.world.Seconds(0.1);
    EXPECT_TRUE(music()->m_source->isPlaying()) << "the music comes back with the switch";
}

TEST_F(Music, FootstepsSoundWhileTheRunnerRunsAndNotWhileItStandsOrWithSoundOff) {
    g.gm()->StartGame();
    g.world.Seconds(0.5);
    game::Character* runner = g.gm()->runnerStack.front();
    ASSERT_GT(runner->speedForward, 0.f);
    // Drops the plays of the start, so the count covers exactly the next two seconds; 5 to 10
    // steps there mean 2.5 to 5 a second.
    engine::Audio::ClearRecentPlays();
    g.world.Seconds(2.0);
    const int running = engine::Audio::PlayCount(game::Footsteps::kClip);
    EXPECT_GE(running, 5) << "a step each stride";
    EXPECT_LE(running, 10);

    const float speed = runner->speedForward;
    runner->speedForward = 0.f;
    runner->SetAnimState(game::AnimState::Wait);
    engine::Audio::ClearRecentPlays();
    g.world.Seconds(1.0);
    EXPECT_EQ(engine::Audio::PlayCount(game::Footsteps::kClip), 0) << "no steps while standing";

    // The runner is put back to running first, so that the silence checked below can come only
    // from the sound switch and not from standing still.
    runner->speedForward = speed;
    runner->SetAnimState(game::AnimState::Run);
    game::SoundManager::Instance()->OnSoundChanged(false);
    engine::Audio::ClearRecentPlays();
    g.world.Seconds(1.0);
    EXPECT_TRUE(engine::Audio::RecentPlays().empty());
}

// A tap whose button plays nothing of its own gets the button sound; one that has its own keeps
// only that.
TEST_F(Music, EveryTapIsHeardOnce) {
    g.world.Seconds(0.5);
    // The order is a walk through the screens: the settings are opened before their toggles are
    // tapped and closed before play. SoundToggle comes twice so that the second tap undoes the
    // first and the later buttons are tapped with the sound setting they began with.
    for (const char* name : {"SettingsButton", "SoundToggle", "SoundToggle", "HapticToggle", "CloseSettingsButton", "PlayButton"}) {
        SCOPED_TRACE(name);
        engine::GameObject* button = g.world.scene().Find(name);
        ASSERT_TRUE(button);
        engine::Audio::ClearRecentPlays();
        ASSERT_TRUE(game::ScreenAutoplay::Tap(button));
        g.world.Frame();
        size_t taps = 0;
        // Each play adds 0 or 1. Loops and footsteps are left out, since they can sound in the
        // same frame without belonging to the tap.
        for (const engine::AudioPlay& p : engine::Audio::RecentPlays()) taps += p.oneShot && !p.loop && p.clip != game::Footsteps::kClip;
        // Read after the tap, so a toggle is judged by the state it leaves: the tap that turns
        // sound off must be silent, the one that turns it on must be heard once.
        const bool soundOn = !game::SoundManager::Instance()->SoundOff();
        EXPECT_EQ(taps, soundOn ? 1u : 0u);
        g.world.Seconds(0.5);
    }
}

}  // namespace
