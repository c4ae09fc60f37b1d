// The road's hazards with real runners on a straight road: road crossings and their cars, jump
// sections, bridges that build themselves, and the red zone's lanes.
#include <algorithm>
#include <cmath>

#include "game/track/bridge.h"
#include "game/track/cars_obstacle.h"
#include "game/track/hazard_settings.h"
#include "game/track/jump_pads.h"
#include "game/track/pickups.h"
#include "game/runner/character_sensor.h"
#include "game/track/red_zone.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;

// Each test here drops a hazard template onto a straight road, puts a real running character near
// it or calls its components directly, steps the shared world frame by frame, and then reads
// component state and the events brinekit recorded. Placing a hazard through the helper already
// steps one frame, which runs its start hooks. Tests that must set fields before those hooks read
// them therefore instantiate the template by hand. Tests that loop over several runners clear the
// runner stack and install a fresh brinekit for each one, so that neither runners nor events carry
// over.
class HazardTest : public runner_test::RunnerTest {
protected:
    // A copy of an element `z` along the road, with its start hooks run.
    engine::GameObject* Place(const std::string& name, float z) {
        // glm::quat takes w first, so 1, 0, 0, 0 is the identity and the element stands unrotated.
        engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get(name), {0.f, 0.f, z}, glm::quat(1.f, 0.f, 0.f, 0.f));
        world.Frame();
        return g;
    }
    // A running front runner at `x` across the road.
    Character* RunnerAt(float x) {
        Character* r = Running(300);
        // The offset goes on rotateY's local x and not on the runner's own transform, from which
        // the tests read only the depth z.
        r->rotateY->SetLocalPositionX(x);
        return r;
    }
    std::vector<std::string> DeathCauses() const {
        std::vector<std::string> out;
        // A finish event without a death_cause, or with one that is not a string, throws here and
        // fails the test. Order and duplicates are kept, so comparing the result with a one-entry
        // list also proves that the run was finished just once.
        for (const auto& e : brinekit->events())
            if (e.name == "game_finish") out.push_back(std::get<std::string>(e.params.at("death_cause")));
        return out;
    }
    // Frames until `done` or `seconds` of simulated time.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = world.scene().time().time + seconds;
        while (!done() && world.scene().time().time < end) world.Frame();
        // Asked once more after the loop, so a condition met by the very last frame still counts
        // and a timeout gives false. A condition with side effects therefore runs one extra time,
        // which matters to callers that add up values inside it.
        return done();
    }
};

// ---- cars ----

TEST_F(HazardTest, CarsDriveOnOppositeLanesAndShowAndHitOnlyBetweenTheMarkers) {
    auto* cars = Place("CarsObstacle", 300.f)->GetComponent<game::CarsObstacle>();
    const game::CarSettings& s = game::HazardSettings::Get().cars;
    EXPECT_GE(cars->moveTime, s.moveTimeMin);
    EXPECT_LE(cars->moveTime, s.moveTimeMax);
    EXPECT_FLOAT_EQ(cars->car1->transform()->localPosition().x, -cars->car2->transform()->localPosition().x);
    EXPECT_FLOAT_EQ(std::fabs(cars->car1->transform()->localPosition().x), 0.9f) << "one lane either side";

    // Collected over the whole loop so the test cannot pass by seeing a car on one side of the
    // rule only.
    bool shown[2] = {false, false}, hidden[2] = {false, false};
    const float startZ = cars->startZ->localPosition().z, endZ = cars->endZ->localPosition().z;
    // One whole pass counted at 60 frames a second, plus ten frames of slack: a moveTime of 3
    // seconds gives 190 frames.
    for (int frame = 0; frame < int(cars->moveTime * 60.f) + 10; ++frame) {
        // A frame applies the rule to where the cars stand, then drives them on.
        const float depth[2] = {cars->car1->transform()->localPosition().z, cars->car2->transform()->localPosition().z};
        world.Frame();
        for (int i = 0; i < 2; ++i) {
            const float z = depth[i];
            // The start marker has the larger z of the two. Both comparisons are strict, so a car
            // standing exactly on a marker counts as outside.
            const bool between = z < startZ && z > endZ;
            // An assertion that ends the test, since one wrong frame would otherwise be repeated
            // as a failure for the rest of the pass.
            ASSERT_EQ((i == 0 ? cars->car1bc : cars->car2bc)->enabled(), between) << "car " << i << " at " << z;
            ASSERT_EQ((i == 0 ? cars->car1mr : cars->car2mr).front()->enabled(), between);
            ASSERT_EQ((i == 0 ? cars->car1Smoke : cars->car2Smoke)->activeSelf(), between);
            (between ? shown : hidden)[i] = true;
        }
    }
    EXPECT_TRUE(shown[0] && shown[1] && hidden[0] && hidden[1]) << "each car comes by once a pass";

    // Exactly at a marker's depth a car is hidden and harmless.
    cars->car1->transform()->SetLocalPositionZ(startZ);
    // Called directly, so the rule meets exactly the depth just set and no other component runs in
    // between.
    cars->Update();
    EXPECT_FALSE(cars->car1bc->enabled());
}

