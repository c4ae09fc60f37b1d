/*
 * Picks the advert data for the player's cohort once, in Awake, and holds the end-of-level and
 * death interstitials to its minimum level. The caller's continuation goes to the services layer
 * with the advert, or runs at once when none is due.
 */
#include "game/core/ads_wrapper.h"

#include "game/config/ab_testing_manager.h"
#include "game/services/brinekit.h"
#include "game/services/level_source.h"

namespace game {

void AdsWrapper::Awake() {
    SingletonMB::Awake();
    m_abTestingManager = ABTestingManager::Instance();
    if (!m_abTestingManager) {
        m_currentAdsData = CohortBundles::Load().controlAds;
        return;
    }
    const ABTestingManager& ab = *m_abTestingManager;
    // Only the low-frequency cohorts get the game's own pacing; the others keep the layer's.
    if (ab.onBoardingAdAb) {
        // Tested first, so a player in both cohorts gets the onboarding data yet still reaches the
        // low-frequency pacing below.
        m_currentAdsData = ab.m_onBoardingAbAdsData;
        if (!ab.lowFrequencyAb) return;
    } else if (ab.lowFrequencyAb) {
        m_currentAdsData = ab.m_lowFrequencyAbAdsData;
    } else {
        m_currentAdsData = ab.m_controlAdsData;
        return;
    }
    Brinekit::SetInterstitialAdsDisplayConditions(45, 45, 3, -1, -1, -1);
}

void AdsWrapper::OnLevelComplete(std::function<void()> onComplete) {
    bool force = m_abTestingManager && m_abTestingManager->highFrequencyAb;
    ShowInterstitial(force, std::move(onComplete));
}

void AdsWrapper::OnLevelFailed(std::function<void()> onComplete) { ShowInterstitial(false, std::move(onComplete)); }

void AdsWrapper::ShowInterstitial(bool forceAd, std::function<void()> onComplete) {
    // Strictly below: with minLevel 3, adverts start at level 4.
    if (m_currentAdsData.minLevel < CurrentLevel::Get()) {
        Brinekit::ShowInterstitial(std::move(onComplete), forceAd, std::nullopt);
    } else if (onComplete) {
        onComplete();
    }
}

}  // namespace game
