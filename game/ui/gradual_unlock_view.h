#pragma once
// The gradual unlock: the screen of GRADUAL_UNLOCK, entered from the success screen while a
// character is left to unlock. The next locked character's silhouette fills by 20 % per won level
// (derived from the level number, never stored); below 100 % the screen moves on by itself, at
// 100 % the character can be taken for a rewarded video or left (the lose-it button comes after 3 s).
#include <vector>

#include "engine/ui.h"
#include "game/runner/runner_settings.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view.h"

namespace game {

class CharacterPortrait;

class GradualUnlockView : public PhaseView<GradualUnlockView, "GradualUnlockView"> {
public:
    static constexpr float kStep = 0.2f;
    static constexpr float kFillDelay = 0.5f, kFillTime = 1.f;
    static constexpr float kContinueDelay = 0.6f, kLoseItDelay = 3.f;

    engine::Ptr<engine::GameObject> m_sunburst;
    // The characters' pictures by id: the looks the portraits are drawn from.
    std::vector<RunnerLook> m_charactersSprites;
    engine::Ptr<engine::Text> m_percentLabel;
    engine::Ptr<CharacterPortrait> m_characterSilhouette;
    engine::Ptr<CharacterPortrait> m_characterFill;
    engine::Ptr<engine::GameObject> m_getItButtonRv;
    engine::Ptr<engine::GameObject> m_getItButtonDisabled;
    engine::Ptr<engine::GameObject> m_loseItButton;
    engine::Ptr<engine::Text> m_getItText;
    float currentPercentage = 0;
    int itemId = 0;
    bool isFilling = false;
    bool claimItActivated = false;
    bool getItButtonActivated = false;
    float m_autoplayThinkTime = 0.8f;

    void Show() override;
    void Update() override;
    void OnGetItButtonClicked();
    void OnLoseItButtonClicked();

    // The progress shown after the win that advanced the level to `currentLevel`: 20 % for level
    // 2, ... 80 % for 5, 100 % for 6, and so on every five levels.
    static float PercentageFor(int currentLevel);

    static GradualUnlockView* Build(engine::Transform* canvasRoot, const UiSettings& settings);

private:
    void FinishFill();
    void AutoplayStep();

    bool m_decided = false;
    bool m_waitingForVideo = false;
    AutoplayPause m_autoplayPause;
};

}  // namespace game
