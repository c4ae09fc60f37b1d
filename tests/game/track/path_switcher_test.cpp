// Path switchers: the leader and every follower take the target path where the leader's body is,
// what the revive path becomes, locking and speeds, which volumes trigger, a fork's two switchers
// taking one branch, and the switch behind an advert with each way the advert can end.
#include "game/config/remote_config_loader.h"
#include "game/core/level_definer.h"
#include "game/services/level_source.h"
#include "game/track/path_switcher.h"
#include "game/track/side_track.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;
using game::PathSwitcher;

// The level holds two paths: index 0 is the main one and index 1 the branch, a straight line at x
// = 2. A switcher with m_pathIndex = 1 thus moves runners two units sideways if their offsets are
// not corrected.
class SwitcherTest : public runner_test::RunnerTest {
protected:
    // The level must be published as spawnedLevel, since a path index means nothing without a
    // level to look it up in.
    SwitcherTest() {
        level = world.Create("Level")->AddComponent<game::LevelDefiner>();
        branch = world.Create("Branch")->AddComponent<game::LevelPath>();
        branch->path = engine::Path::FromPolyline({{2.f, 0.f, 0.f}, {2.f, 0.f, 500.f}});
        level->path = {path, branch};
        gm->spawnedLevel = level;
    }
    // Time scale and level source are global and outlive the test; left as they are, a frozen
    // clock or the fixed level number would leak into the next one.
    ~SwitcherTest() override {
        engine::Time::SetTimeScale(1.f);
        game::CurrentLevel::SetSource(nullptr);
    }

    // Builds a trigger box standing on the road across the track, 3 high and therefore centred at
    // 1.5. The box is added before the PathSwitcher so that its volume already exists.
    PathSwitcher* Switcher(float z, float width = 5.f) {
        engine::GameObject* g = world.Create("Switcher");
        g->tag = PathSwitcher::kTag;
        g->transform()->SetPosition({0.f, 0.f, z});
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {width, 3.f, 0.5f};
        box->center = {0.f, 1.5f, 0.f};
        return g->AddComponent<PathSwitcher>();
    }
    // Counts sixty frames to a second and checks before each one. The final check lets a condition
    // met on the very last frame succeed.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i) world.Frame();
        return done();
    }
    engine::Collider* Sensor(Character* c) { return c->boxVolume(); }

    game::LevelDefiner* level = nullptr;
    game::LevelPath* branch = nullptr;
};

// Runs the line into a switcher with the leader steering off centre, so that a switch which forgot
// the offset would show as a sideways jump.
TEST_F(SwitcherTest, TheLeaderAndEveryFollowerTakeTheTargetPathWhereTheLeadersBodyIs) {
    const std::vector<Character*> line = Line();
    Character* a = line[0];
    a->rotateY->SetLocalPositionX(1.5f);
    PathSwitcher* s = Switcher(20.f);
    s->m_pathIndex = 1;
    glm::vec3 body(0.f);
    ASSERT_TRUE(RunUntil([&] {
        // Keeps the last body position seen on the old path; once the path has changed it is no
        // longer updated and serves as the reference.
        if (a->myPath != branch) body = a->rotateY->position();
        return a->myPath == branch;
    }, 5.0));
    world.Frame();
    EXPECT_NEAR(a->rotateY->position().x, body.x, 0.05f) << "the body does not jump sideways";
    // The body stands at x = 1.5 and the new path at 2, so its offset becomes 1.5 − 2 = −0.5.
    EXPECT_NEAR(a->rotateY->localPosition().x, -0.5f, 0.05f) << "its offset is measured from the new path";
    EXPECT_NEAR(a->distanceTravelled, body.z, 0.5f) << "the closest point to where it touched";
    for (Character* c : line) EXPECT_EQ(c->myPath, branch);
    EXPECT_EQ(gm->m_revivePath, 1);
    EXPECT_FALSE(s->volume()->enabled()) << "a switcher fires once";
    world.Seconds(1.5);
    for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_NEAR(line[i]->transform()->position().x, 2.f, 0.05f) << "followers run on the new path";
        // Followers keep their spacing of 0.8 along the new path as well: the second one behind is
        // 1.6 back.
        EXPECT_NEAR(line[i]->distanceTravelled, a->distanceTravelled - 0.8f * float(i), 1e-3f);
    }
}

