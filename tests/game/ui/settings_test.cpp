// The settings pop-up: the sound and haptics switches obeyed at once and remembered at the next
// start, each switch drawn with one knob and its state in words, the consent row where consent rules apply (and hidden where they do not), a row handler
// without a row, and the theme colours.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "game/assembly/game_scene.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/settings_panel.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::quillon::visual::ui::PopUpSettings;

engine::GameObject* Named(engine::Scene& scene, const char* name) { return scene.Find(name); }

// Opens the pop-up with the gear, as a player does, and waits for it to fade in.
PopUpSettings* OpenSettings(testing_world::TestWorld& world) {
    engine::GameObject* gear = Named(world.scene(), "SettingsButton");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a pointer. After a failure the caller may therefore be
    // handed null.
    EXPECT_TRUE(gear && game::ScreenAutoplay::Tap(gear));
    world.Seconds(0.5);
    PopUpSettings* p = PopUpSettings::Instance();
    EXPECT_TRUE(p && p->IsInteractive());
    return p;
}

// Gives null both when no object has the name and when the object carries no Toggle.
engine::Toggle* ToggleNamed(testing_world::TestWorld& world, const char* name) {
    engine::GameObject* g = Named(world.scene(), name);
    return g ? g->GetComponent<engine::Toggle>() : nullptr;
}

// The next start of the game on the same save: the switches' statics start from their defaults.
class NextStart {
public:
    // Resets the vibration statics but leaves the save alone, so a switch can come back only from
    // what was stored. The wait runs for at most 600 frames, until the level is built and the menu
    // phase is reached; the manager is tested for null first because it may not exist in the early
    // frames.
    NextStart() {
        game::VibrationManager::ResetForTests();
        game::GameScenes::BuildGame(world.scene());
        for (int i = 0; i < 600 && !(game::GameManager::Instance() && !game::GameManager::Instance()->IsBuildingLevel() &&
                                      game::FSMManager::Instance()->currentPhase == game::GamePhase::MAIN_MENU);
             ++i)
            world.Frame();
        world.Seconds(0.5);
    }
    testing_world::TestWorld world;
};

class Settings : public ::testing::Test {
protected:
    // Audio and vibration state is static and outlives a test, so voice, play and pulse counts
    // would otherwise carry over from the test before.
    void SetUp() override {
        engine::Audio::ResetForTests();
        game::VibrationManager::ResetForTests();
    }
    engine::AudioClipPtr loop = engine::AudioClips::Register("settings_test_loop", 3.f);
};

// The inner block destroys the first game before the second is built, so the two share the save
// but no scene.
TEST_F(Settings, SoundOffSilencesTheGameAtOnceAndStaysOffAtTheNextStart) {
    {
        game_test::GameWorld g;
        game::SoundManager* sound = game::SoundManager::Instance();
        g.world.Frame();  // the menu's music is on
        // The menu's own voices are counted first and the loop is checked against that number, so
        // the test does not depend on how many voices the menu uses.
        const int music = engine::Audio::Simulated().ActiveVoices();
        sound->PlaySound(loop, true, 1.f, 1.f);
        ASSERT_EQ(engine::Audio::Simulated().ActiveVoices(), music + 1);
        OpenSettings(g.world);
        engine::Toggle* toggle = ToggleNamed(g.world, "SoundToggle");
        ASSERT_TRUE(toggle && toggle->isOn());
        ASSERT_TRUE(game::ScreenAutoplay::Tap(toggle->gameObject()));
        EXPECT_FALSE(toggle->isOn());
        // The key holds the "off" flag, so true means silent. Loading with false as the fallback
        // makes a missing key fail the check.
        EXPECT_TRUE(engine::SaveStore::Load<bool>(game::SoundManager::kSaveKey, false));
        EXPECT_EQ(engine::Audio::Simulated().ActiveVoices(), 0) << "the loop stops with the switch";
        // Drops the plays from before the switch, so that whatever is listed after three seconds
        // of play was started with the sound off.
        engine::Audio::ClearRecentPlays();
        g.gm()->StartGame();
        g.world.Seconds(3.0);
        EXPECT_TRUE(engine::Audio::RecentPlays().empty());
        EXPECT_EQ(engine::Audio::Simulated().ActiveVoices(), 0);
    }
    NextStart next;
    ASSERT_TRUE(game::SoundManager::Instance()->SoundOff());
    OpenSettings(next.world);
    EXPECT_FALSE(ToggleNamed(next.world, "SoundToggle")->isOn()) << "the pop-up shows the stored switch";
    // The list has not been cleared by this test since before the first run's StartGame, so this
    // also covers the second start and its menu music.
    EXPECT_TRUE(engine::Audio::RecentPlays().empty()) << "not even the button's click";
}