TEST_F(HazardTest, ACarsForecastIsWhereItDrivesAndAStoppedCarStaysWithoutSmoke) {
    auto* cars = Place("CarsObstacle", 300.f)->GetComponent<game::CarsObstacle>();
    glm::vec3 forecast;
    // The second argument is how many seconds ahead to look. The place predicted for 1.5 seconds
    // from now is compared with what a forecast of 0 seconds returns once that time has been
    // driven.
    cars->Forecast(1, 1.5f, &forecast);
    world.Seconds(1.5);
    glm::vec3 now;
    cars->Forecast(1, 0.f, &now);
    EXPECT_NEAR(glm::length(now - forecast), 0.f, 0.15f) << "one frame of driving at most";

    // Into the band, then stopped: shown by the marker rule, never smoking again.
    cars->car2->transform()->SetLocalPositionZ(0.f);
    // Local depth 0 lies between the two markers, which is why the collider is still expected to
    // be enabled a second later: stopping a car ends its driving and its smoke but not its power
    // to hit.
    cars->StopCar(cars->car2);
    cars->StopCar(cars->car1->transform()->GetChild(0)->gameObject());  // not a car: nothing
    EXPECT_FALSE(cars->stopped1);
    world.Seconds(1.0);
    EXPECT_TRUE(cars->stopped2);
    EXPECT_FLOAT_EQ(cars->car2->transform()->localPosition().z, 0.f);
    EXPECT_TRUE(cars->car2bc->enabled());
    EXPECT_FALSE(cars->car2Smoke->activeSelf());

    cars->StopAll();
    world.Seconds(0.5);
    EXPECT_TRUE(cars->stopEverything);
    EXPECT_FALSE(cars->car1->activeSelf() || cars->car2->activeSelf());
    // With everything stopped there is nothing to forecast. The null output shows that the refusal
    // has to come before the result is written.
    EXPECT_FALSE(cars->Forecast(0, 0.f, nullptr));
}

TEST_F(HazardTest, ARunnerStandingInACarsLaneIsHitAndDiesAsACarDeath) {
    Character* r = RunnerAt(0.f);
    r->speedOg = r->speedForward = 0.f;  // waits where it stands, on the road's first lane
    // The two lanes lie at plus and minus kLaneX from the crossing's centre. Moving the centre
    // that far beyond the runner brings the nearer lane to the runner's own depth.
    auto* cars = Place("CarsObstacle", r->transform()->position().z + game::CarsObstacle::kLaneX)
                     ->GetComponent<game::CarsObstacle>();
    // Twice the longest pass time leaves room for a complete pass whatever time this crossing drew
    // for itself.
    ASSERT_TRUE(RunUntil([&] { return r->isDead; }, 2.f * game::HazardSettings::Get().cars.moveTimeMax));
    EXPECT_TRUE(cars->stopped1 != cars->stopped2) << "the car that hit stops, the other drives on";
    EXPECT_TRUE(r->activeAnim->GetBool("Die2"));
    // The end of the run gets time to be reported before the events are read.
    world.Seconds(2.5);
    EXPECT_EQ(DeathCauses(), std::vector<std::string>{"car"});
}

