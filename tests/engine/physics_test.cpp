/*
 * Checks the trigger events and spatial queries of the physics engine on small scenes made mainly
 * of unit boxes. Trigger events come from physics steps: a Recorder component turns the callbacks
 * it gets into lines of the fixture's shared log, and the tests count those lines. Queries need no
 * step in between; they are asked straight after the scene is built or changed and judged by the
 * distance or object they return. A box of size 1 reaches 0.5 from its centre, and the expected
 * distances to boxes start from that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

// Each line reads "own name, event, other collider's name", so one overlap logs different lines
// for its two sides. The log pointer is borrowed and must be set before the first step that can
// raise an event.
struct Recorder : ComponentT<Recorder> {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider* o) override { log->push_back(name() + " enter " + o->name()); }
    void OnTriggerStay(Collider* o) override { log->push_back(name() + " stay " + o->name()); }
    void OnTriggerExit(Collider* o) override { log->push_back(name() + " exit " + o->name()); }
};

class PhysicsWorld : public ::testing::Test {
protected:
    TestWorld w{0.02f};
    std::vector<std::string> log;

    // A moving party: the Rigidbody is what lets its pairs raise events, and isTrigger stays at
    // the collider's default.
    GameObject* Body(const std::string& name, glm::vec3 pos) {
        GameObject* g = w.Create(name);
        g->transform()->SetPosition(pos);
        g->AddComponent<Rigidbody>();
        g->AddComponent<BoxCollider>();
        g->AddComponent<Recorder>()->log = &log;
        return g;
    }
    // Has no Rigidbody, so two Volumes together raise no events; a test that wants some needs a
    // Body as well.
    GameObject* Volume(const std::string& name, glm::vec3 pos, bool trigger = true, int layer = 0) {
        GameObject* g = w.Create(name);
        g->layer = layer;
        g->transform()->SetPosition(pos);
        g->AddComponent<BoxCollider>()->isTrigger = trigger;
        g->AddComponent<Recorder>()->log = &log;
        return g;
    }
    // Matches whole lines, so the full text with both names and the event has to be given.
    int Count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
};

TEST_F(PhysicsWorld, TriggerEnterStayExitOncePerPhysicsStep) {
    GameObject* runner = Body("runner", {0, 0, -3});
    Volume("gate", {0, 0, 0});
    // 0.5 m per step: overlapping from z = -1 to z = 1 (touching counts), i.e. five steps.
    for (int i = 0; i < 12; ++i) {
        // The position is set before the step, so step i sees z = -2.5, -2, -1.5, -1 and so on up
        // to 3.
        runner->transform()->SetPosition({0, 0, -3 + 0.5f * (i + 1)});
        w.PhysicsSteps(1);
    }
    EXPECT_EQ(Count("runner enter gate"), 1);
    EXPECT_EQ(Count("gate enter runner"), 1);
    // Enter comes at z = -1, stay at -0.5, 0, 0.5 and 1, and exit at 1.5. The step that enters
    // does not also report a stay, hence four and not five.
    EXPECT_EQ(Count("runner stay gate"), 4);
    EXPECT_EQ(Count("runner exit gate"), 1);
    // The side with the Rigidbody hears of the pair first.
    EXPECT_EQ(log.front(), "runner enter gate");
}

TEST_F(PhysicsWorld, NoStepsNoEventsWhileTimeIsStopped) {
    Body("runner", {0, 0, 0});
    Volume("pool", {0, 0, 0});
    w.SetTimeScale(0);
    // The boxes already overlap, but at time scale 0 these frames run no physics step, so the
    // enter waits for the first step after time resumes.
    w.Frames(10);
    EXPECT_TRUE(log.empty());
    w.SetTimeScale(1);
    w.PhysicsSteps(1);
    EXPECT_EQ(Count("runner enter pool"), 1);
}

TEST_F(PhysicsWorld, StaticPairsNeverMeetAndDisabledCollidersTakeNoPart) {
    Volume("a", {0, 0, 0});
    // Overlaps "a" by half a box, and "a" is a trigger; the pair stays silent only because neither
    // side has a Rigidbody.
    Volume("b", {0, 0, 0.5f}, false);
    GameObject* runner = Body("runner", {5, 0, 0});
    GameObject* off = Volume("off", {5, 0, 0});
    // Two ways of being out are covered: a disabled collider on an active object here, and an
    // inactive object below. Both sit on top of the runner, which would otherwise report them.
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    GameObject* hidden = Volume("hidden", {5, 0, 0.2f});
    hidden->SetActive(false);
    w.PhysicsSteps(3);
    // The streamed part is evaluated only when the check fails, which means the log has at least
    // one line for front() to return.
    EXPECT_TRUE(log.empty()) << log.front();
    // Leaving by being disabled is silent; a later enable enters again.
    hidden->SetActive(true);
    w.PhysicsSteps(1);
    EXPECT_EQ(Count("runner enter hidden"), 1);
    hidden->GetComponent<BoxCollider>()->SetEnabled(false);
    w.PhysicsSteps(1);
    EXPECT_EQ(Count("runner exit hidden"), 0);
    (void)runner;
}

TEST_F(PhysicsWorld, EventsReachTheBodyObjectFromChildColliders) {
    GameObject* body = w.Create("body");
    body->AddComponent<Rigidbody>();
    // The Recorder sits with the Rigidbody while the collider is on the child, so an event has to
    // travel up from "foot" to "body". The other side is still handed the collider itself, which
    // is why "cash" logs "foot".
    body->AddComponent<Recorder>()->log = &log;
    GameObject* foot = w.Create("foot", body->transform());
    foot->AddComponent<SphereCollider>()->radius = 0.3f;
    Volume("cash", {0, 0, 0});
    w.PhysicsSteps(1);
    EXPECT_EQ(Count("body enter cash"), 1);
    EXPECT_EQ(Count("cash enter foot"), 1);
}

TEST_F(PhysicsWorld, DestroyedVolumeStopsReporting) {
    Body("runner", {0, 0, 0});
    GameObject* pill = Volume("pill", {0, 0, 0});
    w.PhysicsSteps(1);
    Destroy(pill);
    w.PhysicsSteps(3);
    EXPECT_EQ(Count("runner enter pill"), 1);
    // One stay is tolerated because the volume may still be there for the first step after
    // Destroy; three would mean it was never taken out.
    EXPECT_LE(Count("runner stay pill"), 1);
}

TEST_F(PhysicsWorld, QueriesFollowMovedTransformsMasksAndTriggerSwitch) {
    Volume("wall", {0, 0, 10}, false, 11);
    Volume("zone", {0, 0, 5}, true, 8);
    RaycastHit hit;
    // The zone's near face is at 5 - 0.5 = 4.5, in front of the wall's at 9.5; triggers are hit
    // unless the call says otherwise.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100));
    EXPECT_EQ(hit.gameObject()->name, "zone");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject()->name, "wall");
    // Masks have one bit per layer, and neither object is on layer 3.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, 1u << 3));
    w.scene().Find("wall")->transform()->SetPosition({0, 0, 20});
    // The direction has length 2, yet the distance is 20 - 0.5 = 19.5 in world units, so it is
    // normalised first. No step runs between the move and this query.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, &hit, 100, 1u << 11));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4);
    EXPECT_TRUE(Physics::SphereCast({0, 0, 5}, 0.5f, {0, 0, 1}, &hit, 10, 1u << 8));
    EXPECT_EQ(hit.distance, 0.f);  // starts inside the zone
    // The sphere covers z = 5 to 7 and the zone 4.5 to 5.5, while the wall has moved to 20.
    auto near = Physics::OverlapSphere({0, 0, 6}, 1.f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->name(), "zone");
}

// Only moved colliders are refitted: whatever way a collider's world pose or settings change (its
// parent moved twice before a query, a size, centre, trigger flag or layer written), the next
// query sees it.
TEST_F(PhysicsWorld, QueriesSeeEveryWayAColliderChanges) {
    GameObject* rig = w.Create("rig");
    GameObject* wall = Volume("wall", {0, 0, 10}, false, 11);
    wall->transform()->SetParent(rig->transform());
    RaycastHit hit;
    // A miss gives -1, which no hit can return, so a collider lost by a refit fails the checks
    // below instead of passing on an old hit.
    auto distance = [&](uint32_t mask = kAllLayers) {
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, mask) ? hit.distance : -1.f;
    };
    EXPECT_NEAR(distance(), 9.5f, 1e-4);
    rig->transform()->SetPosition({0, 0, 2});
    rig->transform()->SetPosition({0, 0, 4});  // still dirty from the first move
    EXPECT_NEAR(distance(), 13.5f, 1e-4);
    (void)rig->transform()->position();  // read back (clean) between two moves of the parent
    rig->transform()->SetPosition({0, 0, 6});
    EXPECT_NEAR(distance(), 15.5f, 1e-4);
    auto* box = wall->GetComponent<BoxCollider>();
    // The wall is now at 10 + 6 = 16 in the world. Depth 3 puts the near face at 16 - 1.5 = 14.5,
    // and the centre shift of -1 below brings it to 13.5.
    box->size = glm::vec3(1, 1, 3);
    EXPECT_NEAR(distance(), 14.5f, 1e-4);
    box->center = glm::vec3(0, 0, -1);
    EXPECT_NEAR(distance(), 13.5f, 1e-4);
    wall->layer = 12;
    EXPECT_LT(distance(1u << 11), 0.f);
    box->isTrigger = true;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, kAllLayers, QueryTriggers::Ignore));
}

TEST_F(PhysicsWorld, AMeshGivenNewTrianglesIsSeenAtTheNextQuery) {
    GameObject* g = w.Create("ramp");
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetTriangles({{-1, 0, 4}, {1, 0, 4}, {0, 2, 4}}, {0, 1, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, &hit, 100));
    EXPECT_NEAR(hit.distance, 4.f, 1e-4);
    // Vertex count and indices stay the same and only z changes, so the new shape cannot be told
    // from the old by its size. The ray at y = 0.5 passes inside both triangles.
    mesh->SetTriangles({{-1, 0, 7}, {1, 0, 7}, {0, 2, 7}}, {0, 1, 2});
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, &hit, 100));
    EXPECT_NEAR(hit.distance, 7.f, 1e-4);
}

}  // namespace