// What a switch draws: its round knobs and its words, as the renderer would show them.
struct SwitchPicture {
    std::vector<engine::UiRect> knobs;
    std::vector<std::string> words;
    engine::UiRect track;
};
// Walks the scene's draw list and keeps what lies under the toggle and is more than 1% opaque, so
// a knob or word that is present but faded out does not count. A knob is recognised by its
// "circle" sprite, and the toggle's own rectangle serves as the track.
SwitchPicture Picture(testing_world::TestWorld& world, engine::Toggle* toggle) {
    SwitchPicture out;
    out.track = toggle->GetComponent<engine::RectTransform>()->ScreenRect();
    for (engine::Graphic* g : engine::Ui::DrawOrder(world.scene())) {
        if (!g->transform()->IsChildOf(toggle->transform()) || g->EffectiveAlpha() <= 0.01f) continue;
        if (auto* img = dynamic_cast<engine::Image*>(g); img && img->sprite == "circle")
            out.knobs.push_back(img->rectTransform()->ScreenRect());
        if (auto* text = dynamic_cast<engine::Text*>(g); text && !text->text.empty()) out.words.push_back(text->text);
    }
    return out;
}

TEST_F(Settings, ASwitchShowsOneKnobOnTheSideOfItsStateAndSaysOnOrOff) {
    game_test::GameWorld g;
    OpenSettings(g.world);
    engine::Toggle* toggle = ToggleNamed(g.world, "SoundToggle");
    // Goes on, off and on again, so both directions of the change are drawn. The tap is made only
    // when the state differs, which lets the loop begin from either state.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        if (toggle->isOn() != on) {
            ASSERT_TRUE(game::ScreenAutoplay::Tap(toggle->gameObject()));
        }
        g.world.Frame();
        const SwitchPicture p = Picture(g.world, toggle);
        ASSERT_EQ(p.knobs.size(), 1u) << "one knob, whatever the state";
        // Compares two truths: the knob being right of the track's centre must equal the switch
        // being on.
        EXPECT_EQ(p.knobs[0].center().x > p.track.center().x, on) << "the knob sits on the side of the state";
        EXPECT_EQ(p.words, std::vector<std::string>{on ? "ON" : "OFF"});
    }
}

TEST_F(Settings, HapticsOffPlaysNoPulseAndIsRememberedAtTheNextStart) {
    {
        game_test::GameWorld g;
        OpenSettings(g.world);
        engine::Toggle* toggle = ToggleNamed(g.world, "HapticToggle");
        ASSERT_TRUE(game::ScreenAutoplay::Tap(toggle->gameObject()));
        game::VibrationManager::Vibrate(game::HapticTypes::HeavyImpact);
        EXPECT_EQ(game::VibrationManager::pulseCount(), 0);
        // As with sound, true means off, and the false fallback makes an unsaved switch fail.
        EXPECT_TRUE(engine::SaveStore::Load<bool>(game::VibrationManager::kSaveKey, false));
    }
    NextStart next;
    // Read before the pop-up is opened, so the stored value must have been applied by the start
    // itself and not by the panel.
    EXPECT_TRUE(game::VibrationManager::VibrateOff());
    OpenSettings(next.world);
    engine::Toggle* toggle = ToggleNamed(next.world, "HapticToggle");
    EXPECT_FALSE(toggle->isOn());
    ASSERT_TRUE(game::ScreenAutoplay::Tap(toggle->gameObject()));
    game::VibrationManager::Vibrate(game::HapticTypes::LightImpact);
    // Exactly one pulse: the request just made is counted, and tapping the switch back on adds
    // none of its own.
    EXPECT_EQ(game::VibrationManager::pulseCount(), 1);
}

