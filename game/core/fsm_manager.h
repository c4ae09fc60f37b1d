#pragma once
// The game-phase machine of the game scene, and the loading overlay shown while a level is built.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/singleton.h"
#include "game/core/flow_ports.h"
#include "game/core/game_phase.h"

namespace game {

using OnGamePhaseChanged = std::function<void(GamePhase _oldPhase, GamePhase _newPhase)>;

// A multicast event whose listener list can be changed from any thread: every change builds a new
// immutable list and swaps it in with a compare-and-swap loop, so a raise in progress keeps the
// list it started with.
class GamePhaseChangedEvent {
public:
    using ListenerId = int;
    ListenerId Add(OnGamePhaseChanged listener);
    void Remove(ListenerId id);
    bool HasListeners() const;
    void Raise(GamePhase oldPhase, GamePhase newPhase) const;
    void Clear();

private:
    struct Entry { ListenerId id; OnGamePhaseChanged fn; };
    using List = std::vector<Entry>;
#if defined(__cpp_lib_atomic_shared_ptr)
    std::atomic<std::shared_ptr<const List>> m_list{std::make_shared<const List>()};
    std::shared_ptr<const List> Load() const { return m_list.load(); }
    void Store(std::shared_ptr<const List> l) { m_list.store(std::move(l)); }
    bool Swap(std::shared_ptr<const List>& expected, std::shared_ptr<const List> next) {
        return m_list.compare_exchange_weak(expected, std::move(next));
    }
#else
    // Standard libraries without atomic<shared_ptr> (the web build's) still have the free functions.
    std::shared_ptr<const List> m_list = std::make_shared<const List>();
    std::shared_ptr<const List> Load() const { return std::atomic_load(&m_list); }
    void Store(std::shared_ptr<const List> l) { std::atomic_store(&m_list, std::move(l)); }
    bool Swap(std::shared_ptr<const List>& expected, std::shared_ptr<const List> next) {
        return std::atomic_compare_exchange_weak(&m_list, &expected, std::move(next));
    }
#endif
    std::atomic<ListenerId> m_nextId{1};
};

class FSMManager : public engine::SingletonMB<FSMManager> {
public:
    static inline GamePhaseChangedEvent onGamePhaseChanged;

    GamePhase CurrentPhase = GamePhase::MAIN_MENU;

    PhaseScreen* m_MainMenuView = nullptr;
    PhaseScreen* m_InGameView = nullptr;
    PhaseScreen* m_SuccessView = nullptr;
    PhaseScreen* m_FailureView = nullptr;
    PhaseScreen* m_ShopView = nullptr;
    PhaseScreen* m_GradualUnlockView = nullptr;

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
    engine::GameObject* m_LoadingScreen = nullptr;

    void RemapReferences(const engine::CloneMap& map) override { map.Fix(m_LoadingScreen); }

    void SetLoadingScreenVisibility(bool show);
};

}  // namespace game
