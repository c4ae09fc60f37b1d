// The player survey through the whole game scene: the offer every gameCount games, the survey
// address, and redeem links with tokens made here with OpenSSL from the shipped keys.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "game/meta/deeplink_manager.h"
#include "game/meta/encryption_manager.h"
#include "game/meta/survey_manager.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::SurveyManager;

// Writes two digits per byte, the high half first, so n bytes give 2n characters. The capitals
// variant serves the check that a token is read in either case.
std::string Hex(const unsigned char* bytes, size_t n, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// The survey service's side: the player id it was given, encrypted under a key, as hex.
std::string PlayerIdOf(const std::string& userId) {
    // SHA-256 gives 32 bytes, hence an id of 64 hex digits. That length matters below: 64
    // characters are exactly four AES blocks, so an id can be encrypted without padding.
    unsigned char digest[32];
    unsigned int n = 0;
    EVP_Digest(userId.data(), userId.size(), digest, &n, EVP_sha256(), nullptr);
    return Hex(digest, n);
}

// Encrypts with AES-256 in ECB mode and returns hex. The plain text must be a multiple of 16 bytes
// and the key must hold at least 32, because the cipher reads that many through the pointer
// without knowing the string's length. A 64-character id becomes 64 bytes and so a token of 128
// digits. There is no random part: the same id and key give the same token each time.
std::string MakeToken(const std::string& plain, const std::string& key, bool upper = false) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<unsigned char> out(plain.size() + 32);
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    // Has to follow the init call, which sets up the context, and precede the data. With padding
    // left on, 64 bytes would grow by a whole block to 80 and the token to 160 digits.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EVP_EncryptUpdate(ctx.get(), out.data(), &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    // With padding off and whole blocks given, nothing is left to flush and tail stays 0; it is
    // still added so that the length follows what the cipher reports.
    EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail);
    return Hex(out.data(), size_t(n + tail), upper);
}

// Runs the whole game with the survey switched on and wraps what a player or the survey service
// would do: open a link, play a game, make a token. The remote config and the application state
// are shared by the whole process, so a test may change them freely and the destructor puts them
// back.
class Survey {
public:
    explicit Survey(int coins = 200, std::function<void()> beforeBuild = nullptr) : g(Options(coins, std::move(beforeBuild))) {
        game::RemoteConfigLoader::surveyConfig.enabled = true;
    }
    // This body runs before g is destroyed. Without the two resets, changed survey settings,
    // opened addresses or links would carry over into the next test.
    ~Survey() {
        game::RemoteConfigLoader::ResetRecords();
        engine::Application::ResetForTests();
    }

    SurveyManager* survey() { return SurveyManager::Instance(); }
    game::SurveyCanvas* canvas() { return game::SurveyCanvas::Instance(); }
    const game::SurveySettings& settings() { return *survey()->settings(); }
    std::string PlayerId() { return PlayerIdOf(game::AnalyticsUserIdHelper::GetUserId()); }
    // Made with the live key, so it is valid only while the survey is out of test mode.
    std::string ValidToken(bool upper = false) { return MakeToken(PlayerId(), settings().liveTokenKey, upper); }
    int Prefs(const char* key) { return engine::Prefs::GetInt(key, 0); }
    bool InvitationUp() { return canvas()->m_askSurveyPopUp->visible(); }
    bool RewardUp() { return canvas()->m_comeBackSurveyPopUp->visible(); }

    void Link(const std::string& url) {
        // Pushing only delivers the link; the half second lets the game handle it before the
        // caller looks at coins or pop-ups.
        engine::Application::PushDeepLink(url);
        g.world.Seconds(0.5);
    }
    // A game is played: the services count it, and the main menu comes back (twice here: a second
    // entry with the same count must not offer again).
    void PlayOneGame() {
        game::Brinekit::OnGameStarted("00001");
        // When the invitation shows, the game count is noted and the pop-up cancelled, so the next
        // entry starts from a closed canvas. A repeated offer for the same count would put that
        // number into offeredAt twice.
        for (int entry = 0; entry < 2; ++entry) {
            g.fsm()->ChangePhase(game::GamePhase::MAIN_MENU);
            g.world.Seconds(0.4);
            if (InvitationUp()) {
                ++offers;
                offeredAt.push_back(game::AnalyticsStorageHelper::GetGameCount());
                canvas()->m_askSurveyPopUp->CancelSurvey();
                g.world.Seconds(0.4);
            }
        }
    }

