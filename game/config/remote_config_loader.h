#pragma once
// Fetches the remote tuning records once the services layer is ready, or after 5 seconds of real
// time if it never says so (the game's time scale cannot stretch that wait), and keeps them in
// static fields the rest of the game reads. Whichever comes first wins; the values fetched then
// stay until the app closes. Survives scene loads.
#include <functional>
#include <optional>

#include "engine/event.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "game/config/remote_records.h"
#include "game/services/brinekit.h"

namespace game {

class RemoteConfigLoader : public engine::SingletonMB<RemoteConfigLoader> {
public:
    static constexpr double kEmergencyDelay = 5.0;  // seconds of real time

    RemoteConfigLoader() { persistent = true; }

    // Before the first fetch each holds a freshly constructed record (its defaults).
    static inline game::RedZoneConfig redZoneConfig;
    static inline game::FSATMConfig FSATMConfig;
    static inline game::ItemDispenserConfig itemDispenserConfig;
    static inline game::StorePriceConfig storePriceConfig;
    static inline game::GeneralConfig generalConfig;
    static inline game::CookieConfig cookieConfig;
    static inline game::SurveyConfig surveyConfig;
    static inline game::PitStopConfig pitStopConfig;

    // Raised after each fetch.
    engine::Event<> onInitFinishedEvent;
    void SubscribeOnInitFinishedEvent(std::function<void()> action) { onInitFinishedEvent.AddListener(std::move(action)); }

    void Awake() override;
    void OnDestroy() override;

    void OnBrinekitInitFinished(const InitResult& result);
    void InitializeABTest();
    void OnUnloading();

    int fetchCount() const { return m_fetchCount; }
    // Back to the defaults (a fresh process); tests use it between cases.
    static void ResetRecords();

private:
    engine::Routine EmergencyRoutine();

    std::optional<SubscriptionId> m_subscription;
    int m_fetchCount = 0;
};

}  // namespace game
