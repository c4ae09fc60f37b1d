// Cash, pills and hearts, checkpoint flags, the trigger relay and the two small decorations.
#include "engine/physics.h"
#include "game/core/level_definer.h"
#include "game/track/collider_caller.h"
#include "game/track/pickups.h"
#include "game/track/track_fx.h"
#include "tests/game/track/track_fixture.h"

namespace {

using game::Cash;
using game::FlagCheckpoint;
using game::HealthPickup;

// Each test places registered track templates in the fixture's world, runs a frame so their start
// hooks take effect, then calls the pickup methods directly and checks flags, active objects and
// removal. What those hooks read, such as the cohort config, the current level or the revive
// distance, is therefore set before that frame. The relay tests hand it colliders directly, then
// repeat the check with contacts raised by physics steps. The static currentConfig is shared by
// all tests, and the fixture's constructor resets it for each one.
class PickupsTest : public track_test::TrackTest {};

TEST_F(PickupsTest, CashIsCollectedOnceAndThenRemoved) {
    engine::GameObject* g = Place("Cash");
    // The Ref turns false once the object is destroyed, so removal can be checked when the raw
    // pointer may no longer be used.
    engine::Ref<engine::GameObject> ref(g);
    auto* cash = g->GetComponent<Cash>();
    world.Frame();
    EXPECT_TRUE(game::track_fx::IsTweening(cash->cash->transform()));
    cash->Pickup();
    EXPECT_TRUE(cash->pickedUp);
    EXPECT_FALSE(cash->cash->activeSelf());
    EXPECT_TRUE(cash->pickupParticles->activeSelf());
    // The idle tween must end at the pickup itself, not when the object is removed about three
    // seconds later.
    EXPECT_FALSE(game::track_fx::IsTweening(cash->cash->transform()));
    // Switched off by hand so that a second Pickup() which restarted the burst would show up as
    // active again.
    cash->pickupParticles->SetActive(false);
    cash->Pickup();  // a second touch changes nothing visible
    EXPECT_FALSE(cash->pickupParticles->activeSelf());
    // 2.9 s and then 2.9 + 0.2 = 3.1 s bracket the removal, which has to fall between them.
    world.Seconds(2.9);
    EXPECT_TRUE(ref);
    world.Seconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(PickupsTest, PillAndHeartAmountsAndModels) {
    struct Case {
        const char* element;
        bool constantAgeing;
        std::vector<std::string> pills;
        // Either a literal amount or a negative marker, resolved below once the placed pickup's
        // own fields can be read.
        int amount;
        bool hasModel;
    };
    const Case cases[] = {
        {"Heart", false, {"PillYounger"}, HealthPickup::kFullHealthAmount, true},
        {"Heart", true, {"PillYounger"}, -1, true},  // -1: the constant-ageing amount
        {"Pill", false, {"PillYounger", "PillOlder"}, -2, true},  // -2: the template's amount
        {"Pill", true, {"PillYounger"}, -1, true},
        {"Pill", false, {}, -2, false},
    };
    for (const Case& c : cases) {
        game::ABTestingManager::currentConfig.pillsConfig.m_pills = c.pills;
        engine::GameObject* level = world.Create("Level");
        level->AddComponent<game::LevelDefiner>()->constantAgeing = c.constantAgeing;
        engine::GameObject* g = Place(c.element);
        // Levels of earlier cases stay in the world, so the parent is what ties this pickup to its
        // own constantAgeing value.
        g->transform()->SetParent(level->transform());
        auto* pickup = g->GetComponent<HealthPickup>();
        // Both candidates are read before the frame, because the start hooks may overwrite amount.
        // For the second row, a Heart with constant ageing, the expected value is constantAmount.
        const int templateAmount = pickup->amount, constantAmount = pickup->amountConstantAgeing;
        world.Frame();
        const int expected = c.amount == -1 ? constantAmount : c.amount == -2 ? templateAmount : c.amount;
        EXPECT_EQ(pickup->amount, expected) << c.element << c.constantAgeing;
        EXPECT_EQ(pickup->m_currentPill != nullptr, c.hasModel) << c.element;
        // A full-health pickup shows its own heart object, while a pill's model has to hang under
        // the pickup. The row with no pills has no model and skips both checks.
        if (pickup->fullHealth) {
            EXPECT_EQ(pickup->m_currentPill, pickup->heart);
        } else if (c.hasModel) {
            EXPECT_EQ(pickup->m_currentPill->transform()->parent(), g->transform());
        }
    }
}

TEST_F(PickupsTest, PillIsCollectedOnceAndTheAuraFollowsTheCohort) {
    for (bool aura : {false, true}) {
        game::ABTestingManager::currentConfig.pillsConfig = {{"PillOlder"}, aura, aura};
        engine::GameObject* g = Place("Pill");
        engine::Ref<engine::GameObject> ref(g);
        auto* pill = g->GetComponent<HealthPickup>();
        world.Frame();
        EXPECT_EQ(pill->aura->activeSelf(), aura);
        engine::Ref<engine::GameObject> model(pill->m_currentPill);
        ASSERT_TRUE(model);
        pill->Pickup();
        // No frame runs between the two calls, so the second must cope with a pickup that was
        // taken a moment ago.
        pill->Pickup();
        world.Frame();
        EXPECT_FALSE(model);
        // This only proves something in the round with the aura on; in the other it was never
        // active.
        EXPECT_FALSE(pill->aura->activeSelf());
        EXPECT_TRUE(pill->pickupParticles->activeSelf());
        world.Seconds(3.1);
        EXPECT_FALSE(ref);
    }
}

TEST_F(PickupsTest, CheckpointRegistersOnceAndNotAfterARevive) {
    auto* flag = Place("Checkpoint")->GetComponent<FlagCheckpoint>();
    world.Frame();
    EXPECT_FALSE(flag->activated);
    flag->ActivateCheckpoint();
    EXPECT_TRUE(flag->activated);
    EXPECT_TRUE(flag->confetti->activeSelf());
    EXPECT_FALSE(flag->GetComponent<engine::BoxCollider>()->enabled());
    world.Seconds(0.6);
    // glm::angle gives the turn about whatever axis is used, so this checks a quarter turn and not
    // its direction.
    EXPECT_NEAR(glm::degrees(glm::angle(flag->flag->transform()->localRotation())), 90.f, 0.5f);
    flag->confetti->SetActive(false);
    flag->ActivateCheckpoint();
    EXPECT_FALSE(flag->confetti->activeSelf());

    // Set before the new flag's start hooks run: with a revive distance present it must come up
    // already activated, so that touching it cannot register it again.
    gm->m_reviveDistance = 42.f;
    auto* replayed = Place("Checkpoint")->GetComponent<FlagCheckpoint>();
    world.Frame();
    EXPECT_TRUE(replayed->activated);
}

TEST_F(PickupsTest, CheckpointShowsItsCashMachineFromLevelFourWithTheCohortFlag) {
    struct Case { bool flag; int level; bool shown; };
    // Level 4 is the first that qualifies and level 3 the last that does not. Level 9 without the
    // cohort flag shows that a high level alone is not enough.
    for (const Case& c : {Case{true, 4, true}, Case{true, 3, false}, Case{false, 9, false}}) {
        game::ABTestingManager::currentConfig.rvsConfig.useRvAtm = c.flag;
        gm->currentLevel = c.level;
        engine::GameObject* g = Place("Checkpoint");
        auto* checkpoint = g->GetComponent<FlagCheckpoint>();
        checkpoint->atm = world.Create("ATM", g->transform());
        world.Frame();
        EXPECT_EQ(checkpoint->atm->activeSelf(), c.shown) << c.flag << c.level;
    }
    // The loop's last case is still in force, cohort flag off and level 9, so a plain checkpoint
    // would hide its machine here.
    engine::GameObject* g = Place("Checkpoint");
    auto* checkpoint = g->GetComponent<FlagCheckpoint>();
    checkpoint->loveOfLife = world.Create("Partner", g->transform());
    checkpoint->loveOfLife->SetActive(false);
    checkpoint->atm = world.Create("ATM", g->transform());
    world.Frame();
    EXPECT_TRUE(checkpoint->loveOfLife->activeSelf());
    EXPECT_TRUE(checkpoint->atm->activeSelf()) << "a partner flag leaves its machine alone";
}

TEST_F(PickupsTest, RelayFiresForItsTagUnlessTheRunnerWaits) {
    auto* relay = Place("TriggerRelay")->GetComponent<game::ColliderCaller>();
    relay->m_tag = "Player";
    relay->m_triggerExit = true;
    int entered = 0, exited = 0;
    relay->m_callback.AddListener([&] { ++entered; });
    relay->m_callbackExit.AddListener([&] { ++exited; });

    // Without a runner the tag alone decides, as the third row shows. The lowercase "player" row
    // pins down that tags are compared with case.
    struct Case { const char* tag; bool hasRunner; bool started; bool fires; };
    for (const Case& c : {Case{"Player", true, true, true}, Case{"Player", true, false, false},
                          Case{"Player", false, false, true}, Case{"player", false, false, false},
                          Case{"Cash", false, false, false}}) {
        engine::GameObject* root = world.Create("Other");
        if (c.hasRunner) {
            root->SetActive(false);  // only the runner's flag matters here, not its behaviour
            root->AddComponent<game::Character>()->startedRunning = c.started;
        }
        // The tag and collider sit on a child and the Character on the root, so the relay has to
        // look up the hierarchy and find a runner even on an inactive object.
        engine::GameObject* volume = world.Create("Volume", root->transform());
        volume->tag = c.tag;
        auto* box = volume->AddComponent<engine::BoxCollider>();
        // One relay serves all the cases, so its counts start again for each.
        entered = exited = 0;
        relay->OnTriggerEnter(box);
        relay->OnTriggerExit(box);
        EXPECT_EQ(entered, c.fires ? 1 : 0) << c.tag << c.hasRunner << c.started;
        EXPECT_EQ(exited, c.fires ? 1 : 0) << c.tag;
        world.scene().DestroyImmediate(root);
    }
}

TEST_F(PickupsTest, RelayBindingsFollowTheInstantiatedCopy) {
    struct Counter : engine::ComponentT<Counter> {
        int calls = 0;
        void Hit() { ++calls; }
    };
    engine::GameObject* original = world.Create("Relay");
    auto* counter = original->AddComponent<Counter>();
    auto* relay = original->AddComponent<game::ColliderCaller>();
    // Bound as an object plus a member function, which leaves a target that can be redirected to
    // the copy. A lambda's captured pointer would stay on the original.
    relay->m_callback.AddListener(counter, &Counter::Hit);
    engine::GameObject* copy = world.scene().Instantiate(original);
    copy->GetComponent<game::ColliderCaller>()->m_callback.Invoke();
    EXPECT_EQ(copy->GetComponent<Counter>()->calls, 1);
    EXPECT_EQ(counter->calls, 0);
}

TEST_F(PickupsTest, RelayReactsToRealContactsThroughPhysics) {
    auto* relay = Place("TriggerRelay")->GetComponent<game::ColliderCaller>();
    int entered = 0;
    relay->m_callback.AddListener([&] { ++entered; });
    engine::GameObject* runner = world.Create("Runner");
    runner->tag = "Player";
    runner->transform()->SetPosition({0.f, 1.f, -5.f});
    runner->AddComponent<engine::Rigidbody>();
    runner->AddComponent<engine::BoxCollider>();
    world.PhysicsSteps(2);
    EXPECT_EQ(entered, 0);
    runner->transform()->SetPosition({0.f, 1.f, 0.f});
    // The runner stays inside for several steps, yet entering must be reported once.
    world.PhysicsSteps(3);
    EXPECT_EQ(entered, 1);
}

TEST_F(PickupsTest, CoinIconRemovesItselfAndStripesScroll) {
    engine::Ref<engine::GameObject> icon(Place("CoinIcon"));
    auto* stripes = Place("ScrollingStripes")->GetComponent<game::ScrollTexture>();
    stripes->scrollSpeed = 0.25f;
    world.Seconds(2.0);
    const float t = engine::Time::time();
    // The offset is compared with the clock's own reading, since whole frames need not add up to
    // exactly 2 s. At about 2 s it is near 2 * 0.25 = 0.5.
    EXPECT_NEAR(stripes->rend->material()->GetTextureOffset("_MainTex").x, t * 0.25f, 1e-4f);
    // The icon has lived 2.0 + 1.9 = 3.9 s here and 4.1 s after the next wait, so it must vanish
    // in between.
    world.Seconds(1.9);
    EXPECT_TRUE(icon);
    world.Seconds(0.2);
    EXPECT_FALSE(icon);
}

}  // namespace