    std::vector<int> offeredAt;
    int offers = 0;
    game_test::GameWorld g;

private:
    static game_test::GameOptions Options(int coins, std::function<void()> beforeBuild) {
        game_test::GameOptions o;
        // The callback outlives this function, so the coins are captured by value.
        o.save = [coins] { engine::SaveStore::Save<int>(game::save_keys::kCoins, coins); };
        o.beforeBuild = std::move(beforeBuild);
        // Switched on from the first fetch, as a live survey is: a launch link redeems at once.
        o.remoteRecords = {{"SurveyConfig", {{"Enabled", true}, {"GameCount", 3}, {"TestMode", false}, {"Reward", 1000}}}};
        return o;
    }
};

TEST(SurveyOffer, ComesOnTheFirstMenuEntryAfterEveryGameCountGames) {
    struct Case {
        const char* name;
        bool enabled;
        int gameCount;
        std::vector<int> offeredAt;
    };
    // Ten games are played in each row, so a count of 3 gives offers at 3, 6 and 9, and a count of
    // 4 at 4 and 8, since 12 is never reached. Zero needs a row of its own: it must mean no
    // offers, not an offer each time.
    const Case cases[] = {{"every 3 games", true, 3, {3, 6, 9}},
                          {"every 4 games", true, 4, {4, 8}},
                          {"a count of 0 never offers", true, 0, {}},
                          {"switched off", false, 3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per row, because both the game count and the last offer are kept in stored
        // state.
        Survey s;
        game::RemoteConfigLoader::surveyConfig.enabled = c.enabled;
        game::RemoteConfigLoader::surveyConfig.gameCount = c.gameCount;
        for (int n = 1; n <= 10; ++n) s.PlayOneGame();
        EXPECT_EQ(s.offeredAt, c.offeredAt);
        // The stored value is the game count at the latest offer, 9 or 8 in the first two rows. It
        // stays 0 where nothing was offered.
        EXPECT_EQ(s.Prefs(SurveyManager::kPlayerPrefsLastShown), c.offeredAt.empty() ? 0 : c.offeredAt.back());
        EXPECT_FALSE(s.canvas()->IsOpen()) << "the backdrop goes with the last pop-up";
    }
}

TEST(SurveyOffer, AcceptingOpensTheSurveyPageWithThePlayerId) {
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        Survey s;
        game::RemoteConfigLoader::surveyConfig.testMode = testMode;
        // Counts three games without entering the menu, so the pop-up seen below comes from the
        // direct call and the event has a known game count to report.
        for (int n = 0; n < 3; ++n) game::Brinekit::OnGameStarted("00001");
        s.survey()->ShowSurveyPopUp();
        s.g.world.Seconds(0.4);
        ASSERT_TRUE(s.InvitationUp());
        s.canvas()->m_askSurveyPopUp->AcceptSurvey();
        s.g.world.Seconds(0.4);
        EXPECT_FALSE(s.InvitationUp());
        const std::string id = s.PlayerId();
        ASSERT_EQ(id.size(), 64u);
        // The digits must be lower case as well as hex: the id is compared and encrypted as text,
        // so another case would be another id.
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) { return std::isxdigit(ch) && !std::isupper(ch); }));
        const std::string page = testMode ? s.settings().testSurveyUrl : s.settings().liveSurveyUrl;
        ASSERT_FALSE(engine::Application::OpenedUrls().empty());
        EXPECT_EQ(engine::Application::OpenedUrls().back(), page + id);
        const auto clicks = s.g.Events("12_traits_module_clicked");
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(std::get<int>(clicks[0].params.at("game_count")), 3);
        EXPECT_FALSE(clicks[0].type.has_value());
        EXPECT_EQ(clicks[0].providers, game::SurveyAnalytics::analyticsProvider());
    }
}

