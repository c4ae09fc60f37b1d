/*
 * Checks when served records reach the loader's static config records, and what readers see
 * before, after and without them. The cases that start a loader go through StartWith, which
 * installs a services layer with a chosen ready delay; they then let simulated seconds pass and
 * read the statics. A layer ready within five seconds brings a fetch at that moment, while a
 * slower one gets a single fetch at five seconds that leaves the defaults in place. The last two
 * cases start no loader and call the record types directly.
 */
#include <string>
#include <vector>

#include "game/config/remote_config_loader.h"
#include "tests/game/services/services_fixture.h"

using namespace game;
using services_test::ServicesTest;

namespace {

class RemoteConfigTest : public ServicesTest {
protected:
    // The records are static and outlive a test, so they are reset on both sides: values from an
    // earlier test cannot leak in, and served ones cannot leak out.
    RemoteConfigTest() { RemoteConfigLoader::ResetRecords(); }
    ~RemoteConfigTest() override { RemoteConfigLoader::ResetRecords(); }

    // The layer is installed before the loader is created, so the loader meets this delay and
    // these records from its start. The subscription follows AddComponent, so m_raised counts
    // raises from that point on.
    RemoteConfigLoader* StartWith(float readyDelay, nlohmann::json served) {
        ServicesSettings s = Quick();
        s.readyDelay = readyDelay;
        Install(s, std::nullopt, std::move(served));
        auto* loader = engine::CreateObject("RemoteConfigLoader")->AddComponent<RemoteConfigLoader>();
        loader->SubscribeOnInitFinishedEvent([this] { ++m_raised; });
        return loader;
    }
    int m_raised = 0;
};

// The values differ from the defaults (Enabled 0, ShowRate 2, BetterRevive 0), so a fetched record
// can be told from an untouched one. CookieConfig leaves out UseFS, whose default is 1, to show
// how a gap is filled.
const nlohmann::json kServed = {{"CookieConfig", {{"Enabled", true}, {"ShowRate", 3}}},
                                {"GeneralConfig", {{"BetterRevive", true}}}};

TEST_F(RemoteConfigTest, WithoutRemoteDataEveryReaderSeesTheDefaults) {
    StartWith(0, nlohmann::json::object());
    w.Seconds(0.5);
    using R = RemoteConfigLoader;
    // Flags convert to 0 or 1, so switches and numbers fit in one table.
    struct Field { const char* name; int actual, expected; };
    // The actual values are copied as the table is built, so it has to come after the half second
    // has run.
    const std::vector<Field> fields = {
        {"RedZoneConfig.IsEnabled", R::redZoneConfig.isEnabled, 0},
        {"RedZoneConfig.UseFS", R::redZoneConfig.useFs, 0},
        {"FSATMConfig.UseFS", R::FSATMConfig.useFs, 0},
        {"ItemDispenserConfig.UseFS", R::itemDispenserConfig.useFs, 0},
        {"StorePriceConfig.GetPrice(2)", R::storePriceConfig.GetPrice(2), 5000},
        {"GeneralConfig.BetterRevive", R::generalConfig.betterRevive, 0},
        {"GeneralConfig.BetterReviveYears", R::generalConfig.betterReviveYears, 20},
        {"GeneralConfig.ReworkedIncremental", R::generalConfig.reworkedIncremental, 0},
        {"CookieConfig.Enabled", R::cookieConfig.enabled, 0},
        {"CookieConfig.UseFS", R::cookieConfig.useFs, 1},
        {"CookieConfig.TryFSFirst", R::cookieConfig.tryFsFirst, 1},
        {"CookieConfig.ShowRate", R::cookieConfig.showRate, 2},
        {"SurveyConfig.Enabled", R::surveyConfig.enabled, 0},
        {"SurveyConfig.GameCount", R::surveyConfig.gameCount, 3},
        {"SurveyConfig.Reward", R::surveyConfig.reward, 1000},
        {"PitStopConfig.Health", R::pitStopConfig.health, 10},
        {"PitStopConfig.UseFS", R::pitStopConfig.useFs, 0},
        {"PitStopConfig.UseRV", R::pitStopConfig.useRv, 1},
        {"FlightModeConfig.AllowedGames", Brinekit::GetItemOrDefault<FlightModeConfig>().allowedGames, 1},
        {"FlightModeConfig.FlightModeEnabled", Brinekit::GetItemOrDefault<FlightModeConfig>().flightModeEnabled, 1},
        {"QualityTunerConfig.maxQualityLevel", Brinekit::GetItemOrDefault<QualityTunerConfig>().maxQualityLevel, 2},
        {"QualityTunerConfig.enabled", Brinekit::GetItemOrDefault<QualityTunerConfig>().enabled, 0},
    };
    for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
    // The end of initialisation is announced once even when nothing was served.
    EXPECT_EQ(m_raised, 1);
}

// The fallback counts real seconds: a frozen time scale must not hold it back.
TEST_F(RemoteConfigTest, ReadyAfterSevenSecondsFetchesOnceAtFiveAndNotAgain) {
    RemoteConfigLoader* loader = StartWith(7, kServed);
    w.SetTimeScale(0);
    // 4.9 s stops just short of the fallback; 0.2 s more makes 5.1 s, past it but still before the
    // layer is ready at 7 s.
    w.Seconds(4.9);
    EXPECT_EQ(loader->fetchCount(), 0);
    w.Seconds(0.2);
    EXPECT_EQ(loader->fetchCount(), 1);
    EXPECT_EQ(m_raised, 1);
    EXPECT_FALSE(RemoteConfigLoader::cookieConfig.enabled) << "the layer was not ready: defaults";
    w.Seconds(5);
    // 10.1 s have passed, so the layer became ready about three seconds ago. Without this check, a
    // fetch count still at 1 could simply mean that readiness never came.
    EXPECT_TRUE(Brinekit::Backend().IsInitialized());
    EXPECT_EQ(loader->fetchCount(), 1);
    EXPECT_FALSE(RemoteConfigLoader::cookieConfig.enabled) << "kept until the app closes";
}

TEST_F(RemoteConfigTest, ReadyBeforeFiveSecondsFetchesTheServedRecordsAndCancelsTheFallback) {
    RemoteConfigLoader* loader = StartWith(1, kServed);
    // Readiness comes at 1 s, so 0.9 s and 1.1 s bracket it and tie the fetch to readiness, not to
    // the fallback.
    w.Seconds(0.9);
    EXPECT_FALSE(RemoteConfigLoader::cookieConfig.enabled) << "readers before the fetch see the defaults";
    w.Seconds(0.2);
    EXPECT_EQ(loader->fetchCount(), 1);
    EXPECT_TRUE(RemoteConfigLoader::cookieConfig.enabled);
    EXPECT_EQ(RemoteConfigLoader::cookieConfig.showRate, 3);
    EXPECT_TRUE(RemoteConfigLoader::cookieConfig.useFs) << "fields the record leaves out keep their defaults";
    EXPECT_TRUE(RemoteConfigLoader::generalConfig.betterRevive);
    // This runs to 11.1 s, well past five seconds: a fallback still pending would show as a second
    // fetch or a second raise.
    w.Seconds(10);
    EXPECT_EQ(loader->fetchCount(), 1);
    EXPECT_EQ(m_raised, 1);
    EXPECT_TRUE(loader->gameObject()->dontDestroyOnLoad);
}

TEST_F(RemoteConfigTest, AMalformedRecordFallsBackToItsDefaultsNamingTheField) {
    // A record is taken whole or not at all. BetterRevive is served as true yet reads false,
    // because BetterReviveYears beside it is text; an unknown key such as Colour rejects its
    // record in the same way.
    StartWith(0, {{"GeneralConfig", {{"BetterRevive", true}, {"BetterReviveYears", "twenty"}}},
                  {"CookieConfig", {{"Enabled", true}, {"Colour", 2}}},
                  {"PitStopConfig", {{"UseFS", true}}}});
    w.Seconds(0.5);
    EXPECT_FALSE(RemoteConfigLoader::generalConfig.betterRevive);
    EXPECT_TRUE(w.LogContains("served records: GeneralConfig.BetterReviveYears: expected an integer, got a string"));
    EXPECT_FALSE(RemoteConfigLoader::cookieConfig.enabled);
    EXPECT_TRUE(w.LogContains("CookieConfig.Colour: unknown field"));
    EXPECT_TRUE(RemoteConfigLoader::pitStopConfig.useFs) << "the other records still arrive";
}

TEST_F(RemoteConfigTest, ShippedRemoteRecordsAllReadCleanly) {
    nlohmann::json served = engine::Resources::LoadJson("settings/remote");
    const std::string file = "settings/remote.json";
    // An explicit iterator is used because a plain range loop over a JSON object yields the values
    // without their keys.
    for (auto it = served.begin(); it != served.end(); ++it) {
        const std::string& name = it.key();
        SCOPED_TRACE(name);
        const nlohmann::json& j = *it;
        // The key is matched to its type by hand, so a new record in the shipped file needs a
        // branch here or the final else fails the test. The parsed values themselves are not
        // compared.
        if (name == "RedZoneConfig") RedZoneConfig::FromJson(j, file);
        else if (name == "FSATMConfig") FSATMConfig::FromJson(j, file);
        else if (name == "ItemDispenserConfig") ItemDispenserConfig::FromJson(j, file);
        else if (name == "StorePriceConfig") StorePriceConfig::FromJson(j, file);
        else if (name == "GeneralConfig") GeneralConfig::FromJson(j, file);
        else if (name == "CookieConfig") CookieConfig::FromJson(j, file);
        else if (name == "SurveyConfig") SurveyConfig::FromJson(j, file);
        else if (name == "PitStopConfig") PitStopConfig::FromJson(j, file);
        else if (name == "QualityTunerConfig") QualityTunerConfig::FromJson(j, file);
        else if (name == "FlightModeConfig") FlightModeConfig::FromJson(j, file);
        else if (name == "MRECInactivityAdsConfig") MRECInactivityAdsConfig::FromJson(j, file);
        else ADD_FAILURE() << "not a record type";
    }
}

TEST_F(RemoteConfigTest, RecordHelpers) {
    StorePriceConfig prices;
    prices.prices = {100, 200, 300};
    // Three prices give the indices 0 to 2, and GetPrice clamps to them: -1 gives the first price,
    // 100, while 3 and 99 give the last, 300.
    const std::vector<std::pair<int, int>> cases = {{-1, 100}, {0, 100}, {2, 300}, {3, 300}, {99, 300}};
    for (auto [index, price] : cases) EXPECT_EQ(prices.GetPrice(index), price) << index;
    EXPECT_EQ(MRECInactivityAdsConfig{}.ToString(), "IsEnabled = False, ShowDelay = 12");
    MRECInactivityAdsConfig on;
    on.isEnabled = true;
    // 7.5 is exact in binary, so the printed text is exact too; the whole default prints as 12,
    // without decimals.
    on.inactivityScreenMrecDuration = 7.5f;
    EXPECT_EQ(on.ToString(), "IsEnabled = True, ShowDelay = 7.5");
}

}  // namespace
