// A small scene opened on top of the running one and closed again: what it builds lives and ticks
// with the rest, and closing it takes exactly its own objects at the end of the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/scene.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

// Hook calls in the order they happen, shared by the probes of both scenes; tests empty it again
// to look at one stretch.
std::vector<std::string> g_calls;

struct Probe : ComponentT<Probe> {
    // The id goes in front of the hook's name, so one list tells the probes apart.
    explicit Probe(std::string name = "p") : id(std::move(name)) {}
    std::string id;
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// Waits a frame after every step, so a stopped routine shows as a missing step.
struct Counter : ComponentT<Counter> {
    int steps = 0;
    void Start() override { StartCoroutine(Count()); }
    Routine Count() {
        for (;;) {
            // Counts before it waits, so the frame that starts the routine already gives one step.
            ++steps;
            co_await NextFrame();
        }
    }
};

// SetUp puts it back to null, as a pointer left from an earlier test's world would dangle.
GameObject* g_base = nullptr;  // an object of the running scene the overlay builder may use

// The overlay: a root with a child, and a panel placed under an object of the running scene.
void BuildOverlay(Scene& s) {
    GameObject* root = s.CreateObject("OverlayRoot");
    root->AddComponent<Probe>("overlay");
    GameObject* child = s.CreateObject("OverlayChild", root->transform());
    child->AddComponent<Counter>();
    // Built by the overlay but parented outside it, which lets a test tell belonging to a scene
    // from sitting under its root.
    if (g_base) s.CreateObject("OverlayPanel", g_base->transform())->AddComponent<Probe>("panel");
}

class AdditiveScene : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_base = nullptr;
        Scene::RegisterScene("Overlay", BuildOverlay);
        Scene::RegisterScene("Plain", [](Scene& s) { s.CreateObject("PlainRoot"); });
    }
    TestWorld w;
};

TEST_F(AdditiveScene, ItsObjectsWakeAtOnceStartBeforeTheirFirstFrameAndTickWithTheRest) {
    GameObject* base = w.Create("Base");
    base->AddComponent<Probe>("base");
    w.Frame();
    g_calls.clear();

    Scene::SceneHandle h = w.scene().LoadSceneAdditive("Overlay");
    ASSERT_NE(h, 0);
    EXPECT_TRUE(w.scene().IsSceneLoaded(h));
    // Awake runs inside the load call and Start does not. There is no panel here, since g_base is
    // null.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"overlay.Awake"}));
    EXPECT_EQ(w.scene().Find("Base"), base) << "the running scene's objects stay";
    ASSERT_NE(w.scene().Find("OverlayChild"), nullptr);

    g_calls.clear();
    const float scaledBefore = w.scene().time().time;
    w.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"overlay.Start", "base.Update", "overlay.Update"}))
        << "one frame order, older objects first";
    EXPECT_GT(w.scene().time().time, scaledBefore);
    w.SetTimeScale(0);
    w.Frames(3);
    // One step in the frame that started the routine and one in each of the three frames at time
    // scale 0 make 4.
    EXPECT_EQ(w.scene().Find("OverlayChild")->GetComponent<Counter>()->steps, 4) << "same clock: routines still step";
}

