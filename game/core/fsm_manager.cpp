/*
 * Finds the six phase screens in the active scene once, when the manager wakes, and from then on
 * shows and hides them as the game moves between phases. A change first notifies the listeners,
 * then switches the screens, and only then stores the new phase, so both listeners and screens
 * still find the old one in CurrentPhase. The loading overlay is switched on its own and takes no
 * part in the phases.
 */
#include "game/core/fsm_manager.h"

#include "engine/scene.h"

namespace game {

void FSMManager::Awake() {
    SingletonMB::Awake();
    // Parallel to the array below: entry i here receives the screen whose slot is order[i], so
    // both lists must keep the same order and length as the loop bound.
    PortPtr<PhaseScreen>* slots[] = {&m_MainMenuView, &m_SuccessView, &m_FailureView,
                                     &m_InGameView,   &m_ShopView,    &m_GradualUnlockView};
    const PhaseScreenSlot order[] = {PhaseScreenSlot::MainMenu, PhaseScreenSlot::Success, PhaseScreenSlot::Failure,
                                     PhaseScreenSlot::InGame,   PhaseScreenSlot::Shop,    PhaseScreenSlot::GradualUnlock};
    engine::Scene* scene = engine::Scene::Active();
    for (size_t i = 0; i < 6; ++i) {
        *slots[i] = nullptr;
        // With no active scene the slots stay null, which ShowScreen and HideScreen skip.
        if (!scene) continue;
        for (const auto& obj : scene->Objects()) {
            for (const auto& c : obj->components())
                if (auto* s = dynamic_cast<PhaseScreen*>(c.get()); s && c->IsAlive() && s->ScreenSlot() == order[i]) {
                    *slots[i] = s;
                    break;
                }
            // The inner break leaves only the component loop; this one ends the object search, so
            // the first living match wins.
            if (*slots[i]) break;
        }
    }
}

void FSMManager::ChangePhase(GamePhase _GamePhase) {
    onGamePhaseChanged.Invoke(CurrentPhase, _GamePhase);
    switch (_GamePhase) {
        case GamePhase::MAIN_MENU:
            ShowScreen(m_MainMenuView);
            HideScreen(m_FailureView);
            HideScreen(m_SuccessView);
            HideScreen(m_ShopView);
            HideScreen(m_GradualUnlockView);
            if (SurveyPort* survey = FindPort<SurveyPort>()) survey->ShowSurveyPopUp();
            break;
        case GamePhase::GAME:
            ShowScreen(m_InGameView);
            HideScreen(m_MainMenuView);
            break;
        case GamePhase::SUCCESS:
            HideScreen(m_InGameView);
            ShowScreen(m_SuccessView);
            break;
        case GamePhase::FAILURE:
            HideScreen(m_InGameView);
            ShowScreen(m_FailureView);
            break;
        case GamePhase::SHOP:
            HideScreen(m_MainMenuView);
            ShowScreen(m_ShopView);
            break;
        case GamePhase::GRADUAL_UNLOCK:
            HideScreen(m_SuccessView);
            ShowScreen(m_GradualUnlockView);
            break;
        default:
            throw ArgumentOutOfRange("_GamePhase", static_cast<long long>(_GamePhase));
    }
    CurrentPhase = _GamePhase;
}

void LoadingCanvasManager::SetLoadingScreenVisibility(bool show) {
    if (m_LoadingScreen) m_LoadingScreen->SetActive(show);
}

}  // namespace game
