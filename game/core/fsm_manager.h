#pragma once
// The game-phase machine of the game scene, and the loading overlay shown while a level is built.
#include <span>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/singleton.h"
#include "game/core/flow_ports.h"
#include "game/core/game_phase.h"
#include "game/core/phase_screens.h"

namespace game {

class FSMManager : public engine::SingletonMB<FSMManager> {
public:
    // Listeners take the old and the new phase.
    static inline engine::Event<GamePhase, GamePhase> onGamePhaseChanged;

    GamePhase currentPhase = GamePhase::MAIN_MENU;

    // Takes the screens of the game's table; they must exist before the manager is created.
    void Awake() override;
    // One screen per row: the first living component of the row's name that the scene's type
    // registry holds, active or not. A row whose screen the scene lacks is skipped by every
    // phase change (a scene built without a HUD or shop still runs the game flow).
    void TakeScreens(std::span<const PhaseScreenRow> table = kPhaseScreens);
    // The screen taken for a row, or null.
    PhaseScreen* Screen(std::string_view name) const;
    // Puts another screen into a row (a test's stand-in); false when the table has no such row.
    bool SetScreen(std::string_view name, PhaseScreen* screen);

    // Raises the event (also for a same-phase change), then shows and hides the screens of the new
    // phase. Throws OutOfRangeArgument("_GamePhase", value) for a value outside the enumeration,
    // after the event, leaving the screens and currentPhase as they were.
    void ChangePhase(GamePhase gamePhase);

private:
    struct TakenScreen {
        PhaseScreenRow row;
        PortPtr<PhaseScreen> screen;
    };
    std::vector<TakenScreen> m_screens;
};

class LoadingCanvasManager : public engine::SingletonMB<LoadingCanvasManager> {
public:
    engine::Ptr<engine::GameObject> m_loadingScreen;

    void SetLoadingScreenVisibility(bool show);
};

}  // namespace game
