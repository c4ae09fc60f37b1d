// The wheel of fortune: the weighted draws of the shipped lists, the spin clips stopping on their
// slots, and a level-3 game that stops at the wheel, spins, may respin once, and is granted the
// final outcome exactly once.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/random.h"
#include "game/core/level_path.h"
#include "game/level_end/end_platform.h"
#include "game/level_end/wheel_templates.h"
#include "game/core/ads_wrapper.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/wheel_of_fortune_view.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::WheelOfFortune;
using game::WheelOfFortuneView;
using game::WheelSettings;
using State = WheelOfFortune::State;

// The data directory is set before the reload so that the settings are read from the game's own
// data, not from whatever an earlier test in this process had loaded.
const WheelSettings& Shipped() {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    WheelSettings::Reload();
    return WheelSettings::Get();
}

// Checks the draw at two levels: how often each spin name comes up, and how often each outcome
// does, since several spins may end on the same outcome.
TEST(WheelDraw, HundredThousandSeededDrawsFollowTheShippedWeights) {
    const WheelSettings& s = Shipped();
    for (const auto* list : {&s.pickRates, &s.respinPickRates}) {
        const game::WheelOfFortunePickRateData data = s.PickRates(*list);
        ASSERT_EQ(data.m_wheelOfFortunePickRates.size(), list->size()) << "every entry names a spin";
        const double total = data.TotalWeight();
        std::map<std::string, double> entryShare;
        std::map<int, double> outcomeShare;
        for (const auto& e : data.m_wheelOfFortunePickRates) {
            // Shares are summed, not assigned, because a list may name a spin twice and different
            // spins may share an outcome index.
            entryShare[e.animationData.m_animationName] += e.pickChance / total;
            outcomeShare[e.animationData.index] += e.pickChance / total;
        }
        // A fixed seed makes the draws repeat from run to run. With 100000 draws the standard
        // deviation of a share is at most about 0.0016, so the 0.01 tolerance is more than six of
        // them.
        engine::Random::Seed(2024);
        constexpr int kDraws = 100000;
        std::map<std::string, int> entries;
        std::map<int, int> outcomes;
        for (int i = 0; i < kDraws; ++i) {
            const game::WheelOfFortuneAnimationData& d = data.GetAnimationDataByPickRate();
            ++entries[d.m_animationName];
            ++outcomes[d.index];
        }
        // Goes through the outcomes by number instead of by map entry, so one that neither list
        // nor draw contains is compared as 0 against 0.
        for (int outcome = 0; outcome < WheelSettings::kOutcomes; ++outcome)
            EXPECT_NEAR(outcomes[outcome] / double(kDraws), outcomeShare[outcome], 0.01) << "outcome " << outcome;
        for (const auto& [name, share] : entryShare) EXPECT_NEAR(entries[name] / double(kDraws), share, 0.01) << name;
    }
}

TEST(WheelDraw, EachRangeOfTheCumulativeWeightsPicksItsEntryAndAZeroWeightNever) {
    game::WheelOfFortunePickRateData data;
    // The weights 2, 0 and 3 add up to running totals of 2, 2 and 5. Rolls 0 and 1 fall below the
    // first total and give A, rolls 2 to 4 give C, and B's range is empty.
    data.m_wheelOfFortunePickRates = {{{"A", 1.f, 0}, 2}, {{"B", 1.f, 1}, 0}, {{"C", 1.f, 2}, 3}};
    const char* expected[] = {"A", "A", "C", "C", "C"};
    ASSERT_EQ(data.TotalWeight(), 5);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(data.EntryAt(r).m_animationName, expected[r]) << r;
}