// ---- jump sections ----

TEST_F(HazardTest, FixedPadsLieInTheirRangeAndMovingOnesSweepNeighboursOpposite) {
    struct Case { bool moving; int pads; };
    for (const Case& c : {Case{false, 4}, Case{true, 4}, Case{true, 1}}) {
        // Instantiated by hand because the pads are laid out by the start hooks in the frame
        // below, and the mode, range and pad count must be set before that.
        engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get("JumpObstacle"), {0.f, 0.f, 300.f},
                                                          glm::quat(1.f, 0.f, 0.f, 0.f));
        auto* jump = g->GetComponent<game::JumpObstacle>();
        jump->m_movingPads = c.moving;
        jump->m_minX = -1.f;
        jump->m_maxX = 0.5f;
        // This is meant to shorten the list. The loops below dereference each entry, so the
        // template needs at least four pads: growing the list would add null ones.
        jump->m_jumpPads.resize(size_t(c.pads));
        world.Frame();
        std::vector<float> x;
        for (engine::GameObject* pad : jump->m_jumpPads) x.push_back(pad->transform()->localPosition().x);
        EXPECT_GE(x[0], -1.f);
        EXPECT_LE(x[0], 0.5f);
        EXPECT_FALSE(engine::TweenManager::Get().IsTweening(jump->m_jumpPads[0]->transform())) << "the first pad waits";
        for (size_t i = 1; i < x.size(); ++i) {
            if (!c.moving) {
                EXPECT_GE(x[i], -1.f);
                EXPECT_LE(x[i], 0.5f);
                continue;
            }
            // The positions were read one frame after the start, so a sweeping pad may already
            // have left its end a little; 0.05 allows for that.
            EXPECT_NEAR(std::fabs(x[i]), 0.5f, 0.05f) << "a sweep starts at one end";
            // The first pad never sweeps, so the second has no sweeping neighbour before it. From
            // the third on, starts at 0.5 and -0.5 give a negative product, while two pads on the
            // same side give a positive one.
            if (i > 1) {
                EXPECT_LT(x[i] * x[i - 1], 0.f) << "neighbours sweep in opposite directions";
            }
            EXPECT_TRUE(engine::TweenManager::Get().IsTweening(jump->m_jumpPads[i]->transform()));
        }
        engine::Destroy(g);
        world.Frame();
    }
}

TEST_F(HazardTest, ARunnerOverThePadsJumpsEachOneHigherInPitchAndOneBesideThemFalls) {
    struct Case { float x; bool crosses; };
    // The pads are pinned at 0.8 below, so the first runner meets them all and the one at -1.5
    // passes beside them.
    for (const Case& c : {Case{0.8f, true}, Case{-1.5f, false}}) {
        SCOPED_TRACE(c.x);
        gm->runnerStack.clear();
        // A fresh instance with the same settings starts with no events, so the death causes
        // checked below belong to this case alone.
        brinekit = &game::LocalBrinekit::Install({.settings = brinekit->settings(), .remoteRecords = nlohmann::json::object()});
        Character* r = RunnerAt(c.x);
        const float z = r->transform()->position().z;
        engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get("JumpObstacle"), {0.f, 0.f, z + 8.f},
                                                          glm::quat(1.f, 0.f, 0.f, 0.f));
        auto* jump = g->GetComponent<game::JumpObstacle>();
        // Equal limits leave the random placement a single value, which makes the crossing
        // repeatable.
        jump->m_minX = jump->m_maxX = 0.8f;
        const float pitch = jump->m_pitch;
        const size_t pads = jump->m_jumpPads.size();
        // The depth at which the section is surely over: 8 units of run-up, the gap for this
        // number of pads, the landing and one unit more.
        const float exit = z + 8.f + game::JumpObstacle::GapLength(int(pads), game::HazardSettings::Get().jump.padSpacing) +
                           game::HazardSettings::Get().jump.landing + 1.f;
        // The result is not used, because the checks below tell a crossing, a fall and a timeout
        // apart: a runner that got stuck is neither dead nor out of jumping mode.
        RunUntil([&] { return r->isDead || r->transform()->position().z > exit; }, 20.0);
        if (c.crosses) {
            EXPECT_FALSE(r->isDead);
            EXPECT_FALSE(r->State<game::JumpRun>().jumpingMode) << "the exit ends the section";
            for (engine::GameObject* pad : jump->m_jumpPads) EXPECT_FALSE(pad->GetComponent<game::JumpPad>()->live());
            // Each pad used raises the pitch by 0.1, so four pads end 0.4 above the start. A pad
            // that fired twice or was missed would show up here.
            EXPECT_NEAR(jump->m_pitch, pitch + 0.1f * float(pads), 1e-4f);
        } else {
            EXPECT_TRUE(r->isDead);
            world.Seconds(1.5);
            EXPECT_EQ(DeathCauses(), std::vector<std::string>{"fall"});
        }
        engine::Destroy(g);
        engine::Destroy(r->gameObject());
        world.Frame();
    }
}

