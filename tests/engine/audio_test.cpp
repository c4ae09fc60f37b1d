/*
 * Plays clips through an AudioSource into a simulated output and checks the voices and the record
 * of plays left behind. Time comes in 0.1 s frames and is counted unscaled, so positions and
 * endings follow from the clip lengths. One test puts its own output in place of the simulated one
 * to see the calls a source makes.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Plays and clips are held in static state that outlives a test, so both are cleared
        // before and after.
        Audio::ResetForTests();
        AudioClips::ClearForTests();
        tick = AudioClips::Register("gate_tick", 1.0f);
        coin = AudioClips::Register("sound_coins", 0.5f);
        source = world.Create("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Audio::ResetForTests();
        AudioClips::ClearForTests();
    }
    testing_world::TestWorld world{0.1f};
    AudioClipPtr tick, coin;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, OneShotsOverlapAndAreRecorded) {
    source->volume = 0.5f;
    source->PlayOneShot(coin, 0.8f);
    world.Frame();
    source->PlayOneShot(coin);
    // The first is 0.1 s into its 0.5 s when the second starts, so both are sounding.
    EXPECT_EQ(Audio::Simulated().ActiveVoices(), 2);
    ASSERT_EQ(Audio::RecentPlays().size(), 2u);
    const AudioPlay& first = Audio::RecentPlays()[0];
    EXPECT_EQ(first.clip, "sound_coins");
    // The source's 0.5 times the call's 0.8.
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_TRUE(first.oneShot);
    EXPECT_FLOAT_EQ(Audio::RecentPlays()[1].volume, 0.5f);
    EXPECT_EQ(Audio::PlayCount("sound_coins"), 2);
    // The one-shots did not touch the source's own settings.
    EXPECT_EQ(source->clip, nullptr);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
}

TEST_F(AudioTest, PlayRestartsTheSourceButKeepsItsOneShots) {
    source->clip = tick;
    source->PlayOneShot(coin);
    source->Play();
    world.Frames(3);  // the 0.5 s one-shot is still sounding
    // Replaces the voice of the first Play, so with the one-shot two are left, not three.
    source->Play();
    EXPECT_EQ(Audio::Simulated().ActiveVoices(), 2);
    EXPECT_NEAR(source->time(), 0.f, 1e-6f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // Stop ends the one-shots as well; the coin still had 0.2 s to go.
    EXPECT_EQ(Audio::Simulated().ActiveVoices(), 0);
}

TEST_F(AudioTest, SimulatedVoicesEndAfterLengthOverPitchOfUnscaledTime) {
    struct Case {
        float pitch;
        float timeScale;
        // One frame short of the end: 1 s at pitch 2 lasts 0.5 s or 5 frames, so 4. Two frames
        // later the end is passed, so rounding at the end itself does not matter.
        int framesStillPlaying;  // of 0.1 s each
    } cases[] = {{1.f, 1.f, 9}, {2.f, 1.f, 4}, {0.5f, 1.f, 19}, {1.f, 0.f, 9}};
    for (const Case& c : cases) {
        world.SetTimeScale(c.timeScale);
        source->clip = tick;
        source->pitch = c.pitch;
        source->Play();
        world.Frames(c.framesStillPlaying);
        EXPECT_TRUE(source->isPlaying()) << "pitch " << c.pitch << " scale " << c.timeScale;
        world.Frames(2);
        EXPECT_FALSE(source->isPlaying()) << "pitch " << c.pitch << " scale " << c.timeScale;
    }
}

TEST_F(AudioTest, LoopsPlayUntilStopped) {
    source->clip = tick;
    source->loop = true;
    source->Play();
    world.Frames(35);
    EXPECT_TRUE(source->isPlaying());
    // 3.5 s into a 1 s loop, the position has wrapped to 0.5.
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePlace) {
    source->clip = tick;
    source->Play();
    world.Frames(3);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // 2 s, longer than the clip, so a pause that kept counting would have ended it.
    world.Frames(20);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);

    AudioListener::SetPause(true);
    world.Frames(20);
    AudioListener::SetPause(false);
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
}

TEST_F(AudioTest, FadeRunsOnUnscaledTimeAndCallsBack) {
    // At scale 0 only unscaled time moves, so a fade on game time would stay where it is.
    world.SetTimeScale(0);
    source->clip = tick;
    source->loop = true;
    source->Play();
    bool done = false;
    source->FadeTo(0.f, 1.f, [&] {
        done = true;
        source->Stop();
    });
    world.Frames(5);
    EXPECT_NEAR(source->volume, 0.5f, 1e-3f);
    EXPECT_FALSE(done);
    // 1.1 s in total, just past the 1 s fade, where the callback runs and stops the source itself.
    world.Frames(6);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(source->volume, 0.f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, DisabledSourcesDoNotPlay) {
    source->clip = tick;
    source->gameObject()->SetActive(false);
    source->Play();
    EXPECT_TRUE(Audio::RecentPlays().empty());
    EXPECT_TRUE(world.LogContains("Can not play a disabled audio source"));

    source->gameObject()->SetActive(true);
    source->Play();
    source->gameObject()->SetActive(false);  // switching off stops the sound
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheObjectComesOn) {
    GameObject* g = world.Create("Ambient");
    // Off while it is set up, so that the clip is there when the object comes on and playback
    // begins without a call to Play.
    g->SetActive(false);
    auto* s = g->AddComponent<AudioSource>();
    s->clip = tick;
    s->loop = true;
    g->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(Audio::RecentPlays().back().loop);
}

TEST_F(AudioTest, MutedPlaysAreRecordedAsMuted) {
    source->clip = tick;
    source->mute = true;
    source->Play();
    ASSERT_EQ(Audio::RecentPlays().size(), 1u);
    EXPECT_TRUE(Audio::RecentPlays()[0].muted);
}

TEST_F(AudioTest, SynthesiserFillsKnownAndLaterClips) {
    // Ten samples for each second: 10 for the 1 s tick, 2 for the 0.2 s step. Clips registered
    // earlier are filled by this call, later ones as they are registered.
    AudioClips::SetSynthesiser([](AudioClip& c) { c.samples.assign(static_cast<size_t>(c.length * 10), 0.25f); });
    EXPECT_EQ(tick->samples.size(), 10u);
    auto later = AudioClips::Register("step", 0.2f);
    EXPECT_EQ(later->samples.size(), 2u);
    EXPECT_EQ(AudioClips::Register("step", 0.f), later);  // one clip per name
    EXPECT_EQ(AudioClips::Get("nope"), nullptr);
}

// A device output sees every start, change and stop of a source.
class RecordingOutput : public AudioOutput {
public:
    VoiceId Start(const AudioClip& c, float v, float p, bool l) override {
        log.push_back("start " + c.name + " " + std::to_string(v));
        return ++last;
    }
    void Update(VoiceId id, float v, float p) override { log.push_back("update " + std::to_string(v)); }
    void Stop(VoiceId id) override { log.push_back("stop " + std::to_string(id)); }
    // A voice never ends by itself here, so a stop in the log comes from the source.
    bool IsPlaying(VoiceId id) override { return true; }
    void Pause(VoiceId, bool) override {}
    float Position(VoiceId) override { return 0; }
    void SetPaused(bool) override {}
    void SetMasterVolume(float) override {}
    std::vector<std::string> log;
    VoiceId last = 0;
};

TEST_F(AudioTest, APluggedOutputGetsStartsUpdatesAndStops) {
    RecordingOutput out;
    Audio::SetOutput(&out);
    source->clip = tick;
    source->volume = 0.5f;
    source->Play();
    source->volume = 0.25f;
    world.Frame();
    world.Frame();  // unchanged: no second update
    source->Stop();
    // The output is a local, so it has to be taken off before it goes out of scope; TearDown and
    // the world's end come after that.
    Audio::SetOutput(nullptr);
    EXPECT_EQ(out.log, (std::vector<std::string>{"start gate_tick 0.500000", "update 0.250000", "stop 1"}));
}

TEST_F(AudioTest, ACopiedSourceStartsSilent) {
    source->clip = tick;
    source->loop = true;
    source->Play();
    // Copied while the original is sounding, so a voice shared by the two would show as the
    // original going silent.
    GameObject* copy = world.scene().Instantiate(source->gameObject());
    auto* s = copy->GetComponent<AudioSource>();
    s->Stop();  // must not stop the original's voice
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
