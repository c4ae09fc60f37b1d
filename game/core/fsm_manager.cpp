#include "game/core/fsm_manager.h"

#include "engine/scene.h"

namespace game {

GamePhaseChangedEvent::ListenerId GamePhaseChangedEvent::Add(OnGamePhaseChanged listener) {
    ListenerId id = m_nextId.fetch_add(1);
    auto current = Load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        next->push_back({id, listener});
        if (Swap(current, std::shared_ptr<const List>(std::move(next)))) return id;
    }
}

void GamePhaseChangedEvent::Remove(ListenerId id) {
    auto current = Load();
    for (;;) {
        auto next = std::make_shared<List>();
        for (const Entry& e : *current)
            if (e.id != id) next->push_back(e);
        if (next->size() == current->size()) return;
        if (Swap(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
}

bool GamePhaseChangedEvent::HasListeners() const { return !Load()->empty(); }

void GamePhaseChangedEvent::Raise(GamePhase oldPhase, GamePhase newPhase) const {
    auto list = Load();
    for (const Entry& e : *list)
        if (e.fn) e.fn(oldPhase, newPhase);
}

void GamePhaseChangedEvent::Clear() { Store(std::make_shared<const List>()); }

void FSMManager::Awake() {
    SingletonMB::Awake();
    PhaseScreen** slots[] = {&m_MainMenuView, &m_SuccessView, &m_FailureView,
                             &m_InGameView,   &m_ShopView,    &m_GradualUnlockView};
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

void FSMManager::ChangePhase(GamePhase _GamePhase) {
    if (onGamePhaseChanged.HasListeners()) onGamePhaseChanged.Raise(CurrentPhase, _GamePhase);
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