// Where the pointer points after a clip: the slot whose wedge has turned to the top.
int SlotUnderThePointer(const WheelSettings& s, const engine::Transform* disc) {
    int best = -1;
    // Starts below -1, the lowest height a unit direction can have, so the first slot is taken
    // whatever its angle.
    float bestUp = -2.f;
    for (int slot = 0; slot < s.SlotCount(); ++slot) {
        // Slot angles are measured from straight up towards +x: 0 degrees is (0, 1), 90 degrees is
        // (1, 0). The disc's rotation then carries that direction into the world, and the largest
        // y is the slot at the top.
        const float a = glm::radians(s.SlotAngle(slot));
        const float up = disc->TransformDirection({std::sin(a), std::cos(a), 0.f}).y;
        if (up > bestUp) bestUp = up, best = slot;
    }
    return best;
}

// Plays each shipped spin on a bare disc and clip player, without the game, so a wrong stop comes
// from the clip or the settings and not from the wheel's states.
TEST(WheelClips, EverySpinTurnsWholeTimesAndStopsOnItsSlotWithAPegPerSlotEdge) {
    testing_world::TestWorld world(1.f / 30.f);
    const WheelSettings& s = Shipped();
    engine::GameObject* disc = world.Create("Disc");
    auto* player = world.Create("Wheel")->AddComponent<engine::ClipPlayer>();
    // The clip player sits on one object and turns another, so the target has to be set before a
    // clip plays.
    player->target = disc->transform();
    int pegs = 0;
    player->onClipEvent.AddListener([&](const std::string& name) { pegs += name == "Peg"; });
    for (const game::WheelSpinData& spin : s.spins) {
        SCOPED_TRACE(spin.name);
        player->AddClip(game::SpinClip(s, spin));
        // The one listener stays attached for the whole loop, so the count starts again with each
        // clip.
        pegs = 0;
        ASSERT_TRUE(player->Play(spin.name));
        // Speed divides the length: a clip at speed 2 is over in half of spinLength. The extra 0.1
        // s is three frames at this world's 1/30 s step, enough for the player to notice the end.
        world.Seconds(s.spinLength / spin.speed + 0.1);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_LE(s.spinLength / spin.speed, WheelOfFortune::kSpinNoiseDelay + WheelOfFortune::kResultDelay)
            << "the wheel has stopped when the result shows";
        EXPECT_EQ(SlotUnderThePointer(s, disc->transform()), spin.slot);
        // Between turns - 1 and turns whole turns: a peg for every slot edge on the way.
        EXPECT_GE(pegs, (s.turns - 1) * s.SlotCount());
        // The one extra peg leaves room for an edge met right at the start or the end. For
        // example, 5 turns of 8 slots would allow 32 to 41 pegs.
        EXPECT_LE(pegs, s.turns * s.SlotCount() + 1);
    }
}

// A level-3 game: the runner runs into the wheel's volume on the staircase's approach.
class WheelGame : public ::testing::Test {
protected:
    WheelGame() : g({.save = [] { engine::SaveStore::Save<int>("Level", 3); }}) {
        game::ABTestingManager::currentConfig.rvsConfig.useRvWheelOfFortune = true;
    }
    // The config is shared by the whole process, so the cohort flag set for these tests would
    // otherwise carry over into later ones.
    ~WheelGame() override { game::ABTestingManager::currentConfig = m_saved; }

    // Inactive children are searched too, because the wheel is switched off once its prize is
    // granted and tests still ask for it afterwards. It is looked up on each call, so it follows
    // the level that is spawned now.
    WheelOfFortune* Wheel() { return g.gm()->spawnedLevel->endPlatform1->GetComponentInChildren<WheelOfFortune>(true); }
    WheelOfFortuneView* View() { return WheelOfFortuneView::Instance(); }

    // Fixes what the two spins draw.
    void Rig(const char* first, const char* respin) {
        // A list with a single entry of weight 1 leaves the draw nothing else to pick. The lists
        // belong to the wheel of the spawned level, so this must be called again after another
        // level is spawned.
        Wheel()->m_pickRateData = WheelSettings::Get().PickRates({{first, 1}});
        Wheel()->m_respinPickRateData = WheelSettings::Get().PickRates({{respin, 1}});
    }