// ---- bridges ----

TEST_F(HazardTest, ThePressedButtonBuildsOneLayoutPlankByPlankWithCashOnSome) {
    auto* bridge = Place("Bridge", 300.f)->GetComponent<game::Bridge>();
    for (engine::GameObject* layout : bridge->m_bridgeSections) EXPECT_FALSE(layout->activeSelf());
    bridge->ActivateBridge();
    auto shown = [&] { return std::count_if(bridge->m_bridgeSections.begin(), bridge->m_bridgeSections.end(),
                                            [](engine::GameObject* l) { return l->activeSelf(); }); };
    EXPECT_EQ(shown(), 1);
    engine::GameObject* layout = *std::find_if(bridge->m_bridgeSections.begin(), bridge->m_bridgeSections.end(),
                                               [](engine::GameObject* l) { return l->activeSelf(); });
    auto planksShown = [layout] {
        int n = 0;
        // Adds a bool, so each active plank counts as one and hidden planks as none.
        for (engine::Transform* p : layout->transform()->children()) n += p->gameObject()->activeSelf();
        return n;
    };
    EXPECT_EQ(planksShown(), 1) << "the first at once";
    world.Seconds(0.25);
    // The first plank shows at 0 seconds and one more each 0.1 seconds, so three are up after 0.25
    // seconds. The margin of one covers frame rounding.
    EXPECT_NEAR(planksShown(), 3, 1);
    // Counts hidden planks too, so it is the full size of the layout while the build is still
    // going on.
    const int rows = int(layout->transform()->childCount());
    // Time for the remaining planks and for the last one to drop: 10 rows wait 1.3 seconds.
    world.Seconds(0.1 * rows + 0.3);
    EXPECT_EQ(planksShown(), rows);
    int cash = 0;
    for (engine::Transform* p : layout->transform()->children()) {
        EXPECT_FLOAT_EQ(p->localPosition().y, -1.f) << "dropped into place";
        if (auto* c = p->gameObject()->GetComponentInChildren<game::Cash>()) {
            ++cash;
            EXPECT_EQ(c->transform()->localPosition(), glm::vec3(0.f, 0.5f, 0.f));
        }
    }
    // Which planks carry cash is left open. The two bounds ask only that some do and some do not.
    EXPECT_GT(cash, 0);
    EXPECT_LT(cash, rows);
    EXPECT_FLOAT_EQ(bridge->m_button->transform()->localPosition().y, -0.49f);

    // No guard: a second press shows a further layout; a layout without planks builds nothing.
    engine::GameObject* empty = world.Create("Empty", bridge->transform());
    // With the empty layout as the only entry, the choice of layout can fall on nothing else.
    bridge->m_bridgeSections = {empty};
    bridge->ActivateBridge();
    world.Frame();
    EXPECT_TRUE(empty->activeSelf());
    EXPECT_TRUE(bridge->activated());
}

