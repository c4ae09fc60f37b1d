/*
 * Turns a cohort name into two separate choices: which advert switch is on, if any, and which
 * feature bundle is in force. Awake loads the bundles before ApplyCohort, which copies one of them
 * into the static currentConfig, and raises the event last so that listeners find both choices
 * made.
 */
#include "game/config/ab_testing_manager.h"

#include "engine/log.h"
#include "game/services/brinekit.h"

namespace game {

void ABTestingManager::Awake() {
    SingletonMB::Awake();  // marks the object to survive scene loads
    CohortBundles b = CohortBundles::Load(bundlesResource);
    m_controlGameConfig = b.control;
    m_newNoEnvGameConfig = b.newNoEnv;
    m_controlV1_6GameConfig = b.controlV1_6;
    m_controlAdsData = b.controlAds;
    m_lowFrequencyAbAdsData = b.lowFrequencyAds;
    m_onBoardingAbAdsData = b.onBoardingAds;

    // Read once, without waiting for the services to report ready.
    ApplyCohort(Brinekit::GetPlayerCohort());

    eventOnInitializationFinished.Invoke();
}

void ABTestingManager::ApplyCohort(const std::optional<std::string>& cohort) {
    // An absent cohort becomes the empty name, which matches nothing below: switches off, control
    // bundle. "LowFrequencyAB" sets its switch yet also plays with the control bundle.
    m_cohortName = cohort.value_or("");
    const std::string& name = m_cohortName;
    highFrequencyAb = lowFrequencyAb = onBoardingAdAb = false;
    if (name == "HighFrequencyAB") highFrequencyAb = true;
    else if (name == "LowFrequencyAB") lowFrequencyAb = true;
    else if (name == "OnBoardingAdAB") onBoardingAdAb = true;

    if (name == "ControlV1.6") currentConfig = m_controlV1_6GameConfig;
    else if (name == "NewNoEnv") currentConfig = m_newNoEnvGameConfig;
    else currentConfig = m_controlGameConfig;
    engine::Log::Info("Cohort " + engine::Log::Quote(name) + ": flags " + currentConfig.name);
}

void ABTestingManager::OnDestroy() {
    eventOnInitializationFinished.RemoveAllListeners();
    SingletonMB::OnDestroy();
}

// With highFrequencyAb set, the control pacing is returned.
AdsData ABTestingManager::GetCurrentAdData() const {
    if (onBoardingAdAb) return m_onBoardingAbAdsData;
    if (lowFrequencyAb) return m_lowFrequencyAbAdsData;
    return m_controlAdsData;
}

}  // namespace game
