// The contact table: every first-touch, continued-touch and separation row by tag, the fever case,
// ignored tags, and the lane-barrier limits.
#include <functional>

#include "game/core/level_definer.h"
#include "game/level_end/end_platform.h"
#include "game/track/death_skull.h"
#include "game/track/followers.h"
#include "game/track/bridge.h"
#include "game/track/cars_obstacle.h"
#include "game/track/jump_pads.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "game/track/pickups.h"
#include "game/track/pools.h"
#include "game/track/red_zone.h"
#include "game/track/roadside_machines.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::AnimState;
using game::Character;

class RecordingHud : public engine::ComponentT<RecordingHud>, public game::HudPort {
public:
    // The texts in the order they were shown, so a test can compare the whole list and also catch
    // an extra message.
    std::vector<std::string> messages;
    void UpdateProgressBarFill(float) override {}
    void UpdateProgressBarScore(int) override {}
    void UpdateProgressBarLevel(int) override {}
    void ShowMessage(const std::string& text, float, uint32_t, float) override { messages.push_back(text); }
    void SetProgressBarActiveState(bool) override {}
    void SetProgressBarVisibilty(bool) override {}
    void ShowWheelOfFortune(bool) override {}
};

// Helpers are public so the row bodies of the contact table can use them.
class SensorTest : public runner_test::RunnerTest {
public:
    // The two ages are kept apart on purpose: effects on both runners give different results, and
    // a subtraction can floor one at 0 while the other stays above it.
    SensorTest() {
        front = Running(300);
        follower = Spawn(100);
        world.Frame();
        follower->StartRunning();
        // The sensor is the front runner's own. Contacts that should reach the follower have to be
        // passed on from there.
        sensor = front->GetComponentInChildren<game::CharacterSensor>();
        gm->characterTemplates = {engine::Templates::Get("RunnerBoy")};
    }