TEST_F(HazardTest, ARunnerThatPressedTheButtonCrossesAndOneThatMissedItFalls) {
    struct Case { float x; bool crosses; };
    for (const Case& c : {Case{0.f, true}, Case{1.8f, false}}) {
        SCOPED_TRACE(c.x);
        gm->runnerStack.clear();
        brinekit = &game::LocalBrinekit::Install({.settings = brinekit->settings(), .remoteRecords = nlohmann::json::object()});
        Character* r = RunnerAt(c.x);
        const float z = r->transform()->position().z;
        auto* bridge = Place("Bridge", z + 12.f)->GetComponent<game::Bridge>();
        // Leaves the choice of layout no alternative, so whether the runner crosses depends on the
        // button alone and not on a narrower deck.
        bridge->m_bridgeSections.resize(1);  // the full-width deck only
        RunUntil([&] { return r->isDead || r->transform()->position().z > z + 12.f + bridge->m_length + 1.f; }, 10.0);
        EXPECT_EQ(bridge->activated(), c.crosses);
        EXPECT_EQ(r->isDead, !c.crosses);
        // Checked only for the runner that crosses; for the one that falls the condition is false
        // whatever its bridge state is.
        EXPECT_FALSE(r->State<game::BridgeWalk>().isOnBridge && c.crosses) << "the exit ends the bridge";
        if (!c.crosses) {
            world.Seconds(1.5);
            EXPECT_EQ(DeathCauses(), std::vector<std::string>{"fall"});
        }
        engine::Destroy(bridge->gameObject());
        engine::Destroy(r->gameObject());
        world.Frame();
    }
}

// ---- red zone ----

class RedZoneTest : public HazardTest {
protected:
    // The configuration is static and shared by all tests, so it is switched on before a zone is
    // placed and put back in TearDown.
    void SetUp() override { game::RemoteConfigLoader::redZoneConfig.isEnabled = true; }
    void TearDown() override { game::RemoteConfigLoader::ResetRecords(); }
    engine::GameObject* Zone(float z) { return Place("RedZone", z); }
    static game::RedZoneFastPathCollider* FastLane(engine::GameObject* zone) {
        return zone->GetComponentInChildren<game::RedZoneFastPathCollider>();
    }
    // The parameter's key is spelt categorie. An event of the asked name without it throws here.
    int Events(const std::string& name, const std::string& category) const {
        int n = 0;
        for (const auto& e : brinekit->events())
            if (e.name == name && std::get<std::string>(e.params.at("categorie")) == category) ++n;
        return n;
    }
};

TEST_F(RedZoneTest, TheSlowLaneCrawlsAndAgesTheRunnerAtItsRateForItsLength) {
    // The slow lane lies on the negative side of the road and the fast one on the positive side.
    Character* r = RunnerAt(-1.3f);
    const int age = r->ageMonths;
    engine::GameObject* zone = Zone(r->transform()->position().z + 4.f);
    double inside = 0;
    int frames = 0;
    // The condition doubles as a sampler: each frame spent in the zone adds its frame time. The
    // extra call RunUntil makes at the end adds nothing, because the runner is past the zone by
    // then.
    RunUntil([&] {
        if (r->State<game::RedZoneLane>().m_isInRedZone) {
            inside += world.frameTime();
            ++frames;
        }
        return r->transform()->position().z > zone->transform()->position().z + game::HazardSettings::Get().redZone.length + 1.f;
    }, 30.0);
    EXPECT_FALSE(r->State<game::RedZoneLane>().m_isInRedZone);
    EXPECT_FLOAT_EQ(r->State<game::RedZoneLane>().m_redZoneSpeedMultiplier, 1.f);
    // 18 months a second, nothing lost between frames; the lane at a fifth of the speed.
    EXPECT_NEAR(r->ageMonths - age, 18.0 * inside, 1.0);
    const auto* lane = zone->transform()->FindDeep("SlowLane")->gameObject()->GetComponent<engine::BoxCollider>();
    // The distance covered divided by a fifth of the running speed of 8. A lane 8 units long takes
    // 8.8 / 1.6 = 5.5 seconds, in which the runner ages 99 months.
    EXPECT_NEAR(inside, (lane->size.Get().z + 0.8) / (8.0 * 0.2), 0.3);
    EXPECT_EQ(Events("red_zone", "bad"), 1);
    EXPECT_EQ(Events("red_zone", "good"), 0);
}

