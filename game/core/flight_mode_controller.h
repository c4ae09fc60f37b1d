#pragma once
// The offline gate in front of every run. The play button hands its start action to TryStartGame;
// on a device without internet that has already played its allowed games, a blocking pop-up asks
// the player to reconnect instead. Its try-again button shakes while the device is still offline
// and closes the pop-up once it is back online; the player then taps play again. An in-game
// watcher that shows the same pop-up during a run is offered too (nothing in the game uses it).
//
// Connectivity is the engine's reachability (engine::Application::internetReachability). The
// remote record FlightModeConfig is taken once, when the services layer is ready or 3 seconds
// after creation, whichever comes first. One controller per app; it survives scene loads.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "game/config/remote_records.h"
#include "game/services/brinekit.h"

namespace engine {
class Scene;
}

namespace game {

class FlightModeController : public engine::ComponentT<FlightModeController> {
public:
    static constexpr double kRecordFallbackDelay = 3.0;  // scaled seconds
    static constexpr float kShakeDuration = 0.5f;        // unscaled seconds
    static constexpr float kShakePeriod = 0.15f;
    static constexpr float kShakeAmplitude = 40.f;       // UI units
    static constexpr int kSortingOrder = 31000;          // over every screen, under a playing advert
    static constexpr const char* kTryAgainButtonName = "TryAgainButton";

    // The one controller in charge (null when none exists).
    static FlightModeController* Instance() { return s_instance.Get(); }

    bool simulateOffline = true;  // development flag; the gate itself never reads it
    engine::Ptr<engine::GameObject> m_popUpBlocker;
    engine::Ptr<engine::RectTransform> m_popupTryAgainButton;
    FlightModeConfig m_config;
    bool m_isCurrentlyOnline = true;
    bool m_isInGamePopupOpen = false;
    engine::RoutineHandle m_inGameDisconnectionTrackerRoutine;
    engine::RoutineHandle m_shakeTryAgainButtonRoutine;
    std::function<void()> m_onInGameDisconnection;
    std::function<void()> m_onInGameReconnection;
    glm::vec2 m_popupTryAgainButtonAnchoredPos{0.f};
    bool vsCompleted = false;

    // GameAnalytics, QuillonAnalytics, Mixpanel.
    static const ProviderList& analyticsProviders();

    // Runs `onStart` at once, unless an offline device past its allowed games must reconnect first.
    static void TryStartGame(const std::function<void()>& onStart);
    static void RegisterToInGameDisconnection(std::function<void()> onDisconnected, std::function<void()> onReconnected);
    static void UnregisterFromInGameDisconnection();

    // The try-again button.
    void ManualRetryConnection();

    bool IsPopUpShown() const { return m_popUpBlocker && m_popUpBlocker->activeSelf(); }
    bool IsShaking() const { return m_shakeTryAgainButtonRoutine.IsRunning(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The controller on a persistent object of `scene`, with its pop-up (hidden).
    static FlightModeController* Build(engine::Scene& scene);

private:
    static bool IsOnline();
    void TakeRemoteRecord();
    void ShowPopUp();
    void ShowInGamePopUp();
    void HideInGamePopUp(bool withCallback);
    void StopShake();
    engine::Routine WaitForRecord();
    engine::Routine ShakeTryAgainButton();
    engine::Routine InGameDisconnectionTracker();

    static inline engine::Ref<FlightModeController> s_instance;
    std::optional<SubscriptionId> m_subscription;
};

}  // namespace game
