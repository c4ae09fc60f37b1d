#pragma once
// The publisher's services layer as the game sees it: adverts, analytics, remote records with
// cohorts, and consent. The game calls only the static operations of `Brinekit`; they forward to
// the installed backend (the build ships `LocalBrinekit`, game/services/local_brinekit.h).
//
// Promises every backend keeps: everything runs on the main thread, and every completion callback
// runs exactly once, later than the call that asked for it (never inside it).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace game {

// What the layer hands its ready subscribers. The game never reads it.
struct InitResult {
    bool success = true;
};

enum class AnalyticsProvider { QuillonAnalytics = 0, GameAnalytics = 1, Mixpanel = 2, FirebaseAnalytics = 3, Adjust = 4 };
const char* AnalyticsProviderName(AnalyticsProvider p);

// Analytics parameters keep their type all the way to the event log (an int stays an int).
using AnalyticsValue = std::variant<int, float, bool, std::string>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;
using ProviderList = std::vector<AnalyticsProvider>;

using InitCallback = std::function<void(const InitResult&)>;
using InterstitialCallback = std::function<void()>;
using RewardedCallback = std::function<void(bool earned)>;
using SubscriptionId = int;

// The layer's inner side. One implementation ships (LocalBrinekit); tests may install their own.
class BrinekitBackend {
public:
    virtual ~BrinekitBackend() = default;

    virtual SubscriptionId SubscribeOnInitFinishedEvent(InitCallback cb) = 0;
    virtual void UnSubscribeOnInitFinishedEvent(SubscriptionId id) = 0;
    virtual bool IsInitialized() const = 0;
    // The delivered record of this type name, read where it came from (for error messages), or
    // nothing (the caller then uses the record's defaults).
    virtual std::optional<engine::JsonReader> FindRemoteItem(std::string_view typeName) const = 0;

    virtual std::optional<std::string> GetPlayerCohort() const = 0;
    virtual void SetPlayerCohort(const std::string& name) = 0;

    virtual void OnGameStarted(const std::string& level) = 0;
    virtual void OnGameFinished(bool won, float score, const std::string& level) = 0;
    virtual int GetGameCount() const = 0;
    virtual std::string GetUserId() = 0;

    virtual void TrackCustomEvent(const std::string& name, const AnalyticsParams& properties,
                                  const std::optional<std::string>& type, const ProviderList& providers) = 0;

    virtual void ShowBanner() = 0;
    virtual void SetInterstitialAdsDisplayConditions(int secondsBeforeFirst, int secondsBetween, int gamesBetween,
                                                     int delayAfterRewarded, int delayAfterAppStart,
                                                     int delayAfterAppOpen) = 0;
    virtual bool IsInterstitialAvailable() const = 0;
    virtual void ShowInterstitial(InterstitialCallback onComplete, bool ignoreConditions,
                                  const std::optional<std::string>& type) = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(RewardedCallback onComplete, const std::string& type) = 0;
    virtual void OnRewardedVideoButtonShown(const std::string& type) = 0;

    virtual void ShowGDPRBanner() = 0;
    virtual void ShowGDPRSettings(std::function<void()> onSettingsClosed) = 0;
    virtual void RequestGdprApplicability(std::function<void(bool)> cb) = 0;

    virtual void ShowCrossPromo() = 0;
    virtual void HideCrossPromo() = 0;
    virtual bool IsChinaApp() const = 0;
};

// A remote record type for GetItemOrDefault: default-constructible with its defaults, a static
// `kTypeName` (its identity towards the publisher) and `static T FromJson(const engine::JsonReader&)`
// that throws engine::DataError naming the file and field.
template <class T>
concept RemoteRecord = requires(const engine::JsonReader& r) {
    { T::kTypeName } -> std::convertible_to<std::string_view>;
    { T::FromJson(r) } -> std::same_as<T>;
    T{};
};

class Brinekit {
public:
    // Installs the backend every static call goes to. Without one, the first call installs a
    // LocalBrinekit with the settings from data/settings/services.json.
    static void Install(std::unique_ptr<BrinekitBackend> backend);
    static BrinekitBackend& Backend();
    static bool HasBackend();
    static void Uninstall();