    // Starts the run a few metres before the wheel and runs until the wheel screen takes taps.
    void RunToTheWheel() {
        // Leaves two runners at the wheel, aged 300 and 40 months, which the age checks below
        // count on. The assertion at the end returns from this helper alone, so a test calling it
        // still runs on after a failure.
        game::GameManager* gm = g.gm();
        gm->StartGame();
        gm->AddBaby(40);
        game::LevelPath* main = gm->spawnedLevel->path.front();
        glm::vec3 stop = Wheel()->transform()->parent()->Find("WheelVolume")->position();
        // The volume's position is turned into a distance along the main path, and the runner is
        // put 4 units short of it so that it still enters the volume by running.
        gm->runnerStack.front()->SetPathPosition(main->ClosestDistance(stop) - 4.f, main);
        gm->runnerStack.front()->ageMonths = 300;
        ASSERT_TRUE(Until([&] { return View()->IsInteractive(); }, 5.0)) << "the wheel screen did not open";
    }

    bool Until(const std::function<bool()>& done, double limit) { return g.RunUntil(done, limit); }
    std::vector<int> Ages() {
        std::vector<int> out;
        for (game::Character* c : g.gm()->runnerStack) out.push_back(c->ageMonths);
        return out;
    }

    // Declared before the game world, so the copy is taken before that world is built and before
    // the constructor turns the flag on.
    game::GameConfig m_saved = game::ABTestingManager::currentConfig;
    game_test::GameWorld g;
};

TEST_F(WheelGame, TheRunnersStopTheWheelSpinsByItselfAndTheResultShowsThreeSecondsLaterAndIsReportedOneSecondOn) {
    Rig("SpinBigHeal", "SpinCashTop");
    RunToTheWheel();  // the screen has faded in: a quarter of a second since it was shown
    EXPECT_FLOAT_EQ(g.gm()->runnerStack.front()->speedForward, 0.f);
    // With the quarter second of fading this makes 2.85 s, just short of the 3 s wait. The next
    // 0.2 s goes past it.
    g.world.Seconds(2.6);
    EXPECT_EQ(Wheel()->state(), State::Waiting);
    g.world.Seconds(0.2);
    ASSERT_EQ(Wheel()->state(), State::Spinning) << "no tap in 3 s: the wheel spins by itself";
    EXPECT_FALSE(View()->m_tapToSpin->activeSelf());
    // The handler is called directly because the button is already hidden and could not be tapped.
    View()->OnWheelOfFortuneClicked();  // a late tap spins nothing
    EXPECT_EQ(Wheel()->spins(), 1);
    // The spin began about 0.05 s before this, so the check comes at about 2.9 s of the spin and
    // the next one at 3.1 s, on either side of the 3 s result.
    g.world.Seconds(2.85);
    EXPECT_FALSE(Wheel()->m_wofHealthParticles->activeSelf());
    g.world.Seconds(0.2);
    EXPECT_TRUE(Wheel()->m_wofHealthParticles->activeSelf());
    const std::string& message = game::InGameView::Instance()->m_progressBar->messagesLabel->text;
    EXPECT_TRUE(message == "Fountain of youth!" || message == "Way younger!") << message;
    EXPECT_EQ(Wheel()->state(), State::Spinning);
    g.world.Seconds(1.0);
    EXPECT_EQ(Wheel()->state(), State::Finished) << "a big heal is final: no respin offer";
    EXPECT_FALSE(View()->respinOffered());
    EXPECT_EQ(Ages(), (std::vector<int>{300, 40})) << "granted after the camera's half second";
    g.world.Seconds(1.6);
    // The big heal takes 150 months off each runner and stops at zero: 300 becomes 150, and 40
    // becomes 0.
    EXPECT_EQ(Ages(), (std::vector<int>{150, 0}));
    g.world.Seconds(0.4);  // the runners are off again, not yet on the stairs
    EXPECT_FALSE(Wheel()->gameObject()->activeInHierarchy()) << "the wheel goes once granted";
    EXPECT_FALSE(View()->visible());
    for (game::Character* c : g.gm()->runnerStack) EXPECT_FLOAT_EQ(c->speedForward, c->speedOg);
}

