/*
 * Checks that SingletonMB finds a component even on an inactive object, returns null once that
 * object is destroyed and a frame has run, and keeps a persistent instance through a scene load
 * that replaces an ordinary one.
 */
#include <gtest/gtest.h>

#include "engine/singleton.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

struct Manager : SingletonMB<Manager> {
    int value = 0;
};

struct Survivor : SingletonMB<Survivor> {
    Survivor() { persistent = true; }
};

TEST(SingletonMB, FindsTheOneInstanceOnFirstUseAndForgetsItWhenDestroyed) {
    TestWorld w;
    EXPECT_EQ(Manager::Instance(), nullptr);
    GameObject* g = w.Create("managers");
    g->SetActive(false);  // found even while its object is inactive
    Manager* m = g->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), m);
    Destroy(g);
    // The lookup is checked only after a frame, so nothing is claimed about what Instance returns
    // between Destroy and Frame.
    w.Frame();
    EXPECT_EQ(Manager::Instance(), nullptr);
    Manager* next = w.Create("again")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), next);
}

TEST(SingletonMB, PersistentManagersSurviveSceneLoads) {
    TestWorld w;
    Scene::RegisterScene("SingletonNext", [](Scene& s) { s.CreateObject("level")->AddComponent<Manager>(); });
    GameObject* root = w.Create("root");
    Survivor* s = w.Create("survivor", root->transform())->AddComponent<Survivor>();
    Manager* old = w.Create("m")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), old);
    w.scene().LoadScene("SingletonNext");
    w.Frame();
    EXPECT_EQ(Survivor::Instance(), s);
    ASSERT_NE(Manager::Instance(), nullptr);
    // The old Manager sat on "m", so the name "level" proves this is the new scene's.
    EXPECT_EQ(Manager::Instance()->gameObject()->name, "level");
}

}  // namespace
