#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/store_file.h"
#include "engine/ui.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

// Counts a callback's runs and notices one that runs while its request is still on the stack.
struct Probe {
    int calls = 0;
    bool inRequest = false;
    bool ranInsideRequest = false;
    void Hit() {
        ++calls;
        // The flag stays set once raised, so a later, properly delayed run cannot hide an earlier
        // nested one.
        ranInsideRequest = ranInsideRequest || inRequest;
    }
    // The flag is up only while the request itself runs. A callback queued for a later frame finds
    // it down again.
    void Ask(const std::function<void()>& request) {
        inRequest = true;
        request();
        inRequest = false;
    }
};

// One way of asking the layer for something. With afterReady false the request is made before the
// layer's ready delay has passed.
struct Request {
    const char* name;
    AdBehaviour ads;
    bool afterReady;
    std::function<void(Probe&)> ask;
};

class LocalBrinekitTest : public ServicesTest {};

TEST_F(LocalBrinekitTest, EveryCallbackRunsExactlyOnceAndNeverInsideItsRequest) {
    const std::vector<Request> requests = {
        {"interstitial shown", AdBehaviour::Watch, true,
         [](Probe& p) { p.Ask([&] { Brinekit::ShowInterstitial([&] { p.Hit(); }, true); }); }},
        {"interstitial none available", AdBehaviour::Unavailable, true,
         [](Probe& p) { p.Ask([&] { Brinekit::ShowInterstitial([&] { p.Hit(); }, false); }); }},
        {"rewarded watched", AdBehaviour::Watch, true,
         [](Probe& p) { p.Ask([&] { Brinekit::ShowRewardedVideo([&](bool) { p.Hit(); }, "revive"); }); }},
        {"rewarded closed early", AdBehaviour::Close, true,
         [](Probe& p) { p.Ask([&] { Brinekit::ShowRewardedVideo([&](bool) { p.Hit(); }, "revive"); }); }},
        {"rewarded none available", AdBehaviour::Unavailable, true,
         [](Probe& p) { p.Ask([&] { Brinekit::ShowRewardedVideo([&](bool) { p.Hit(); }, "revive"); }); }},
        {"second advert while one shows", AdBehaviour::Watch, true,
         [](Probe& p) {
             // The first advert has no callback and only keeps the screen busy. The second request
             // cannot be shown, yet its callback must still come once.
             Brinekit::ShowRewardedVideo(nullptr, "atm");
             p.Ask([&] { Brinekit::ShowRewardedVideo([&](bool) { p.Hit(); }, "revive"); });
         }},
        {"consent applicability", AdBehaviour::Watch, true,
         [](Probe& p) { p.Ask([&] { Brinekit::RequestGdprApplicability([&](bool) { p.Hit(); }); }); }},
        {"consent settings", AdBehaviour::Watch, true,
         [](Probe& p) { p.Ask([&] { Brinekit::ShowGDPRSettings([&] { p.Hit(); }); }); }},
        {"ready subscription before ready", AdBehaviour::Watch, false,
         [](Probe& p) { p.Ask([&] { Brinekit::SubscribeOnInitFinishedEvent([&](const InitResult&) { p.Hit(); }); }); }},
        {"ready subscription after ready", AdBehaviour::Watch, true,
         [](Probe& p) { p.Ask([&] { Brinekit::SubscribeOnInitFinishedEvent([&](const InitResult&) { p.Hit(); }); }); }},
        // A request made from inside a callback is answered later, not nested inside it.
        {"request from inside a callback", AdBehaviour::Unavailable, true,
         [](Probe& p) {
             // Only the inner request is counted. If the layer ran new callbacks while still
             // handing out the outer one, the inner Hit() would land inside Ask() and be noticed.
             Brinekit::ShowRewardedVideo([&](bool) {
                 p.Ask([&] { Brinekit::ShowRewardedVideo([&](bool) { p.Hit(); }, "revive"); });
             }, "revive");
         }},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.name);
        ServicesSettings s = Quick();
        // Ready comes at 0.5 s, so the wait of 0.6 s below puts a request after it, and without
        // that wait the request comes before it.
        s.readyDelay = 0.5f;
        s.adBehaviour = r.ads;
        Install(s);
        if (r.afterReady) w.Seconds(0.6);
        Probe p;
        r.ask(p);
        EXPECT_EQ(p.calls, 0) << "answered inside the request";
        // A long wait, so that a callback wrongly run a second time is counted too. The probe
        // lives until after it, as the callbacks hold a reference to it.
        w.Seconds(12);
        EXPECT_EQ(p.calls, 1);
        EXPECT_FALSE(p.ranInsideRequest);
    }
}