    // A copy of a template far down the track, with its start hooks run.
    engine::GameObject* Place(const std::string& name) {
        // At z 300 the element is far from both runners, so its contacts come from the test's own
        // calls and not from the runners reaching it.
        engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get(name), {0.f, 0.f, 300.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        world.Frame();
        return g;
    }
    // A bare tagged volume.
    engine::Collider* Volume(const std::string& tag, glm::vec3 pos = {0.f, 0.f, 300.f}) {
        engine::GameObject* g = world.Create(tag);
        // The tag selects the handler; the object carries no game component, so a row that needs
        // one uses Place or adds it itself.
        g->tag = tag;
        g->transform()->SetPosition(pos);
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        return box;
    }
    game::ObstacleRow* GateRow() { return Place("GateRow")->GetComponent<game::ObstacleRow>(); }
    // These three stand in for the physics callbacks. They act at once, so a check right after
    // them sees the handler's direct effects, while tweens and destruction still need the world to
    // advance.
    void Enter(engine::Collider* c) { sensor->OnTriggerEnter(c); }
    void Stay(engine::Collider* c) { sensor->OnTriggerStay(c); }
    void Exit(engine::Collider* c) { sensor->OnTriggerExit(c); }
    // A level whose first end platform is the stairs one (or none).
    void EndPlatform(bool stairs) {
        auto* level = world.Create("Level")->AddComponent<game::LevelDefiner>();
        level->endPlatform1 = world.Create("EndPlatform");
        // The stairs variant is told by this object being active, not by a flag on the level.
        level->endPlatform1->SetActive(stairs);
        gm->spawnedLevel = level;
    }

    Character* front = nullptr;
    Character* follower = nullptr;
    game::CharacterSensor* sensor = nullptr;
};

// ---- first touch ----

struct Row {
    const char* name;
    // The body gets the running test as an argument, which is how a plain function reaches the
    // fixture's runners and helpers.
    std::function<void(SensorTest&)> run;
};

// The bodies are static so that their addresses fit into the table below. An EXPECT in a body
// counts against the row being run, and an ASSERT leaves only the body.
struct RowBodies {
    static void ClockGateWithBarrierWaits(SensorTest& t) {
        game::ObstacleRow* row = t.GateRow();
        // The barrier is still up, so the touch holds the runner at this gate and leaves the row
        // standing.
        t.Enter(row->obstacles[2]->trigger());
        EXPECT_TRUE(t.front->timeTicking);
        EXPECT_EQ(t.front->State<game::GateRunner>().currentObstacle, row->obstacles[2]);
        EXPECT_TRUE(row->obstacles[2]->isActive);
        EXPECT_FALSE(row->alreadyDeactivated);
    }
    static void ClockGateWithoutBarrierReleasesAndLowersRow(SensorTest& t) {
        game::ObstacleRow* row = t.GateRow();
        // The runner is put on hold at the gate first; otherwise timeTicking would be false from
        // the start and the release would not show.
        game::GateRunner::EnterObstacle(*t.front, row->obstacles[0]);
        row->obstacles[0]->barrier->SetActive(false);
        t.Enter(row->obstacles[0]->trigger());
        EXPECT_FALSE(t.front->timeTicking);
        EXPECT_TRUE(row->alreadyDeactivated);
    }
    static void ClockGateDuringFeverKeepsRowUp(SensorTest& t) {
        game::ObstacleRow* row = t.GateRow();
        // Same lowered barrier as in the release case, but with the fever routine marked as
        // running the contact must not lower the row.
        t.front->State<game::GateRunner>().feverOn = true;
        row->obstacles[0]->barrier->SetActive(false);
        t.Enter(row->obstacles[0]->trigger());
        EXPECT_FALSE(row->alreadyDeactivated);
    }
    static void VerticalWallIsLeftToClimbing(SensorTest& t) {
        game::ABTestingManager::currentConfig.obstaclesConfig = {true, true};  // walls take precedence
        game::ObstacleRow* row = t.GateRow();
        // With walls in force and the barrier up, the sensor neither stops the runner nor lowers
        // the row.
        t.Enter(row->obstacles[0]->trigger());
        EXPECT_FALSE(row->alreadyDeactivated);
        EXPECT_FALSE(t.front->timeTicking);
        row->obstacles[1]->barrier->SetActive(false);
        // The second gate's barrier is down, so this touch lowers the row although walls are still
        // switched on.
        t.Enter(row->obstacles[1]->trigger());
        EXPECT_TRUE(row->alreadyDeactivated);
    }
    static void FixedStairsAreLeftToClimbing(SensorTest& t) {
        // Set before the row is placed, so that the gates come up with their stairs showing; the
        // assert below confirms it.
        game::ABTestingManager::currentConfig.obstaclesConfig = {false, true};
        game::ObstacleRow* row = t.GateRow();
        ASSERT_TRUE(row->obstacles[0]->stairs->activeSelf());
        t.Enter(row->obstacles[0]->trigger());
        EXPECT_FALSE(row->alreadyDeactivated);
        // With the stairs hidden, the same gate under the same settings lowers the row, so it is
        // the visible stairs that hold the contact back.
        row->obstacles[0]->stairs->SetActive(false);
        t.Enter(row->obstacles[0]->trigger());
        EXPECT_TRUE(row->alreadyDeactivated);
    }
    static void PortalAgesEveryRunner(SensorTest& t) {
        auto* row = t.Place("PortalRow")->GetComponent<game::ObstaclePortalRow>();
        // Which side is the good one can differ, so the test looks it up and takes the other
        // portal; coins must then stay at 0.
        game::ObstaclePortal* wrong = row->m_obstaclePortalLeft->m_isRight ? row->m_obstaclePortalRight : row->m_obstaclePortalLeft;
        t.Enter(wrong->m_boxCollider);
        EXPECT_EQ(t.front->ageMonths, 300 + wrong->m_ageAmount);
        EXPECT_EQ(t.follower->ageMonths, 100 + wrong->m_ageAmount);
        EXPECT_EQ(t.gm->currentCoins, 0) << "only the good side pays";
        // The lowering of the portal row is read after a short wait, while the ages change with
        // the contact itself.
        t.world.Seconds(0.1);
        EXPECT_TRUE(row->alreadyDeactivated);
        EXPECT_FALSE(t.front->timeTicking);
    }
    static void PortalNeverTakesARunnerBelowZeroMonths(SensorTest& t) {
        auto* row = t.Place("PortalRow")->GetComponent<game::ObstaclePortalRow>();
        game::ObstaclePortal* portal = row->m_obstaclePortalLeft;
        // Set by hand so that one runner stays above the floor and the other falls through it: 300
        // - 120 is 180, while 48 - 120 would be -72 and becomes 0.
        portal->m_ageAmount = -120;
        t.follower->ageMonths = 48;
        t.Enter(portal->m_boxCollider);
        EXPECT_EQ(t.front->ageMonths, 180);
        EXPECT_EQ(t.follower->ageMonths, 0) << "floored as pills and pools are";
    }
    static void TransparentLowersTheRow(SensorTest& t) {
        game::ObstacleRow* row = t.GateRow();
        t.Enter(row->transparencyCollider->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(row->alreadyDeactivated);
    }
    static void LaneBarrierNarrowsOneEdge(SensorTest& t) {
        engine::Collider* c = t.Volume("LaneBarrier");
        // The runner at x 0 is left of a barrier at 1 with width 0.2, so its right limit becomes 1
        // - 1.5 x 0.2 = 0.7.
        c->transform()->SetLocalPosition({1.f, 0.f, 300.f});
        c->transform()->SetLocalScale({0.2f, 1.f, 1.f});
        t.front->edgeValueMax = 5.f;  // stale: the first touch writes only the runner's side
        t.Enter(c);
        EXPECT_FLOAT_EQ(t.front->edgeValueMax, 0.7f);
        EXPECT_FLOAT_EQ(t.front->edgeValueMin, t.front->edgeValueMinOg);
    }
    static void SkullKillsAndThePickupHappensOnce(SensorTest& t) {
        auto* skull = t.Place("DeathSkull")->GetComponent<game::DeathSkull>();
        t.Enter(skull->skull->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(skull->pickedUp);
        EXPECT_FALSE(skull->skull->activeSelf());
        EXPECT_TRUE(t.front->isDead);
        // The front runner's death leaves the follower to lead at once. The counts below show one
        // sound and one vibration for the contact.
        EXPECT_TRUE(t.follower->frontRunner);
        EXPECT_EQ(engine::Audio::PlayCount("death_skull"), 1);
        EXPECT_EQ(game::VibrationManager::pulseCount(), 1);
    }
    static void CarStopsAndKills(SensorTest& t) {
        auto* cars = t.Place("CarsObstacle")->GetComponent<game::CarsObstacle>();
        // The contact is with the second car's own collider, so that car stops and the first one
        // keeps its state.
        t.Enter(cars->car2bc);
        EXPECT_TRUE(cars->stopped2);
        EXPECT_FALSE(cars->stopped1);
        EXPECT_TRUE(t.front->isDead);
        EXPECT_TRUE(t.front->activeAnim->GetBool("Die2"));
    }
    static void RoadEndStopsAllCars(SensorTest& t) {
        auto* cars = t.Place("CarsObstacle")->GetComponent<game::CarsObstacle>();
        // This is the collider on the obstacle's root, not on a car. It ends the traffic and hides
        // both cars without harming the runner.
        t.Enter(cars->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(cars->stopEverything);
        EXPECT_FALSE(cars->car1->activeSelf() || cars->car2->activeSelf());
        EXPECT_FALSE(t.front->isDead);
    }
    static void PillMakesEveryRunnerYounger(SensorTest& t) {
        auto* pill = t.Place("Pill")->GetComponent<game::HealthPickup>();
        // 150 months is enough for both outcomes: 300 - 150 leaves 150, and 100 - 150 stops at 0.
        pill->amount = 150;
        t.Enter(pill->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(pill->pickedUp);
        EXPECT_EQ(t.front->ageMonths, 150);
        EXPECT_EQ(t.follower->ageMonths, 0) << "never below 0";
        EXPECT_EQ(engine::Audio::PlayCount("health_pickup"), 1);
    }
    static void HeartTweensEveryRunnerToZero(SensorTest& t) {
        auto* heart = t.Place("Heart")->GetComponent<game::HealthPickup>();
        t.Enter(heart->GetComponent<engine::BoxCollider>());
        // The ages run down over time. At 0.6 s the front runner is still above 0, and by 1.4 s
        // both have arrived there.
        t.world.Seconds(0.6);
        EXPECT_GT(t.front->ageMonths, 0);
        t.world.Seconds(0.8);
        EXPECT_EQ(t.front->ageMonths, 0);
        EXPECT_EQ(t.follower->ageMonths, 0);
    }
    static void CashScores(SensorTest& t) {
        auto* cash = t.Place("Cash")->GetComponent<game::Cash>();
        t.Enter(cash->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(cash->pickedUp);
        EXPECT_EQ(t.gm->currentCoins, 10);
        EXPECT_EQ(engine::Audio::PlayCount("cash_pickup"), 1);
    }
    static void PoolsByTag(SensorTest& t) {
        struct Case { const char* tag; bool heal, death, run; };
        // The tag's first part picks healing or death; the Run ending adds inRunPool without
        // changing that kind.
        for (const Case& c : {Case{"HealPool", true, false, false}, Case{"DeathPool", false, true, false},
                              Case{"HealPoolRun", true, false, true}, Case{"DeathPoolRun", false, true, true}}) {
            engine::Collider* v = t.Volume(c.tag);
            t.Enter(v);
            EXPECT_EQ(t.front->State<game::PoolWade>().inHealPool, c.heal) << c.tag;
            EXPECT_EQ(t.front->State<game::PoolWade>().inDeathPool, c.death) << c.tag;
            EXPECT_EQ(t.front->State<game::PoolWade>().inRunPool, c.run) << c.tag;
            EXPECT_EQ(t.follower->currentAnimation, AnimState::Walk) << c.tag;
            // The pool is left before the next tag is tried, because a runner already in a pool
            // keeps its first kind.
            t.Exit(v);
            EXPECT_FALSE(t.front->State<game::PoolWade>().inHealPool || t.front->State<game::PoolWade>().inDeathPool || t.front->State<game::PoolWade>().inRunPool) << c.tag;
        }
    }
    static void CheckpointRecordsReviveDataOnce(SensorTest& t) {
        auto* flag = t.Place("Checkpoint")->GetComponent<game::FlagCheckpoint>();
        t.front->distanceTravelled = 42.f;
        t.gm->currentCoins = 70;
        t.Enter(flag->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(flag->activated);
        EXPECT_FLOAT_EQ(t.gm->m_reviveDistance, 42.f);
        EXPECT_EQ(t.gm->m_reviveAge, 300);
        EXPECT_EQ(t.gm->m_reviveCoins, 70);
        // The runner moves on to 50 before the second contact, so a flag that recorded again would
        // overwrite the 42 and be caught.
        t.front->distanceTravelled = 50.f;
        t.Stay(flag->GetComponent<engine::BoxCollider>());
        EXPECT_FLOAT_EQ(t.gm->m_reviveDistance, 42.f);
    }
    static void FirstEndStepWalks(SensorTest& t) {
        t.EndPlatform(false);
        // speedEnd is set on the front runner, and the follower is expected to get the same 3, so
        // the leader's value applies to the whole line.
        t.front->speedEnd = 3.f;
        t.Enter(t.Volume("x1"));
        for (Character* c : {t.front, t.follower}) {
            EXPECT_TRUE(c->State<game::EndRun>().inEnd);
            EXPECT_EQ(c->currentAnimation, AnimState::Walk);
            EXPECT_FLOAT_EQ(c->speedForward, 3.f);
        }
        EXPECT_FALSE(t.front->State<game::EndRun>().endStairs);
        EXPECT_FLOAT_EQ(t.gm->currentMultiplier, 1.f);
        // The clock needs time to act; within 0.1 s the front runner must be older than its 300
        // months.
        t.world.Seconds(0.1);
        EXPECT_GT(t.front->ageMonths, 300) << "the end-section clock ages the runners";
    }
    static void FirstEndStepClimbsStairs(SensorTest& t) {
        t.EndPlatform(true);
        t.Enter(t.Volume("x1"));
        EXPECT_EQ(t.follower->currentAnimation, AnimState::Climb);
        // The follower climbs at 1.55 like the line it is in, but the endStairs flag is raised on
        // the front runner alone.
        EXPECT_FLOAT_EQ(t.follower->speedForward, 1.55f);
        EXPECT_TRUE(t.front->State<game::EndRun>().endStairs);
        EXPECT_FALSE(t.follower->State<game::EndRun>().endStairs);
    }
    static void LaterEndStepsOverwriteTheMultiplier(SensorTest& t) {
        struct Case { const char* tag; float multiplier; };
        // Step N gives 1 + (N - 1) / 10, so x5 gives 1.4. The steps come out of order: x3 after x5
        // must lower the value to 1.2, which keeping the highest or adding up would not do.
        for (const Case& c : {Case{"x2", 1.1f}, Case{"x5", 1.4f}, Case{"x3", 1.2f}, Case{"x6", 1.5f}, Case{"x4", 1.3f}}) {
            t.Enter(t.Volume(c.tag));
            EXPECT_FLOAT_EQ(t.gm->currentMultiplier, c.multiplier) << c.tag;
        }
    }
    static void CashGrabEndsTheSteps(SensorTest& t) {
        t.EndPlatform(false);
        // The first step starts the ageing clock. Without it the age below would stay put whether
        // or not CashGrab stopped anything.
        t.Enter(t.Volume("x1"));
        t.Enter(t.Volume("CashGrab"));
        EXPECT_FLOAT_EQ(t.gm->currentMultiplier, 2.f);
        const int age = t.front->ageMonths;
        // The first-step case sees ageing within 0.1 s, so no change over 0.2 s means that the
        // clock has stopped.
        t.world.Seconds(0.2);
        EXPECT_EQ(t.front->ageMonths, age) << "the end-section clock stopped";
        EXPECT_FLOAT_EQ(t.follower->speedForward, t.front->speedOg);
        EXPECT_FALSE(t.follower->locked);
    }
    static void FinishSeatsEveryRunnerAndCompletes(SensorTest& t) {
        t.Enter(t.Volume("Finish"));
        // Both runners must have left the line-following behaviour, and the run is over as soon as
        // the contact returns.
        EXPECT_TRUE(t.front->m_stopFollowing);
        EXPECT_TRUE(t.follower->m_stopFollowing);
        EXPECT_FALSE(t.gm->gameStarted);
    }
    static void WheelStopsTheRun(SensorTest& t) {
        engine::Collider* c = t.Volume("Wheel");
        t.Enter(c);
        // The wheel's collider is switched off by the contact. The front runner is stopped and
        // locked, and the follower goes to Idle.
        EXPECT_FALSE(c->enabled());
        EXPECT_FLOAT_EQ(t.front->speedForward, 0.f);
        EXPECT_TRUE(t.front->locked);
        EXPECT_TRUE(t.front->State<game::EndRun>().inEnd);
        EXPECT_EQ(t.follower->currentAnimation, AnimState::Idle);
    }
    static void PartnerAddsOneBaby(SensorTest& t) {
        auto* partner = t.Place("LOLPickup")->GetComponent<game::LOLPickup>();
        engine::Collider* c = partner->GetComponent<engine::BoxCollider>();
        t.gm->character = t.front;  // older than 125 months
        t.Enter(c);
        // The second touch must change nothing: the stack stays at three and does not grow to
        // four.
        t.Enter(c);
        ASSERT_EQ(t.gm->runnerStack.size(), 3u);
        EXPECT_EQ(t.gm->runnerStack[2]->ageMonths, 125);
        EXPECT_TRUE(partner->pickedUp);
        EXPECT_TRUE(partner->m_messageParent->activeSelf());
        EXPECT_EQ(partner->m_messageText->text, "Congrats it's a Boy!");
    }
    static void WaitingBabyJoinsAtTheEnd(SensorTest& t) {
        // Spawned without joining the stack, as a waiting baby is, so the contact has to add it
        // and set its index.
        Character* baby = t.Spawn(76, false);
        // Zero here and 777 below are values the baby could not share with the leader by accident,
        // so equality afterwards shows they were taken over.
        baby->speedOg = 0.f;
        t.front->m_maxAge = 777;
        t.Enter(baby->boxVolume());
        ASSERT_EQ(t.gm->runnerStack.size(), 3u);
        EXPECT_EQ(t.gm->runnerStack[2], baby);
        EXPECT_EQ(baby->runnerStackIndex, 2);
        EXPECT_TRUE(baby->startedRunning);
        EXPECT_FLOAT_EQ(baby->speedOg, t.front->speedOg);
        EXPECT_EQ(baby->m_maxAge, 777);
        EXPECT_EQ(baby->ageMonths, 76) << "keeps its own age";
        t.Enter(t.follower->boxVolume());  // a runner already running is ignored
        EXPECT_EQ(t.gm->runnerStack.size(), 3u);
    }
    static void MachinesStopTheRunner(SensorTest& t) {
        auto* atm = t.Place("ATM")->GetComponent<game::ATMScript>();
        // The machine is destroyed at the end of this case, and the reference is what can still be
        // asked then whether it exists.
        engine::Ref<game::ATMScript> atmRef(atm);
        t.Enter(atm->m_boxCollider);
        EXPECT_TRUE(t.front->timeTicking);
        EXPECT_FALSE(t.front->labelObject->activeSelf());
        EXPECT_EQ(t.follower->currentAnimation, AnimState::Wait);
        EXPECT_TRUE(atm->alreadyStarted) << "the bar fills";
        // A continued touch between entry and exit must not upset the stop; the exit after it
        // still releases the runner.
        t.Stay(atm->m_boxCollider);
        t.Exit(atm->m_boxCollider);
        EXPECT_FALSE(t.front->timeTicking);
        EXPECT_TRUE(t.front->labelObject->activeSelf());
        EXPECT_FALSE(atm->alreadyStarted) << "the bar stopped";
        auto* dispenser = t.Place("ItemDispenser")->GetComponent<game::ItemDispenser>();
        engine::Ref<game::ItemDispenser> dispenserRef(dispenser);
        t.Enter(dispenser->m_boxCollider);
        EXPECT_TRUE(dispenser->m_isActive);
        t.Exit(dispenser->m_boxCollider);
        EXPECT_FALSE(t.front->timeTicking);
        // Both machines have a child called Past with its own collider, and touching that one
        // removes the machine.
        for (engine::Component* machine : std::initializer_list<engine::Component*>{atm, dispenser}) {
            engine::Transform* past = machine->transform()->Find("Past");
            ASSERT_TRUE(past);
            t.Enter(past->gameObject()->GetComponent<engine::BoxCollider>());
        }
        // The references are checked after a frame, which gives the destruction time to take
        // effect.
        t.world.Frame();
        EXPECT_FALSE(atmRef);
        EXPECT_FALSE(dispenserRef);
    }
    static void EndSectionStartsTheClockOnlyWhenFirst(SensorTest& t) {
        struct Case { bool first; float multiplier; };
        // The section that is not first has to come first here: inEnd stays set on the runner once
        // raised, so the other order would break the false check.
        for (const Case& c : {Case{false, 1.2f}, Case{true, 1.3f}}) {
            engine::Collider* v = t.Volume("EndSection");
            auto* section = v->gameObject()->AddComponent<game::EndSection>();
            section->isFirst = c.first;
            section->m_multiplierValue = c.multiplier;
            section->m_boxCollider = v->gameObject()->GetComponent<engine::BoxCollider>();
            t.Enter(v);
            EXPECT_EQ(t.follower->State<game::EndRun>().inEnd, c.first);
            EXPECT_FLOAT_EQ(t.gm->currentMultiplier, c.multiplier);
            EXPECT_FALSE(section->m_boxCollider->enabled()) << "the confetti fired";
        }
    }
    static void BridgesAndJumpSections(SensorTest& t) {
        auto* bridge = t.Place("Bridge")->GetComponent<game::Bridge>();
        // The bridge reacts to its button, a separate object with its own collider; walking on and
        // off it is covered by the plain tagged volumes below.
        t.Enter(bridge->m_button->GetComponent<engine::BoxCollider>());
        EXPECT_TRUE(bridge->activated());
        t.Enter(t.Volume("BridgeEnter"));
        // Both flags are read together, since the contact of the front runner has to reach the
        // follower as well.
        EXPECT_TRUE(t.front->State<game::BridgeWalk>().isOnBridge && t.follower->State<game::BridgeWalk>().isOnBridge);
        t.Enter(t.Volume("BridgeExit"));
        EXPECT_FALSE(t.front->State<game::BridgeWalk>().isOnBridge || t.follower->State<game::BridgeWalk>().isOnBridge);
        t.Enter(t.Volume("JumpEnter"));
        // Entering raises two flags on the follower. Leaving is checked on jumpingMode and on the
        // return to the Run animation.
        EXPECT_TRUE(t.follower->State<game::JumpRun>().jumpingMode && t.follower->State<game::JumpRun>().jumpingModeCheckGround);
        t.Enter(t.Volume("JumpExit"));
        EXPECT_FALSE(t.follower->State<game::JumpRun>().jumpingMode);
        EXPECT_EQ(t.follower->currentAnimation, AnimState::Run);
    }
    static void PotholeFalls(SensorTest& t) {
        // A fall is a death like the others for the line: the follower leads straight after the
        // contact.
        t.Enter(t.Volume("Pothole"));
        EXPECT_TRUE(t.front->isDead);
        EXPECT_TRUE(t.follower->frontRunner);
    }
    static void OtherTagsAreIgnored(SensorTest& t) {
        // Near misses of real tags: different case, a trailing space, and step numbers just
        // outside x1 to x6. The match has to be exact, so coins, following and multiplier stay
        // untouched.
        for (const char* tag : {"Untagged", "obstacle", "CASH", "x7", "x0", "Finish "}) t.Enter(t.Volume(tag));
        EXPECT_EQ(t.gm->currentCoins, 0);
        EXPECT_FALSE(t.front->m_stopFollowing);
        EXPECT_FLOAT_EQ(t.gm->currentMultiplier, 0.f);
    }
    static void NothingBeforeTheRunnerStarts(SensorTest& t) {
        // Spawned outside the stack and not started. The contact goes through this runner's own
        // sensor, since the front runner's sensor would act on Finish.
        Character* idle = t.Spawn(100, false);
        t.world.Frame();
        idle->GetComponentInChildren<game::CharacterSensor>()->OnTriggerEnter(t.Volume("Finish"));
        EXPECT_TRUE(t.gm->gameStarted);
        EXPECT_FALSE(t.front->m_stopFollowing);
    }
};

// Turns the function's name into the row's name, so the two cannot drift apart when a body is
// renamed.
#define ROW(fn) Row{#fn, &RowBodies::fn}
// A body runs only if it is listed here; one added to the struct alone compiles and is skipped
// without notice.
const Row kEnterRows[] = {
    ROW(ClockGateWithBarrierWaits),  ROW(ClockGateWithoutBarrierReleasesAndLowersRow), ROW(ClockGateDuringFeverKeepsRowUp),
    ROW(VerticalWallIsLeftToClimbing), ROW(FixedStairsAreLeftToClimbing),             ROW(PortalAgesEveryRunner),
    ROW(PortalNeverTakesARunnerBelowZeroMonths), ROW(TransparentLowersTheRow),       ROW(LaneBarrierNarrowsOneEdge),
    ROW(SkullKillsAndThePickupHappensOnce),
    ROW(CarStopsAndKills),           ROW(RoadEndStopsAllCars),                         ROW(PillMakesEveryRunnerYounger),
    ROW(HeartTweensEveryRunnerToZero), ROW(CashScores),                                ROW(PoolsByTag),
    ROW(CheckpointRecordsReviveDataOnce), ROW(FirstEndStepWalks),                      ROW(FirstEndStepClimbsStairs),
    ROW(LaterEndStepsOverwriteTheMultiplier), ROW(CashGrabEndsTheSteps),               ROW(FinishSeatsEveryRunnerAndCompletes),
    ROW(WheelStopsTheRun),           ROW(PartnerAddsOneBaby),                          ROW(WaitingBabyJoinsAtTheEnd),
    ROW(MachinesStopTheRunner),      ROW(EndSectionStartsTheClockOnlyWhenFirst),       ROW(BridgesAndJumpSections),
    ROW(PotholeFalls),               ROW(OtherTagsAreIgnored),                         ROW(NothingBeforeTheRunnerStarts),
};
#undef ROW

// Combines the fixture with a row as its parameter. GoogleTest builds a new object for each row,
// so no row sees the runners another has changed.
class Dispatch : public SensorTest, public ::testing::WithParamInterface<Row> {};

TEST_P(Dispatch, Row) { GetParam().run(*this); }

// Uses the function name as the test's suffix in place of an index. GoogleTest accepts letters,
// digits and underscores there and wants the names unique, which function names of one struct are.
INSTANTIATE_TEST_SUITE_P(Contacts, Dispatch, ::testing::ValuesIn(kEnterRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ---- continued touch and separation ----

TEST_F(SensorTest, StayingAtAGateWhoseBarrierWentDownReleasesTheRunner) {
    game::ObstacleRow* row = GateRow();
    engine::Collider* v = row->obstacles[0]->trigger();
    Stay(v);
    EXPECT_TRUE(front->timeTicking) << "stay acts as first touch";
    // The same touch now finds the barrier down, so a runner who was held is let go without
    // leaving the volume first.
    row->obstacles[0]->barrier->SetActive(false);
    Stay(v);
    EXPECT_FALSE(front->timeTicking);
    EXPECT_TRUE(row->alreadyDeactivated);
}

TEST_F(SensorTest, LeavingAClockGateReleasesOnlyClockGates) {
    struct Case { bool vertical, stairs, released; };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        // The hold is set up under plain clock-gate settings in all three cases; the case's own
        // settings come in just before the exit, so the difference lies in the exit alone.
        game::ABTestingManager::currentConfig.obstaclesConfig = {false, false};
        game::ObstacleRow* row = GateRow();
        // A case that does not release leaves the runner held, so the flag is cleared before the
        // next one enters its gate.
        front->timeTicking = false;
        game::GateRunner::EnterObstacle(*front, row->obstacles[0]);
        game::ABTestingManager::currentConfig.obstaclesConfig = {c.vertical, c.stairs};
        Exit(row->obstacles[0]->trigger());
        // Read as "released equals expected": only the row with both switches off lets the runner
        // go on leaving.
        EXPECT_EQ(!front->timeTicking, c.released) << c.vertical << c.stairs;
    }
}

TEST_F(SensorTest, StayingInAPoolKeepsItsFirstKindAndLeavingOnceEndsIt) {
    engine::Collider* pool = Volume("DeathPoolRun");
    Enter(pool);
    // A second pool of the other kind touches the runner while it wades. The runner must stay in
    // the death pool and not take on healing.
    Stay(Volume("HealPool"));
    Stay(pool);
    EXPECT_TRUE(front->State<game::PoolWade>().inDeathPool && front->State<game::PoolWade>().inRunPool);
    EXPECT_FALSE(front->State<game::PoolWade>().inHealPool);
    Exit(pool);
    EXPECT_FALSE(front->State<game::PoolWade>().inDeathPool);
    // Speed comes back gradually after the exit and has reached speedOg within 0.7 s.
    world.Seconds(0.7);
    EXPECT_FLOAT_EQ(front->speedForward, front->speedOg);
}

TEST_F(SensorTest, LaneBarrierStayRestoresTheOtherEdgeAndExitRestoresBoth) {
    engine::Collider* c = Volume("LaneBarrier");
    c->transform()->SetLocalPosition({-1.f, 0.f, 300.f});
    c->transform()->SetLocalScale({0.2f, 1.f, 1.f});
    // A leftover limit on the right, as from an earlier barrier, which the continued touch must
    // put back to its original value.
    front->edgeValueMax = 0.3f;
    Stay(c);  // the runner (x 0) is right of the barrier
    // The barrier at -1 with width 0.2 moves the left limit to -1 + 1.5 x 0.2 = -0.7.
    EXPECT_FLOAT_EQ(front->edgeValueMin, -0.7f);
    EXPECT_FLOAT_EQ(front->edgeValueMax, front->edgeValueMaxOg);
    front->locked = true;  // a locked runner's edges are left alone
    // A value no barrier here would produce, so a write during the lock would show.
    front->edgeValueMin = -2.f;
    Stay(c);
    EXPECT_FLOAT_EQ(front->edgeValueMin, -2.f);
    // The front runner is still locked at this point, yet leaving restores its edges, and the
    // follower's too.
    Exit(c);
    for (Character* r : {front, follower}) {
        EXPECT_FLOAT_EQ(r->edgeValueMin, r->edgeValueMinOg);
        EXPECT_FLOAT_EQ(r->edgeValueMax, r->edgeValueMaxOg);
    }
}

TEST(LaneLimits, OnlyTheRunnersSideMoves) {
    struct Case { float r, b, w, min, max; };
    const Case cases[] = {
        {1.f, 0.5f, 0.2f, 1.0f, 9.f},    // right of a barrier right of centre: b + 2.5 w
        {0.f, -1.f, 0.2f, -0.7f, 9.f},   // right of a barrier left of centre: b + 1.5 w
        {-2.f, -1.f, 0.2f, -9.f, -1.5f}, // left of a barrier left of centre: b - 2.5 w
        {0.f, 1.f, 0.2f, -9.f, 0.7f},    // left of a barrier right of centre: b - 1.5 w
        {0.5f, 0.5f, 0.2f, 1.0f, 9.f},   // level with it counts as the right side
    };
    for (const Case& c : cases) {
        // The starting limits of -9 and 9 lie far outside the results, so an untouched side is
        // easy to recognise. In the first row 0.5 + 2.5 x 0.2 moves the lower limit to 1.0 and the
        // upper stays 9.
        game::LaneLimits l = game::NarrowForLaneBarrier({-9.f, 9.f}, c.r, c.b, c.w);
        EXPECT_FLOAT_EQ(l.min, c.min) << c.r << " " << c.b;
        EXPECT_FLOAT_EQ(l.max, c.max) << c.r << " " << c.b;
    }
}

// ---- registration ----

TEST(ContactTable, EveryListedTagHasAFirstTouchHandler) {
    // A listed tag without one means an element's registration never ran.
    for (const auto& row : game::ContactTable::Get().Rows()) EXPECT_TRUE(row.handlers.enter) << row.tag;
}

TEST_F(SensorTest, ANewElementRegistersItsOwnTagWithoutTheRunner) {
    // Static, so that the handler can reach it without a capture. It is set to 0 below because a
    // static keeps its value if the test is repeated in one process.
    static int touches;
    touches = 0;
    game::ContactTable& table = game::ContactTable::Get();
    // Only the first-touch handler is given, so the later stay and exit on this tag have nothing
    // to run. The table is a shared singleton, so the entry outlasts this test.
    table.Register("Trampoline", {.enter = [](const game::Contact& c) { touches += c.front->ageMonths; }});
    EXPECT_EQ(table.Rows().back().tag, "Trampoline") << "after the listed tags";
    engine::Collider* v = Volume("Trampoline");
    Enter(v);
    Stay(v);
    Exit(v);
    // Adding the age tells who was touched as well as how often: one touch by the front runner
    // makes 300, a second would make 600, and the follower would add 100.
    EXPECT_EQ(touches, 300) << "first touch only, for the front runner";
    // Registering the same tag again swaps the handler. If the old one were still called, the sum
    // would rise to 600.
    table.Register("Trampoline", {.enter = [](const game::Contact&) {}});
    Enter(v);
    EXPECT_EQ(touches, 300) << "a replaced registration";
}

// ---- the fever routine ----

TEST_F(SensorTest, AFeveredRunnerBreaksTheGateInsteadOfWaiting) {
    auto* hud = world.Create("Hud")->AddComponent<RecordingHud>();
    // isFevered marks the runner as ready; feverOn goes up when the gate is touched and the
    // routine begins. Both are down again at the end.
    front->State<game::GateRunner>().isFevered = true;
    game::ObstacleRow* row = GateRow();
    game::Obstacle* gate = row->obstacles[1];
    // Chosen by the test so that the credit can be recognised: breaking the gate pays 40 coins.
    gate->startTime = 40;
    Enter(gate->trigger());
    EXPECT_TRUE(front->State<game::GateRunner>().feverOn);
    EXPECT_FALSE(gate->isActive) << "no clock";
    EXPECT_EQ(hud->messages, std::vector<std::string>{"LIFE HACK"});
    // Time since the touch: at 1.0 s the runner is still locked, by 1.4 s the gate is broken and
    // paid for, and by 1.7 s the routine has ended and the runner is free.
    world.Seconds(1.0);
    EXPECT_TRUE(front->locked);
    // Outside the fever, a lowered barrier would make this touch lower the row; during the routine
    // it must not.
    gate->barrier->SetActive(false);
    Enter(gate->trigger());  // a contact during the routine releases nothing
    EXPECT_FALSE(row->alreadyDeactivated);
    world.Seconds(0.4);
    EXPECT_TRUE(gate->isDestroyed);
    EXPECT_EQ(gm->currentCoins, 40) << "the gate's time is credited";
    world.Seconds(0.3);
    EXPECT_FALSE(front->State<game::GateRunner>().feverOn);
    EXPECT_FALSE(front->State<game::GateRunner>().isFevered);
    EXPECT_FALSE(front->locked);
    EXPECT_FALSE(front->timeTicking);
    EXPECT_EQ(front->State<game::GateRunner>().currentObstacle, nullptr);
}

}  // namespace
