// The grave ending: its row of sections and their multipliers, the tombstone's years, the burial's
// timeline, and the grave cohort's game — a runner buried on the row, one flying off through the
// gate — each ending as a success paid with the section reached.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio.h"
#include "engine/numbers.h"
#include "engine/platform.h"
#include "game/core/level_path.h"
#include "game/level_end/grave_platform.h"
#include "game/level_end/grave_templates.h"
#include "game/core/character.h"
#include "game/services/local_brinekit.h"
#include "game/ui/in_game_view.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::EndPlatformAlt;
using game::GamePhase;
using game::Grave;

// The grave cohort's game on level 2 (no wheel), the year fixed for the tombstone.
class GraveGame : public ::testing::Test {
protected:
    GraveGame() : g({.save = [] { engine::SaveStore::Save<int>("Level", 2); }, .services = [](game::ServicesSettings& s) { s.cohort = "ControlV1.6"; }}) {
        engine::DeviceClock::SetYear(2024);
    }
    ~GraveGame() override { engine::DeviceClock::ResetForTests(); }

    EndPlatformAlt* Platform() { return g.gm()->spawnedLevel->endPlatformAlt->GetComponent<EndPlatformAlt>(); }
    game::Character* Runner() { return g.gm()->runnerStack.front(); }
    // The run from `metres` past the platform's start, at an age.
    void StartOnThePlatform(float metres, int age) {
        game::GameManager* gm = g.gm();
        gm->StartGame();
        game::LevelPath* main = gm->spawnedLevel->path.front();
        Runner()->SetPathPosition(main->ClosestDistance(Platform()->transform()->position()) + metres, main);
        Runner()->ageMonths = age;
    }
    bool Until(const std::function<bool()>& done, double limit) { return g.RunUntil(done, limit); }
    int SavedCoins() { return engine::SaveStore::Load<int>("Coins", 0); }

    game_test::GameWorld g;
};

TEST_F(GraveGame, TheRowOfSectionsCountsUpInTenthsWithTheMaterialsInTurnAndOneCashLine) {
    ASSERT_FALSE(g.gm()->spawnedLevel->endPlatform1) << "no staircase in this cohort";
    EndPlatformAlt* p = Platform();
    const game::GravePlatformSettings& s = game::GravePlatformSettings::Get();
    ASSERT_EQ(int(p->m_endSections.size()), s.multipliersCount);
    for (size_t i = 0; i < p->m_endSections.size(); ++i) {
        game::EndSection* section = p->m_endSections[i];
        EXPECT_EQ(section->m_multiplierValue, game::EndMultiplier(1.f, int(i)));
        std::string label = "x";
        label += engine::FormatF1(1.0 + 0.1 * double(i));
        EXPECT_EQ(section->m_label->text, label);
        EXPECT_EQ(section->isFirst, i == 0);
        EXPECT_NEAR(section->transform()->localPosition().z, s.multipliersPosStart + s.multipliersPosIncrement * float(i), 1e-4f);
    }
    EXPECT_FLOAT_EQ(p->m_endSections[0]->m_boxCollider->size.Get().y, EndPlatformAlt::kFirstSectionHeight);
    EXPECT_FLOAT_EQ(p->m_endSections[1]->m_boxCollider->size.Get().y, 3.f);
    int shown = 0;
    for (engine::GameObject* line : p->m_cashLines) shown += line->activeSelf();
    EXPECT_EQ(shown, 1);

    // Three materials: sections 0, 3 and 6 share the first.
    p->m_multiplierMats.resize(3);
    p->RefreshMultiplierSections();
    auto mat = [&](size_t i) { return p->m_endSections[i]->m_meshRenderer->sharedMaterial().get(); };
    EXPECT_EQ(mat(0), mat(3));
    EXPECT_EQ(mat(0), mat(6));
    EXPECT_NE(mat(0), mat(1));

    // A MULTIPLIER purchase relabels the row on screen.
    g.gm()->upgradesMultiplierLevel = 2;
    g.gm()->UpgradeIncremental(game::UpgradeType::MULTIPLIER);
    EXPECT_EQ(p->m_endSections[0]->m_label->text, "x1.3");
    EXPECT_EQ(p->m_endSections[3]->m_multiplierValue, 1.6f);
}

TEST(TombstoneYears, AYoungRunnersLabelCountsMonthsAndTheDeathYearAddsEightyAndTheUpgrade) {
    struct Case { int label, months, years; };
    for (const Case& c : {Case{18, 120, 2}, Case{30, 150, 2}, Case{42, 150, 4}, Case{18, 151, 18}, Case{61, 751, 61}})
        EXPECT_EQ(EndPlatformAlt::TombstoneAge(c.label, c.months), c.years) << c.label << " at " << c.months << " months";
    const EndPlatformAlt::Years years = EndPlatformAlt::TombstoneYears(61, 751, 2030, 3);
    EXPECT_EQ(years.from, 1969);
    EXPECT_EQ(years.to, 1969 + 80 + 3);
}