// The advert behaviour and early-close setting go in; the reward and the time of the callback are
// expected out.
struct AdvertCase {
    const char* name;
    AdBehaviour behaviour;
    bool earlyCloseEarns;
    bool earned;
    double endsAt;  // seconds after the request
};

// Adverts run on unscaled time: the game freezes its time scale while some of them play.
TEST_F(LocalBrinekitTest, RewardedVideoWatchedEarnsClosedEarlyReportsTheSetting) {
    // With a length of 5 s and an early close after 1 s, a watched advert answers at 5 s and a
    // closed one at 1 s. An unavailable advert answers at about 0 s, on a following frame. Only
    // the early-close setting decides whether closing pays.
    const std::vector<AdvertCase> cases = {
        {"watched to the end", AdBehaviour::Watch, false, true, 5.0},
        {"closed early", AdBehaviour::Close, false, false, 1.0},
        {"closed early, layer still rewards", AdBehaviour::Close, true, true, 1.0},
        {"no advert available", AdBehaviour::Unavailable, false, false, 0.0},
    };
    for (const AdvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesSettings s = Quick();
        s.rewardedLength = 5;
        s.earlyCloseAfter = 1;
        s.earlyCloseEarnsReward = c.earlyCloseEarns;
        s.adBehaviour = c.behaviour;
        LocalBrinekit& b = Install(s);
        w.Frame();
        EXPECT_EQ(Brinekit::IsRewardedVideoAvailable(), c.behaviour != AdBehaviour::Unavailable);
        w.SetTimeScale(0);
        std::optional<bool> result;
        // The loop below gives up after 10 s on the layer's clock, so a lost callback fails the
        // test instead of hanging it.
        double asked = b.clock();
        Brinekit::ShowRewardedVideo([&](bool earned) { result = earned; }, "revive");
        while (!result && b.clock() - asked < 10) w.Frame();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.earned);
        // The answer arrives on a frame, so it may be slightly late. The tolerance is one and a
        // half frames at 60 per second, or 0.025 s.
        EXPECT_NEAR(b.clock() - asked, c.endsAt, 1.5 / 60);
        EXPECT_FALSE(b.IsAdvertShowing());
        w.SetTimeScale(1);
    }
}

TEST_F(LocalBrinekitTest, ClosingTheOverlayEarlyForfeitsTheReward) {
    ServicesSettings s = Quick();
    s.rewardedLength = 5;
    LocalBrinekit& b = Install(s);
    w.Frame();
    std::optional<bool> result;
    Brinekit::ShowRewardedVideo([&](bool earned) { result = earned; }, "spin_wheel");
    w.Seconds(2);
    ASSERT_TRUE(b.overlay().IsShown());
    // Two of the five seconds have run, which leaves 3 on the countdown.
    EXPECT_EQ(b.overlay().countdownText(), "3");
    EXPECT_FALSE(Brinekit::IsRewardedVideoAvailable()) << "one advert at a time";

    // Tapped like a player would: the button on the overlay canvas.
    engine::Transform* close = b.overlay().root()->transform()->FindDeep(AdvertOverlay::kCloseButtonName);
    ASSERT_NE(close, nullptr);
    glm::vec2 at = close->gameObject()->GetComponent<engine::RectTransform>()->ScreenRect().center();
    // Press and release each get a frame of their own, so that the input code sees both steps of
    // the tap.
    w.TouchDown(at.x, at.y);
    w.Frame();
    w.TouchUp();
    w.Frame();
    EXPECT_FALSE(b.IsAdvertShowing());
    // The overlay is already gone here, but the result is handed over on a later frame, as with
    // other answers.
    w.Frame();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    ASSERT_FALSE(b.adverts().empty());
    EXPECT_TRUE(b.adverts().back().closedEarly);
    EXPECT_EQ(b.adverts().back().placement, "spin_wheel");
}