TEST(SurveyRedeem, AValidTokenPaysOnceWithTheThankYouPopUp) {
    Survey s(200);
    const std::string token = s.ValidToken();
    s.Link("agesprint://redeem?t=" + token);
    // The 1000 of the remote record is added to the 200 already saved. The stored balance is
    // checked next to the running one, so the reward has to survive a restart.
    EXPECT_EQ(s.g.gm()->totalCoins, 1200);
    EXPECT_EQ(engine::SaveStore::Load<int>(game::save_keys::kCoins, 0), 1200);
    EXPECT_EQ(s.Prefs(SurveyManager::kPlayerPrefsCompleted), 1);
    EXPECT_TRUE(s.RewardUp());
    EXPECT_EQ(s.canvas()->m_comeBackSurveyPopUp->m_rewardText->text, "1000");
    ASSERT_EQ(s.g.Events("12_traits_module_completed").size(), 1u);

    s.canvas()->m_comeBackSurveyPopUp->TakeReward();
    s.g.world.Seconds(0.5);
    EXPECT_FALSE(s.RewardUp());
    EXPECT_FALSE(s.canvas()->IsOpen());

    // The same player and key give the same token again, and it is still a valid one. What stops
    // the second payment is the stored completed mark, not anything in the link.
    s.Link("agesprint://redeem?t=" + s.ValidToken());
    EXPECT_EQ(s.g.gm()->totalCoins, 1200) << "a second valid link pays nothing";
    EXPECT_FALSE(s.RewardUp());
    EXPECT_EQ(s.g.Events("12_traits_module_completed").size(), 1u);

    // Completed: never offered again.
    game::RemoteConfigLoader::surveyConfig.gameCount = 1;
    // With a count of 1 a single game would be enough for an offer, so none at all shows that the
    // completed mark comes first.
    s.PlayOneGame();
    EXPECT_EQ(s.offers, 0);
}

TEST(SurveyRedeem, AnyOtherLinkPaysNothingAndBreaksNothing) {
    Survey s(200);
    const std::string id = s.PlayerId();
    const std::string good = s.ValidToken();
    struct Case {
        const char* name;
        std::string link;
    };
    // Each row spoils one thing in an otherwise good link. The wrong key also has 32 characters,
    // so it fails by content and not by length. The cuts at 126 and 127 digits leave 63 whole
    // bytes and half a byte over, and the second equals sign leaves only the first 64 digits, half
    // a token.
    const std::vector<Case> cases = {
        {"the wrong key", "agesprint://redeem?t=" + MakeToken(id, "ThisIsNotTheSurveysTokenKey!0000")},
        {"the test key outside test mode", "agesprint://redeem?t=" + MakeToken(id, s.settings().testTokenKey)},
        {"another player's id", "agesprint://redeem?t=" + MakeToken(PlayerIdOf("someone else"), s.settings().liveTokenKey)},
        {"a short token", "agesprint://redeem?t=" + good.substr(0, 126)},
        {"an odd number of digits", "agesprint://redeem?t=" + good.substr(0, 127)},
        {"non-hex text", "agesprint://redeem?t=" + good.substr(0, 60) + "zz" + good.substr(62)},
        {"an empty token", "agesprint://redeem?t="},
        {"a huge token", "agesprint://redeem?t=" + std::string(20000, 'a')},
        {"another host", "agesprint://reward?t=" + good},
        {"a host with a path", "agesprint://redeem/x?t=" + good},
        {"no question mark", "agesprint://redeem" + good},
        {"no equals sign", "agesprint://redeem?" + good},
        {"another scheme", "https://redeem?t=" + good},
        {"nothing at all", ""},
        {"the token cut at a second equals sign", "agesprint://redeem?t=" + good.substr(0, 64) + "=" + good.substr(64)},
    };
    // The rows share one world, so a payment or completed mark caused by one of them would still
    // be there for the checks of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.Link(c.link);
        EXPECT_EQ(s.g.gm()->totalCoins, 200);
        EXPECT_EQ(s.Prefs(SurveyManager::kPlayerPrefsCompleted), 0);
        EXPECT_FALSE(s.RewardUp());
    }
    // The last address is kept even though it was refused.
    EXPECT_EQ(game::DeeplinkManager::Instance()->deeplinkUrl, cases.back().link);
    // The same player, the token in capitals, another parameter name and a trailing "?": paid.
    s.Link("AGESPRINT://redeem?code=" + s.ValidToken(true) + "?utm=mail");
    // Being paid here also shows that the refused links neither used up the reward nor blocked
    // later ones.
    EXPECT_EQ(s.g.gm()->totalCoins, 1200);
}