TEST_F(WheelGame, ConstantAgeingPausesWhileTheRunnersStandAtTheWheelAndGoesOnAfter) {
    // Both spins give cash, which changes no ages, so a later rise in age can come from ageing
    // alone.
    Rig("SpinCashTop", "SpinCashTop");
    for (game::Character* c : g.gm()->runnerStack) c->constantAgeing = true;
    RunToTheWheel();
    const std::vector<int> atTheWheel = Ages();
    g.world.Seconds(2.0);
    EXPECT_EQ(Ages(), atTheWheel) << "aged while the wheel was the only thing going on";
    // Nobody taps here, so the limit has to cover the wait, the spin, the respin offer running out
    // and the grant.
    ASSERT_TRUE(Until([&] { return g.gm()->runnerStack.front()->speedForward > 0.f; }, 20.0));
    g.world.Seconds(0.5);
    EXPECT_GT(g.gm()->runnerStack.front()->ageMonths, atTheWheel.front()) << "ageing did not resume";
}

TEST_F(WheelGame, AnEarnedVideoRespinsOnceWithTheRespinWeightsAndOnlyTheFinalResultIsGranted) {
    Rig("SpinAge", "SpinCashTop");
    RunToTheWheel();
    // Counted on arrival, so that coins picked up earlier in the run do not blur the prize.
    const int coins = g.gm()->currentCoins;
    ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_tapToSpin));
    ASSERT_TRUE(Until([&] { return View()->respinOffered(); }, 5.0));
    EXPECT_EQ(Wheel()->state(), State::RespinOffered);
    EXPECT_EQ(g.services().RewardedButtonShownCount(game::rewarded_offer::kRespinWofButton), 1);
    EXPECT_FALSE(View()->m_noThanksButton->activeSelf());
    g.world.Seconds(0.55);
    EXPECT_TRUE(View()->m_noThanksButton->activeSelf()) << "no thanks shows half a second in";
    ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_respinButton));
    ASSERT_TRUE(Until([&] { return Wheel()->state() == State::Finished; }, 8.0));
    EXPECT_EQ(Wheel()->spins(), 2);
    ASSERT_EQ(g.services().adverts().back().placement, "spin_wheel");
    // The wheel has finished by now, and both entry points must leave the spin count and the prize
    // as they are.
    Wheel()->StartSpin();  // nothing spins a third time or reports twice
    Wheel()->OnNoThanksClicked();
    g.world.Seconds(0.7);  // granted half a second on, before the runners run on to the cash
    EXPECT_EQ(Wheel()->spins(), 2);
    EXPECT_EQ(g.gm()->currentCoins, coins + 200) << "the respin's cash, once, and not the first spin's ageing";
    EXPECT_EQ(Ages(), (std::vector<int>{300, 40}));
}