TEST_F(RedZoneTest, TheFastLaneOpensOnlyAfterAWatchedVideoOrAnInterstitialWhereAllowed) {
    struct Case { const char* name; game::AdBehaviour ads; bool useFs; bool rewarded; bool fast; };
    const Case cases[] = {
        {"watched video", game::AdBehaviour::Watch, false, true, true},
        {"closed video", game::AdBehaviour::Close, false, true, false},
        {"no video to be had", game::AdBehaviour::Watch, false, false, false},
        {"interstitial where allowed", game::AdBehaviour::Watch, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->runnerStack.clear();
        // Starts from the settings of the services installed last, so the three advert settings
        // below must each be set again for every case or the previous case would leak in.
        game::LocalBrinekitOptions services{.settings = brinekit->settings(), .remoteRecords = nlohmann::json::object()};
        services.settings.interstitialAvailable = c.useFs;
        services.settings.rewardedAvailable = c.rewarded;
        services.settings.adBehaviour = c.ads;
        brinekit = &game::LocalBrinekit::Install(services);
        game::RemoteConfigLoader::redZoneConfig.useFs = c.useFs;
        Character* r = RunnerAt(1.3f);
        engine::GameObject* zone = Zone(300.f);
        game::RedZoneFastPathCollider* lane = FastLane(zone);
        world.Frame();
        EXPECT_EQ(lane->adIcon->activeSelf(), c.rewarded || c.useFs) << "the icon follows what can be played";
        game::CharacterSensor* sensor = r->boxVolume()->GetComponent<game::CharacterSensor>();
        // The runner is far from needing to reach the lane: the sensor's callback is called by
        // hand, and the matching exit below likewise.
        sensor->OnTriggerEnter(lane->GetComponent<engine::BoxCollider>());
        EXPECT_FALSE(lane->adIcon->activeSelf()) << "gone once the lane is taken, whatever the advert does";
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f) << "the game waits for the advert";
        world.Seconds(4.0);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        EXPECT_TRUE(r->State<game::RedZoneLane>().m_isInRedZone);
        // Without the advert the fast lane treats the runner like the slow one: a fifth of the
        // speed and 18 months a second, against double speed and no ageing.
        EXPECT_FLOAT_EQ(r->State<game::RedZoneLane>().m_redZoneSpeedMultiplier, c.fast ? 2.f : 0.2f);
        EXPECT_FLOAT_EQ(r->State<game::RedZoneLane>().m_redZoneAgeingSpeed, c.fast ? 0.f : 18.f);
        sensor->OnTriggerExit(lane->GetComponent<engine::BoxCollider>());
        EXPECT_FALSE(r->State<game::RedZoneLane>().m_isInRedZone);
        engine::Destroy(zone);
        engine::Destroy(r->gameObject());
        world.Frame();
    }
}

TEST_F(RedZoneTest, LanesIgnoreVolumesWithoutARunnerAboveThem) {
    Character* r = RunnerAt(0.f);
    engine::GameObject* zone = Zone(300.f);
    // A moving volume at the root, and one under something that is no runner, both inside the
    // fast lane for a few physics steps.
    const engine::BoxCollider* lane = FastLane(zone)->GetComponent<engine::BoxCollider>();
    const glm::vec3 inLane = (lane->boundsMin() + lane->boundsMax()) * 0.5f;
    engine::GameObject* root = world.Create("Root");
    engine::GameObject* loose = world.Create("Loose", zone->transform());
    for (engine::GameObject* g : {root, loose}) {
        // Kinematic bodies stay where they are put while still taking part in trigger checks, so
        // the lane really gets to judge both volumes.
        g->AddComponent<engine::Rigidbody>()->isKinematic = true;
        g->AddComponent<engine::BoxCollider>()->isTrigger = true;
        g->transform()->SetPosition(inLane);
    }
    world.Seconds(0.2);
    EXPECT_FALSE(FastLane(zone)->m_pathTaken);
    EXPECT_FALSE(r->State<game::RedZoneLane>().m_isInRedZone);
}

}  // namespace
