#pragma once
// The game-phase machine of the game scene, and the loading overlay shown while a level is built.
#include "engine/event.h"
#include "engine/singleton.h"
#include "game/core/flow_ports.h"
#include "game/core/game_phase.h"

namespace game {

class FSMManager : public engine::SingletonMB<FSMManager> {
public:
    // Listeners take the old and the new phase.
    static inline engine::Event<GamePhase, GamePhase> onGamePhaseChanged;

    GamePhase CurrentPhase = GamePhase::MAIN_MENU;

    PortPtr<PhaseScreen> m_MainMenuView;
    PortPtr<PhaseScreen> m_InGameView;
    PortPtr<PhaseScreen> m_SuccessView;
    PortPtr<PhaseScreen> m_FailureView;
    PortPtr<PhaseScreen> m_ShopView;
    PortPtr<PhaseScreen> m_GradualUnlockView;

    // Takes the six screens; they must exist before the manager is created.
    void Awake() override;

    // Raises the event (also for a same-phase change), then shows and hides the screens of the new
    // phase. Throws ArgumentOutOfRange("_GamePhase", value) for a value outside the enumeration,
    // after the event, leaving the screens and CurrentPhase as they were.
    void ChangePhase(GamePhase _GamePhase);

private:
    static void ShowScreen(PhaseScreen* s) { if (s) s->Show(); }
    static void HideScreen(PhaseScreen* s) { if (s) s->Hide(); }
};

class LoadingCanvasManager : public engine::SingletonMB<LoadingCanvasManager> {
public:
    engine::Ptr<engine::GameObject> m_LoadingScreen;

    void SetLoadingScreenVisibility(bool show);
};

}  // namespace game
