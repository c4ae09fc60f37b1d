#pragma once
// Reads the player's cohort once, when created, and derives the feature-flag bundle in force
// (`currentConfig`, read all over the game) and the three advert-cohort switches the advert wrapper
// uses. A cohort that arrives later takes effect at the next app start. Survives scene loads.
#include "engine/event.h"
#include "engine/singleton.h"
#include "game/config/game_config.h"

namespace game {

class ABTestingManager : public engine::SingletonMB<ABTestingManager> {
public:
    ABTestingManager() { persistent = true; }

    // Raised once the cohort has been read; cleared when the manager is destroyed.
    static inline engine::Event<> eventOnInitializationFinished;

    // Designer settings, filled from data/settings/cohorts.json when the manager is created.
    AdsData m_controlAdsData, m_lowFrequencyAbAdsData, m_onBoardingAbAdsData;
    GameConfig m_controlGameConfig, m_newNoEnvGameConfig, m_controlV1_6GameConfig;

    // The bundle in force; a fresh bundle (every flag off) until a manager has read the cohort.
    static inline GameConfig currentConfig;

    // Advert cohort switches; false unless the cohort name sets one.
    bool highFrequencyAb = false;
    bool lowFrequencyAb = false;
    bool onBoardingAdAb = false;

    // Where the designer settings come from; set before the manager is created (tests, QA data).
    static inline std::string bundlesResource = "settings/cohorts";

    void Awake() override;
    void OnDestroy() override;

    AdsData GetCurrentAdData() const;
    // The cohort name as read at creation (empty for none), for logs and the state dump.
    const std::string& cohortName() const { return m_cohortName; }

    // Applies a cohort name as creation does (the three switches and currentConfig).
    void ApplyCohort(const std::optional<std::string>& cohort);

private:
    std::string m_cohortName;
};

}  // namespace game
