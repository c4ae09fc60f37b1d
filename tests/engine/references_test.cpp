// Reference fields and events under copying: a copied hierarchy points into itself wherever its
// references are kept (a field, a list, a struct in a list), references to anything else stay,
// and events call their listeners in order, forget dead owners and follow bound components.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "tests/support/test_world.h"

using namespace engine;
using testing_world::TestWorld;

namespace {

// Holds one reference of each kind inside a plain struct, so that copying has to look into list
// elements and not just at a component's own fields.
struct Step {
    Ptr<GameObject> flap;
    // A weak reference: it reads as null once its target is destroyed. Its type is the base
    // Component, though the test stores a Rig in it.
    Ref<Component> label;
    float height = 0;
};

// Keeps references in each form a copy has to handle: single fields, a list, structs in a list,
// and listeners bound through onPoke. Poke only counts, so a test can tell which instance an event
// reached.
struct Rig : ComponentT<Rig> {
    Ptr<Transform> hand;
    std::vector<Ptr<GameObject>> lights;
    std::vector<Step> steps;
    Ptr<GameObject> elsewhere;
    Ptr<Rig> partner;
    Event<> onPoke;
    int pokes = 0;
    void Poke() { ++pokes; }
};

// Takes a path such as "Hand/LampB" below root. The result of Find is used unchecked, so the child
// must exist.
GameObject* Child(const GameObject* root, const char* name) { return root->transform()->Find(name)->gameObject(); }

TEST(ReferenceFields, FollowTheCopyInFieldsListsAndStructsAndLeaveOutsideReferencesAlone) {
    TestWorld w;
    GameObject* outside = w.Create("Outside");
    GameObject* tpl = w.Create("Rig");
    GameObject* hand = w.Create("Hand", tpl->transform());
    GameObject* lampA = w.Create("LampA", tpl->transform());
    // Two levels down, so references have to be matched through the whole hierarchy and not only
    // among direct children.
    GameObject* lampB = w.Create("LampB", hand->transform());
    auto* rig = tpl->AddComponent<Rig>();
    auto* partner = hand->AddComponent<Rig>();
    rig->hand = hand->transform();
    // Mixes two targets inside the hierarchy, one outside and a null; the copy has to keep the
    // order and the null entry.
    rig->lights = {lampA, lampB, outside, nullptr};
    rig->steps = {{lampA, partner, 1.f}, {outside, nullptr, 2.f}};
    rig->elsewhere = outside;
    rig->partner = partner;

    // Only tpl and its children are copied. References to them are turned to their counterparts,
    // while "Outside" stays shared by both.
    GameObject* copy = w.scene().Instantiate(tpl);
    auto* c = copy->GetComponent<Rig>();
    GameObject* copyHand = Child(copy, "Hand");
    GameObject* copyA = Child(copy, "LampA");
    GameObject* copyB = Child(copy, "Hand/LampB");
    EXPECT_EQ(c->hand.Get(), copyHand->transform());
    EXPECT_EQ(c->lights, (std::vector<Ptr<GameObject>>{copyA, copyB, outside, nullptr}));
    ASSERT_EQ(c->steps.size(), 2u);
    EXPECT_EQ(c->steps[0].flap.Get(), copyA);
    // The label pointed to the Rig on Hand, so the copy must find the same component on its own
    // Hand, not merely the right object.
    EXPECT_EQ(c->steps[0].label.Get(), copyHand->GetComponent<Rig>());
    EXPECT_FLOAT_EQ(c->steps[0].height, 1.f);
    EXPECT_EQ(c->steps[1].flap.Get(), outside);
    EXPECT_EQ(c->elsewhere.Get(), outside);
    EXPECT_EQ(c->partner.Get(), copyHand->GetComponent<Rig>());
    // The template keeps its own references.
    EXPECT_EQ(rig->steps[0].flap.Get(), lampA);
    EXPECT_EQ(rig->lights[1].Get(), lampB);

    // A weak reference of the copy sees its own target go, not the template's.
    w.scene().DestroyImmediate(copyHand);
    // Destroying the copied Hand took its Rig with it. The template's label still finds its
    // partner, which shows that the two references are separate.
    EXPECT_EQ(c->steps[0].label.Get(), nullptr);
    EXPECT_EQ(rig->steps[0].label.Get(), partner);
}

TEST(Events, CallListenersInOrderOverTheListAsItWasWhenCalled) {
    Event<int> e;
    using Call = std::pair<char, int>;
    std::vector<Call> calls;
    e.AddListener([&](int v) { calls.push_back({'a', v}); });
    // Adds a listener while the event is being invoked; it is left out of the running call and
    // heard from the next one on.
    int b = e.AddListener([&](int v) {
        calls.push_back({'b', v});
        e.AddListener([&](int) { calls.push_back({'l', 0}); });
    });
    // Declared before the listener that removes it, since the id is known only once the fourth
    // listener has been added below. The lambda captures it by reference and so sees the later
    // value.
    int c = 0;
    e.AddListener([&](int v) {
        calls.push_back({'c', v});
        e.RemoveListener(c);  // removes the one after it: it still hears this call
    });
    c = e.AddListener([&](int v) { calls.push_back({'d', v}); });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<Call>{{'a', 1}, {'b', 1}, {'c', 1}, {'d', 1}}));

    calls.clear();
    // Without b no further late listener is added, so a, c and the one added during the first call
    // remain.
    e.RemoveListener(b);
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<Call>{{'a', 2}, {'c', 2}, {'l', 0}}));  // the late one now too
    // Listener c has removed the same id twice by now; the second time changed nothing, so the
    // count is still three.
    EXPECT_EQ(e.listenerCount(), 3u);
    e.RemoveAllListeners();
    e.Invoke(3);
    // Still the three entries of the second call: the third one reached nobody.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(e.HasListeners());
}