    // Runs `cb` once when the layer is ready (at the next update if it already is).
    static SubscriptionId SubscribeOnInitFinishedEvent(InitCallback cb) { return Backend().SubscribeOnInitFinishedEvent(std::move(cb)); }
    static void UnSubscribeOnInitFinishedEvent(SubscriptionId id) { Backend().UnSubscribeOnInitFinishedEvent(id); }

    // The delivered record of type T, else a new T with its defaults. Records arrive once the
    // layer is ready; a record that does not read cleanly is logged and replaced by the defaults.
    template <RemoteRecord T>
    static T GetItemOrDefault() {
        BrinekitBackend& b = Backend();
        const std::optional<engine::JsonReader> item = b.FindRemoteItem(T::kTypeName);
        if (!item) return T{};
        try {
            return T::FromJson(*item);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(e.what()) + "; using the defaults of " + std::string(T::kTypeName));
            return T{};
        }
    }

    static std::optional<std::string> GetPlayerCohort() { return Backend().GetPlayerCohort(); }
    static void SetPlayerCohort(const std::string& name) { Backend().SetPlayerCohort(name); }

    // `level` is the five-digit level; the two trailing arguments are always null in this game.
    static void OnGameStarted(const std::string& level, std::nullptr_t = nullptr, std::nullptr_t = nullptr) { Backend().OnGameStarted(level); }
    static void OnGameFinished(bool won, float score, const std::string& level, std::nullptr_t = nullptr, std::nullptr_t = nullptr) {
        Backend().OnGameFinished(won, score, level);
    }

    static void TrackCustomEvent(const std::string& name, const AnalyticsParams& properties,
                                 const std::optional<std::string>& type, const ProviderList& providers,
                                 std::nullptr_t = nullptr) {
        Backend().TrackCustomEvent(name, properties, type, providers);
    }

    static void ShowBanner(std::nullptr_t = nullptr) { Backend().ShowBanner(); }
    static void SetInterstitialAdsDisplayConditions(int secondsBeforeFirst, int secondsBetween, int gamesBetween,
                                                    int delayAfterRewarded, int delayAfterAppStart, int delayAfterAppOpen) {
        Backend().SetInterstitialAdsDisplayConditions(secondsBeforeFirst, secondsBetween, gamesBetween,
                                                      delayAfterRewarded, delayAfterAppStart, delayAfterAppOpen);
    }
    static bool IsInterstitialAvailable() { return Backend().IsInterstitialAvailable(); }
    // `onComplete` runs exactly once: after the advert closes, or at the next update when none is shown.
    static void ShowInterstitial(InterstitialCallback onComplete, bool ignoreConditions,
                                 const std::optional<std::string>& type = std::nullopt) {
        Backend().ShowInterstitial(std::move(onComplete), ignoreConditions, type);
    }
    static bool IsRewardedVideoAvailable() { return Backend().IsRewardedVideoAvailable(); }
    // `onComplete(true)` only when the reward is earned; exactly once either way.
    static void ShowRewardedVideo(RewardedCallback onComplete, const std::string& type) {
        Backend().ShowRewardedVideo(std::move(onComplete), type);
    }
    static void OnRewardedVideoButtonShown(const std::string& type) { Backend().OnRewardedVideoButtonShown(type); }

    static void ShowGDPRBanner() { Backend().ShowGDPRBanner(); }
    static void ShowGDPRSettings(std::function<void()> onSettingsClosed) { Backend().ShowGDPRSettings(std::move(onSettingsClosed)); }
    static void RequestGdprApplicability(std::function<void(bool)> cb) { Backend().RequestGdprApplicability(std::move(cb)); }

    static void ShowCrossPromo(std::nullptr_t = nullptr, std::nullptr_t = nullptr) { Backend().ShowCrossPromo(); }
    static void HideCrossPromo() { Backend().HideCrossPromo(); }
    static bool IsChinaApp() { return Backend().IsChinaApp(); }
};

// The layer's own count of games played (games started, kept across restarts).
class AnalyticsStorageHelper {
public:
    static int GetGameCount() { return Brinekit::Backend().GetGameCount(); }
};

// The layer's anonymous analytics id for this install (stable across restarts).
class AnalyticsUserIdHelper {
public:
    static std::string GetUserId() { return Brinekit::Backend().GetUserId(); }
};

}  // namespace game
