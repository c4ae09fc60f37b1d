#pragma once
// The overlay over the HUD while the runners stand at a wheel of fortune: a pulsing tap-to-spin
// prompt (the wheel spins by itself after 3 s), and after a spin that is not final one respin for
// a rewarded video, with a draining ring and a no-thanks button. It spins nothing itself: it
// raises two events the wheel listens to.
//
// States: hidden → shown (prompt, automatic spin pending) → spinning → respin offer open (ring
// draining, no thanks after 0.5 s) → respin or no thanks → hidden by the game manager.
#include "engine/event.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "game/ui/in_game_view.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/view.h"

namespace game {

struct WheelSettings;

class WheelOfFortuneView : public View<WheelOfFortuneView>, public WheelOfFortuneScreen {
public:
    // Tags of the view's delayed calls, on unscaled time.
    static constexpr int kRespinTimeoutId = 800;
    static constexpr int kAutoSpinId = 810;
    static constexpr float kAutoSpinDelay = 3.f;
    static constexpr float kNoThanksDelay = 0.5f;
    // A tap meant for Spin that lands just after the offer opens starts no advert.
    static constexpr float kRespinTapGuard = 0.5f;

    engine::Event<> eventOnSpinClicked;
    engine::Event<> eventOnNoThanksClicked;
    engine::Event<>& SpinClicked() override { return eventOnSpinClicked; }
    engine::Event<>& NoThanksClicked() override { return eventOnNoThanksClicked; }
    engine::Ptr<engine::GameObject> m_tapToSpin;
    engine::Ptr<engine::GameObject> m_respinButton;
    engine::Ptr<engine::Image> m_respinButtonFill;
    float m_respinButtonTime = 4.f;
    engine::Ptr<engine::GameObject> m_noThanksButton;
    bool m_tapToSpinClicked = false;
    engine::Tween m_noThanksTween;
    float m_autoplayThinkTime = 0.8f;

    void Update() override;

    void Show() override;
    // Also drops a pending automatic spin and an open respin offer.
    void Hide() override;
    void ShowRespinButton() override;
    void DecreaseFill(float time);
    void OnWheelOfFortuneClicked();
    void OnRespinClicked();
    void OnNoThanksClicked();

    bool respinOffered() const { return m_respinOpen; }

    // Builds the overlay under the main canvas, hidden.
    static WheelOfFortuneView* Build(engine::Transform* canvasRoot, const WheelSettings& settings, float autoplayThinkTime);

private:
    void CloseRespinOffer();
    void PlayButtonSound() const;
    void AutoplayStep();

    bool m_respinOpen = false;
    bool m_waitingForVideo = false;
    float m_respinOpenedAt = 0.f;
    AutoplayPause m_autoplayPause;
};

}  // namespace game