// A host that runs the breaks itself and answers when the test says so.
struct FakeHost : ServicesHost {
    bool runsRewarded = true, runsInterstitials = true;
    std::vector<std::string> played;  // "start 00003", "end won 00003"
    // Holds the placement and the answer callback of each break. Nothing is removed, so a test can
    // answer late or call the same answer twice.
    std::vector<std::pair<std::string, std::function<void(bool)>>> breaks;
    void GameStarted(const std::string& level) override { played.push_back("start " + level); }
    void GameFinished(bool won, float, const std::string& level) override {
        played.push_back(std::string("end ") + (won ? "won " : "lost ") + level);
    }
    // Adverts are split by kind: a kind refused here is shown on the layer's own overlay.
    bool RunsAdverts(bool rewarded) const override { return rewarded ? runsRewarded : runsInterstitials; }
    void RunAdvert(bool, const std::string& placement, std::function<void(bool)> done) override {
        breaks.emplace_back(placement, std::move(done));
    }
};

// The host's break replaces the overlay: the game hears nothing until the host answers, the
// answer pays once however often it comes, and the layer's records read as for its own adverts.
TEST_F(LocalBrinekitTest, AHostRunsTheBreakAndItsFirstAnswerAloneCounts) {
    struct Case {
        const char* name;
        bool hostEarned;
        bool earned;
    };
    for (const Case& c : {Case{"watched", true, true}, Case{"skipped", false, false}}) {
        SCOPED_TRACE(c.name);
        ServicesSettings s = Quick();
        s.earlyCloseEarnsReward = true;  // the layer's own rule for its overlay, not for a host
        LocalBrinekit& b = Install(s);
        FakeHost host;
        // The layer is given a pointer to a local object, so the host is taken away again before
        // it goes out of scope.
        b.SetHost(&host);
        w.Frame();
        std::vector<bool> results;
        Brinekit::ShowRewardedVideo([&](bool e) { results.push_back(e); }, "revive");
        ASSERT_EQ(host.breaks.size(), 1u);
        EXPECT_EQ(host.breaks[0].first, "revive");
        EXPECT_FALSE(b.overlay().IsShown());
        EXPECT_TRUE(engine::AudioListener::pause()) << "silent during the break";
        w.Seconds(30);
        EXPECT_TRUE(results.empty()) << "no clock of the layer ends a host's break";
        host.breaks[0].second(c.hostEarned);
        // The second answer says the opposite of the first. If it counted, the results would hold
        // two entries or the record would flip.
        host.breaks[0].second(!c.hostEarned);
        EXPECT_FALSE(engine::AudioListener::pause());
        EXPECT_TRUE(results.empty()) << "answered inside the host's call";
        // The host's answer is queued like the layer's own, so the game's callback needs frames to
        // run.
        w.Frames(3);
        EXPECT_EQ(results, std::vector<bool>{c.earned});
        ASSERT_EQ(b.adverts().size(), 1u);
        EXPECT_EQ(b.adverts()[0].earned, c.earned);
        // For a host's break, the record counts an unearned one as closed early, and the
        // early-close setting above does not turn it into a reward.
        EXPECT_EQ(b.adverts()[0].closedEarly, !c.earned);
        b.SetHost(nullptr);
    }
}

TEST_F(LocalBrinekitTest, KindsTheHostDoesNotRunShowTheOverlayAndSilenceTheGameToo) {
    ServicesSettings s = Quick();
    s.interstitialLength = 3;
    LocalBrinekit& b = Install(s);
    FakeHost host;
    host.runsInterstitials = false;
    b.SetHost(&host);
    w.Frame();
    bool done = false;
    Brinekit::ShowInterstitial([&] { done = true; }, true);
    EXPECT_TRUE(b.overlay().IsShown());
    EXPECT_TRUE(host.breaks.empty());
    EXPECT_TRUE(engine::AudioListener::pause());
    // Just past the interstitial's 3 s, with time for the callback to come on a following frame.
    w.Seconds(3.2);
    EXPECT_TRUE(done);
    EXPECT_FALSE(engine::AudioListener::pause());

    // A listener the game had paused before the advert stays paused after it.
    engine::AudioListener::SetPause(true);
    Brinekit::ShowRewardedVideo(nullptr, "revive");
    // This is the first break the host has received, as the interstitial went to the overlay.
    // Ending it has to bring back the earlier pause state instead of simply switching sound on.
    host.breaks.at(0).second(true);
    EXPECT_TRUE(engine::AudioListener::pause());
    engine::AudioListener::SetPause(false);

    // Game starts and ends are passed on to the host in order, with the result and the level name.
    Brinekit::OnGameStarted("00003");
    Brinekit::OnGameFinished(true, 12.f, "00003");
    EXPECT_EQ(host.played, (std::vector<std::string>{"start 00003", "end won 00003"}));
    b.SetHost(nullptr);
}

