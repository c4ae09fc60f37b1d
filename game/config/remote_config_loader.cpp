/*
 * Fills the static records from whichever trigger comes first, the services' callback or a
 * real-time delay. Each trigger cancels the other before calling InitializeABTest, which
 * overwrites the records and raises the event last, so listeners read the new values.
 */
#include "game/config/remote_config_loader.h"

#include "engine/log.h"

namespace game {

void RemoteConfigLoader::Awake() {
    // The callback captures `this`, so OnDestroy has to drop a subscription that is still pending.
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
    // Ends the emergency wait, which would otherwise fetch a second time.
    StopAllCoroutines();
    InitializeABTest();
}

engine::Routine RemoteConfigLoader::EmergencyRoutine() {
    co_await engine::WaitForSecondsRealtime(kEmergencyDelay);
    engine::Log::Warning("Services not ready after 5 seconds: remote records fetched now");
    // Unsubscribing first keeps a late ready report from replacing values already in use.
    OnUnloading();
    InitializeABTest();
}

void RemoteConfigLoader::InitializeABTest() {
    redZoneConfig = Brinekit::GetItemOrDefault<game::RedZoneConfig>();
    FSATMConfig = Brinekit::GetItemOrDefault<game::FSATMConfig>();
    itemDispenserConfig = Brinekit::GetItemOrDefault<game::ItemDispenserConfig>();
    storePriceConfig = Brinekit::GetItemOrDefault<game::StorePriceConfig>();
    surveyConfig = Brinekit::GetItemOrDefault<game::SurveyConfig>();
    cookieConfig = Brinekit::GetItemOrDefault<game::CookieConfig>();
    generalConfig = Brinekit::GetItemOrDefault<game::GeneralConfig>();
    pitStopConfig = Brinekit::GetItemOrDefault<game::PitStopConfig>();
    ++m_fetchCount;
    onInitFinishedEvent.Invoke();
}

void RemoteConfigLoader::OnUnloading() {
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    // The id is forgotten even without a backend, so a repeated call does nothing.
    m_subscription.reset();
}

// Static, so the fetch count and the listeners, which belong to the instance, are left alone.
void RemoteConfigLoader::ResetRecords() {
    redZoneConfig = {};
    FSATMConfig = {};
    itemDispenserConfig = {};
    storePriceConfig = {};
    generalConfig = {};
    cookieConfig = {};
    surveyConfig = {};
    pitStopConfig = {};
}

}  // namespace game