// A level path stores its index for reviving, a custom path leaves the stored value alone, and
// going back to main resets it to 0.
TEST_F(SwitcherTest, TheTargetDecidesTheRevivePathAndABackToMainSwitchRestoresTheFollowersSpeed) {
    struct Case {
        const char* name;
        bool custom, toMain;
        int revivePath;
    };
    for (const Case& c : {Case{"level path", false, false, 1}, Case{"custom path", true, false, 5}, Case{"back to main", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        gm->runnerStack.clear();
        const std::vector<Character*> line = Line();
        // A value none of the switches would write, so a 5 afterwards proves it was not touched.
        gm->m_revivePath = 5;
        PathSwitcher* s = Switcher(100.f);
        s->m_pathIndex = 1;
        if (c.custom) s->m_customPath = branch;
        s->m_switchToMainPath = c.toMain;
        s->m_changeSpeed = true;
        s->m_newSpeed = 4.f;
        // A speed the switch has to replace or leave; followers are restored at once only when
        // returning to main.
        for (Character* r : line) r->speedForward = 3.f;
        // Called directly with the leader's body position, so no run up to the volume is needed
        // and the instant effects can be read before a frame passes.
        s->SwitchLogic(line[0]->rotateY->position());
        for (Character* r : line) EXPECT_EQ(r->myPath, c.toMain ? path : branch);
        EXPECT_EQ(gm->m_revivePath, c.revivePath);
        EXPECT_FLOAT_EQ(line[1]->speedForward, c.toMain ? line[1]->speedOg : 3.f) << "followers' normal speed back on main";
        // Slightly more than the second over which the speed changes.
        world.Seconds(1.1);
        for (Character* r : line) EXPECT_NEAR(r->speedForward, 4.f, 1e-3f) << "the new speed over a second";
    }
}

// Locking takes steering from the leader and slides it to the middle, while the edge limits are
// reset for the whole line.
TEST_F(SwitcherTest, ALockingSwitchCentresTheLeaderAndRestoresEveryRunnersLimits) {
    const std::vector<Character*> line = Line();
    Character* a = line[0];
    a->rotateY->SetLocalPositionX(1.f);
    // Narrowed by hand, so that a limit left unrestored can be seen.
    for (Character* r : line) r->edgeValueMin = 0.5f;
    PathSwitcher* s = Switcher(100.f);
    s->m_pathIndex = 1;
    s->m_lockOnSwitch = true;
    s->SwitchLogic(a->rotateY->position());
    EXPECT_TRUE(a->locked);
    for (Character* r : line) EXPECT_FLOAT_EQ(r->edgeValueMin, r->edgeValueMinOg);
    // The slide to the centre takes time; xPos and the body's actual offset must arrive together,
    // or steering would later start from the wrong place.
    world.Seconds(0.6);
    EXPECT_NEAR(a->xPos, 0.f, 1e-3f);
    EXPECT_NEAR(a->rotateY->localPosition().x, 0.f, 1e-3f);
}

// Two touches are refused, a tagged object that is no runner and a runner still waiting. Neither
// may use the switcher up, because the real runner has yet to arrive.
TEST_F(SwitcherTest, OnlyAStartedRunnersVolumeTriggersIt) {
    Character* a = Running(200);
    Character* baby = Spawn(76, false);  // waiting by the road
    world.Frame();
    PathSwitcher* s = Switcher(100.f);
    engine::GameObject* other = world.Create("Other");
    other->tag = "Cash";
    auto* box = other->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    s->RunnerEntered(box);
    s->RunnerEntered(Sensor(baby));
    EXPECT_TRUE(s->volume()->enabled()) << "still armed";
    EXPECT_EQ(a->myPath, path);
    s->m_pathIndex = 1;
    s->RunnerEntered(Sensor(a));
    EXPECT_EQ(a->myPath, branch);
}

// A centred runner overlaps both volumes of the fork. The first switch has to disarm its partner,
// or the second would pull the runner straight over to the other branch.
TEST_F(SwitcherTest, AForksTwoSwitchersTouchedAtOnceTakeOneBranch) {
    Character* a = Running(200);
    auto* fork = world.scene().Instantiate(engine::Templates::Get("Fork"), {0.f, 0.f, 20.f}, glm::quat(1.f, 0.f, 0.f, 0.f))
                     ->GetComponent<game::PathSplitter>();
    game::LevelPath* right = world.Create("Right")->AddComponent<game::LevelPath>();
    right->path = engine::Path::FromPolyline({{-2.f, 0.f, 0.f}, {-2.f, 0.f, 500.f}});
    // Replaces the two-path list, so index 2 now means the right-hand path.
    level->path = {path, branch, right};
    fork->Left()->m_pathIndex = 1;
    fork->Right()->m_pathIndex = 2;
    ASSERT_TRUE(RunUntil([&] { return a->myPath != path; }, 5.0)) << "centred, it touches both";
    // One more frame gives the other switcher a chance to fire, which it must not take.
    world.Frame();
    EXPECT_EQ(a->myPath, branch) << "the left one, made first";
    EXPECT_FALSE(fork->Left()->volume()->enabled());
    EXPECT_FALSE(fork->Right()->volume()->enabled());
}

// ---- behind an advert ----

TEST_F(SwitcherTest, BehindAnAdvertTheSwitchWaitsForTheAdvertAndFollowsHowItEnded) {
    enum class Ad { None, Off, Earned, Closed, Interstitial };
    struct Case {
        const char* name;
        Ad ad;
        bool switched;
        bool stopped;  // the runners stood still while it played
    };
    const Case cases[] = {{"no advert available", Ad::None, false, false},
                          {"both kinds switched off", Ad::Off, false, false},
                          {"a video watched to the end", Ad::Earned, true, true},
                          {"a video closed early", Ad::Closed, false, true},
                          {"an interstitial", Ad::Interstitial, true, true}};
    game::CurrentLevel::SetSource([] { return 7; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm->runnerStack.clear();
        game::RemoteConfigLoader::pitStopConfig = {};
        // The two flags select the kind of advert: useFs for the interstitial, useRv for the
        // video. With "Off" both stay false.
        game::RemoteConfigLoader::pitStopConfig.useFs = c.ad == Ad::Interstitial;
        game::RemoteConfigLoader::pitStopConfig.useRv = c.ad != Ad::Off && c.ad != Ad::Interstitial;
        brinekit->SetAdBehaviour(c.ad == Ad::None ? game::AdBehaviour::Unavailable
                                 : c.ad == Ad::Closed ? game::AdBehaviour::Close
                                                      : game::AdBehaviour::Watch);
        if (c.ad == Ad::Interstitial) {
            // A fresh local service with a half-second interstitial replaces the fixture's. This
            // is the last case, so the events examined after the loop come from this one.
            game::LocalBrinekitOptions services;
            services.settings.readyDelay = 0;
            services.settings.interstitialLength = 0.5f;
            services.remoteRecords = nlohmann::json::object();
            brinekit = &game::LocalBrinekit::Install(services);
        }
        const std::vector<Character*> line = Line();
        world.Seconds(0.2);
        PathSwitcher* s = Switcher(100.f);
        s->m_pathIndex = 1;
        s->m_showFs = true;
        s->m_monetTag = game::SideTrackRewardSwitcher::kPlacement;
        auto* side = s->gameObject()->AddComponent<game::SideTrackRewardSwitcher>();
        side->m_isLoveOfLife = true;
        s->m_trackSwitcher = side;
        world.Frame();  // the services layer reports ready
        // Taken before the touch, so the later difference counts what this case alone reported.
        const int events = brinekit->CountEvents("love_of_your_life");
        s->RunnerEntered(Sensor(line[0]));
        EXPECT_FALSE(s->volume()->enabled()) << "never fires again";
        // Read straight after the touch, while an advert is still open; with none to show, the
        // runners must never have been stopped.
        EXPECT_EQ(line[1]->speedForward == 0.f, c.stopped);
        EXPECT_EQ(engine::Time::timeScale() == 0.f, c.stopped);
        // The advert has to finish although the time scale is 0, after which the scale returns to
        // 1.
        world.Seconds(3.0);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        for (Character* r : line) {
            EXPECT_EQ(r->myPath == branch, c.switched);
            EXPECT_FLOAT_EQ(r->speedForward, r->speedOg) << "running again";
        }
        EXPECT_EQ(brinekit->CountEvents("love_of_your_life") - events, c.ad == Ad::Interstitial ? 1 : 0);
    }
    const auto& events = brinekit->events();
    const auto love = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "love_of_your_life"; });
    ASSERT_NE(love, events.end());
    // The level number 7 from the source set above is reported as five digits with leading zeros.
    EXPECT_EQ(std::get<std::string>(love->params.at("level")), "00007");
    EXPECT_EQ(std::get<std::string>(love->params.at("design")), "new");
}

}  // namespace
