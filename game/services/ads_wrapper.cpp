/*
 * Picks the advert data for the player's cohort in Awake, then compares the current level with its
 * minLevel before asking Brinekit for an interstitial. A level that doesn't qualify gets its
 * callback at once, so the game goes on either way.
 */
#include "game/services/ads_wrapper.h"

#include "game/config/ab_testing_manager.h"
#include "game/services/brinekit.h"
#include "game/services/level_source.h"

namespace game {

void AdsWrapper::Awake() {
    SingletonMB::Awake();
    m_ABTestingManager = ABTestingManager::Instance();
    if (!m_ABTestingManager) {
        m_CurrentAdsData = CohortBundles::Load().controlAds;
        return;
    }
    const ABTestingManager& ab = *m_ABTestingManager;
    // Only the low-frequency cohorts get the game's own pacing; the others keep the layer's.
    if (ab.OnBoardingAdAB) {
        // The onboarding data wins when both flags are set, but the pacing at the end still
        // applies.
        m_CurrentAdsData = ab.m_OnBoardingABAdsData;
        if (!ab.LowFrequencyAB) return;
    } else if (ab.LowFrequencyAB) {
        m_CurrentAdsData = ab.m_LowFrequencyABAdsData;
    } else {
        m_CurrentAdsData = ab.m_ControlAdsData;
        return;
    }
    Brinekit::SetInterstitialAdsDisplayConditions(45, 45, 3, -1, -1, -1);
}

void AdsWrapper::OnLevelComplete(std::function<void()> OnComplete) {
    bool force = m_ABTestingManager && m_ABTestingManager->HighFrequencyAB;
    ShowInterstitial(force, std::move(OnComplete));
}

void AdsWrapper::OnLevelFailed(std::function<void()> OnComplete) { ShowInterstitial(false, std::move(OnComplete)); }

void AdsWrapper::ShowInterstitial(bool ForceAd, std::function<void()> OnComplete) {
    // Strictly below: with minLevel 3, level 3 shows nothing and level 4 is the first to ask.
    if (m_CurrentAdsData.minLevel < CurrentLevel::Get()) {
        Brinekit::ShowInterstitial(std::move(OnComplete), ForceAd, std::nullopt);
    } else if (OnComplete) {
        OnComplete();
    }
}

}  // namespace game
