/*
 * Checks the order in which a scene calls component hooks, and how time, named calls and
 * coroutines follow from it. Components append to the shared g_calls list or to a log of their
 * own, and the tests compare that record with the expected sequence. Creating, enabling and
 * deactivating act at once, whereas Start, destruction and scene switches wait for frame
 * processing. Many tests therefore check both before and after a Frame call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

// Global, so that entries from different components fall into one sequence; SetUp empties it
// before each test.
std::vector<std::string> g_calls;

// Writes one entry for each hook it receives, prefixed with id so that several probes can be told
// apart.
struct Probe : ComponentT<Probe> {
    std::string id = "p";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(id + ".Fixed"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".Late"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // A frame of 0.02 s equals one physics step, which is why the expected lists hold a single
    // Fixed for each frame.
    TestWorld w{0.02f};
};

TEST_F(Lifecycle, CreationAndEnableRunAtOnceStartBeforeTheFirstFrame) {
    GameObject* g = w.Create();
    g->AddComponent<Probe>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    w.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Fixed", "p.Update", "p.Late"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivation) {
    GameObject* parent = w.Create();
    parent->SetActive(false);
    // The child's own flag stays on, but its inactive parent holds back even Awake.
    GameObject* g = w.Create("child", parent->transform());
    g->AddComponent<Probe>();
    w.Frame();
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    // Activation runs Awake and OnEnable inside SetActive. Start is still missing, because no
    // frame has run since.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(g_calls.back(), "p.OnDisable");
    EXPECT_FALSE(g->activeInHierarchy());
    EXPECT_TRUE(g->activeSelf());
}

TEST_F(Lifecycle, DisabledComponentGetsNoFrameHooksAndStartsWhenEnabled) {
    GameObject* g = w.Create();
    Probe* p = g->AddComponent<Probe>();
    // AddComponent has already run Awake and OnEnable, so disabling adds OnDisable straight away.
    // The frame that follows adds nothing, not even Start.
    p->SetEnabled(false);
    w.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));
    g_calls.clear();
    p->SetEnabled(true);
    w.Frame();
    // Awake does not run a second time; the Start that was held back comes now.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Fixed", "p.Update", "p.Late"}));
}

struct SelfDestroyer : ComponentT<SelfDestroyer> {
    void Update() override {
        g_calls.push_back("sd.Update");
        // Called from within the object's own hook. The object has to stay alive until this Update
        // returns, which is why destruction is deferred.
        Destroy(gameObject());
    }
    void LateUpdate() override { g_calls.push_back("sd.Late"); }
    void OnDestroy() override { g_calls.push_back("sd.OnDestroy"); }
};

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndFinal) {
    GameObject* g = w.Create();
    g->AddComponent<SelfDestroyer>();
    GameObject* child = w.Create("child", g->transform());
    // The id is set after AddComponent, so Awake and OnEnable are still recorded under "p" and the
    // later hooks under "child".
    child->AddComponent<Probe>()->id = "child";
    w.Frame();
    // Destroyed objects get no further hooks, even later in the same frame; children go too.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "sd.Late"), 0);
    EXPECT_EQ(g_calls.back(), "child.OnDestroy");
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "sd.OnDestroy"), g_calls.end());
    EXPECT_EQ(w.scene().Objects().size(), 0u);
    g_calls.clear();
    w.Frames(3);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledTime) {
    GameObject* g = w.Create();
    // A Ref turns false once its object is destroyed, so it can be tested where a plain pointer
    // would dangle.
    Ref<GameObject> r(g);
    Destroy(g, 0.1f);
    w.Frames(4);  // 0.08 s
    EXPECT_TRUE(r);
    // The fifth frame brings the total to 0.10 s, the requested delay.
    w.Frames(1);
    EXPECT_FALSE(r);
}

TEST_F(Lifecycle, SceneLoadKeepsOnlySurvivors) {
    // Registers a function that fills the scene; it runs at the switch and not here.
    Scene::RegisterScene("TestLevel", [](Scene& s) { s.CreateObject("fresh"); });
    GameObject* keep = w.Create("keeper");
    keep->dontDestroyOnLoad = true;
    w.Create("doomed");
    w.scene().LoadScene("TestLevel");
    EXPECT_NE(w.scene().Find("doomed"), nullptr);  // the switch happens at the end of the frame
    w.Frame();
    EXPECT_EQ(w.scene().Find("doomed"), nullptr);
    EXPECT_NE(w.scene().Find("keeper"), nullptr);
    EXPECT_NE(w.scene().Find("fresh"), nullptr);
    EXPECT_EQ(w.scene().CurrentSceneName(), "TestLevel");
}

TEST_F(Lifecycle, AsyncSceneLoadReportsProgressThenSwitches) {
    Scene::RegisterScene("TestAsync", [](Scene& s) { s.CreateObject("loaded"); });
    // The 4 is the length of the load in frames. After two of them progress lies strictly between
    // 0 and 0.9 and nothing has been created; after four the switch is complete.
    auto load = w.scene().LoadSceneAsync("TestAsync", 4);
    w.Frames(2);
    EXPECT_GT(load->progress, 0.f);
    EXPECT_LT(load->progress, 0.9f);
    EXPECT_EQ(w.scene().Find("loaded"), nullptr);
    w.Frames(2);
    EXPECT_TRUE(load->done);
    EXPECT_NE(w.scene().Find("loaded"), nullptr);
}

// ---- frame order and time ----

struct Orderer : ComponentT<Orderer> {
    void FixedUpdate() override { g_calls.push_back("fixed"); }
    void Update() override {
        g_calls.push_back("update");
        // Update runs every frame, so the flag keeps it from starting another routine and another
        // repeating call each time.
        if (!started) {
            started = true;
            StartCoroutine(Run());
            // With no delay and a period of 1 s, no call falls due in the second frame, 0.02 s
            // later. That is why "invoke" is absent from the list the test expects there.
            InvokeRepeating("tick", 0, 1, [] { g_calls.push_back("invoke"); });
        }
    }
    void LateUpdate() override { g_calls.push_back("late"); }
    Routine Run() {
        for (;;) {
            // Waiting before logging means that starting the routine records nothing; it adds one
            // entry each time a later frame resumes it.
            co_await NextFrame();
            g_calls.push_back("routine");
        }
    }
    bool started = false;
};

TEST_F(Lifecycle, FrameRunsFixedThenUpdateThenRoutinesAndCallsThenLate) {
    w.Create()->AddComponent<Orderer>();
    w.Frame();
    // The first frame also contains the start-up work, so the comparison uses the second one.
    g_calls.clear();
    w.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fixed", "update", "routine", "late"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowScaledTime) {
    struct Case { float frame; float scale; int steps; };
    // Steps are whole multiples of 0.02 s in the scaled frame time: 0.05 gives 2 with 0.01 left
    // over, and 0.04 at half speed gives 1. The 1 s frame is first capped at a third of a second,
    // which holds 16 steps (0.32 s) and not 50.
    for (Case c : {Case{0.02f, 1, 1}, Case{0.05f, 1, 2}, Case{0.01f, 1, 0}, Case{0.02f, 0, 0},
                   Case{0.04f, 0.5f, 1}, Case{1.0f, 1, 16}}) {
        TestWorld tw(c.frame);
        tw.SetTimeScale(c.scale);
        int fixed = 0;
        // The counter lives in the test and the component reaches it through a pointer, set before
        // the first frame runs FixedUpdate.
        struct Counter : ComponentT<Counter> { int* n = nullptr; void FixedUpdate() override { ++*n; } };
        tw.Create()->AddComponent<Counter>()->n = &fixed;
        tw.Frame();
        EXPECT_EQ(fixed, c.steps) << "frame " << c.frame << " scale " << c.scale;
    }
}

TEST_F(Lifecycle, TimeScaleZeroStopsScaledTimeOnly) {
    w.Frames(5);
    w.SetTimeScale(0);
    w.Frames(5);
    // Five frames of 0.02 s ran before the scale became 0. The next five add to the unscaled clock
    // alone, which reaches 0.2.
    EXPECT_NEAR(Time::time(), 0.1f, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-5);
    EXPECT_EQ(Time::deltaTime(), 0.f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.02f, 1e-6);
    w.SetFrameTime(2.0f);  // a long hitch is capped for scaled time
    w.SetTimeScale(1);
    w.Frame();
    EXPECT_NEAR(Time::deltaTime(), 0.3333333f, 1e-5);
}

// ---- named calls ----

TEST_F(Lifecycle, NamedRepeatingCallsStartRepeatAndCancelByName) {
    GameObject* g = w.Create();
    Probe* p = g->AddComponent<Probe>();
    int a = 0, b = 0;
    p->InvokeRepeating("a", 0.1f, 0.2f, [&] { ++a; });
    p->InvokeRepeating("b", 0.0f, 0.1f, [&] { ++b; });
    w.Seconds(0.5);  // a at 0.1, 0.3, 0.5
    EXPECT_EQ(a, 3);
    EXPECT_TRUE(p->IsInvoking("a"));
    p->CancelInvoke("a");
    EXPECT_FALSE(p->IsInvoking("a"));
    EXPECT_TRUE(p->IsInvoking("b"));
    // Compared as a difference, so the test does not depend on how many times b had fired by now.
    // Two periods of 0.1 s then add exactly two.
    int bBefore = b;
    w.Seconds(0.2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, bBefore + 2);
    // Without a name it cancels what is left on the component.
    p->CancelInvoke();
    EXPECT_FALSE(p->IsInvoking("b"));
}

TEST_F(Lifecycle, NamedCallsPauseWithTimeScaleAndEndWithTheObject) {
    GameObject* g = w.Create();
    Probe* p = g->AddComponent<Probe>();
    int n = 0;
    p->Invoke("once", 0.1f, [&] { ++n; });
    w.SetTimeScale(0);
    // A full second of frames passes, but the delay counts scaled time and makes no progress.
    w.Seconds(1);
    EXPECT_EQ(n, 0);
    w.SetTimeScale(1);
    w.Seconds(0.12);
    EXPECT_EQ(n, 1);
    // A one-shot call removes itself once it has run, so its name is no longer pending.
    EXPECT_FALSE(p->IsInvoking("once"));
    p->InvokeRepeating("r", 0.05f, 0.05f, [&] { ++n; });
    // The object goes at the end of the next frame, 0.02 s in, before the first repeat at 0.05 s.
    // The count therefore stays at 1.
    Destroy(g);
    w.Seconds(0.5);
    EXPECT_EQ(n, 1);
}

// ---- routines ----

struct Waiter : ComponentT<Waiter> {
    // Has to be set before a routine starts: Scaled writes through it during StartCoroutine,
    // before its first wait.
    std::vector<std::string>* log = nullptr;
    Routine Scaled() {
        log->push_back("begin");
        co_await WaitForSeconds(0.5);
        log->push_back("scaled");
    }
    Routine Real() {
        co_await WaitForSecondsRealtime(0.5);
        log->push_back("real");
    }
    Routine Outer() {
        // Starts the inner routine and resumes when that one has finished, so "outer" always comes
        // after "scaled".
        co_await WaitFor(StartCoroutine(Scaled()));
        log->push_back("outer");
    }
};

TEST_F(Lifecycle, RoutinesRunToTheirFirstWaitAtOnceThenWaitScaledOrRealTime) {
    std::vector<std::string> log;
    Waiter* wt = w.Create()->AddComponent<Waiter>();
    wt->log = &log;
    wt->StartCoroutine(wt->Scaled());
    wt->StartCoroutine(wt->Real());
    // No frame has run yet. "begin" is there because the body runs inside StartCoroutine up to its
    // first co_await.
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    w.SetTimeScale(0);
    // 0.52 s is just over the 0.5 s wait. With the scale at 0 just the real-time routine finishes,
    // and the scaled one still needs its whole wait afterwards.
    w.Seconds(0.52);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "real"}));
    w.SetTimeScale(1);
    w.Seconds(0.52);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "real", "scaled"}));
}

TEST_F(Lifecycle, RoutinesCanWaitForEachOtherAndStopOneOrAll) {
    std::vector<std::string> log;
    Waiter* wt = w.Create()->AddComponent<Waiter>();
    wt->log = &log;
    wt->StartCoroutine(wt->Outer());
    w.Seconds(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "scaled", "outer"}));

    log.clear();
    RoutineHandle h = wt->StartCoroutine(wt->Scaled());
    wt->StartCoroutine(wt->Real());
    // Scaled has already logged "begin" by this point. Stopping it prevents the rest, so "scaled"
    // never appears, while Real carries on unaffected.
    wt->StopCoroutine(h);
    EXPECT_FALSE(h.IsRunning());
    w.Seconds(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "real"}));

    log.clear();
    wt->StartCoroutine(wt->Scaled());
    wt->StartCoroutine(wt->Real());
    // Stops both while they wait, leaving only what ran at the start.
    wt->StopAllCoroutines();
    w.Seconds(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
}

TEST_F(Lifecycle, RoutinesEndWithTheirObjectDeactivatedOrDestroyed) {
    std::vector<std::string> log;
    GameObject* g = w.Create();
    Waiter* wt = g->AddComponent<Waiter>();
    wt->log = &log;
    RoutineHandle h = wt->StartCoroutine(wt->Scaled());
    g->SetActive(false);
    // Deactivation ends the routine at once, without waiting for a frame. Activating the object
    // again does not bring it back.
    EXPECT_FALSE(h.IsRunning());
    g->SetActive(true);
    wt->StartCoroutine(wt->Real());
    // Real is still in its 0.5 s wait when the object goes at the end of the next frame, so "real"
    // is never logged.
    Destroy(g);
    w.Seconds(1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
}

}  // namespace
