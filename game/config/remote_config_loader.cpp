/*
 * Fills the static tuning records from the services layer and then tells listeners. Awake arms two
 * triggers, the layer's ready event and a timer; whichever fires first disarms the other before
 * InitializeABTest runs, so the two cannot both fetch.
 */
#include "game/config/remote_config_loader.h"

#include "engine/log.h"

namespace game {

void RemoteConfigLoader::Awake() {
    m_subscription = Brinekit::SubscribeOnInitFinishedEvent([this](const InitResult& r) { OnBrinekitInitFinished(r); });
    StartCoroutine(EmergencyRoutine());
    SingletonMB::Awake();  // marks the object to survive scene loads
}

void RemoteConfigLoader::OnDestroy() {
    OnUnloading();
    SingletonMB::OnDestroy();
}

void RemoteConfigLoader::OnBrinekitInitFinished(const InitResult&) {
    m_subscription.reset();  // the layer drops a subscription once it has called it
    // Ends the pending emergency wait, which would otherwise fetch again and overwrite the
    // records.
    StopAllCoroutines();
    InitializeABTest();
}

engine::Routine RemoteConfigLoader::EmergencyRoutine() {
    co_await engine::WaitForSecondsRealtime(kEmergencyDelay);
    engine::Log::Warning("Services not ready after 5 seconds: remote records fetched now");
    // Unsubscribing first keeps a late ready event from replacing values the game already uses.
    OnUnloading();
    InitializeABTest();
}

void RemoteConfigLoader::InitializeABTest() {
    RedZoneConfig = Brinekit::GetItemOrDefault<game::RedZoneConfig>();
    FSATMConfig = Brinekit::GetItemOrDefault<game::FSATMConfig>();
    ItemDispenserConfig = Brinekit::GetItemOrDefault<game::ItemDispenserConfig>();
    StorePriceConfig = Brinekit::GetItemOrDefault<game::StorePriceConfig>();
    SurveyConfig = Brinekit::GetItemOrDefault<game::SurveyConfig>();
    CookieConfig = Brinekit::GetItemOrDefault<game::CookieConfig>();
    GeneralConfig = Brinekit::GetItemOrDefault<game::GeneralConfig>();
    PitStopConfig = Brinekit::GetItemOrDefault<game::PitStopConfig>();
    // Count and event follow the last assignment, so listeners read a complete new set.
    ++m_fetchCount;
    OnInitFinishedEvent.Invoke();
}

void RemoteConfigLoader::OnUnloading() {
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    // With the id cleared, a later call, such as OnDestroy after the emergency fetch, does
    // nothing.
    m_subscription.reset();
}

void RemoteConfigLoader::ResetRecords() {
    RedZoneConfig = {};
    FSATMConfig = {};
    ItemDispenserConfig = {};
    StorePriceConfig = {};
    GeneralConfig = {};
    CookieConfig = {};
    SurveyConfig = {};
    PitStopConfig = {};
}

}  // namespace game
