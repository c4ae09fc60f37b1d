#pragma once
// The screen after a death. When the run passed a revive checkpoint and an advert is there, it
// offers a revive for a rewarded video: a ring drains over the offer's time, "no thanks" appears
// after 1.5 s, and the offer declines itself when the ring is empty. Otherwise only the retry
// button shows, and the level starts over from its beginning.
#include "engine/audio.h"
#include "engine/ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view.h"

namespace game {

class GameManager;

class FailureView : public PhaseView<FailureView, "FailureView"> {
public:
    // Tag of the offer's timeout, on unscaled time.
    static constexpr int kReviveTimeoutId = 700;
    static constexpr float kNoThanksDelay = 1.5f;

    engine::Ptr<engine::GameObject> m_noThanksButton;
    engine::Ptr<engine::GameObject> m_retryButton;
    engine::Ptr<engine::GameObject> m_reviveButton;
    engine::Ptr<engine::Image> m_reviveButtonFill;
    float m_reviveButtonTime = 5.f;
    engine::Ptr<engine::GameObject> m_betterReviveVisual;
    engine::Ptr<engine::Text> m_betterReviveYears;
    engine::Ref<GameManager> m_gameManager;
    float m_autoplayThinkTime = 0.8f;
    // The sting as the screen opens.
    engine::AudioClipPtr m_showSound;

    // Takes the game manager from its singleton.
    void Awake() override;
    void Show() override;
    void Update() override;

    // Full ring, drained linearly over `time` seconds.
    void DecreaseFill(float time);
    // Declines the revive (also the offer's timeout): the level starts over.
    void OnNoThanksButtonClicked();
    void OnReviveButtonClicked();
    // The only button when no revive is offered: the level starts over.
    void OnRetryButtonClicked();

    static FailureView* Build(engine::Transform* canvasRoot, const UiSettings& settings);

private:
    void OnReviveVideo(bool earned);
    void PlayButtonSound() const;
    void AutoplayStep();

    bool m_decided = false;
    bool m_waitingForVideo = false;
    float m_autoplayReadyAt = -1;
};

}  // namespace game
