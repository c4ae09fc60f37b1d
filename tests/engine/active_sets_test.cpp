// The scene's per-hook lists and type registry: frame hooks reach exactly the enabled, started
// components of active objects, in creation order, with the same answers a walk of the whole
// scene would give when things change during a pass; finding by type sees the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

std::vector<std::string> g_calls;

struct Ticker : ComponentT<Ticker> {
    std::function<void(Ticker&)> onUpdate;
    void Update() override {
        g_calls.push_back(name());
        if (onUpdate) onUpdate(*this);
    }
};
struct Quiet : ComponentT<Quiet> {};
struct Port {
    virtual ~Port() = default;
    virtual int Value() const = 0;
};
struct PortImpl : ComponentT<PortImpl>, Port {
    int v = 0;
    int Value() const override { return v; }
};

class ActiveSets : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Ticker* Make(const std::string& name, Transform* parent = nullptr) {
        return w.Create(name, parent)->AddComponent<Ticker>();
    }
    std::vector<std::string> Frame() {
        g_calls.clear();
        w.Frame();
        return g_calls;
    }
    TestWorld w;
};

using Calls = std::vector<std::string>;

TEST_F(ActiveSets, OnlyComponentsWithAHookAreListed) {
    Make("a");
    w.Create("b")->AddComponent<Quiet>();
    w.Frame();
    EXPECT_EQ(w.scene().ActiveCount(Component::kUpdate), 1u);
    EXPECT_EQ(w.scene().ActiveCount(Component::kFixedUpdate), 0u);
}

TEST_F(ActiveSets, CreationOrderHoldsWhateverTheOrderOfActivation) {
    Ticker* a = Make("a");
    Ticker* b = Make("b");
    Ticker* c = Make("c");
    w.Frame();
    a->gameObject()->SetActive(false);
    c->SetEnabled(false);
    w.Frame();
    c->SetEnabled(true);
    a->gameObject()->SetActive(true);
    // A component added later to the first object still runs with its object's place.
    a->gameObject()->AddComponent<Ticker>();
    w.Frame();
    EXPECT_EQ(Frame(), (Calls{"a", "a", "b", "c"}));
    (void)b;
}

TEST_F(ActiveSets, ChangesDuringAPassActAsOnAWalkOfTheScene) {
    // a disables c and enables it again: c still runs this pass; a disables b for good: b does
    // not; d made during the pass waits for its start.
    Ticker* a = Make("a");
    Ticker* b = Make("b");
    Ticker* c = Make("c");
    w.Frame();
    a->onUpdate = [&](Ticker&) {
        c->SetEnabled(false);
        c->SetEnabled(true);
        b->SetEnabled(false);
        Make("d");
        a->onUpdate = nullptr;
    };
    EXPECT_EQ(Frame(), (Calls{"a", "c"}));
    EXPECT_EQ(Frame(), (Calls{"a", "c", "d"}));
}

TEST_F(ActiveSets, ParentActivityReachesTheWholeSubtree) {
    Ticker* root = Make("root");
    Ticker* child = Make("child", root->transform());
    Ticker* grandchild = Make("grandchild", child->transform());
    grandchild->gameObject()->SetActive(false);
    w.Frame();
    root->gameObject()->SetActive(false);
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    EXPECT_EQ(Frame(), Calls{});
    root->gameObject()->SetActive(true);
    EXPECT_EQ(Frame(), (Calls{"root", "child"}));
    // Moved under an inactive parent, an object stops; moved out again, it runs.
    GameObject* off = w.Create("off");
    off->SetActive(false);
    child->transform()->SetParent(off->transform());
    EXPECT_EQ(Frame(), (Calls{"root"}));
    child->transform()->SetParent(nullptr);
    EXPECT_EQ(Frame(), (Calls{"root", "child"}));
}

TEST_F(ActiveSets, DestroyedComponentsLeaveAtTheEndOfTheFrameAndImmediateOnesAtOnce) {
    Ticker* a = Make("a");
    Ticker* b = Make("b");
    Ticker* c = Make("c");
    w.Frame();
    a->onUpdate = [&](Ticker&) {
        w.scene().Destroy(b->gameObject());
        w.scene().DestroyImmediate(c->gameObject());
        a->onUpdate = nullptr;
    };
    EXPECT_EQ(Frame(), (Calls{"a"}));
    EXPECT_EQ(Frame(), (Calls{"a"}));
    EXPECT_EQ(w.scene().ActiveCount(Component::kUpdate), 1u);
}

TEST_F(ActiveSets, FindingByTypeFollowsCreationActivityAndDestruction) {
    PortImpl* p1 = w.Create("p1")->AddComponent<PortImpl>();
    GameObject* mid = w.Create("mid");
    PortImpl* p2 = w.Create("p2")->AddComponent<PortImpl>();
    p1->v = 1;
    p2->v = 2;
    ASSERT_EQ(w.scene().FindObjectsOfType<Port>().size(), 2u);  // an interface, asked first now
    // A later component of an older object comes in its object's place.
    PortImpl* p0 = mid->AddComponent<PortImpl>();
    p0->v = 9;
    std::vector<int> values;
    for (Port* p : w.scene().FindObjectsOfType<Port>()) values.push_back(p->Value());
    EXPECT_EQ(values, (std::vector<int>{1, 9, 2}));
    p1->gameObject()->SetActive(false);
    EXPECT_EQ(w.scene().FindObjectOfType<PortImpl>(), p0);
    EXPECT_EQ(w.scene().FindObjectOfType<PortImpl>(true), p1);
    w.scene().Destroy(mid);
    EXPECT_EQ(w.scene().FindObjectsOfType<PortImpl>(true).size(), 2u);  // going, not found
    EXPECT_EQ(w.scene().FindAnyOfType<Port>(), p1);
    w.Frame();
    EXPECT_EQ(w.scene().CountOfType<PortImpl>(), 2u);
}

TEST_F(ActiveSets, CopiesJoinTheListsAndTheRegistry) {
    GameObject* t = w.Create("tmpl");
    t->AddComponent<Ticker>();
    w.Create("child", t->transform())->AddComponent<PortImpl>();
    w.Frame();
    GameObject* copy = w.scene().Instantiate(t);
    w.Frame();
    EXPECT_EQ(Frame(), (Calls{"tmpl", "tmpl(Clone)"}));
    EXPECT_EQ(w.scene().FindObjectsOfType<PortImpl>().size(), 2u);
    EXPECT_TRUE(copy->transform()->GetChild(0)->gameObject()->activeInHierarchy());
}

}  // namespace
