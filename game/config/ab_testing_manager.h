#pragma once
// Reads the player's cohort once, when created, and derives the feature-flag bundle in force
// (`CurrentConfig`, read all over the game) and the three advert-cohort switches the advert wrapper
// uses. A cohort that arrives later takes effect at the next app start. Survives scene loads.
#include "engine/event.h"
#include "engine/singleton.h"
#include "game/config/game_config.h"

namespace game {

class ABTestingManager : public engine::SingletonMB<ABTestingManager> {
public:
    ABTestingManager() { persistent = true; }

    // Raised once the cohort has been read; cleared when the manager is destroyed.
    static inline engine::Event<> EventOnInitializationFinished;

    // Editor fields, filled from data/settings/cohorts.json when the manager is created.
    AdsData m_ControlAdsData, m_LowFrequencyABAdsData, m_OnBoardingABAdsData;
    GameConfig m_ControlGameConfig, m_NewNoEnvGameConfig, m_ControlV1_6GameConfig;

    // The bundle in force; a fresh bundle (every flag off) until a manager has read the cohort.
    static inline GameConfig CurrentConfig;

    // Advert cohort switches; false unless the cohort name sets one.
    bool HighFrequencyAB = false;
    bool LowFrequencyAB = false;
    bool OnBoardingAdAB = false;

    // Where the editor fields come from; set before the manager is created (tests, QA data).
    static inline std::string bundlesResource = "settings/cohorts";

    void Awake() override;
    void OnDestroy() override;

    AdsData GetCurrentAdData() const;
    // The cohort name as read at creation (empty for none), for logs and the state dump.
    const std::string& cohortName() const { return m_cohortName; }

    // Applies a cohort name as creation does (the three switches and CurrentConfig).
    void ApplyCohort(const std::optional<std::string>& cohort);

private:
    std::string m_cohortName;
};

}  // namespace game
