// The roadside machines with a real runner stepping up to them: the cash machine's bar, video and
// doubling, and the vending machine's screen, offers and the years they take off.
#include <functional>

#include "game/track/pickups.h"
#include "game/track/roadside_machines.h"
#include "game/core/screen_autoplay.h"
#include "tests/game/runner/runner_fixture.h"

namespace {

using game::Character;

// Each test stands a motionless runner at a machine and drives the visit through the runner's
// sensor, the machine's own methods and the advert service behind them. Entering a machine's
// volume makes the runner wait, a filled bar or a tapped offer leads to coins, adverts or years,
// and the machine lets the runner go when it ends. Adverts set the time scale to 0, so waits that
// span one run on unscaled time. Machines can destroy themselves during a test, so tests that
// outlive one hold an engine::Ref and ask it whether the machine is still there.
class MachineTest : public runner_test::RunnerTest {
protected:
    MachineTest() {
        runner = Running(300);
        runner->speedOg = runner->speedForward = 0.f;  // steps up where it stands
        sensor = runner->GetComponentInChildren<game::CharacterSensor>();
        // The game's own camera, which the vending machine's screen takes over for a while.
        engine::GameObject* cam = world.Create("Main Camera");
        cam->tag = "MainCamera";
        gameCamera = cam->AddComponent<engine::Camera>();
    }
    // Replaces the whole service, so the events and adverts recorded before are gone and counts
    // start at zero. Calls that come after must go through the new brinekit pointer.
    void Services(game::AdBehaviour ads, bool rewarded = true) {
        game::LocalBrinekitOptions o{.settings = brinekit->settings(), .remoteRecords = nlohmann::json::object()};
        o.settings.adBehaviour = ads;
        o.settings.rewardedAvailable = rewarded;
        brinekit = &game::LocalBrinekit::Install(o);
        world.Frames(2);  // the layer reports ready
    }
    template <class T>
    T* Place(const std::string& name) {
        engine::GameObject* g = world.scene().Instantiate(engine::Templates::Get(name), {0.f, 0.f, 300.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        world.Frame();
        return g->GetComponent<T>();
    }
    // The runner in the machine's volume for `seconds` (touching it every physics step).
    void StandAt(engine::Collider* collider, double seconds) {
        // The machine may be destroyed during the wait and take its collider along. The Ref then
        // turns false, where a plain pointer would dangle.
        engine::Ref<engine::Collider> volume(collider);
        sensor->OnTriggerEnter(collider);
        // Measured in unscaled time because scaled time stands still while a video plays, and the
        // loop would never end.
        const double end = world.scene().time().unscaledTime + seconds;
        while (world.scene().time().unscaledTime < end) {
            if (volume && volume->enabled()) sensor->OnTriggerStay(volume.Get());
            world.Frame();
        }
    }
    int Adverts(const std::string& placement) const {
        int n = 0;
        for (const game::AdvertRecord& a : brinekit->adverts()) n += a.placement == placement;
        return n;
    }

    Character* runner = nullptr;
    game::CharacterSensor* sensor = nullptr;
    engine::Camera* gameCamera = nullptr;
};

// ---- the cash machine ----

TEST_F(MachineTest, AWatchedVideoDoublesTheRunsCoinsOnceHoweverOftenItsEndIsReported) {
    Services(game::AdBehaviour::Watch);
    gm->currentCoins = 150;
    auto* atm = Place<game::ATMScript>("ATM");
    engine::Ref<game::ATMScript> ref(atm);
    sensor->OnTriggerEnter(atm->m_boxCollider);
    EXPECT_TRUE(runner->timeTicking) << "the runner waits for the bar";
    // Just past the time the bar needs, so the video has been started but has not ended yet.
    world.Seconds(atm->m_rvTime + 0.1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f) << "the game waits for the video";
    atm->StartATM();
    atm->ShowRV();  // asked again: the same video
    world.Seconds(0.1);
    EXPECT_EQ(gm->currentCoins, 150) << "not before the video ends";
    // The end reported twice before the layer's own report arrives.
    atm->OnVideoClosed(true);
    atm->OnVideoClosed(true);
    world.Seconds(1.0);
    EXPECT_EQ(Adverts("atm"), 1);
    // Three reports of the same end arrive, two by hand and one from the service, yet the coins
    // double once. Doubling each time would give 1200.
    EXPECT_EQ(gm->currentCoins, 300);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(runner->timeTicking) << "let go";
    EXPECT_FALSE(ref) << "the machine is gone";
    int bursts = 0;
    // The bursts hang under the game manager and not under the machine, so they are still there to
    // be counted after it is gone.
    for (engine::Transform* t : gm->transform()->children()) bursts += t->gameObject()->name.find("ATMCashBurst") != std::string::npos;
    EXPECT_EQ(bursts, 4);
}

TEST_F(MachineTest, TheVideoAloneDoublesTheCoinsAndLetsTheRunnerGo) {
    Services(game::AdBehaviour::Watch);
    gm->currentCoins = 150;
    auto* atm = Place<game::ATMScript>("ATM");
    engine::Ref<game::ATMScript> ref(atm);
    StandAt(atm->m_boxCollider, atm->m_rvTime + 2.0);
    EXPECT_EQ(gm->currentCoins, 300);
    EXPECT_FALSE(runner->timeTicking);
    EXPECT_FALSE(ref);
}

TEST_F(MachineTest, AClosedVideoOrNoneToBeHadChangesNothingAndLetsTheRunnerGo) {
    struct Case { const char* name; game::AdBehaviour ads; bool rewarded; };
    for (const Case& c : {Case{"closed", game::AdBehaviour::Close, true}, Case{"none", game::AdBehaviour::Watch, false}}) {
        SCOPED_TRACE(c.name);
        Services(c.ads, c.rewarded);
        gm->currentCoins = 150;
        // The runner is shared by both cases, so its waiting flag is cleared to keep the first
        // case from deciding the second.
        runner->timeTicking = false;
        auto* atm = Place<game::ATMScript>("ATM");
        engine::Ref<game::ATMScript> ref(atm);
        EXPECT_EQ(atm->InOrder(), c.rewarded);
        EXPECT_EQ(atm->m_outOfOrderIcon->activeSelf(), !c.rewarded);
        StandAt(atm->m_boxCollider, atm->m_rvTime + 3.0);
        EXPECT_EQ(gm->currentCoins, 150);
        EXPECT_FALSE(runner->timeTicking);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        EXPECT_EQ(Adverts("atm"), c.rewarded ? 1 : 0);
        EXPECT_EQ(!ref, c.rewarded) << "a closed video still ends the machine; an idle one stays";
        // Only the machine that was out of order is still there. It is removed by hand so the next
        // case starts on an empty road.
        if (ref) engine::Destroy(atm->gameObject());
        world.Frame();
    }
}

TEST_F(MachineTest, LeavingBeforeTheBarIsFullKeepsItsFillAndANewStartFillsTheRestOverTheFullTime) {
    auto* atm = Place<game::ATMScript>("ATM");
    // Set after the start hooks have run and before the runner arrives, so the bar takes 2 seconds
    // and one second fills half of it.
    atm->m_rvTime = 2.f;
    sensor->OnTriggerEnter(atm->m_boxCollider);
    world.Seconds(1.0);
    const float half = atm->Fill();
    EXPECT_NEAR(half, 0.5f, 0.03f);
    sensor->OnTriggerExit(atm->m_boxCollider);
    EXPECT_FALSE(runner->timeTicking);
    EXPECT_FALSE(atm->alreadyStarted);
    world.Seconds(0.5);
    EXPECT_FLOAT_EQ(atm->Fill(), half);
    EXPECT_FLOAT_EQ(atm->transform()->localScale().x, atm->m_ogScale) << "the pulse stopped";
    atm->StartATM();
    world.Seconds(1.0);
    // The new start spreads the remaining half over the full 2 seconds, so one more second gives
    // 0.5 + 0.5 * 0.5 = 0.75. Filling on at the old speed would have reached 1.
    EXPECT_NEAR(atm->Fill(), half + (1.f - half) * 0.5f, 0.03f);
}

TEST_F(MachineTest, MachinesClearTheRoadAroundThemAndAreGoneOnAReplayAfterARevive) {
    auto place = [&](const std::string& name, float x) {
        return world.scene().Instantiate(engine::Templates::Get(name), {x, 0.f, 300.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    };
    // These stand on the road before the machine does, because its clearing happens when it
    // starts. Cash 1 unit to the side is within its reach and cash 2.5 units away is not.
    engine::Ref<engine::GameObject> nearCash(place("Cash", 1.f)), farCash(place("Cash", 2.5f)), row(place("GateRow", 0.f));
    engine::Ref<game::ATMScript> atm(Place<game::ATMScript>("ATM"));
    world.Frame();
    EXPECT_FALSE(nearCash);
    EXPECT_FALSE(row) << "the whole gate row";
    EXPECT_TRUE(farCash);
    EXPECT_TRUE(atm);

    // A revive distance above zero marks the run as a replay after a revive, and both machines
    // then remove themselves in their first frame.
    gm->m_reviveDistance = 40.f;
    engine::Ref<engine::GameObject> atm2(place("ATM", 0.f)), dispenser(place("ItemDispenser", 0.f));
    world.Frame();
    EXPECT_FALSE(atm2);
    EXPECT_FALSE(dispenser);
}

// ---- the vending machine ----

struct Purchase {
    const char* name;
    int item;         // 1..3
    bool isAd;
    int price, years;
    int coins;        // the player's coins
    int age;          // the runner's age, months
    game::AdBehaviour ads;
    bool bought;
    int ageAfter;     // once the machine is gone (left by its exit button when nothing was bought)
    int coinsAfter;
};

TEST_F(MachineTest, AnOfferIsBoughtWithMoreCoinsThanItsPriceOrAWatchedAdvertAndNoRunnerLeavesBelow150Months) {
    // Years come off as 12 months each: 300 - 24 = 276 and 300 - 96 = 204. The floor of 150 turns
    // 160 - 60 = 100 into 150, and it also lifts the runner of 100 months that leaves without
    // buying.
    const Purchase cases[] = {
        {"one coin more than the price", 1, false, 40, 2, 41, 300, game::AdBehaviour::Watch, true, 276, 1},
        {"exactly the price", 1, false, 40, 2, 40, 300, game::AdBehaviour::Watch, false, 300, 40},
        {"one coin short", 1, false, 40, 2, 39, 300, game::AdBehaviour::Watch, false, 300, 39},
        {"a watched advert", 3, true, 0, 8, 10, 300, game::AdBehaviour::Watch, true, 204, 10},
        {"a closed advert", 3, true, 0, 8, 10, 300, game::AdBehaviour::Close, false, 300, 10},
        {"5 years off at 160 months", 2, false, 120, 5, 500, 160, game::AdBehaviour::Watch, true, 150, 380},
        {"a baby that only looks", 1, false, 40, 2, 10, 100, game::AdBehaviour::Watch, false, 150, 10},
    };
    for (const Purchase& c : cases) {
        SCOPED_TRACE(c.name);
        Services(c.ads);
        runner->ageMonths = c.age;
        runner->timeTicking = false;
        gm->totalCoins = c.coins;
        auto* machine = Place<game::ItemDispenser>("ItemDispenser");
        engine::Ref<game::ItemDispenser> ref(machine);
        game::ItemSold& item = c.item == 1 ? machine->item1 : c.item == 2 ? machine->item2 : machine->item3;
        // The offer is overwritten after the start hooks have filled it and before the screen
        // opens, so each case has known numbers.
        item.isAd = c.isAd;
        item.price = c.price;
        item.effectYearGained = c.years;
        // The label is kept in step with the years because the purchase event is expected to carry
        // this number as its item_name.
        item.effectText->text = std::to_string(c.years);
        sensor->OnTriggerEnter(machine->m_boxCollider);
        EXPECT_TRUE(runner->timeTicking);
        // The screen takes about two seconds to come up, and the offers are tapped only once it is
        // ready.
        world.Seconds(2.1);
        ASSERT_TRUE(machine->ScreenReady());
        EXPECT_FALSE(gameCamera->enabled()) << "the screen's camera shows the machine";
        EXPECT_EQ(machine->m_totalCoinsText->text, std::to_string(c.coins));
        const bool tappable = item.buyButton->IsInteractable();
        // An advert offer can be tapped whatever the coins are. A priced one needs strictly more
        // coins than its price, so 40 coins do not buy at 40 but 41 do.
        EXPECT_EQ(tappable, c.isAd || c.price < c.coins);
        if (!c.isAd) { EXPECT_EQ(item.priceText->color, tappable ? glm::vec4(1.f) : glm::vec4(1.f, 0.f, 0.f, 1.f)); }
        (c.item == 1 ? std::function<void()>([&] { machine->Item1Bought(); })
                     : c.item == 2 ? std::function<void()>([&] { machine->Item2Bought(); })
                                   : std::function<void()>([&] { machine->Item3Bought(); }))();
        machine->Item1Bought();  // a second tap while the first counts changes nothing
        world.Seconds(3.0);
        EXPECT_EQ(gm->totalCoins, c.coinsAfter);
        // Without a purchase the machine is still showing, so that age is checked further down,
        // before and after the exit button.
        if (c.bought) { EXPECT_EQ(runner->ageMonths, c.ageAfter); }
        EXPECT_EQ(!ref, c.bought) << "a purchase ends the visit";
        int events = 0;
        for (const auto& e : brinekit->events())
            if (e.name == "vending_machine") {
                ++events;
                EXPECT_EQ(std::get<std::string>(e.params.at("item_name")), std::to_string(c.years));
                // An advert purchase reports the text rv as its price and a paid one reports an
                // int, so the value must be read as a different type in each case.
                if (c.isAd) EXPECT_EQ(std::get<std::string>(e.params.at("item_price")), "rv");
                else EXPECT_EQ(std::get<int>(e.params.at("item_price")), c.price);
                EXPECT_EQ(std::get<int>(e.params.at("coins_after_purchase")), c.coinsAfter);
            }
        EXPECT_EQ(events, c.bought ? 1 : 0);
        if (c.bought) {
            EXPECT_FALSE(runner->timeTicking) << "let go";
            EXPECT_TRUE(gameCamera->enabled());
        } else {
            EXPECT_EQ(runner->ageMonths, c.age) << "nothing changes while the screen shows";
            machine->OnExitButtonClicked();
            world.Seconds(2.0);
            EXPECT_FALSE(ref);
            EXPECT_EQ(runner->ageMonths, c.ageAfter) << "leaving without a purchase";
        }
    }
}

TEST_F(MachineTest, AMachineRemovedWhileItsScreenShowsGivesTheViewBack) {
    auto* machine = Place<game::ItemDispenser>("ItemDispenser");
    sensor->OnTriggerEnter(machine->m_boxCollider);
    world.Seconds(2.1);
    ASSERT_FALSE(gameCamera->enabled());
    engine::Transform* past = machine->transform()->Find("Past");
    // Touching the Past volume removes the machine while its screen is still up, without a
    // purchase or the exit button. The camera and the runner must be given back on this path too.
    sensor->OnTriggerEnter(past->gameObject()->GetComponent<engine::BoxCollider>());
    world.Frame();
    EXPECT_TRUE(gameCamera->enabled());
    EXPECT_FALSE(runner->timeTicking);
}

TEST_F(MachineTest, TheBotTakesTheOfferWorthMostToItsRunnerOrLeaves) {
    // The switch is static and outlives this test, so it is turned off again before the final
    // checks.
    game::ScreenAutoplay::SetEnabled(true);
    gm->totalCoins = 130;
    runner->ageMonths = 250;  // 2 or 5 years off keep it above 150 months, 10 would not
    auto* machine = Place<game::ItemDispenser>("ItemDispenser");
    machine->item3.effectYearGained = 10;
    // Five years leave 250 - 60 = 190 months and two leave 226, both above 150. Ten years would
    // leave 130, so the larger offer is passed over.
    EXPECT_EQ(machine->BestOfferFor(runner->ageMonths, true), &machine->item2);
    // Even the smallest offer, two years, would bring 160 months down to 136, below the floor.
    EXPECT_EQ(machine->BestOfferFor(160, true), nullptr) << "a young kid has no use for any";
    sensor->OnTriggerEnter(machine->m_boxCollider);
    world.Seconds(6.0);
    game::ScreenAutoplay::SetEnabled(false);
    // The bot pays 120 of its 130 coins for the five-year offer, the same one that BestOfferFor
    // named above.
    EXPECT_EQ(gm->totalCoins, 10);
    EXPECT_EQ(runner->ageMonths, 190);
}

}  // namespace
