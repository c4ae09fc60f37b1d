#pragma once
// The services layer this build ships: no network, every promise of the Brinekit interface kept.
//
// - Ready after `readyDelay` seconds of real time; remote records are then served from
//   data/settings/remote.json (before that, every record reads as its defaults).
// - Adverts are simulated on the game's unscaled clock (the game freezes its time scale during some
//   adverts). They show as an overlay canvas; headless the same objects exist and the advert ends by
//   itself: watched to the end (reward earned) or closed early (what that reports is a setting).
// - Analytics events go to analytics.jsonl in the save folder, one JSON object a line:
//   {"time": <unscaled seconds>, "name": ..., "params": {...typed...}, "type": "custom"|null,
//    "providers": [...]}. The layer's own records (game start and end, advert results, offers
//   shown) are written too, named "brinekit_*" with type "sdk".
// - Its own stored values (game count, player cohort, user id) live in brinekit.json next to the
//   save file, apart from the game's stores; written through a temporary file and a rename.
//
// - The game is silent for the whole of an advert (the audio listener is paused), as under a real one.
// - A host around the game (a web-game portal's page) may run the advert breaks itself; the layer
//   then hands each break over instead of showing its overlay, keeping its pacing and records.
//
// Callbacks are queued and run from the per-frame update of a `BrinekitDriver` component on a
// persistent object, one batch per frame: a callback never runs inside the call that asked for it,
// never inside another callback, and exactly once.
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "game/services/advert_overlay.h"
#include "game/services/brinekit.h"

namespace game {

template <class T>
class FieldTable;

enum class AdBehaviour { Watch, Close, Unavailable };
// "watch"/"earned", "close"/"closed", "unavailable"/"none" (command line and QA scripts).
std::optional<AdBehaviour> ParseAdBehaviour(std::string_view text);
const char* AdBehaviourName(AdBehaviour b);
// How each kind of advert ends, as QA sets it: one word for both kinds, or "rewarded:WORD" and
// "interstitial:WORD" joined by a comma (a kind not named keeps how it ends). Null when malformed.
struct AdModes {
    std::optional<AdBehaviour> rewarded, interstitial;
};
std::optional<AdModes> ParseAdModes(std::string_view text);

struct InterstitialPacing {
    int secondsBeforeFirst = 30;
    int secondsBetween = 30;
    int gamesBetween = 2;
    int delayAfterRewarded = -1;  // −1: none
    int delayAfterAppStart = -1;
    int delayAfterAppOpen = -1;   // this layer has no app-open adverts; kept for the record
};

// data/settings/services.json; every field optional, unknown fields refused.
struct ServicesSettings {
    float readyDelay = 0.5f;           // seconds of real time until the layer reports ready
    bool interstitialAvailable = true;
    bool rewardedAvailable = true;
    float interstitialLength = 3.f;    // seconds an advert runs when watched to the end
    float rewardedLength = 5.f;
    AdBehaviour adBehaviour = AdBehaviour::Watch;
    float earlyCloseAfter = 1.f;       // seconds into the advert at which an early close happens
    bool earlyCloseEarnsReward = false;  // what a rewarded video closed early reports
    std::optional<std::string> cohort;   // assigned cohort; null or "" for none
    bool chinaApp = false;
    bool gdprApplies = true;             // consent rules apply to this player
    InterstitialPacing pacing;           // until the game sets its own
    std::string remoteRecords = "settings/remote";  // resource with the served records