TEST(SurveyRedeem, ASwitchedOffSurveyPaysNothingForAValidLink) {
    Survey s(0);
    game::RemoteConfigLoader::surveyConfig.enabled = false;
    // A refused link must not set the completed mark, or the player would lose the reward. The
    // same token therefore pays further down, after the switch.
    s.Link("agesprint://redeem?t=" + s.ValidToken());
    EXPECT_EQ(s.g.gm()->totalCoins, 0);
    EXPECT_EQ(s.Prefs(SurveyManager::kPlayerPrefsCompleted), 0) << "still to be paid once it is switched on";
    EXPECT_FALSE(s.RewardUp());
    game::RemoteConfigLoader::surveyConfig.enabled = true;
    s.Link("agesprint://redeem?t=" + s.ValidToken());
    EXPECT_EQ(s.g.gm()->totalCoins, 1000);
}

TEST(SurveyRedeem, TheTestKeyRedeemsInTestMode) {
    Survey s(0);
    // Test mode replaces the key and doesn't add a second one: the live token is refused first,
    // then the test token pays.
    game::RemoteConfigLoader::surveyConfig.testMode = true;
    s.Link("agesprint://redeem?t=" + s.ValidToken());
    EXPECT_EQ(s.g.gm()->totalCoins, 0) << "the live key is not the test key";
    s.Link("agesprint://redeem?t=" + MakeToken(s.PlayerId(), s.settings().testTokenKey));
    EXPECT_EQ(s.g.gm()->totalCoins, 1000);
}

TEST(SurveyRedeem, ALaunchLinkPaysOnTheLoadedBalanceAndNothingSecretIsLogged) {
    std::string token;
    // The callback runs while the world is being built, so token must be declared before it. The
    // survey manager can't be asked for its keys that early, which is why the settings are loaded
    // separately.
    Survey s(500, [&token] {
        // The link the game was opened with: it arrives before the save is loaded.
        const game::SurveySettings keys = *game::SurveySettings::Load();
        token = MakeToken(PlayerIdOf(game::AnalyticsUserIdHelper::GetUserId()), keys.liveTokenKey);
        engine::Application::PushDeepLink("agesprint://redeem?t=" + token);
    });
    s.g.world.Seconds(0.5);
    // 1500 means the reward was added to the saved 500. Had it been paid before the save was read,
    // or in place of it, the sum would differ.
    EXPECT_EQ(s.g.gm()->totalCoins, 1500);
    EXPECT_EQ(engine::SaveStore::Load<int>(game::save_keys::kCoins, 0), 1500);
    EXPECT_TRUE(s.RewardUp());

    // A repeated link and one under a wrong key are sent too, so the refusals have had their
    // chance to write to the log before it is searched.
    s.Link("agesprint://redeem?t=" + token);
    s.Link("agesprint://redeem?t=" + MakeToken(s.PlayerId(), "ThisIsNotTheSurveysTokenKey!0000"));
    // The first 32 digits are searched for as well as the whole token, so a shortened token in a
    // log line is also caught.
    for (const engine::LogLine& line : engine::Log::Lines())
        for (const std::string& secret : {s.settings().liveTokenKey, s.settings().testTokenKey, token, token.substr(0, 32)})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST(SurveyCrypto, DigestsAndTokensComeFromLibcrypto) {
    // The digest of "abc" is the well-known SHA-256 test value, so the function is checked against
    // the standard and not against the helper above.
    EXPECT_EQ(game::EncryptionManager::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    game::EncryptionManager crypto;
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string plain(64, 'p');
    // The length argument counts decrypted bytes, not hex digits. It must be a multiple of 16 and
    // the key exactly 32 characters long; otherwise the result is empty, as the 31-character key
    // and the length of 60 show.
    EXPECT_EQ(crypto.GetDecryptedToken(MakeToken(plain, key), 64, key), plain);
    EXPECT_EQ(crypto.GetDecryptedToken(MakeToken(plain + plain, key), 64, key), plain) << "only the first 64 bytes";
    EXPECT_FALSE(crypto.GetDecryptedToken(MakeToken(plain, key), 64, key.substr(1)).has_value()) << "a 31-character key";
    EXPECT_FALSE(crypto.GetDecryptedToken(MakeToken(plain, key), 60, key).has_value()) << "not whole blocks";
}

}  // namespace
