/*
 * Checks how game objects are placed, copied and destroyed in a scene. The transform tests follow
 * poses from parent to child and back. The Instantiate and Templates tests copy a hierarchy and
 * check that references inside it move to the copy while those outside stay. Each test builds its
 * own TestWorld, and destruction takes effect when that world runs a frame.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "engine/scene.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesTurnAboutZThenXThenY) {
    TestWorld w;
    Transform* t = w.Create()->transform();
    // z=90 takes +x to +y; x=90 then takes +y to +z; y=90 then takes +z to +x.
    t->SetLocalEulerAngles({90, 90, 90});
    ExpectNear(t->TransformDirection({1, 0, 0}), {1, 0, 0});
    t->SetLocalEulerAngles({0, 90, 0});
    // forward is the object's local +z axis, which a turn of 90 about y carries to +x.
    ExpectNear(t->forward(), {1, 0, 0});
    t->SetLocalEulerAngles({-90, 0, 0});
    ExpectNear(t->forward(), {0, 1, 0});
}

TEST(Transform, EulerAnglesReadBackInZeroTo360) {
    TestWorld w;
    Transform* t = w.Create()->transform();
    struct Case { glm::vec3 in, out; };
    // Negative angles and those past 360 come back wrapped, so -10 reads as 350. For {45, 180, 0}
    // the triple {135, 0, 180} would describe the same rotation; the case fixes which one is
    // reported.
    for (Case c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}},
                   Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 180, 0}, {45, 180, 0}}}) {
        t->SetLocalEulerAngles(c.in);
        ExpectNear(t->localEulerAngles(), c.out, 1e-2f);
    }
}

TEST(Transform, WorldPoseComposesParentScaleRotationAndPosition) {
    TestWorld w;
    Transform* p = w.Create("p")->transform();
    Transform* c = w.Create("c", p)->transform();
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by (10, 0,
    // 0), which gives (12, 0, 0). Another order of these steps would give another point.
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(c->InverseTransformPoint(c->position()), {0, 0, 0});
    // This is the parent's own position, so the stored local position must come out as zero.
    c->SetPosition({10, 0, 0});
    ExpectNear(c->localPosition(), {0, 0, 0});
}

TEST(Transform, ReparentKeepsOrResetsTheWorldPose) {
    TestWorld w;
    Transform* a = w.Create("a")->transform();
    Transform* b = w.Create("b")->transform();
    Transform* c = w.Create("c")->transform();
    a->SetLocalPosition({5, 0, 0});
    a->SetLocalEulerAngles({0, 90, 0});
    c->SetLocalPosition({1, 2, 3});

    // Passing true keeps the world pose by recomputing the local one: (1, 2, 3) less a's position
    // is (-4, 2, 3), and undoing the 90 degree turn gives a local position of (-3, 2, -4).
    c->SetParent(a, true);
    ExpectNear(c->position(), {1, 2, 3});
    ExpectNear(c->forward(), {0, 0, 1});

    c->SetParent(b, false);  // local values kept, so the world pose moves with the new parent
    b->SetLocalPosition({0, 10, 0});
    ExpectNear(c->position(), c->localPosition() + glm::vec3(0, 10, 0));
    EXPECT_EQ(b->childCount(), 1u);
    EXPECT_EQ(a->childCount(), 0u);
}

TEST(Transform, FindsChildrenByPathAndByName) {
    TestWorld w;
    GameObject* root = w.Create("root");
    GameObject* arm = w.Create("arm", root->transform());
    GameObject* hand = w.Create("hand", arm->transform());
    EXPECT_EQ(root->transform()->Find("arm/hand"), hand->transform());
    // Find follows a path starting at direct children, so a grandchild's bare name is not found.
    // FindDeep looks further down.
    EXPECT_EQ(root->transform()->Find("hand"), nullptr);
    EXPECT_EQ(root->transform()->FindDeep("hand"), hand->transform());
}

// Carries one field for each kind of content a copy must handle: a plain value, a container, and
// object and component references pointing inside or outside the copied hierarchy.
struct Holder : ComponentT<Holder> {
    int value = 0;
    std::vector<int> list;
    Ptr<GameObject> inside;   // points into its own hierarchy
    Ptr<GameObject> outside;  // points elsewhere
    Ref<Holder> peer;
};

TEST(Instantiate, DeepCopiesHierarchyAndFieldsAndRemapsInnerReferences) {
    TestWorld w;
    GameObject* elsewhere = w.Create("elsewhere");
    GameObject* tpl = w.Create("tpl");
    tpl->tag = "Gate";
    tpl->layer = 8;
    GameObject* child = w.Create("child", tpl->transform());
    child->transform()->SetLocalPosition({0, 1, 0});
    auto* h = tpl->AddComponent<Holder>();
    h->value = 7;
    h->list = {1, 2};
    h->inside = child;
    h->outside = elsewhere;
    auto* h2 = child->AddComponent<Holder>();
    h->peer = h2;

    // The glm::quat constructor takes w first, so this is the identity rotation and the copy is
    // only shifted.
    GameObject* copy = w.scene().Instantiate(tpl, glm::vec3(0, 0, 5), glm::quat(1, 0, 0, 0));
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, h);
    EXPECT_EQ(ch->value, 7);
    EXPECT_EQ(ch->list, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->tag, "Gate");
    EXPECT_EQ(copy->layer, 8);
    GameObject* copiedChild = copy->transform()->Find("child")->gameObject();
    EXPECT_NE(copiedChild, child);
    // Inner references must lead to the copy's own child and component. Otherwise changes made
    // through the copy would reach the template. The reference to elsewhere, outside the
    // hierarchy, is kept as it is.
    EXPECT_EQ(ch->inside, copiedChild);
    EXPECT_EQ(ch->outside, elsewhere);
    EXPECT_EQ(ch->peer.Get(), copiedChild->GetComponent<Holder>());
    // The child's local (0, 1, 0) is added to the copy's position (0, 0, 5).
    ExpectNear(copiedChild->transform()->position(), {0, 1, 5});
    // Changing the copy leaves the template alone.
    ch->list.push_back(3);
    EXPECT_EQ(h->list.size(), 2u);
}

TEST(Templates, AreBuiltOnceInTheTemplateSceneAndCopiedLive) {
    TestWorld w;
    int builds = 0;
    Templates::Register("TestCrate", [&](GameObject& root) {
        ++builds;
        root.AddComponent<Holder>()->value = 3;
    });
    GameObject* a = Instantiate(Templates::Get("TestCrate"));
    GameObject* b = Instantiate(Templates::Get("TestCrate"));
    // Get was called twice, yet the builder ran once, so both instances are copies of one stored
    // template.
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(Templates::Get("TestCrate")->IsTemplate());
    EXPECT_FALSE(a->IsTemplate());
    EXPECT_EQ(a->scene(), &w.scene());
    EXPECT_EQ(b->GetComponent<Holder>()->value, 3);
    EXPECT_EQ(Templates::Get("NoSuchThing"), nullptr);
}

TEST(Ref, TurnsNullWhenItsObjectIsDestroyed) {
    TestWorld w;
    GameObject* g = w.Create();
    Ref<GameObject> r(g);
    Destroy(g);
    EXPECT_TRUE(r);  // destruction waits for the end of the frame
    // Past this frame the raw pointer g must not be used; r is what can still tell that the object
    // is gone.
    w.Frame();
    EXPECT_FALSE(r);
}

}  // namespace
