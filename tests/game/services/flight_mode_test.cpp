/*
 * Checks the gate that stops a new game when the device is offline and the player has used up the
 * allowed games. Most tests go through Start(), which installs the local services with a config
 * record, plays some games, builds the controller and runs two frames so that the record is read.
 * Reachability is then switched and the result read from the start callback, the pop-up and the
 * tracked events. Time moves only when a test runs frames or seconds of its world, so the waits in
 * the tests are exact.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "game/core/flight_mode_controller.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

class FlightModeTest : public ServicesTest {
protected:
    // Reachability is set through static calls, so it outlives a test. Resetting on both ends
    // keeps an offline test from changing the next one.
    FlightModeTest() { engine::Application::ResetForTests(); }
    ~FlightModeTest() override { engine::Application::ResetForTests(); }

    // Games are played before the controller is built, so the count is in place when the gate is
    // first asked. Install() comes before both, since the counting and the record go through the
    // installed services.
    FlightModeController* Start(nlohmann::json record = nlohmann::json::object(), int gamesPlayed = 0) {
        Install(Quick(), std::nullopt, {{"FlightModeConfig", record}});
        for (int i = 0; i < gamesPlayed; ++i) Brinekit::OnGameStarted("00001");
        FlightModeController* c = FlightModeController::Build(m_world->scene());
        m_world->Frames(2);  // ready: the record is taken
        return c;
    }
    testing_world::TestWorld* m_world = &w;  // a case of a table runs in a world of its own
    static void SetOnline(bool online) {
        engine::Application::SetInternetReachability(online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                            : engine::NetworkReachability::NotReachable);
    }
    // True only if the callback ran before TryStartGame returned. A start put off to a later frame
    // would read as refused here.
    bool TryStart() {
        bool started = false;
        FlightModeController::TryStartGame([&] { started = true; });
        return started;
    }
    int Events(const std::string& name) const { return LocalBrinekit::Current()->CountEvents(name); }
    float ButtonX(FlightModeController* c) const { return c->m_popupTryAgainButton->anchoredPosition.x; }
};

TEST_F(FlightModeTest, AnOfflineDevicePastItsAllowedGamesMustReconnectFirst) {
    struct Case {
        const char* name;
        nlohmann::json record;
        int gamesPlayed;
        bool online, starts;
    };
    // The gate refuses when the device is offline and the games played have reached the allowance:
    // with AllowedGames 2, one game played still starts and two do not. Rows without a record pass
    // a null json, and the default allowance of one game applies.
    const std::vector<Case> cases = {
        {"the very first game, offline", {}, 0, false, true},
        {"after one game, offline", {}, 1, false, false},
        {"after many games, online", {}, 9, true, true},
        {"the gate switched off", {{"FlightModeEnabled", false}}, 9, false, true},
        {"two games allowed, two played", {{"AllowedGames", 2}}, 2, false, false},
        {"two games allowed, one played", {{"AllowedGames", 2}}, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_world::TestWorld world;
        m_world = &world;
        FlightModeController* gate = Start(c.record, c.gamesPlayed);
        SetOnline(c.online);
        EXPECT_EQ(TryStart(), c.starts);
        EXPECT_EQ(gate->IsPopUpShown(), !c.starts);
        EXPECT_EQ(Events("offline_mode_popup"), c.starts ? 0 : 1);
        // A start that was let through tracks no pop-up event, so there is nothing more to read
        // for that case.
        if (c.starts) continue;
        const AnalyticsEvent& e = LocalBrinekit::Current()->events().back();
        EXPECT_EQ(e.name, "offline_mode_popup");
        EXPECT_EQ(std::get<std::string>(e.params.at("Game_count")), std::to_string(c.gamesPlayed)) << "the count as text";
        EXPECT_EQ(e.providers, FlightModeController::analyticsProviders());
    }
}

TEST_F(FlightModeTest, WithoutAControllerThePlayButtonStartsAtOnce) {
    // No controller is built here. Offline after three games, the default allowance of one would
    // refuse the start, so a true result shows that the static call runs the callback by itself.
    Install();
    SetOnline(false);
    for (int i = 0; i < 3; ++i) Brinekit::OnGameStarted("00001");
    EXPECT_TRUE(TryStart());
}

TEST_F(FlightModeTest, TryAgainShakesWhileOfflineAndClosesOnceOnline) {
    FlightModeController* gate = Start({}, 1);
    SetOnline(false);
    ASSERT_FALSE(TryStart());
    // Taken before the first shake, since the offsets below are measured from it.
    const float rest = ButtonX(gate);

    gate->ManualRetryConnection();
    EXPECT_FLOAT_EQ(ButtonX(gate), rest + 40.f) << "the first frame of the shake, t = 0";
    float widest = 0;
    // The largest offset over ten frames is kept because a single frame may catch the button close
    // to its rest position.
    for (int i = 0; i < 10; ++i) {
        w.Frame();
        widest = std::max(widest, std::abs(ButtonX(gate) - rest));
    }
    EXPECT_GT(widest, 5.f);
    EXPECT_LE(widest, 40.f);
    w.Seconds(0.5);
    EXPECT_FALSE(gate->IsShaking());
    EXPECT_FLOAT_EQ(ButtonX(gate), rest);
    EXPECT_TRUE(gate->IsPopUpShown());

    // A second press mid-shake snaps the button back and shakes it again from its rest.
    gate->ManualRetryConnection();
    // Four frames leave the second shake under way. Taking the button's current place as the new
    // rest would make it drift with each press.
    w.Frames(4);
    gate->ManualRetryConnection();
    EXPECT_FLOAT_EQ(gate->m_popupTryAgainButtonAnchoredPos.x, rest);
    EXPECT_FLOAT_EQ(ButtonX(gate), rest + 40.f);

    SetOnline(true);
    gate->ManualRetryConnection();
    EXPECT_FALSE(gate->IsPopUpShown());
    EXPECT_EQ(Events("offline_mode_ingame_popup_off"), 1);
    EXPECT_TRUE(TryStart()) << "the player taps play again";
}

TEST_F(FlightModeTest, TheRecordIsTakenOnceAfterThreeSecondsWhenTheServicesAreLate) {
    ServicesSettings late = Quick();
    // The services become ready at 4 s, later than the 3 s the controller waits. At 2.9 s it is
    // still waiting, at 3.1 s it has settled on the defaults, and at 5.1 s the record with
    // AllowedGames 5 is there but no longer changes anything.
    late.readyDelay = 4;
    Install(late, std::nullopt, {{"FlightModeConfig", {{"AllowedGames", 5}}}});
    FlightModeController* gate = FlightModeController::Build(w.scene());
    w.Seconds(2.9);
    EXPECT_FALSE(gate->vsCompleted);
    w.Seconds(0.2);
    EXPECT_TRUE(gate->vsCompleted);
    w.Seconds(2);
    ASSERT_TRUE(Brinekit::Backend().IsInitialized());
    EXPECT_EQ(gate->m_config.allowedGames, 1) << "what the layer had at 3 s (its defaults) stays in force";
}

TEST_F(FlightModeTest, ASecondControllerStepsAsideAndTheFirstStaysInCharge) {
    FlightModeController* first = Start();
    FlightModeController::Build(w.scene());
    w.Frame();
    EXPECT_TRUE(w.LogContains("Two Flight Mode Controllers Present In Scene"));
    EXPECT_EQ(FlightModeController::Instance(), first);
    // The size is checked as well as the instance, because the second controller has to leave the
    // scene, not just lose its claim.
    EXPECT_EQ(w.scene().FindObjectsOfType<FlightModeController>().size(), 1u);
}

TEST_F(FlightModeTest, TheInGameWatcherShowsThePopUpOnTheCheckAfterTheDisconnection) {
    // With a check every second, the loss at 0.5 s is noted at 1 s and shown at 2 s; the test
    // looks at 1.1 s and 2.1 s. The reconnect interval of 0.5 s lets the pop-up close within the
    // 0.6 s after the network returns.
    FlightModeController* gate = Start({{"CheckConnectionInterval", 1}, {"AutoReconnectInterval", 0.5}}, 1);
    int lost = 0, back = 0;
    FlightModeController::RegisterToInGameDisconnection([&] { ++lost; }, [&] { ++back; });
    w.Seconds(0.5);
    SetOnline(false);
    w.Seconds(0.6);  // the check at 1 s notes the loss
    EXPECT_FALSE(gate->IsPopUpShown());
    w.Seconds(1.0);  // the next one, a whole interval later, shows the pop-up
    EXPECT_TRUE(gate->IsPopUpShown());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(Events("offline_mode_ingame_popup_on"), 1);
    SetOnline(true);
    w.Seconds(0.6);
    EXPECT_FALSE(gate->IsPopUpShown());
    EXPECT_EQ(back, 1);
    // Unregistering has to stop the routine too, or it would go on checking with callbacks that
    // refer to this test's locals.
    FlightModeController::UnregisterFromInGameDisconnection();
    EXPECT_FALSE(gate->m_inGameDisconnectionTrackerRoutine.IsRunning());
}

}  // namespace
