/*
 * Moves the game between phases by a table that says which screen each phase shows and hides.
 * TakeScreens pairs each table row with a screen of the active scene, and ChangePhase then walks
 * those pairs; SetScreen swaps the screen of one row. LoadingCanvasManager separately toggles the
 * loading overlay.
 */
#include "game/core/fsm_manager.h"

#include "engine/log.h"
#include "engine/scene.h"

namespace game {

void FSMManager::Awake() {
    SingletonMB::Awake();
    TakeScreens();
}

void FSMManager::TakeScreens(std::span<const PhaseScreenRow> table) {
    m_screens.clear();
    engine::Scene* scene = engine::Scene::Active();
    const std::vector<PhaseScreen*> present = scene ? scene->FindObjectsOfType<PhaseScreen>(true) : std::vector<PhaseScreen*>{};
    for (const PhaseScreenRow& row : table) {
        PhaseScreen* found = nullptr;
        for (PhaseScreen* s : present)
            if (s->ScreenName() == row.screen) {
                found = s;
                break;
            }
        // A row without a screen is kept with null, so SetScreen can still fill it later.
        m_screens.push_back({row, found});
    }
    // A screen nobody listed would never be shown; say so rather than leave a blank phase to find.
    for (PhaseScreen* s : present)
        if (!Screen(s->ScreenName()))
            engine::Log::Warning("The screen " + engine::Log::Quote(s->ScreenName()) + " has no row in the phase-screen table");
}

PhaseScreen* FSMManager::Screen(std::string_view name) const {
    for (const TakenScreen& t : m_screens)
        if (t.row.screen == name) return t.screen;
    return nullptr;
}

bool FSMManager::SetScreen(std::string_view name, PhaseScreen* screen) {
    for (TakenScreen& t : m_screens)
        if (t.row.screen == name) {
            t.screen = screen;
            return true;
        }
    return false;
}

void FSMManager::ChangePhase(GamePhase gamePhase) {
    // Listeners run before this call moves any screen, while currentPhase still holds the old
    // phase.
    onGamePhaseChanged.Invoke(currentPhase, gamePhase);
    if (!IsGamePhase(gamePhase)) throw OutOfRangeArgument("_GamePhase", static_cast<long long>(gamePhase));
    for (const TakenScreen& t : m_screens) {
        // Reads as null once the screen's component is destroyed.
        PhaseScreen* s = t.screen;
        if (!s) continue;
        // shownIn wins over hiddenIn, and a phase named by neither leaves the screen as it is.
        if (t.row.shownIn == gamePhase) s->Show();
        else if (t.row.hiddenIn.Contains(gamePhase)) s->Hide();
    }
    if (gamePhase == GamePhase::MAIN_MENU)
        if (SurveyPort* survey = FindPort<SurveyPort>()) survey->ShowSurveyPopUp();
    currentPhase = gamePhase;
}

void LoadingCanvasManager::SetLoadingScreenVisibility(bool show) {
    if (m_loadingScreen) m_loadingScreen->SetActive(show);
}

}  // namespace game