TEST_F(Settings, TheConsentRowShowsOnlyWhereConsentRulesApplyAndOpensTheConsentScreen) {
    for (bool applies : {true, false}) {
        SCOPED_TRACE(applies);
        game_test::GameWorld g({.services = [applies](game::ServicesSettings& s) { s.gdprApplies = applies; }});
        OpenSettings(g.world);
        g.world.Frames(2);  // the layer answers at its next update
        engine::GameObject* row = nullptr;
        // The row has to be found in the hidden case as well, so the search goes down the tree of
        // each root object.
        for (engine::GameObject* o : g.world.scene().RootObjects())
            if (engine::Transform* t = o->transform()->FindDeep("ConsentRow")) row = t->gameObject();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->activeSelf(), applies);
        if (!applies) continue;
        // Emptied so that the message looked for below can only come from this tap.
        engine::Log::Clear();
        ASSERT_TRUE(game::ScreenAutoplay::Tap(Named(g.world.scene(), "WithdrawConsentButton")));
        // Checked before another frame runs: the pop-up and the cross-promotion badge must go
        // within the tap itself, while the consent screen and the badge's return are given two
        // frames.
        EXPECT_FALSE(PopUpSettings::Instance()->visible()) << "hidden at once";
        EXPECT_FALSE(g.services().crossPromoShown());
        g.world.Frames(2);
        EXPECT_TRUE(g.world.LogContains("Consent settings shown"));
        EXPECT_TRUE(g.services().crossPromoShown()) << "the badge returns once the consent screen closes";
    }
}

// The handler stands in a bare world with a button but no row. Asking it to hide logs the message
// and leaves its object active, yet IsActive answers false, so that answer does not follow the
// object's own state.
TEST_F(Settings, AHandlerWithoutARowSaysSoAndStaysVisible) {
    testing_world::TestWorld w;
    engine::GameObject* g = w.Create("Loose");
    g->AddComponent<engine::Button>();
    auto* handler = g->AddComponent<game::quillon::visual::ui::CloseSettingsButton>();
    handler->SetIsActive(false);
    EXPECT_TRUE(w.LogContains("A settingsHandler requires a listSubElement to use IsActive"));
    EXPECT_TRUE(g->activeSelf());
    EXPECT_FALSE(handler->IsActive());
}

TEST_F(Settings, ThePopUpTakesTheFirstThemesColours) {
    game_test::GameWorld g;
    OpenSettings(g.world);
    engine::Scene& scene = g.world.scene();
    auto* main = scene.FindObjectOfType<game::quillon::visual::ui::MainSettingsColor>();
    auto* row = scene.FindObjectOfType<game::quillon::visual::ui::SecondarySettingsColor>();
    ASSERT_TRUE(main && row);
    const auto themes = game::quillon::visual::ui::SettingsThemeData::LoadAll();
    // Stops the test here if no theme was loaded, since front() on an empty list is undefined.
    ASSERT_FALSE(themes.empty());
    const engine::Color32 m = themes.front().m_mainColor, r = themes.front().m_secondaryColor;
    // Theme colours are bytes from 0 to 255 and image colours are floats from 0 to 1, so 51
    // becomes 0.2. The comparison is exact, with no tolerance for rounding.
    EXPECT_EQ(main->m_image->color, glm::vec4(m.r, m.g, m.b, m.a) / 255.f);
    EXPECT_EQ(row->m_image->color, glm::vec4(r.r, r.g, r.b, r.a) / 255.f);
}

}  // namespace