TEST(Events, DropListenersWhoseOwnerOrBoundComponentIsDestroyed) {
    TestWorld w;
    Event<> e;
    int owned = 0, plain = 0;
    GameObject* owner = w.Create("Owner");
    auto* target = w.Create("Target")->AddComponent<Rig>();
    // Three ways to subscribe: a lambda tied to an owner, a method bound to a component, and a
    // plain lambda with no tie, which stays until it is removed.
    e.AddListener(owner, [&] { ++owned; });
    e.AddListener(target, &Rig::Poke);
    e.AddListener([&] { ++plain; });
    e.Invoke();
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(target->pokes, 1);

    w.scene().DestroyImmediate(owner);
    // The count drops as soon as the owner is destroyed, without another Invoke to clear it out.
    EXPECT_EQ(e.listenerCount(), 2u);
    w.scene().DestroyImmediate(target->gameObject());
    EXPECT_EQ(e.listenerCount(), 1u);
    e.Invoke();
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(plain, 2);
}

TEST(Events, ABoundListenerCallsTheCopyOfItsComponent) {
    TestWorld w;
    GameObject* tpl = w.Create("Relay");
    auto* relay = tpl->AddComponent<Rig>();
    auto* door = w.Create("Door", tpl->transform())->AddComponent<Rig>();
    auto* outsider = w.Create("Outsider")->AddComponent<Rig>();
    // A bound listener keeps the component and the method apart, so a copy of the event can be
    // pointed at the copied component.
    relay->onPoke.AddListener(door, &Rig::Poke);
    relay->onPoke.AddListener(outsider, &Rig::Poke);

    GameObject* copy = w.scene().Instantiate(tpl);
    // Invoked on the copy alone: the copied Door gets the poke, the template's Door stays at 0,
    // and the outsider is reached through the listener carried over unchanged.
    copy->GetComponent<Rig>()->onPoke.Invoke();
    EXPECT_EQ(Child(copy, "Door")->GetComponent<Rig>()->pokes, 1);
    EXPECT_EQ(door->pokes, 0);
    EXPECT_EQ(outsider->pokes, 1);  // outside the copied hierarchy: the same component
}

}  // namespace