    static const FieldTable<ServicesSettings>& Fields();
    static ServicesSettings FromJson(const engine::JsonReader& root);
    // The settings file, or the defaults with an error line when it is missing or malformed.
    static ServicesSettings Load(const std::string& resource = "settings/services");
};

struct AnalyticsEvent {
    double time = 0;
    std::string name;
    AnalyticsParams params;
    std::optional<std::string> type;
    ProviderList providers;
};
nlohmann::json AnalyticsEventToJson(const AnalyticsEvent& e);

// What happened to one advert request, for tests and QA.
struct AdvertRecord {
    bool rewarded = false;
    std::string placement;  // "" when none was given
    bool shown = false;     // false: not available or held back by pacing, completed at once
    bool closedEarly = false;
    bool earned = false;    // rewarded videos only
};

class LocalBrinekit;

// Someone around the game that hears about play and may run advert breaks itself (the page of a
// web-game portal, app/page_host.cpp). Not owned by the layer.
class ServicesHost {
public:
    virtual ~ServicesHost() = default;
    virtual void GameStarted(const std::string& level) = 0;
    virtual void GameFinished(bool won, float score, const std::string& level) = 0;
    // Whether the host runs this kind of break; the overlay shows the kinds it does not.
    virtual bool RunsAdverts(bool rewarded) const = 0;
    // Runs one break; `done(earned)` ends it, at any later time (`earned` is ignored for an
    // interstitial). Only the first call of `done` counts.
    virtual void RunAdvert(bool rewarded, const std::string& placement, std::function<void(bool earned)> done) = 0;
};

// Runs the local layer every frame on unscaled time; lives on a persistent object.
class BrinekitDriver : public engine::ComponentT<BrinekitDriver> {
public:
    void Update() override;
};

struct LocalBrinekitOptions {
    ServicesSettings settings;
    // Folder for analytics.jsonl and brinekit.json. Unset: the save store's folder (nothing is
    // written while the save store lives in memory).
    std::optional<std::filesystem::path> saveDir;
    // Served records; unset: loaded from settings.remoteRecords.
    std::optional<nlohmann::json> remoteRecords;
};

class LocalBrinekit : public BrinekitBackend {
public:
    explicit LocalBrinekit(LocalBrinekitOptions options);
    ~LocalBrinekit() override;

    // Builds one from the data files, installs it as the Brinekit backend and returns it.
    static LocalBrinekit& Install(LocalBrinekitOptions options);
    static LocalBrinekit& InstallFromData(std::optional<std::filesystem::path> saveDir = std::nullopt);
    // The installed local layer, or null when another backend is installed.
    static LocalBrinekit* Current();

    // QA overrides: how adverts behave from now on (--ads, scripts) and the cohort (--cohort).
    void SetAdBehaviour(AdBehaviour b) { SetAdModes({b, b}); }
    void SetAdModes(const AdModes& modes);
    // How rewarded videos end (what the bot weighs its offers by); interstitials apart.
    AdBehaviour adBehaviour() const { return m_rewardedBehaviour; }
    AdBehaviour interstitialBehaviour() const { return m_interstitialBehaviour; }
    void SetCohortOverride(std::optional<std::string> cohort);
    // The host from now on (null: none). Set it before any advert starts.
    void SetHost(ServicesHost* host) { m_host = host; }

    // One step of the layer's clock; BrinekitDriver calls it with the unscaled frame time.
    void Update(double unscaledDelta);
    double clock() const { return m_clock; }
    bool DrivenBy(const BrinekitDriver* d) const { return m_driver.Get() == d; }
    // Closes the showing advert as its close button does (early unless it already ran its length).
    void CloseAdvert();
    bool IsAdvertShowing() const { return m_advert.has_value(); }
    const AdvertOverlay& overlay() const { return m_overlay; }

    // Recent analytics events (newest last, at most kEventMemory) and advert requests.
    static constexpr size_t kEventMemory = 1000;
    const std::deque<AnalyticsEvent>& events() const { return m_events; }
    const std::vector<AdvertRecord>& adverts() const { return m_adverts; }
    int CountEvents(std::string_view name) const;
    std::optional<std::filesystem::path> AnalyticsPath() const;
    const ServicesSettings& settings() const { return m_settings; }
    const InterstitialPacing& pacing() const { return m_pacing; }
    bool bannerShown() const { return m_bannerShown; }
    bool crossPromoShown() const { return m_crossPromoShown; }
    bool gdprBannerShown() const { return m_gdprBannerShown; }
    int RewardedButtonShownCount(const std::string& type) const;

