#pragma once
// The screen of a won level. It shows the coins earned and the staircase multiplier, offers one
// bigger multiplier (for a rewarded video, free on the first win), counts the coins up, flies coin
// icons into the balance and then moves on to the next level. It is the only place where the coins
// of a won level reach the saved balance.
//
// Two offer designs, by the cohort's `useRvGauge`: a fixed offer from a designer's record that
// drains over its wait time, or a needle swinging over x2 / x3 / x5 zones that the press freezes.
// The offer is decided once per screen (no thanks, timeout, press or the video's result); every
// path cancels the others' timers, so the coins are paid once.
#include <functional>
#include <vector>

#include "engine/color.h"
#include "engine/audio.h"
#include "engine/ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view.h"

namespace game {

class RVMultiplierButton : public engine::ComponentT<RVMultiplierButton> {
public:
    engine::Ptr<engine::Text> m_multiplierText;
    engine::Ptr<engine::Image> m_rvMultiplierButtonFill;

    // "x" and the offered total multiplier, the record's colour and size, and a pulsing text.
    void Init(const RVMultiplierData& data, float currentMultiplier);
    // `myColor` is 8-bit RGBA packed with red in the low byte.
    void InitGauge(uint32_t myColor);
    void SetText(const std::string& text);
    // Full, then drains linearly over `time` seconds.
    void DecreaseFill(float time);
    void HideButtonInstant();
};

// The fortune-cookie screen some wins open before the next level; absent until it is built.
class FortuneCookieScreen {
public:
    virtual ~FortuneCookieScreen() = default;
    virtual void ShowCookieScreen(std::function<void()> onCompleteScreen) = 0;
};

// The character shop's answer to "is there a character left to unlock?"; absent until it is built.
class LockedItemSource {
public:
    virtual ~LockedItemSource() = default;
    virtual int GetFirstLockedItemID() const = 0;
};

class SuccessView : public PhaseView<SuccessView, "SuccessView"> {
public:
    // Tags of the screen's timers, all on unscaled time.
    static constexpr int kRevealTimerId = 565;
    static constexpr int kOfferTimeoutId = 566;
    static constexpr int kNeedleTweenId = 589;
    static constexpr int kFlyingIconCount = 20;
    static constexpr float kNextStepDelay = 1.25f;  // seconds from the coin flight to what follows

    std::vector<RVMultiplierData> m_rvMultiplierData;
    engine::Ptr<engine::GameObject> m_noThanksButton;
    engine::Ptr<engine::Text> m_noThanksLabel;  // says the coins declining still pays
    engine::Ptr<RVMultiplierButton> m_rvMultiplierButton;
    engine::Ptr<engine::GameObject> m_rvVideoIcon;
    engine::Ptr<engine::Text> m_multiplierLabel;
    engine::Ptr<engine::Text> m_currentCoinsLabel;
    engine::Ptr<engine::GameObject> m_collectableIcon;
    engine::Ptr<engine::GameObject> m_collectableIconTemplate;
    engine::Ptr<engine::GameObject> m_currencyIcon;
    engine::Ptr<engine::GameObject> m_rvGaugeObject;
    engine::Ptr<engine::GameObject> m_rvGaugeNeedle;
    engine::Color m_rvGaugeButtonColor;
    float m_currentCoins = 0;
    int m_totalCoins = 0;
    float m_currentMultiplier = 0;
    float m_gaugeMultiplier = 0;
    RVMultiplierData m_currentRvMultiplierData;
    // The balance beside the currency icon; it takes the new balance when the coins land.
    engine::Ptr<engine::Text> m_totalCoinsLabel;
    // A coin beside the button's number in the gauge design (it offers coins, not a factor).
    engine::Ptr<engine::GameObject> m_rvCoinIcon;
    float m_autoplayThinkTime = 0.8f;
    // The fanfare as the screen opens.
    engine::AudioClipPtr m_showSound;

    void Show() override;
    void Update() override;

    void ShowLevelComplete(float currentMultiplier, int totalCoins, int currentCoins);
    void OnNoThanksClicked();
    void OnMultiplierButtonClicked();

    // The gauge zone under a needle at `angle` degrees (0 ≤ angle < 360): 2, 3 or 5.
    static float GaugeMultiplierAt(float angle);

    static SuccessView* Build(engine::Transform* canvasRoot, const UiSettings& settings);

private:
    bool FirstWin() const;
    void DecideOffer(bool earned);
    void ProcessCoinAnimation(float endCoinAmount);
    void TransferCollectables();
    // The cookie screen when it is due, then the next step kNextStepDelay seconds on.
    void ContinueAfterCoins();
    void PlayButtonSound() const;
    std::string OfferVerb() const;
    void AutoplayStep();

    bool m_waitingForVideo = false;
    bool m_offerOpen = false;
    float m_autoplayReadyAt = -1;
};

}  // namespace game