TEST_F(GraveGame, AnOldRunnerOnTheRowIsBuriedAndTheLevelIsWonSevenSecondsOnWithTheSectionReached) {
    g.services().SetAdBehaviour(game::AdBehaviour::Unavailable);  // the coins are paid with no offer
    StartOnThePlatform(11.f, g.gm()->character->m_maxAge - 250);
    g.gm()->AddScore(170);
    const int before = SavedCoins();
    ASSERT_TRUE(Until([&] { return Runner()->isDead; }, 10.0)) << "the runner did not die of old age";
    const float multiplier = g.gm()->currentMultiplier;
    EXPECT_GT(multiplier, 1.f) << "it passed a few sections";
    EXPECT_LT(multiplier, 1.9f) << "and died before the last";
    engine::Audio::ClearRecentPlays();

    // The grave rises a step ahead of the runner, under the floor, with both years.
    Grave* grave = Platform()->GetComponentInChildren<Grave>();
    ASSERT_TRUE(grave);
    const glm::vec3 ahead = Runner()->transform()->position() + Runner()->transform()->forward();
    EXPECT_NEAR(grave->transform()->position().x, ahead.x, 0.05f);
    EXPECT_NEAR(grave->transform()->position().z, ahead.z, 0.3f);
    EXPECT_FLOAT_EQ(grave->transform()->position().y, EndPlatformAlt::kGraveHeight);
    EXPECT_EQ(grave->m_tombstoneYearFrom->text, "2024") << "the years label is off in this cohort: born this year";
    EXPECT_EQ(grave->m_tombstoneYearTo->text, "2104");
    for (engine::GameObject* line : Platform()->m_cashLines) EXPECT_FALSE(line->activeSelf());

    // Half a second to centre, a quarter to lie down, a second and a half into the coffin.
    g.world.Seconds(2.3);
    EXPECT_EQ(Runner()->rotateY->parent(), grave->m_bodyLocation.Get());
    EXPECT_LT(glm::length(Runner()->rotateY->localPosition()), 0.01f);
    g.world.Seconds(4.75);  // the burial played out
    EXPECT_TRUE(grave->m_tombstoneObject->activeSelf());
    EXPECT_NEAR(grave->m_tombstoneObject->transform()->localPosition().y, 0.03f, 1e-3f);
    EXPECT_NEAR(grave->m_coffinObject->transform()->localPosition().y, -0.5f, 1e-3f);
    EXPECT_NEAR(grave->m_tombstoneYearTo->alpha(), 0.55f, 1e-3f);
    EXPECT_FALSE(grave->m_graveDustParticles->activeSelf());
    for (const char* clip : {"sound_coffinlid", "sound_funeral", "sound_coffindirt", "sound_tombstone"})
        EXPECT_EQ(engine::Audio::PlayCount(clip), 1) << clip;

    EXPECT_EQ(g.fsm()->currentPhase, GamePhase::GAME) << "the success comes 7 s after the burial begins";
    ASSERT_TRUE(Until([&] { return g.fsm()->currentPhase == GamePhase::SUCCESS; }, 1.0));
    g.world.Seconds(1.5);
    EXPECT_EQ(SavedCoins(), before + engine::TruncToInt(17.f * multiplier));
}

TEST_F(GraveGame, AYoungRunnerFliesThroughTheGateIntoTheSkyAndIsPaidTheWholeRow) {
    StartOnThePlatform(11.f, 100);
    ASSERT_TRUE(Until([&] { return Runner()->currentAnimation == game::AnimState::Fly; }, 10.0)) << "never reached the gate";
    EXPECT_EQ(g.gm()->currentMultiplier, 1.9f);
    EXPECT_FALSE(Runner()->isDead);
    const int age = game::EndPlatformAlt::TombstoneAge(Runner()->yearsLabelValue, Runner()->ageMonths);
    EXPECT_EQ(Runner()->State<game::Tombstone>().yearFrom, 2024 - age);
    EXPECT_EQ(Runner()->State<game::Tombstone>().yearTo, 2024 - age + 80);
    EXPECT_EQ(engine::Audio::PlayCount("sound_flygate"), 1);
    EXPECT_FALSE(game::InGameView::Instance()->m_progressBar->gameObject()->activeSelf());
    g.world.Seconds(0.3);
    EXPECT_FALSE(g.gm()->spawnedLevel->environmentObject->activeSelf()) << "beyond the gate there is only sky";

    // It ages on in the sky until it is buried there, and wins the whole row.
    ASSERT_TRUE(Until([&] { return g.fsm()->currentPhase == GamePhase::SUCCESS; }, 20.0));
    EXPECT_EQ(g.gm()->currentMultiplier, 1.9f);
    EXPECT_TRUE(Platform()->GetComponentInChildren<Grave>());
    EXPECT_FALSE(Platform()->m_multipliersObject->activeSelf());
}

TEST_F(GraveGame, ALeaderStillBlendingWhenTheEndClockCarriesItPastItsDeathAgeBecomesASeniorAndTheRunEnds) {
    // A teen with a baby behind it: the end clock outruns its blends to the adult bodies, so it
    // passes the death age as an adult; it must still turn senior and be buried.
    StartOnThePlatform(11.f, 440);
    g.gm()->AddBaby(10);
    ASSERT_EQ(g.gm()->runnerStack.size(), 2u);
    ASSERT_TRUE(Until([&] { return g.fsm()->currentPhase == GamePhase::SUCCESS; }, 40.0))
        << "the run never ended: the leader is " << Runner()->ageMonths << " months old at stage " << Runner()->characterStackIndex;
}

}  // namespace
