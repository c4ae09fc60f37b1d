#pragma once
// Plain screens that let the game flow be played end to end before the real screens exist: a main
// menu with a play button, a HUD with score, level, progress and messages, a success screen that
// pays the run's coins and continues, and a failure screen with revive and no-thanks. Each one
// answers the same calls the real screen will (PhaseScreen, HudPort, UiManagerPort, MainMenuPort),
// so the real screens replace them without touching the flow. Buttons are found by object name
// ("PlayButton", "ContinueButton", "ReviveButton", "NoThanksButton"), as QA scripts tap them.
#include <string>

#include "engine/routine.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"

namespace game {

class StandInScreen : public engine::ComponentT<StandInScreen>, public PhaseScreen {
public:
    PhaseScreenSlot slot = PhaseScreenSlot::MainMenu;
    engine::CanvasGroup* group = nullptr;
    float fadeDuration = 0.3f;

    uint32_t Hooks() const override { return kUpdate; }
    void RemapReferences(const engine::CloneMap& map) override { map.Fix(group); }
    void Start() override;
    void Update() override;

    PhaseScreenSlot ScreenSlot() const override { return slot; }
    void Show() override;
    void Hide() override;
    bool visible() const { return m_visible; }

protected:
    // Called when the screen starts to show, to refresh its labels.
    virtual void OnShown() {}

private:
    bool m_visible = false;
    bool m_fading = false;
    float m_start = 0;
};

class StandInMainMenu : public engine::ComponentT<StandInMainMenu, StandInScreen>, public MainMenuPort {
public:
    engine::Text* levelText = nullptr;
    engine::Text* coinsText = nullptr;
    engine::GameObject* coinsPanel = nullptr;

    void RemapReferences(const engine::CloneMap& map) override;
    void HideButtonsOnRevive() override;

protected:
    void OnShown() override;
};

class StandInHud : public engine::ComponentT<StandInHud, StandInScreen>, public HudPort {
public:
    engine::Text* scoreText = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* messageText = nullptr;
    engine::Image* progressFill = nullptr;
    engine::GameObject* progressBar = nullptr;
    engine::GameObject* wheelView = nullptr;

    void RemapReferences(const engine::CloneMap& map) override;
    void Update() override;

    void UpdateProgressBarFill(float fill) override { m_target = fill; }
    void UpdateProgressBarScore(int score) override;
    void UpdateProgressBarLevel(int level) override;
    void ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize) override;
    void SetProgressBarActiveState(bool state) override { m_barActive = state; }
    void SetProgressBarVisibilty(bool show) override;
    void ShowWheelOfFortune(bool show) override;

protected:
    void OnShown() override;

private:
    float m_target = 0;
    bool m_barActive = false;
    float m_messageUntil = -1;
};

class StandInEndScreen : public engine::ComponentT<StandInEndScreen, StandInScreen> {
public:
    engine::Text* titleText = nullptr;
    engine::Text* coinsText = nullptr;
    engine::GameObject* reviveButton = nullptr;
    float multiplier = 0;
    int runCoins = 0;

    void RemapReferences(const engine::CloneMap& map) override;
    // Success: pays the run's coins times the end multiplier into "Coins", then continues.
    void OnContinueClicked();
    void OnReviveClicked();
    void OnNoThanksClicked();

protected:
    void OnShown() override;
};

// The UI root's duties: coin label, level-end panel and the delayed end steps.
class StandInUiManager : public engine::ComponentT<StandInUiManager>, public UiManagerPort {
public:
    engine::GameObject* panel = nullptr;
    engine::Text* collectableText = nullptr;
    StandInEndScreen* levelComplete = nullptr;

    uint32_t Hooks() const override { return 0; }
    void RemapReferences(const engine::CloneMap& map) override;

    void SetCollectableText(const std::string& text) override;
    void SetFeverBarVisibility(bool show) override {}
    void SetFeverBarFill(float fill) override {}
    void ShowLevelComplete(float delay, float currentMultiplier, int totalCoins, int currentCoins) override;
    void ShowLevelFail(float delay) override;
    void AbortCount() override {}
    void DeactivatePanel() override;
    void SetDebugMenuVisibilty(bool show) override {}

private:
    engine::Routine LevelCompleteRoutine(float delay, float multiplier, int coins);
    engine::Routine LevelFailRoutine(float delay);
};

// Builds the stand-in screens and the loading overlay in the active scene. Returns the overlay
// object for the LoadingCanvasManager.
engine::GameObject* BuildStandInScreens(engine::Scene& scene);

}  // namespace game
