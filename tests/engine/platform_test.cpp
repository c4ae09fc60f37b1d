/*
 * Checks the platform layer: language, deep links, network state, opened URLs, focus, settings,
 * vibration and quitting. All of it is static state shared by the whole process, so the fixture
 * resets it around each test that uses it. Tests then drive it through setters and push calls, and
 * read the effect from getters, listeners or the log. Focus also reaches into input, which is why
 * a test world is there to run frames.
 */
#include "engine/platform.h"

#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/log.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    // Runs after the world member is built and, through TearDown, before it is destroyed.
    // Resetting on both sides keeps a test independent of what ran earlier and leaves nothing set
    // for tests elsewhere.
    void SetUp() override {
        Application::ResetForTests();
        Screen::ResetForTests();
        QualitySettings::ResetForTests();
        Handheld::ResetForTests();
        Input::ResetForTests();
    }
    void TearDown() override { SetUp(); }
    testing_world::TestWorld world;
};

// The region matters only for Chinese, where zh_HK shares the code of zh_TW and a bare zh counts
// as zh_CN. Encoding and modifier are dropped, case is evened out, and the names without a
// language give "en".
TEST(PlatformLanguage, LocaleNamesBecomeLanguageCodes) {
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"en_US.UTF-8", "en"}, {"ko_KR", "ko"},       {"zh_CN.UTF-8", "zh_CN"},
        {"zh_TW.Big5", "zh_TW"}, {"zh_HK", "zh_TW"},  {"zh", "zh_CN"},       {"C", "en"},
        {"POSIX", "en"},       {"", "en"},            {"de_DE@euro", "de"},  {"FR_fr", "fr"},
    };
    for (const Case& c : cases) EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.code) << c.locale;
}

TEST_F(PlatformTest, LanguageOverrideWinsOverTheEnvironment) {
    Application::SetSystemLanguage("ja");
    EXPECT_EQ(Application::systemLanguage(), "ja");
    Application::SetSystemLanguage("");
    // An empty override hands the choice back to the environment. That differs between machines,
    // so only a non-empty answer can be expected.
    EXPECT_FALSE(Application::systemLanguage().empty());
}

TEST_F(PlatformTest, DeepLinksReachSubscribersUntilTheyLeave) {
    // Sent before anyone listens: it is kept as the current URL but not replayed to the later
    // subscriber, so got holds just the second link.
    Application::PushDeepLink("agesprint://redeem?t=launch");
    EXPECT_EQ(Application::absoluteUrl(), "agesprint://redeem?t=launch");

    std::vector<std::string> got;
    int id = Application::OnDeepLinkActivated([&](const std::string& url) { got.push_back(url); });
    Application::PushDeepLink("agesprint://redeem?t=1");
    Application::RemoveDeepLinkListener(id);
    Application::PushDeepLink("agesprint://redeem?t=2");
    EXPECT_EQ(got, std::vector<std::string>{"agesprint://redeem?t=1"});
    // Removing the listener stops its calls, not the recording of the newest link.
    EXPECT_EQ(Application::absoluteUrl(), "agesprint://redeem?t=2");
}

TEST_F(PlatformTest, ADeepLinksQueryNeverReachesTheLog) {
    const std::string token = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    Application::PushDeepLink("agesprint://redeem?t=" + token);
    // The token also comes where a host would stand and as bare text, so cutting at the question
    // mark alone would not keep it out of the log.
    Application::PushDeepLink("agesprint://" + token);
    Application::PushDeepLink(token);
    // The count covers the full link: 21 characters up to the token and 64 for the token itself.
    EXPECT_TRUE(Log::Contains("Deep link: agesprint://redeem (85 characters)"));
    // Looks for the first 16 characters, so that a shortened token is found too.
    for (const LogLine& line : Log::Lines()) EXPECT_EQ(line.text.find(token.substr(0, 16)), std::string::npos) << line.text;
}

TEST_F(PlatformTest, ReachabilityAsksThePlatformUntilQaFixesIt) {
    NetworkReachability device = NetworkReachability::NotReachable;
    Application::SetReachabilitySource([&] { return device; });
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    // Changing the variable alone changes the answer, which shows that the source is asked at each
    // call and its result isn't stored.
    device = NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // A fixed value takes precedence from here on, although the source still reports a carrier
    // network.
    Application::SetInternetReachability(NetworkReachability::NotReachable);  // --offline, a script step
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    // The desktop's own answer is one of the two, whatever this machine has.
    const NetworkReachability desktop = DesktopNetworkReachability();
    EXPECT_TRUE(desktop == NetworkReachability::NotReachable || desktop == NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(PlatformTest, OpenURLIsRecordedAndLoggedWithoutItsQuery) {
    const std::string token = "9f86d081884c7d659a2feaa0c55ad015";
    Application::OpenUrl("https://example.org/survey?id=" + token);
    ASSERT_EQ(Application::OpenedUrls().size(), 1u);
    EXPECT_EQ(Application::OpenedUrls()[0], "https://example.org/survey?id=" + token);
    // The 36 characters are the question mark, "id=" and the 32 of the token. The full URL stays
    // in OpenedUrls, but the log gets the part before the query.
    EXPECT_TRUE(Log::Contains("Open URL: \"https://example.org/survey\" and a query of 36 characters"));
    for (const LogLine& line : Log::Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

TEST_F(PlatformTest, FocusLossCancelsTouchesAndTellsListeners) {
    std::vector<bool> focus;
    Application::OnFocusChanged([&](bool f) { focus.push_back(f); });
    world.TouchDown(5, 5);
    // The touch has to be live in a frame before focus goes, so that there is something to cancel.
    world.Frame();
    Application::SetFocused(false);
    Application::SetFocused(false);  // no change, no second call
    world.Frame();
    // The cancelled touch is still listed for this frame, which lets game code see the phase and
    // let go of it.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Application::SetFocused(true);
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST_F(PlatformTest, SettingsKeepTheirRangesAndDefaults) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    QualitySettings::SetLevel(7);
    // Levels run from 0 to 2, and values outside are clamped to the nearer end.
    EXPECT_EQ(QualitySettings::level(), 2);
    QualitySettings::SetLevel(-3);
    EXPECT_EQ(QualitySettings::level(), 0);
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
}

TEST_F(PlatformTest, VibrateCountsAndLogs) {
    Handheld::Vibrate();
    Handheld::Vibrate();
    EXPECT_EQ(Handheld::vibrateCount(), 2);
    EXPECT_TRUE(Log::Contains("vibrate"));
}

TEST_F(PlatformTest, QuitIsAFlagForTheMainLoop) {
    EXPECT_FALSE(Application::quitRequested());
    // Nothing exits here; the process carries on and the flag can be read on the next line.
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
