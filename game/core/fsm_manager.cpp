#include "game/core/fsm_manager.h"

#include "engine/scene.h"

namespace game {

void FSMManager::Awake() {
    SingletonMB::Awake();
    PortPtr<PhaseScreen>* slots[] = {&m_mainMenuView, &m_successView, &m_failureView,
                                     &m_inGameView,   &m_shopView,    &m_gradualUnlockView};
    const PhaseScreenSlot order[] = {PhaseScreenSlot::MainMenu, PhaseScreenSlot::Success, PhaseScreenSlot::Failure,
                                     PhaseScreenSlot::InGame,   PhaseScreenSlot::Shop,    PhaseScreenSlot::GradualUnlock};
    engine::Scene* scene = engine::Scene::Active();
    for (size_t i = 0; i < 6; ++i) {
        *slots[i] = nullptr;
        if (!scene) continue;
        for (const auto& obj : scene->Objects()) {
            for (const auto& c : obj->components())
                if (auto* s = dynamic_cast<PhaseScreen*>(c.get()); s && c->IsAlive() && s->ScreenSlot() == order[i]) {
                    *slots[i] = s;
                    break;
                }
            if (*slots[i]) break;
        }
    }
}

void FSMManager::ChangePhase(GamePhase gamePhase) {
    onGamePhaseChanged.Invoke(currentPhase, gamePhase);
    switch (gamePhase) {
        case GamePhase::MAIN_MENU:
            ShowScreen(m_mainMenuView);
            HideScreen(m_failureView);
            HideScreen(m_successView);
            HideScreen(m_shopView);
            HideScreen(m_gradualUnlockView);
            if (SurveyPort* survey = FindPort<SurveyPort>()) survey->ShowSurveyPopUp();
            break;
        case GamePhase::GAME:
            ShowScreen(m_inGameView);
            HideScreen(m_mainMenuView);
            break;
        case GamePhase::SUCCESS:
            HideScreen(m_inGameView);
            ShowScreen(m_successView);
            break;
        case GamePhase::FAILURE:
            HideScreen(m_inGameView);
            ShowScreen(m_failureView);
            break;
        case GamePhase::SHOP:
            HideScreen(m_mainMenuView);
            ShowScreen(m_shopView);
            break;
        case GamePhase::GRADUAL_UNLOCK:
            HideScreen(m_successView);
            ShowScreen(m_gradualUnlockView);
            break;
        default:
            throw OutOfRangeArgument("_GamePhase", static_cast<long long>(gamePhase));
    }
    currentPhase = gamePhase;
}

void LoadingCanvasManager::SetLoadingScreenVisibility(bool show) {
    if (m_loadingScreen) m_loadingScreen->SetActive(show);
}

}  // namespace game