// What each slot gives is written on it: coins beside a coin, months with the word.
TEST_F(WheelGame, EverySlotSaysWhatItGives) {
    RunToTheWheel();
    const WheelSettings& s = WheelSettings::Get();
    engine::GameObject* platform = Wheel()->transform()->parent()->gameObject();
    std::map<std::string, const engine::TextLabel*> labels;
    // Indexed by object name, so that a slot's number leads to its amount ("Label3") and its word
    // ("Unit3").
    for (const engine::TextLabel* l : platform->GetComponentsInChildren<engine::TextLabel>()) labels[l->gameObject()->name] = l;
    std::set<std::string> parts;
    // Held in a std::function captured by reference because a plain lambda cannot call itself by
    // name.
    std::function<void(const engine::Transform*)> walk = [&](const engine::Transform* t) {
        parts.insert(t->gameObject()->name);
        for (const engine::Transform* c : t->children()) walk(c);
    };
    walk(platform->transform());
    for (int slot = 0; slot < s.SlotCount(); ++slot) {
        SCOPED_TRACE(slot);
        const std::string i = std::to_string(slot);
        // The presence check must come first: indexing the map with a missing name would insert a
        // null label, which the next line would follow.
        ASSERT_TRUE(labels.count("Label" + i));
        const std::string amount = labels["Label" + i]->DisplayText();
        EXPECT_TRUE(std::all_of(amount.begin(), amount.end(), [](char c) { return std::isdigit(c) || c == '+' || c == '-'; })) << amount;
        // The slots list holds an outcome index per slot, and outcome 0 is cash. Such a slot must
        // have a coin, and the others must have none.
        const bool coins = s.slots[size_t(slot)] == 0;  // the cash outcome
        EXPECT_EQ(parts.count("Coin" + i), coins ? 1u : 0u);
        if (!coins) {
            ASSERT_TRUE(labels.count("Unit" + i));
            EXPECT_EQ(labels["Unit" + i]->DisplayText(), "months");
        }
    }
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: spans 0
    // to 10 and 10 to 20 are apart.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// A late tap on Spin must not start an advert: the offer opens elsewhere and takes no tap at first.
TEST_F(WheelGame, TheRespinOfferOpensAwayFromSpinAndIgnoresTapsForItsFirstHalfSecond) {
    Rig("SpinAge", "SpinCashTop");
    RunToTheWheel();
    g.world.Frame();
    // Measured before the tap, because the Spin button is hidden as soon as the wheel turns.
    const engine::UiRect spin = View()->m_tapToSpin->GetComponent<engine::RectTransform>()->ScreenRect();
    ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_tapToSpin));
    ASSERT_TRUE(Until([&] { return View()->respinOffered(); }, 5.0));
    g.world.Frame();
    EXPECT_FALSE(Overlap(spin, View()->m_respinButton->GetComponent<engine::RectTransform>()->ScreenRect()));
    EXPECT_FALSE(Overlap(spin, View()->m_noThanksButton->GetComponent<engine::RectTransform>()->ScreenRect()));
    // The tap itself succeeds, as the button is there to be hit; what matters is that the offer
    // still stands 0.2 s later.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_respinButton));
    g.world.Seconds(0.2);
    EXPECT_TRUE(View()->respinOffered()) << "a tap as the offer opened took it";
    // Brings the time since the first tap to 0.55 s, just past the half second in which taps are
    // ignored.
    g.world.Seconds(0.35);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_respinButton));
    EXPECT_FALSE(View()->respinOffered());
    ASSERT_TRUE(Until([&] { return Wheel()->state() == State::Finished; }, 8.0));
    ASSERT_FALSE(g.services().adverts().empty());
    EXPECT_EQ(g.services().adverts().back().placement, "spin_wheel");
}

