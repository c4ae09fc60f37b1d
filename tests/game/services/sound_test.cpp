/*
 * Drives the sound and vibration managers against simulated audio and a recording haptic sink,
 * then reads back what was played, saved or counted. The settings switches are followed through
 * the in-memory save store into a simulated next start. The other tests call the managers directly
 * and move time on with the fixture's world. Audio, handheld and vibration state is static, so the
 * fixture resets it before each test.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

class SoundTest : public ServicesTest {
protected:
    // The play log and pulse count are checked as absolute values below, so leftovers from an
    // earlier test would break them.
    SoundTest() {
        engine::Audio::ResetForTests();
        engine::Handheld::ResetForTests();
        VibrationManager::ResetForTests();
    }
    SoundManager* MakeManager() { return engine::CreateObject("SoundManager")->AddComponent<SoundManager>(); }
    // The lengths matter to the waits below: at normal pitch a beep is over after 0.6 s, while the
    // music is still running after 0.5 s. Member initialisers run before the constructor body, so
    // both clips are registered before the audio reset.
    engine::AudioClipPtr clip = engine::AudioClips::Register("music", 2.f);
    engine::AudioClipPtr beep = engine::AudioClips::Register("beep", 0.5f);
};

// The polarity is reversed between the members: flip takes true for on, while the saved key and
// offAfterRestart are true for off.
struct SwitchCase {
    const char* key;
    std::function<void(bool)> flip;        // as the settings toggle calls it
    std::function<bool()> offAfterRestart;  // what a fresh start reads
};

TEST_F(SoundTest, SwitchesAreSavedAndReadBackAtTheNextStart) {
    const std::vector<SwitchCase> cases = {
        {"SoundOff", [this](bool on) { MakeManager()->OnSoundChanged(on); },
         [] {
             // A second world and a new manager stand for the restart, so the answer has to come
             // from the save store and not from the manager that was flipped.
             testing_world::TestWorld nextStart;
             return engine::CreateObject()->AddComponent<SoundManager>()->SoundOff();
         }},
        {"VibrateOff", [](bool on) { VibrationManager::OnVibrationChange(on); },
         [] {
             // The vibration switch is static and has no object to recreate, so it is reset and
             // initialised again to make it read the store.
             VibrationManager::ResetForTests();
             VibrationManager::Initialize();
             return VibrationManager::VibrateOff();
         }},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(c.offAfterRestart()) << "on by default";
        c.flip(false);
        // The fallback passed to Load is the opposite of the expected value, here and after
        // switching back on, so a key that was never written fails the check.
        EXPECT_TRUE(engine::SaveStore::Load(c.key, false));
        EXPECT_TRUE(c.offAfterRestart());
        c.flip(true);
        EXPECT_FALSE(engine::SaveStore::Load(c.key, true));
        EXPECT_FALSE(c.offAfterRestart());
    }
}

TEST_F(SoundTest, WithSoundOffNothingPlaysNowOrLater) {
    SoundManager* sm = MakeManager();
    auto* element = w.Create("Gate")->AddComponent<engine::AudioSource>();
    sm->OnSoundChanged(false);
    sm->PlaySound(clip, true, 1, 1);
    sm->PlaySoundOneShot(beep, false, 1, 1);
    sm->PlaySoundWithAudioSource(element, clip, true, 1, 1);
    // Switching sound on again before the wait would expose a request that was only postponed. The
    // looping clip would still be heard at 0.5 s.
    sm->OnSoundChanged(true);
    w.Seconds(0.5);
    EXPECT_FALSE(sm->m_audioSource->isPlaying()) << "a looping sound asked for while off never starts";
    EXPECT_FALSE(element->isPlaying());
    EXPECT_TRUE(engine::Audio::RecentPlays().empty());
}

TEST_F(SoundTest, OneShotsOverlapWhilePlaySoundRestartsTheSource) {
    SoundManager* sm = MakeManager();
    sm->m_audioSource->volume = 0.8f;
    sm->PlaySoundOneShot(beep, false, 0.5f, 1);
    sm->PlaySoundOneShot(beep, false, 0.5f, 1);
    EXPECT_EQ(engine::Audio::Simulated().ActiveVoices(), 2);
    EXPECT_EQ(sm->m_audioSource->volume, 0.8f) << "one-shots leave the source volume alone";
    ASSERT_EQ(engine::Audio::RecentPlays().size(), 2u);
    EXPECT_TRUE(engine::Audio::RecentPlays().back().oneShot);
    w.Seconds(0.6);
    EXPECT_EQ(engine::Audio::Simulated().ActiveVoices(), 0);

    sm->PlaySound(clip, false, 0.3f, 1.2f);
    w.Seconds(0.5);
    // At pitch 1.2 the first play has reached about 0.6 s of its 2 s clip, so a position under
    // 0.05 s can only come from a restart.
    sm->PlaySound(clip, false, 0.3f, 1.2f);
    EXPECT_EQ(engine::Audio::Simulated().ActiveVoices(), 1) << "the second play replaced the first";
    EXPECT_LT(sm->m_audioSource->time(), 0.05f) << "from the start";
    EXPECT_EQ(sm->m_audioSource->volume, 0.3f);
    EXPECT_EQ(sm->m_audioSource->pitch, 1.2f);
}

TEST_F(SoundTest, EveryHapticIsOneLightImpactAndNoneWhenSwitchedOff) {
    std::vector<HapticTypes> played;
    VibrationManager::SetHapticSink([&](HapticTypes t) { played.push_back(t); });
    VibrationManager::Initialize();
    for (HapticTypes t : {HapticTypes::HeavyImpact, HapticTypes::MediumImpact, HapticTypes::Selection})
        VibrationManager::Vibrate(t);
    EXPECT_EQ(played, std::vector<HapticTypes>(3, HapticTypes::LightImpact));
    EXPECT_EQ(engine::Handheld::vibrateCount(), 0) << "no plain vibration";
    VibrationManager::OnVibrationChange(false);
    VibrationManager::Vibrate(HapticTypes::HeavyImpact);
    // Three pulses came from the loop; the fourth request, made while switched off, adds none.
    EXPECT_EQ(VibrationManager::pulseCount(), 3);
}

}  // namespace