    // BrinekitBackend
    SubscriptionId SubscribeOnInitFinishedEvent(InitCallback cb) override;
    void UnSubscribeOnInitFinishedEvent(SubscriptionId id) override;
    bool IsInitialized() const override {
        EnsureDriver();
        return m_ready;
    }
    std::optional<engine::JsonReader> FindRemoteItem(std::string_view typeName) const override;
    std::optional<std::string> GetPlayerCohort() const override;
    void SetPlayerCohort(const std::string& name) override;
    void OnGameStarted(const std::string& level) override;
    void OnGameFinished(bool won, float score, const std::string& level) override;
    int GetGameCount() const override { return m_gameCount; }
    std::string GetUserId() override;
    void TrackCustomEvent(const std::string& name, const AnalyticsParams& properties,
                          const std::optional<std::string>& type, const ProviderList& providers) override;
    void ShowBanner() override;
    void SetInterstitialAdsDisplayConditions(int secondsBeforeFirst, int secondsBetween, int gamesBetween,
                                             int delayAfterRewarded, int delayAfterAppStart,
                                             int delayAfterAppOpen) override;
    bool IsInterstitialAvailable() const override;
    void ShowInterstitial(InterstitialCallback onComplete, bool ignoreConditions,
                          const std::optional<std::string>& type) override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(RewardedCallback onComplete, const std::string& type) override;
    void OnRewardedVideoButtonShown(const std::string& type) override;
    void ShowGDPRBanner() override;
    void ShowGDPRSettings(std::function<void()> onSettingsClosed) override;
    void RequestGdprApplicability(std::function<void(bool)> cb) override;
    void ShowCrossPromo() override;
    void HideCrossPromo() override;
    bool IsChinaApp() const override { return m_settings.chinaApp; }

private:
    struct Advert {
        bool rewarded = false;
        std::string placement;
        InterstitialCallback onInterstitial;
        RewardedCallback onRewarded;
        double startedAt = 0;
        double length = 0;
        std::optional<double> closeAt;
        bool hosted = false;  // the host runs it: no overlay, no clock of ours ends it
        int serial = 0;
    };

    void EnsureDriver() const;
    void Queue(std::function<void()> fn);
    void RunInitSubscribers();
    bool PacingAllows(std::string* reason) const;
    void StartAdvert(Advert ad);
    void FinishAdvert(bool early, bool earned);
    void EndHostedAdvert(int serial, bool earned);
    void Silence(bool on);
    void Record(const std::string& name, AnalyticsParams params, std::optional<std::string> type, ProviderList providers);
    void LoadState();
    void SaveState() const;

    ServicesSettings m_settings;
    AdBehaviour m_rewardedBehaviour;
    AdBehaviour m_interstitialBehaviour;
    std::optional<std::filesystem::path> m_saveDir;
    bool m_stateUnreadable = false;  // brinekit.json exists but could not be read or kept aside: never overwrite it
    nlohmann::json m_remote;                           // served records, or none
    std::optional<engine::JsonReader> m_remoteFile;  // the records' data file, read with its text

    double m_clock = 0;
    bool m_ready = false;
    bool m_inUpdate = false;
    std::map<SubscriptionId, InitCallback> m_subscribers;
    SubscriptionId m_nextSubscription = 1;
    std::vector<std::function<void()>> m_pending;
    mutable engine::Ref<BrinekitDriver> m_driver;

    std::optional<Advert> m_advert;
    int m_advertSerial = 0;
    bool m_listenerWasPaused = false;
    ServicesHost* m_host = nullptr;
    // A host's `done` may come after the layer is gone; it holds only this weakly.
    std::shared_ptr<LocalBrinekit*> m_self = std::make_shared<LocalBrinekit*>(this);
    AdvertOverlay m_overlay;
    InterstitialPacing m_pacing;
    std::optional<double> m_lastInterstitialAt;
    std::optional<double> m_lastRewardedAt;
    int m_gamesAtLastInterstitial = 0;

    // Stored across restarts.
    int m_gameCount = 0;
    std::optional<std::string> m_storedCohort;
    std::string m_userId;
    std::optional<std::string> m_cohortOverride;

    bool m_bannerShown = false;
    bool m_crossPromoShown = false;
    bool m_gdprBannerShown = false;
    std::map<std::string, int> m_rvButtonShown;
    std::deque<AnalyticsEvent> m_events;
    std::vector<AdvertRecord> m_adverts;
};

}  // namespace game