TEST_F(LocalBrinekitTest, InterstitialPacingHoldsBackUnlessIgnoredOrEnoughGamesPlayed) {
    LocalBrinekit& b = Install();
    w.Frame();
    // The asks below depend on 45 s between interstitials, or 3 games started since the last one.
    Brinekit::SetInterstitialAdsDisplayConditions(45, 45, 3, -1, -1, -1);
    // Returns whether an advert came up at once. The 4 s afterwards let it finish, and the
    // callback is expected exactly once even when pacing held the advert back, so the game is
    // never left waiting.
    auto ask = [&](bool ignore) {
        int done = 0;
        Brinekit::ShowInterstitial([&] { ++done; }, ignore);
        bool shown = b.IsAdvertShowing();
        w.Seconds(4);
        EXPECT_EQ(done, 1);
        return shown;
    };
    EXPECT_FALSE(ask(false)) << "45 s have not passed since start";
    EXPECT_TRUE(ask(true));
    // Only about 8 s have passed so far, so it is the three games that let this advert through,
    // not the time.
    for (int i = 0; i < 3; ++i) Brinekit::OnGameStarted("00001");
    EXPECT_TRUE(ask(false)) << "three games since the last one";
    // The advert just shown started the game count again, and too little time has passed, so this
    // one is held back. After another 45 s the time alone is enough.
    EXPECT_FALSE(ask(false));
    w.Seconds(45);
    EXPECT_TRUE(ask(false));
}

TEST_F(LocalBrinekitTest, ReadyAfterItsDelayInRealTimeWithRecordsServedFromThen) {
    ServicesSettings s = Quick();
    s.readyDelay = 2;
    LocalBrinekit& b = Install(s, std::nullopt, {{"CookieConfig", {{"Enabled", true}}}});
    // With the time scale at zero, readiness can only come from unscaled time. The checks at 1.9 s
    // and 2.1 s close in on the 2 s delay.
    w.SetTimeScale(0);
    int ready = 0, dropped = 0;
    Brinekit::SubscribeOnInitFinishedEvent([&](const InitResult&) { ++ready; });
    // Unsubscribed before readiness, so its counter has to stay at zero while the other subscriber
    // is still called.
    SubscriptionId gone = Brinekit::SubscribeOnInitFinishedEvent([&](const InitResult&) { ++dropped; });
    Brinekit::UnSubscribeOnInitFinishedEvent(gone);
    w.Seconds(1.9);
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(b.FindRemoteItem("CookieConfig")) << "records arrive with readiness";
    w.Seconds(0.2);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(dropped, 0);
    ASSERT_TRUE(b.FindRemoteItem("CookieConfig"));
    // Five more seconds would show a ready event that is sent twice.
    w.Seconds(5);
    EXPECT_EQ(ready, 1);
}

