#pragma once
// The HUD of a run: the level progress bar with the level number, the run's coin score and a
// message line for short pop-up texts, plus the wheel-of-fortune view shown over it on some
// levels. Two small widgets shared with other screens live here too: the five-level strip of the
// main menu and a coin label that follows every change of the balance.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"
#include "game/level_end/wheel_of_fortune.h"
#include "game/ui/view.h"

namespace game {

struct UiSettings;

class UIProgressBar : public engine::ComponentT<UIProgressBar> {
public:
    // The bar is 160 units long; the marker stays inside its rounded ends.
    static constexpr float kBarLength = 160.f;
    static constexpr float kIndicatorMin = 4.f;
    static constexpr float kIndicatorMax = 156.f;

    engine::Ptr<engine::GameObject> progressIndicator;
    engine::Ptr<engine::Image> progressBarFill;
    engine::Ptr<engine::Text> currentLevelLabel;
    engine::Ptr<engine::Text> scoreLabel;
    engine::Ptr<engine::Text> messagesLabel;
    bool isActive = false;
    float fillAmount = 0;

    // Eases the fill towards its target (a fifth of the gap per 1/25 s) while active.
    void Update() override;

    void UpdateProgressBarScore(int score);
    void UpdateProgressBarLevel(int level);
    void UpdateProgressBarFill(float fill) { fillAmount = fill; }
    // Pops the message up, holds it `time` seconds and shrinks it away, on unscaled time so it
    // plays while the game is paused. A new message replaces the one showing at once.
    void ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize);
    void ResetProgressBarFill();
    void SetProgressBarActiveState(bool state) { isActive = state; }
};

class InGameView : public PhaseView<InGameView, "InGameView">, public HudPort {
public:
    engine::Ptr<UIProgressBar> m_progressBar;
    engine::Ptr<WheelOfFortuneScreen> m_wheelOfFortuneView;
    // The fever gauge under the bar, made by Build and handed to the UI manager.
    engine::Ptr<engine::GameObject> m_feverBar;
    engine::Ptr<engine::Image> m_feverBarFill;

    void Awake() override;

    // Fades in with the bar emptied.
    void Show() override;

    void ShowWheelOfFortune(bool show) override;
    void ShowWheelOfFortuneRespin();
    void UpdateProgressBarFill(float fill) override;
    void UpdateProgressBarScore(int score) override;
    void UpdateProgressBarLevel(int level) override;
    void ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize) override;
    void SetProgressBarActiveState(bool state) override;
    void SetProgressBarVisibilty(bool show) override;

    // Builds the HUD under the main canvas.
    static InGameView* Build(engine::Transform* canvasRoot, const UiSettings& settings);
};

// The main menu's strip of five level squares joined by connectors.
class UILevelsProgress : public engine::ComponentT<UILevelsProgress> {
public:
    engine::Ptr<engine::Image> level1Square;
    engine::Ptr<engine::Image> level2Square;
    engine::Ptr<engine::Image> level3Square;
    engine::Ptr<engine::Image> level4Square;
    engine::Ptr<engine::Image> level5Square;
    engine::Ptr<engine::Image> connector1;
    engine::Ptr<engine::Image> connector2;
    engine::Ptr<engine::Image> connector3;
    engine::Ptr<engine::Image> connector4;
    engine::Ptr<engine::Text> level1Text;
    engine::Ptr<engine::Text> level2Text;
    engine::Ptr<engine::Text> level3Text;
    engine::Ptr<engine::Text> level4Text;
    engine::Ptr<engine::Text> level5Text;
    uint32_t passedColor = 0;
    uint32_t currentColor = 0;
    uint32_t nextColor = 0;
    engine::Ptr<engine::GameObject> m_level5IconNormal;
    engine::Ptr<engine::GameObject> m_level5IconSpecial;

    // Labels the group of five that holds `currentLevel` (1–5, 6–10, ...) and colours it.
    void ShowLevelsProgressBar(int currentLevel);
    void SetSpecialLevel5Visibility(bool show);

    // A strip of five squares with its connectors, labels and level-5 icons, coloured from the
    // settings; `parent` is the menu screen (or any rectangle) it sits in.
    // `position` is the strip's centre below the top edge of `parent`.
    static UILevelsProgress* Build(engine::Transform* parent, glm::vec2 position, const UiSettings& settings);
};

// A coin label that shows the balance after every change the game manager announces.
class DollarAmountUpdater : public engine::ComponentT<DollarAmountUpdater> {
public:
    engine::Ptr<engine::Text> m_text;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Subscribe();
    void UpdateAmount();
    int m_subscription = 0;
};

}  // namespace game