// Four ways to end up without a second spin, each of which must grant the small heal of the first
// and none of the rigged respin cash.
TEST_F(WheelGame, DecliningOrLosingTheRespinGrantsTheFirstResult) {
    struct Case {
        const char* name;
        game::AdBehaviour ads;
        bool cohortFlag;
        bool tapRespin;
    };
    for (const Case& c : {Case{"no thanks", game::AdBehaviour::Watch, true, false},
                          Case{"video closed early", game::AdBehaviour::Close, true, true},
                          Case{"no video", game::AdBehaviour::Unavailable, true, false},
                          Case{"cohort without respins", game::AdBehaviour::Watch, false, false}}) {
        SCOPED_TRACE(c.name);
        // One game world serves the four cases, so each goes back to the menu first. Rigging comes
        // after that, since it changes the wheel of the level spawned by then.
        g.gm()->ContinueGame();
        g.RunUntilMenu();
        g.services().SetAdBehaviour(c.ads);
        game::ABTestingManager::currentConfig.rvsConfig.useRvWheelOfFortune = c.cohortFlag;
        Rig("SpinSmallHealRight", "SpinCashTop");
        RunToTheWheel();
        View()->OnWheelOfFortuneClicked();
        // The result shows 3 s into the spin and is reported 1 s later, so at 4.05 s the offer has
        // either just opened or been passed over.
        g.world.Seconds(4.05);
        // An offer needs both a video to show and a cohort that has respins; lacking either, the
        // wheel finishes without asking.
        const bool offered = c.ads != game::AdBehaviour::Unavailable && c.cohortFlag;
        EXPECT_EQ(View()->respinOffered(), offered);
        if (offered) {
            g.world.Seconds(0.55);
            if (c.tapRespin) ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_respinButton));
            else ASSERT_TRUE(game::ScreenAutoplay::Tap(View()->m_noThanksButton));
        }
        ASSERT_TRUE(Until([&] { return Wheel()->state() == State::Finished; }, 5.0));
        EXPECT_EQ(Wheel()->spins(), 1);
        g.world.Seconds(2.0);
        // The small heal takes off 30 months: 300 becomes 270 and 40 becomes 10.
        EXPECT_EQ(Ages(), (std::vector<int>{270, 10}));
    }
}

TEST_F(WheelGame, TheRespinOfferClosesByItselfAfterItsTime) {
    Rig("SpinCashTop", "SpinAge");
    RunToTheWheel();
    View()->OnWheelOfFortuneClicked();
    ASSERT_TRUE(Until([&] { return View()->respinOffered(); }, 5.0));
    const int coins = g.gm()->currentCoins;
    // Stops 0.1 s before the offer's time is up, and the following 0.2 s ends 0.1 s after it, so
    // closing too early is caught as well as closing too late.
    g.world.Seconds(View()->m_respinButtonTime - 0.1);
    EXPECT_EQ(Wheel()->state(), State::RespinOffered);
    g.world.Seconds(0.2);
    EXPECT_EQ(Wheel()->state(), State::Finished);
    EXPECT_FALSE(View()->m_respinButton->activeSelf());
    g.world.Seconds(0.7);  // granted half a second on, before the runners run on to the cash
    EXPECT_EQ(g.gm()->currentCoins, coins + 200);
}

// Each outcome grants its row once, however often the finished event comes.
TEST_F(WheelGame, EachOutcomeGrantsItsRowToEveryRunnerOnce) {
    struct Case {
        int index, coins;
        std::vector<int> ages;
    };
    // No run is started and no wheel turns: the finished event is raised by hand, which tests the
    // grant apart from the draw and the spin.
    game::GameManager* gm = g.gm();
    gm->AddBaby(20);
    // A runner gets its speedOg back once the prize is granted, so at zero it cannot run on and
    // pick up coins or months that would spoil the next case.
    for (game::Character* c : gm->runnerStack) c->speedOg = 0;  // they stay where they are after each prize
    // From ages 300 and 20, the rows give 200 coins, 30 months off, 60 months on and 150 months
    // off. The younger runner stops at 0 in both heals.
    for (const Case& c : {Case{0, 200, {300, 20}}, Case{1, 0, {270, 0}}, Case{2, 0, {360, 80}}, Case{3, 0, {150, 0}}}) {
        SCOPED_TRACE(c.index);
        gm->runnerStack[0]->ageMonths = 300;
        gm->runnerStack[1]->ageMonths = 20;
        const int coins = gm->currentCoins;
        // Called anew for each case, since the second event of a pair must grant nothing while the
        // next case's first event must grant again.
        gm->ActivateTapToSpin();
        WheelOfFortune::eventOnWheelOfFortuneFinished.Invoke(c.index);
        WheelOfFortune::eventOnWheelOfFortuneFinished.Invoke(c.index);
        g.world.Seconds(2.5);
        EXPECT_EQ(gm->currentCoins - coins, c.coins);
        EXPECT_EQ(Ages(), c.ages);
    }
}

}  // namespace