TEST_F(LocalBrinekitTest, AnalyticsLineKeepsTypesAndNamesProviders) {
    auto dir = services_test::FreshDir("analytics");
    LocalBrinekit& b = Install(Quick(), dir);
    // Moves the clock away from zero, so that the time written to the line is a real value to
    // compare.
    w.Seconds(1.5);
    Brinekit::TrackCustomEvent("game_finish",
                               {{"coin_balance", 120}, {"multiplier_ingame", 1.2f}, {"death_cause", std::string("car")}, {"won", false}},
                               "custom", {AnalyticsProvider::Mixpanel, AnalyticsProvider::Adjust});
    // This event has no type, which is written as null, so the field is still present in the line.
    Brinekit::TrackCustomEvent("12_traits_module_clicked", {{"game_count", 3}}, std::nullopt, {AnalyticsProvider::QuillonAnalytics});

    auto lines = services_test::ReadJsonLines(*b.AnalyticsPath());
    ASSERT_EQ(lines.size(), 2u);
    const auto& j = lines[0];
    EXPECT_EQ(j["name"], "game_finish");
    EXPECT_NEAR(j["time"].get<double>(), w.scene().time().unscaledTime, 1e-3);
    EXPECT_TRUE(j["params"]["coin_balance"].is_number_integer());
    EXPECT_EQ(j["params"]["coin_balance"], 120);
    EXPECT_TRUE(j["params"]["multiplier_ingame"].is_number_float());
    // Widening 1.2f to a double gives about 1.20000005, which is not equal to 1.2. The exact
    // comparison therefore fails if the float is written by a plain conversion.
    EXPECT_EQ(j["params"]["multiplier_ingame"].get<double>(), 1.2) << "a float is written as its shortest decimal";
    EXPECT_EQ(j["params"]["death_cause"], "car");
    EXPECT_EQ(j["params"]["won"], false);
    EXPECT_EQ(j["type"], "custom");
    EXPECT_EQ(j["providers"], nlohmann::json({"Mixpanel", "Adjust"}));
    EXPECT_TRUE(lines[1]["type"].is_null());
    EXPECT_EQ(b.CountEvents("game_finish"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(LocalBrinekitTest, GameCountCohortAndUserIdSurviveARestart) {
    auto dir = services_test::FreshDir("state");
    std::string id;
    {
        // The first run on the folder. It starts two games and finishes one, and the count of 2
        // shows that starts are what is counted.
        Install(Quick(), dir);
        Brinekit::OnGameStarted("00001");
        Brinekit::OnGameFinished(false, 0, "00001");
        Brinekit::OnGameStarted("00001");
        Brinekit::SetPlayerCohort("NewNoEnv");
        id = AnalyticsUserIdHelper::GetUserId();
        EXPECT_EQ(AnalyticsStorageHelper::GetGameCount(), 2);
    }
    ServicesSettings s = Quick();
    // The settings name a different cohort from the saved one, so the check below can tell which
    // of them was used.
    s.cohort = "HighFrequencyAB";
    LocalBrinekit& b = Install(s, dir);
    EXPECT_EQ(AnalyticsStorageHelper::GetGameCount(), 2);
    EXPECT_EQ(Brinekit::GetPlayerCohort(), "NewNoEnv") << "a cohort the layer was told wins over its settings";
    EXPECT_EQ(AnalyticsUserIdHelper::GetUserId(), id);
    // The override outranks the saved cohort while it is set. Removing it uncovers the saved
    // value, which by then is empty; that reads as no cohort and does not fall back to the one in
    // the settings.
    b.SetCohortOverride("ControlV1.6");
    EXPECT_EQ(Brinekit::GetPlayerCohort(), "ControlV1.6");
    Brinekit::SetPlayerCohort("");
    b.SetCohortOverride(std::nullopt);
    EXPECT_EQ(Brinekit::GetPlayerCohort(), std::nullopt) << "an empty name is no cohort";
    std::filesystem::remove_all(dir);
}

TEST_F(LocalBrinekitTest, ALineCutShortInTheAnalyticsFileDoesNotSwallowTheNextEvent) {
    auto dir = services_test::FreshDir("cut_line");
    // The second line ends in the middle of a key and has no newline. An event appended directly
    // would join it and both would be unreadable, so the layer has to begin a new line first.
    std::ofstream(dir / "analytics.jsonl", std::ios::binary) << "{\"time\":1,\"name\":\"game_start\"}\n{\"time\":2,\"na";
    LocalBrinekit& b = Install(Quick(), dir);
    Brinekit::TrackCustomEvent("game_finish", {{"won", true}}, std::nullopt, {AnalyticsProvider::Mixpanel});

    std::ifstream in(*b.AnalyticsPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "{\"time\":2,\"na") << "the cut line is left as it was, on its own";
    EXPECT_EQ(nlohmann::json::parse(lines[2])["name"], "game_finish");
    std::filesystem::remove_all(dir);
}

// The player id and cohort decide which survey and tuning the player gets: a power cut must
// leave them in the file, so the new bytes are synced before the rename and the folder after.
TEST_F(LocalBrinekitTest, ThePlayerIdReachesTheDiskBeforeItReplacesTheOldState) {
    auto dir = services_test::FreshDir("synced_state");
    // Static because the replacement below is stored in a plain function pointer, and a lambda
    // with captures cannot be converted to one.
    static std::vector<std::string> synced;  // what each synced descriptor held
    // A static keeps its contents if the test is run again in the same process.
    synced.clear();
    auto* const real = engine::store_file::syncFile;
    // Stands in for the real sync and notes what each descriptor refers to at the moment of the
    // call, which gives both the order and the contents.
    engine::store_file::syncFile = [](int fd) {
        struct stat st{};
        fstat(fd, &st);
        std::ifstream in("/proc/self/fd/" + std::to_string(fd), std::ios::binary);  // the descriptor is write-only
        // Opening the descriptor's path under /proc gives a separate reader that starts at the
        // beginning of the file, so the layer's write position is not moved. A folder cannot be
        // read like this and is noted by name.
        synced.push_back(S_ISDIR(st.st_mode) ? "folder" : std::string(std::istreambuf_iterator<char>(in), {}));
        return 0;
    };
    Install(Quick(), dir);
    const std::string id = AnalyticsUserIdHelper::GetUserId();
    // Put back before the first assertion, because a failing ASSERT leaves the test early and
    // would leave later tests with the replacement.
    engine::store_file::syncFile = real;
    Brinekit::Uninstall();
    // Two syncs are expected: the new file first, while it already holds the id, then the folder,
    // so that the rename itself is kept.
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_NE(synced[0].find(id), std::string::npos) << "the file with the new id";
    EXPECT_EQ(synced[1], "folder");
    std::filesystem::remove_all(dir);
}

TEST_F(LocalBrinekitTest, EveryDamagedStateFileIsKeptUnderItsOwnName) {
    auto dir = services_test::FreshDir("damaged_state");
    // One is JSON cut off in the middle, the other is no JSON at all. They differ so that a copy
    // overwritten by the next one would show up as missing.
    const std::vector<std::string> damaged = {"{\"gameCount\": ", "not json at all"};
    for (const std::string& bytes : damaged) {
        // Replaces the good state file left by the previous round, so each round begins with
        // damaged bytes.
        std::ofstream(dir / "brinekit.json", std::ios::binary | std::ios::trunc) << bytes;
        Install(Quick(), dir);
        // A damaged file counts as no saved state, so the game count starts from zero and loading
        // does not fail.
        EXPECT_EQ(AnalyticsStorageHelper::GetGameCount(), 0);
        Brinekit::OnGameStarted("00001");  // writes a fresh state file
        Brinekit::Uninstall();
    }
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with("brinekit.json.corrupt-")) {
            std::ifstream in(e.path(), std::ios::binary);
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    // Directory order is not specified and the ends of the file names are not checked, so both
    // lists are sorted and only the contents compared.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = damaged;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected) << "both damaged copies are kept, byte for byte";
    std::filesystem::remove_all(dir);
}

TEST_F(LocalBrinekitTest, BadSettingsNameTheFileAndFieldAndFallBackToDefaults) {
    // Each message must contain the file, the field and the start of the reason. A nested field is
    // named by its dotted path, as in interstitialPacing.gamesBetween, and an unknown field is an
    // error too.
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {{{"readyDelay", "soon"}}, "settings/services.json: readyDelay: expected a number, got a string"},
        {{{"adBehaviour", "skip"}}, "settings/services.json: adBehaviour:"},
        {{{"rewardedLength", -1}}, "settings/services.json: rewardedLength: must not be negative"},
        {{{"colour", 1}}, "settings/services.json: colour: unknown field"},
        {{{"interstitialPacing", {{"gamesBetween", 1.5}}}}, "settings/services.json: interstitialPacing.gamesBetween: expected an integer"},
        {{{"cohort", 3}}, "settings/services.json: cohort: expected a string or null"},
    };
    for (const auto& [json, message] : cases) {
        SCOPED_TRACE(message);
        try {
            ServicesSettings::FromJson(engine::JsonReader(json, "settings/services.json"));
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // A missing file is no error, unlike a bad field: loading gives the defaults and says so in
    // the log.
    ServicesSettings missing = ServicesSettings::Load("settings/no_such_file");
    EXPECT_EQ(missing.rewardedLength, ServicesSettings{}.rewardedLength);
    EXPECT_TRUE(w.LogContains("default settings"));

    // The load above has just logged the words checked for below, so the log is emptied first.
    engine::Log::Clear();
    ServicesSettings shipped = ServicesSettings::Load();
    EXPECT_FALSE(w.LogContains("default settings")) << "the shipped settings file reads cleanly";
    EXPECT_EQ(shipped.remoteRecords, "settings/remote");
}

TEST_F(LocalBrinekitTest, AdBehaviourNamesFromTheCommandLineAndScripts) {
    // Several words mean the same behaviour and case is ignored, while an unknown word gives no
    // value and leaves the caller to handle it.
    const std::vector<std::pair<std::string, std::optional<AdBehaviour>>> cases = {
        {"watch", AdBehaviour::Watch}, {"earned", AdBehaviour::Watch}, {"close", AdBehaviour::Close},
        {"closed", AdBehaviour::Close}, {"unavailable", AdBehaviour::Unavailable}, {"none", AdBehaviour::Unavailable},
        {"WATCH", AdBehaviour::Watch}, {"skip", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseAdBehaviour(text), expected) << text;
}

// QA sets how each kind of advert ends apart: a rewarded video can be closed early while the
// interstitial runs to its end, or interstitials can be missing while videos are there.
TEST_F(LocalBrinekitTest, EachKindOfAdvertEndsAsItsOwnModeSays) {
    using M = AdModes;
    // A bare behaviour sets both kinds, and a named kind leaves the other one empty. A repeated
    // kind, a trailing comma, an unknown kind, a kind without a behaviour or an empty text rejects
    // the whole text, so no part of it is applied.
    const std::vector<std::pair<std::string, std::optional<M>>> names = {
        {"close", M{AdBehaviour::Close, AdBehaviour::Close}},
        {"rewarded:close", M{AdBehaviour::Close, std::nullopt}},
        {"interstitial:none,rewarded:earned", M{AdBehaviour::Watch, AdBehaviour::Unavailable}},
        {"Rewarded:watch,Interstitial:close", M{AdBehaviour::Watch, AdBehaviour::Close}},
        {"rewarded:close,rewarded:watch", std::nullopt}, {"rewarded:close,", std::nullopt},
        {"banner:close", std::nullopt}, {"rewarded", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, expected] : names) {
        const std::optional<M> got = ParseAdModes(text);
        // Asserted first because the next line reads through both values, which is valid only when
        // they agree on being present.
        ASSERT_EQ(got.has_value(), expected.has_value()) << text;
        if (got) { EXPECT_TRUE(got->rewarded == expected->rewarded && got->interstitial == expected->interstitial) << text; }
    }

    ServicesSettings s = Quick();
    s.rewardedLength = 5;
    s.interstitialLength = 3;
    s.earlyCloseAfter = 1;
    LocalBrinekit& b = Install(s);
    w.Frame();
    // Only interstitials are named, so the empty mode for videos leaves their current behaviour
    // alone.
    b.SetAdModes(*ParseAdModes("interstitial:unavailable"));
    EXPECT_FALSE(Brinekit::IsInterstitialAvailable());
    EXPECT_TRUE(Brinekit::IsRewardedVideoAvailable()) << "videos keep how they were";
    // The two kinds now end differently: the video closes after 1 s of its 5 s, while the
    // interstitial ignores the early close and runs its full 3 s.
    b.SetAdModes(*ParseAdModes("rewarded:close,interstitial:watch"));
    std::optional<bool> earned;
    double asked = b.clock();
    Brinekit::ShowRewardedVideo([&](bool e) { earned = e; }, "revive");
    while (!earned && b.clock() - asked < 10) w.Frame();
    ASSERT_TRUE(earned.has_value());
    EXPECT_FALSE(*earned);
    EXPECT_NEAR(b.clock() - asked, 1.0, 1.5 / 60) << "the video closed early";
    bool closed = false;
    asked = b.clock();
    Brinekit::ShowInterstitial([&] { closed = true; }, true);
    while (!closed && b.clock() - asked < 10) w.Frame();
    EXPECT_NEAR(b.clock() - asked, 3.0, 1.5 / 60) << "the interstitial ran to its end";
}

}  // namespace
