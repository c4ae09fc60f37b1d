#include "game/config/ab_testing_manager.h"

#include "engine/log.h"
#include "game/services/brinekit.h"

namespace game {

void ABTestingManager::Awake() {
    SingletonMB::Awake();  // marks the object to survive scene loads
    CohortBundles b = CohortBundles::Load(bundlesResource);
    m_ControlGameConfig = b.control;
    m_NewNoEnvGameConfig = b.newNoEnv;
    m_ControlV1_6GameConfig = b.controlV1_6;
    m_ControlAdsData = b.controlAds;
    m_LowFrequencyABAdsData = b.lowFrequencyAds;
    m_OnBoardingABAdsData = b.onBoardingAds;

    // Read once, without waiting for the services to report ready.
    ApplyCohort(Brinekit::GetPlayerCohort());

    EventOnInitializationFinished.Invoke();
}

void ABTestingManager::ApplyCohort(const std::optional<std::string>& cohort) {
    m_cohortName = cohort.value_or("");
    const std::string& name = m_cohortName;
    HighFrequencyAB = LowFrequencyAB = OnBoardingAdAB = false;
    if (name == "HighFrequencyAB") HighFrequencyAB = true;
    else if (name == "LowFrequencyAB") LowFrequencyAB = true;
    else if (name == "OnBoardingAdAB") OnBoardingAdAB = true;

    if (name == "ControlV1.6") CurrentConfig = m_ControlV1_6GameConfig;
    else if (name == "NewNoEnv") CurrentConfig = m_NewNoEnvGameConfig;
    else CurrentConfig = m_ControlGameConfig;
    engine::Log::Info("Cohort " + engine::Log::Quote(name) + ": flags " + CurrentConfig.name);
}

void ABTestingManager::OnDestroy() {
    EventOnInitializationFinished.RemoveAllListeners();
    SingletonMB::OnDestroy();
}

AdsData ABTestingManager::GetCurrentAdData() const {
    if (OnBoardingAdAB) return m_OnBoardingABAdsData;
    if (LowFrequencyAB) return m_LowFrequencyABAdsData;
    return m_ControlAdsData;
}

}  // namespace game
