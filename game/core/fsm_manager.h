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

    GamePhase currentPhase = GamePhase::MAIN_MENU;

    PortPtr<PhaseScreen> m_mainMenuView;
    PortPtr<PhaseScreen> m_inGameView;
    PortPtr<PhaseScreen> m_successView;
    PortPtr<PhaseScreen> m_failureView;
    PortPtr<PhaseScreen> m_shopView;
    PortPtr<PhaseScreen> m_gradualUnlockView;

    // Takes the six screens; they must exist before the manager is created.
    void Awake() override;

    // Raises the event (also for a same-phase change), then shows and hides the screens of the new
    // phase. Throws OutOfRangeArgument("_GamePhase", value) for a value outside the enumeration,
    // after the event, leaving the screens and currentPhase as they were.
    void ChangePhase(GamePhase gamePhase);

private:
    static void ShowScreen(PhaseScreen* s) { if (s) s->Show(); }
    static void HideScreen(PhaseScreen* s) { if (s) s->Hide(); }
};

class LoadingCanvasManager : public engine::SingletonMB<LoadingCanvasManager> {
public:
    engine::Ptr<engine::GameObject> m_loadingScreen;

    void SetLoadingScreenVisibility(bool show);
};

}  // namespace game
