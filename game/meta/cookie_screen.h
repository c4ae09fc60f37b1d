#pragma once
// The fortune-cookie screen, the one thing in the cookie scene: a cookie that cracks open to show
// a fortune, up to three boost cards, the free cookie, the get-more offer (an interstitial or a
// rewarded video, as CookieConfig says) and no thanks.
#include <functional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "game/meta/chinese_cookie_manager.h"
#include "game/core/screen_autoplay.h"

namespace game {

class CookieBoostItem : public engine::ComponentT<CookieBoostItem> {
public:
    engine::Ptr<engine::Text> m_descriptionText;
    engine::Ptr<engine::Image> m_icon;  // the boost's kind at a glance

    void Fill(const CookieBoost& boost);
};

class CookieScreen : public engine::ComponentT<CookieScreen> {
public:
    static constexpr const char* kOpenState = "ChineseCookie";

    engine::Ptr<engine::Animator> m_cookieAnim;
    engine::Ptr<engine::Text> m_prediction;
    engine::Ptr<engine::GameObject> m_predictionParent;
    std::vector<engine::Ptr<CookieBoostItem>> m_boostItems;
    engine::Ptr<engine::GameObject> m_getMoreButton;
    engine::Ptr<engine::GameObject> m_noThanksButton;
    engine::Ptr<engine::GameObject> m_freeCookieButton;
    engine::Ptr<engine::GameObject> m_particleAnim;
    int boostCount = 0;
    float m_autoplayThinkTime = 0.8f;

    // Registers with the manager and hides the boost cards and both offers.
    void Start() override;
    void Update() override;

    void OpenFreeCookie();
    void OnOpenClick();
    void OnRefuseClick();

    // Cracks the cookie and reveals `boostsGiven` one after another; then `onFinished`.
    void ShowAnimation(std::function<void()> onFinished, std::vector<CookieBoost> boostsGiven);
    // One boost, then the get-more offer and, 2 s later, no thanks.
    engine::Routine FreeCookieRoutine();

    // The cookie scene: registered under its name by the manager.
    static void BuildScene(engine::Scene& scene);

private:
    engine::Routine PredictionRoutine(std::function<void()> onFinished, std::vector<CookieBoost> boosts);
    // Hides both offers and stops the screen's routines.
    void CloseOffers();
    void RewardAction();
    void AutoplayStep();

    bool m_askedForAdvert = false;
    AutoplayPause m_autoplayPause;
};

// Moves the cookie's two halves apart and lifts the fortune out while the open state plays.
class CookieCrack : public engine::ComponentT<CookieCrack> {
public:
    engine::Ptr<engine::Animator> animator;
    engine::Ptr<engine::Transform> leftHalf;
    engine::Ptr<engine::Transform> rightHalf;

    void LateUpdate() override;
};

// Sparks that fly out from the centre each time the object is switched on.
class UiBurst : public engine::ComponentT<UiBurst> {
public:
    float distance = 380.f;
    float seconds = 0.7f;
    void OnEnable() override;
};

}  // namespace game
