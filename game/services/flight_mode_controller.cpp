/*
 * Decides from the remote record, the stored game count and the device's reachability whether a
 * run may start, and drives a single pop-up from two paths: the check before a run and a polling
 * routine during one. Awake claims the instance and arranges for the record to come by event or by
 * timer, whichever is first. The static entry points look the instance up and, without one,
 * TryStartGame just starts the game. Both paths share _PopUpBlocker and _isCurrentlyOnline, and
 * both close the pop-up through HideInGamePopUp.
 */
#include "game/services/flight_mode_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/maths.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/localization.h"

namespace game {

namespace {
// A lookup that gives the key back counts as untranslated, so the player sees the English fallback
// and not a raw key such as "Offline.Title".
std::string Text(const std::string& key, const std::string& fallback) {
    std::string t = Localization::instance().GetTranslation(key);
    return t == key ? fallback : t;
}
}  // namespace

const ProviderList& FlightModeController::_analyticsProviders() { return AnalyticsWrapper::OpsProviders(); }

bool FlightModeController::IsOnline() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

void FlightModeController::Awake() {
    // A second controller leaves before it subscribes or starts a routine, so the first one stays
    // in charge and the duplicate's OnDestroy has no subscription to remove.
    if (s_instance && s_instance.Get() != this) {
        engine::Log::Error("Two Flight Mode Controllers Present In Scene");
        engine::Destroy(gameObject());
        return;
    }
    s_instance = this;
    // The callback can outlive this component, so it holds a Ref and checks it instead of using
    // `this`. Clearing m_subscription before TakeRemoteRecord leaves that method no spent id to
    // unsubscribe.
    engine::Ref<FlightModeController> self(this);
    m_subscription = Brinekit::SubscribeOnInitFinishedEvent([self](const InitResult&) {
        if (FlightModeController* c = self.Get()) {
            c->m_subscription.reset();  // the layer drops a subscription once it has called it
            c->TakeRemoteRecord();
        }
    });
    transform()->root()->gameObject()->dontDestroyOnLoad = true;
    StartCoroutine(WaitForRecord());
    if (_PopUpBlocker) _PopUpBlocker->SetActive(false);
}

// The resting position that the shake swings around and StopShake restores; ShakeTryAgainButton
// reads it again at the start of a run.
void FlightModeController::Start() {
    if (_popupTryAgainButton) _popupTryAgainButtonAnchoredPos = _popupTryAgainButton->anchoredPosition;
}

// The services layer may already be gone at shutdown, hence the HasBackend test; the id is dropped
// either way.
void FlightModeController::OnDestroy() {
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    m_subscription.reset();
}

// The timer side of the race: if the ready event came first, VSCompleted is set and this does
// nothing.
engine::Routine FlightModeController::WaitForRecord() {
    co_await engine::WaitForSeconds(kRecordFallbackDelay);
    if (!VSCompleted) TakeRemoteRecord();
}

// On the timer path the subscription is still live. Removing it keeps a late ready event from
// replacing the configuration in the middle of a session.
void FlightModeController::TakeRemoteRecord() {
    if (!Instance()) return;
    VSCompleted = true;
    _config = Brinekit::GetItemOrDefault<FlightModeConfig>();
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    m_subscription.reset();
}

// Blocks only when the feature is on, the allowed games are used up and the device is offline.
// With AllowedGames at 3, counts 0, 1 and 2 start offline and 3 brings up the pop-up. A blocked
// `onStart` is dropped, not kept for later.
void FlightModeController::TryStartGame(const std::function<void()>& onStart) {
    FlightModeController* c = Instance();
    if (c && c->_config.FlightModeEnabled && AnalyticsStorageHelper::GetGameCount() >= c->_config.AllowedGames && !IsOnline()) {
        c->ShowPopUp();
        return;
    }
    if (onStart) onStart();
}

// Leaves _isInGamePopupOpen alone, so the in-game tracker does not take this pop-up for its own
// and close it.
void FlightModeController::ShowPopUp() {
    AnalyticsWrapper::SendOfflineMode("offline_mode_popup", AnalyticsStorageHelper::GetGameCount());
    if (_PopUpBlocker) _PopUpBlocker->SetActive(true);
}

void FlightModeController::ManualRetryConnection() {
    _isCurrentlyOnline = IsOnline();
    if (_isCurrentlyOnline) {
        HideInGamePopUp(true);
        return;
    }
    // A quick second tap must end the running shake first. Two routines would fight over the
    // position, and the new one would take a displaced button as its resting place.
    StopShake();
    _shakeTryAgainButtonRoutine = StartCoroutine(ShakeTryAgainButton());
}

// A shake cut short leaves the button off centre, so it is put back; one that ran to its end is
// already at rest.
void FlightModeController::StopShake() {
    if (!_shakeTryAgainButtonRoutine.IsRunning()) return;
    StopCoroutine(_shakeTryAgainButtonRoutine);
    if (_popupTryAgainButton) _popupTryAgainButton->anchoredPosition = _popupTryAgainButtonAnchoredPos;
}

// A cosine swing that fades out linearly: the offset is 40 at t = 0, -34 at 0.075 s (fade 0.85)
// and 28 at 0.15 s (fade 0.7). Unscaled time keeps it moving while the game is paused.
engine::Routine FlightModeController::ShakeTryAgainButton() {
    if (!_popupTryAgainButton) co_return;
    _popupTryAgainButtonAnchoredPos = _popupTryAgainButton->anchoredPosition;
    const float start = engine::Time::unscaledTime();
    for (;;) {
        const float t = engine::Time::unscaledTime() - start;
        const float fade = 1.f - std::clamp(t / kShakeDuration, 0.f, 1.f);
        if (engine::RectTransform* b = _popupTryAgainButton)
            b->anchoredPosition = {_popupTryAgainButtonAnchoredPos.x +
                                       kShakeAmplitude * engine::maths::Cos(2.f * float(M_PI) * t / kShakePeriod) * fade,
                                   _popupTryAgainButtonAnchoredPos.y};
        // Tested after the position is written, so the last frame has a fade of 0 and lands
        // exactly on the resting place.
        if (t >= kShakeDuration) co_return;
        co_await engine::NextFrame();
    }
}

// ---- the in-game watcher ----

void FlightModeController::RegisterToInGameDisconnection(std::function<void()> onDisconnected,
                                                         std::function<void()> onReconnected) {
    FlightModeController* c = Instance();
    if (!c || !c->_config.FlightModeEnabled || !c->_config.InGamePopupEnabled ||
        AnalyticsStorageHelper::GetGameCount() < c->_config.AllowedGames)
        return;
    // One tracker serves successive registrations; a new call replaces the pair of callbacks
    // without starting a second routine.
    if (!c->_inGameDisconnectionTrackerRoutine.IsRunning())
        c->_inGameDisconnectionTrackerRoutine = c->StartCoroutine(c->InGameDisconnectionTracker());
    c->_onInGameDisconnection = std::move(onDisconnected);
    c->_onInGameReconnection = std::move(onReconnected);
}

void FlightModeController::UnregisterFromInGameDisconnection() {
    FlightModeController* c = Instance();
    if (!c || !c->_config.InGamePopupEnabled) return;
    // Closes without the reconnect callback, because leaving the run does not mean the connection
    // is back.
    c->HideInGamePopUp(false);
    if (c->_inGameDisconnectionTrackerRoutine.IsRunning()) c->StopCoroutine(c->_inGameDisconnectionTrackerRoutine);
    c->_onInGameDisconnection = nullptr;
    c->_onInGameReconnection = nullptr;
}

engine::Routine FlightModeController::InGameDisconnectionTracker() {
    // The first check after a disconnection only notes it; the pop-up comes on the next one.
    for (;;) {
        // The previous result picks the branch. Online then offline waits one
        // CheckConnectionInterval; if still offline, the pop-up opens and polling moves to
        // AutoReconnectInterval. A drop that falls wholly between two checks goes unnoticed. Waits
        // are in real time, so a paused game is still watched.
        const bool wasOnline = _isCurrentlyOnline;
        _isCurrentlyOnline = IsOnline();
        if (wasOnline) {
            co_await engine::WaitForSecondsRealtime(_config.CheckConnectionInterval);
        } else if (_isCurrentlyOnline) {
            if (_isInGamePopupOpen) HideInGamePopUp(true);
            co_await engine::WaitForSecondsRealtime(_config.CheckConnectionInterval);
        } else {
            // The flag keeps the event and the callback to one per disconnection, however many
            // polls find the device offline.
            if (!_isInGamePopupOpen) ShowInGamePopUp();
            co_await engine::WaitForSecondsRealtime(_config.AutoReconnectInterval);
        }
    }
}

// The flag and the blocker are set before the callback, which therefore sees the pop-up already
// open.
void FlightModeController::ShowInGamePopUp() {
    AnalyticsWrapper::SendOfflineMode("offline_mode_ingame_popup_on", AnalyticsStorageHelper::GetGameCount());
    _isInGamePopupOpen = true;
    if (_PopUpBlocker) _PopUpBlocker->SetActive(true);
    if (_onInGameDisconnection) _onInGameDisconnection();
}

void FlightModeController::HideInGamePopUp(bool withCallback) {
    AnalyticsWrapper::SendOfflineMode("offline_mode_ingame_popup_off", AnalyticsStorageHelper::GetGameCount());
    _isInGamePopupOpen = false;
    if (_PopUpBlocker) _PopUpBlocker->SetActive(false);
    if (withCallback && _onInGameReconnection) _onInGameReconnection();
}

// ---- building ----

FlightModeController* FlightModeController::Build(engine::Scene& scene) {
    using engine::Anchors;
    using engine::UI;
    engine::GameObject* root = scene.CreateObject("FlightModeController");
    // Inactive until the end of Build, so the component comes to life with its pop-up and button
    // references already set.
    root->SetActive(false);
    engine::Canvas* canvas = UI::MakeCanvas("OfflinePopUp", kSortingOrder, root->transform());
    engine::Transform* t = canvas->transform();
    // The backdrop is a raycast target over the whole screen: nothing below takes a tap.
    UI::MakeImage(t, "Blocker", Anchors::Stretch(), {0, 0}, {0, 0}, {0.05f, 0.04f, 0.12f, 0.82f});
    engine::Image* panel = UI::MakeImage(t, "Panel", Anchors::Center(), {0, 0}, {900, 760}, {1, 1, 1, 1}, "rounded");
    engine::Transform* p = panel->transform();
    UI::MakeImage(p, "Icon", Anchors::Top(), {0, -60}, {150, 150}, {1.f, 0.27f, 0.23f, 1}, "circle");
    UI::MakeText(p, "Mark", Anchors::Top(), {0, -75}, {150, 120}, "!", 100);
    engine::Text* title = UI::MakeText(p, "Title", Anchors::Top(), {0, -250}, {820, 100},
                                       Text("Offline.Title", "No internet connection"), 60, {0.13f, 0.12f, 0.22f, 1});
    title->bold = true;
    UI::MakeText(p, "Message", Anchors::Top(), {0, -380}, {800, 150},
                 Text("Offline.Message", "Connect to the internet to keep playing."), 44, {0.3f, 0.3f, 0.4f, 1});
    engine::Button* retry = UI::MakeButton(p, kTryAgainButtonName, Anchors::Bottom(), {0, 70}, {560, 150},
                                           {0.2f, 0.78f, 0.35f, 1}, Text("Offline.TryAgain", "Try again"), 60);
    if (engine::Transform* label = retry->transform()->Find("Label")) label->gameObject()->GetComponent<engine::Text>()->bold = true;
    canvas->gameObject()->SetActive(false);

    auto* c = root->AddComponent<FlightModeController>();
    c->_PopUpBlocker = canvas->gameObject();
    c->_popupTryAgainButton = retry->GetComponent<engine::RectTransform>();
    retry->onClick.AddListener([self = engine::Ref<FlightModeController>(c)] {
        if (FlightModeController* fc = self.Get()) fc->ManualRetryConnection();
    });
    root->SetActive(true);
    return c;
}

}  // namespace game