TEST_F(AdditiveScene, UnloadTakesExactlyItsObjectsAtTheEndOfTheFrame) {
    GameObject* base = w.Create("Base");
    g_base = base;
    Scene::SceneHandle h = w.scene().LoadSceneAdditive("Overlay");
    w.Frame();
    GameObject* root = w.scene().Find("OverlayRoot");
    ASSERT_NE(root, nullptr);
    // OverlayChild is not counted, because its parent belongs to the same scene.
    ASSERT_EQ(w.scene().SceneRoots(h).size(), 2u) << "its root and the panel it put under the running scene";
    // Made after the load: under the overlay it goes with it, at the root it belongs to the running scene.
    GameObject* later = w.Create("LaterChild", root->transform());
    GameObject* spawned = w.Create("SpawnedAtRoot");
    // These turn false once their object is gone, so the test can ask after the frame without
    // touching a freed pointer.
    Ref<GameObject> rootRef(root), laterRef(later), panelRef(w.scene().Find("OverlayPanel"));

    g_calls.clear();
    ASSERT_TRUE(w.scene().UnloadScene(h));
    EXPECT_FALSE(w.scene().IsSceneLoaded(h));
    EXPECT_FALSE(w.scene().UnloadScene(h)) << "a second unload does nothing";
    EXPECT_TRUE(rootRef) << "alive until the end of the frame";
    EXPECT_EQ(w.scene().Find("OverlayRoot"), nullptr) << "but no longer found";
    // OnDestroy is put off to the end of the frame along with the objects.
    EXPECT_TRUE(g_calls.empty());

    w.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"overlay.OnDestroy", "panel.OnDestroy"})) << "no frame hook after the unload";
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(laterRef);
    EXPECT_FALSE(panelRef);
    EXPECT_EQ(w.scene().Find("Base"), base);
    EXPECT_EQ(w.scene().Find("SpawnedAtRoot"), spawned);
    // The destroyed panel has also left its parent's child list.
    EXPECT_EQ(base->transform()->childCount(), 0u);
}

TEST_F(AdditiveScene, AnObjectMovedIntoTheRunningSceneStillGoesAndAMarkedOneStays) {
    GameObject* base = w.Create("Base");
    Scene::RegisterScene("Pair", [](Scene& s) {
        s.CreateObject("Wanderer");
        s.CreateObject("Keeper")->dontDestroyOnLoad = true;
    });
    Scene::SceneHandle h = w.scene().LoadSceneAdditive("Pair");
    GameObject* wanderer = w.scene().Find("Wanderer");
    Ref<GameObject> wandererRef(wanderer);
    // Reparenting does not change the scene an object belongs to, so the unload still takes it
    // from under Base.
    wanderer->transform()->SetParent(base->transform());
    GameObject* keeper = w.scene().Find("Keeper");
    w.scene().UnloadScene(h);
    w.Frame();
    EXPECT_FALSE(wandererRef);
    EXPECT_EQ(base->transform()->childCount(), 0u);
    // dontDestroyOnLoad holds against an unload too, even though the unloaded scene made this
    // object.
    EXPECT_EQ(w.scene().Find("Keeper"), keeper);
}

TEST_F(AdditiveScene, TwoLoadsAreTwoScenesAndASingleLoadTakesBoth) {
    w.Create("Base");
    Scene::RegisterScene("Main", [](Scene& s) { s.CreateObject("MainRoot"); });
    Scene::SceneHandle a = w.scene().LoadSceneAdditive("Plain");
    Scene::SceneHandle b = w.scene().LoadSceneAdditive("Plain");
    // The same name loaded twice gives two handles, and unloading one leaves the other's objects.
    ASSERT_NE(a, b);
    w.scene().UnloadScene(a);
    w.Frame();
    ASSERT_EQ(w.scene().SceneRoots(b).size(), 1u);
    // Both roots had the same name, so the search by name must now land on the one left in b.
    EXPECT_EQ(w.scene().Find("PlainRoot"), w.scene().SceneRoots(b)[0]);

    // Takes effect within the call, as the checks below run without a frame between. It clears
    // additive scenes as well as the base one.
    w.scene().LoadSceneNow("Main");
    EXPECT_FALSE(w.scene().IsSceneLoaded(b));
    EXPECT_EQ(w.scene().Find("PlainRoot"), nullptr);
    EXPECT_EQ(w.scene().Find("Base"), nullptr);
    EXPECT_NE(w.scene().Find("MainRoot"), nullptr);
}

TEST_F(AdditiveScene, AnUnknownNameIsRefusedWithALogLine) {
    // 0 stands for no scene: a refused load returns it, and an unload of it returns false.
    EXPECT_EQ(w.scene().LoadSceneAdditive("NoSuchScene"), 0);
    EXPECT_TRUE(w.LogContains("Scene 'NoSuchScene' is not registered"));
    EXPECT_FALSE(w.scene().UnloadScene(0));
}

}  // namespace
