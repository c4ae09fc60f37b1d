#pragma once
// A plain main menu that lets the game flow be played end to end before the real menu exists: the
// level, the coin balance and a play button. It answers the same calls the real menu will
// (PhaseScreen, MainMenuPort), so the real menu replaces it without touching the flow. The play
// button is found by object name ("PlayButton"), as QA scripts tap it.
#include <string>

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

// Builds the stand-in menu as a screen under `canvasRoot` (the main canvas).
StandInMainMenu* BuildStandInMainMenu(engine::Transform* canvasRoot);

}  // namespace game
