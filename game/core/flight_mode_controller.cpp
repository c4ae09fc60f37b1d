/*
 * Holds back the start of a run on an offline device and, when asked, watches the connection
 * during a run. Awake claims the shared instance, subscribes to the services layer and starts a
 * timer; whichever fires first takes the remote record, and until then the gate works on a default
 * FlightModeConfig. TryStartGame and the two watcher calls are static and go through that
 * instance. Both pop-ups are the one blocker object that Build creates, so the try-again button
 * closes either through HideInGamePopUp. The watcher routine and the button share
 * m_isCurrentlyOnline, the result of the latest check.
 */
#include "game/core/flight_mode_controller.h"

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
// A lookup that hands back the key itself counts as a missing translation, so the player sees the
// English fallback instead of a raw key.
std::string Text(const std::string& key, const std::string& fallback) {
    std::string t = Localization::instance().GetTranslation(key);
    return t == key ? fallback : t;
}
}  // namespace

const ProviderList& FlightModeController::analyticsProviders() { return AnalyticsWrapper::OpsProviders(); }

bool FlightModeController::IsOnline() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

void FlightModeController::Awake() {
    // A second controller leaves here before it subscribes or starts the timer, so its OnDestroy
    // has no subscription to undo and s_instance still names the first.
    if (s_instance && s_instance.Get() != this) {
        engine::Log::Error("Two Flight Mode Controllers Present In Scene");
        engine::Destroy(gameObject());
        return;
    }
    s_instance = this;
    engine::Ref<FlightModeController> self(this);
    m_subscription = Brinekit::SubscribeOnInitFinishedEvent([self](const InitResult&) {
        if (FlightModeController* c = self.Get()) {
            c->m_subscription.reset();  // the layer drops a subscription once it has called it
            c->TakeRemoteRecord();
        }
    });
    transform()->root()->gameObject()->dontDestroyOnLoad = true;
    StartCoroutine(WaitForRecord());
    if (m_popUpBlocker) m_popUpBlocker->SetActive(false);
}

void FlightModeController::Start() {
    if (m_popupTryAgainButton) m_popupTryAgainButtonAnchoredPos = m_popupTryAgainButton->anchoredPosition;
}

void FlightModeController::OnDestroy() {
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    m_subscription.reset();
}

engine::Routine FlightModeController::WaitForRecord() {
    co_await engine::WaitForSeconds(kRecordFallbackDelay);
    if (!vsCompleted) TakeRemoteRecord();
}

void FlightModeController::TakeRemoteRecord() {
    if (!Instance()) return;
    vsCompleted = true;
    m_config = Brinekit::GetItemOrDefault<FlightModeConfig>();
    // When the timer wins, the subscription is still live and must go, or a late init event would
    // take the record again and change the limits in mid-session. When the event wins, the id was
    // cleared beforehand and this is skipped.
    if (m_subscription && Brinekit::HasBackend()) Brinekit::UnSubscribeOnInitFinishedEvent(*m_subscription);
    m_subscription.reset();
}

void FlightModeController::TryStartGame(const std::function<void()>& onStart) {
    FlightModeController* c = Instance();
    // All the conditions must hold to block, and reachability is asked last. With allowedGames at
    // 3, an offline device with a game count of 2 still starts and one with 3 gets the pop-up.
    // Without a controller the game simply starts.
    if (c && c->m_config.flightModeEnabled && AnalyticsStorageHelper::GetGameCount() >= c->m_config.allowedGames && !IsOnline()) {
        c->ShowPopUp();
        return;
    }
    if (onStart) onStart();
}

void FlightModeController::ShowPopUp() {
    AnalyticsWrapper::SendOfflineMode("offline_mode_popup", AnalyticsStorageHelper::GetGameCount());
    if (m_popUpBlocker) m_popUpBlocker->SetActive(true);
}

void FlightModeController::ManualRetryConnection() {
    // A running watcher reads this field too: after a successful retry its next pass finds
    // wasOnline true, so it does not close the pop-up and fire the reconnection callback a second
    // time.
    m_isCurrentlyOnline = IsOnline();
    if (m_isCurrentlyOnline) {
        HideInGamePopUp(true);
        return;
    }
    // The old shake must end first, since the new one takes the button's current position as its
    // resting place; a tap in mid-swing would otherwise shift the button for good.
    StopShake();
    m_shakeTryAgainButtonRoutine = StartCoroutine(ShakeTryAgainButton());
}

void FlightModeController::StopShake() {
    if (!m_shakeTryAgainButtonRoutine.IsRunning()) return;
    StopCoroutine(m_shakeTryAgainButtonRoutine);
    if (m_popupTryAgainButton) m_popupTryAgainButton->anchoredPosition = m_popupTryAgainButtonAnchoredPos;
}

engine::Routine FlightModeController::ShakeTryAgainButton() {
    if (!m_popupTryAgainButton) co_return;
    m_popupTryAgainButtonAnchoredPos = m_popupTryAgainButton->anchoredPosition;
    const float start = engine::Time::unscaledTime();
    for (;;) {
        const float t = engine::Time::unscaledTime() - start;
        // The swing is a cosine whose size falls linearly to zero. At t = 0 the offset is the full
        // 40; at t = 0.25 the fade is 0.5 and the cosine, 1.67 periods in, is -0.5, giving -10.
        // From t = 0.5 on the fade is 0, so the last write lands on the resting x before the
        // routine ends.
        const float fade = 1.f - std::clamp(t / kShakeDuration, 0.f, 1.f);
        if (engine::RectTransform* b = m_popupTryAgainButton)
            b->anchoredPosition = {m_popupTryAgainButtonAnchoredPos.x +
                                       kShakeAmplitude * engine::maths::Cos(2.f * float(M_PI) * t / kShakePeriod) * fade,
                                   m_popupTryAgainButtonAnchoredPos.y};
        if (t >= kShakeDuration) co_return;
        co_await engine::NextFrame();
    }
}

// ---- the in-game watcher ----

void FlightModeController::RegisterToInGameDisconnection(std::function<void()> onDisconnected,
                                                         std::function<void()> onReconnected) {
    FlightModeController* c = Instance();
    if (!c || !c->m_config.flightModeEnabled || !c->m_config.inGamePopupEnabled ||
        AnalyticsStorageHelper::GetGameCount() < c->m_config.allowedGames)
        return;
    if (!c->m_inGameDisconnectionTrackerRoutine.IsRunning())
        c->m_inGameDisconnectionTrackerRoutine = c->StartCoroutine(c->InGameDisconnectionTracker());
    // There is one pair of callbacks: registering again replaces it and keeps the running watcher.
    c->m_onInGameDisconnection = std::move(onDisconnected);
    c->m_onInGameReconnection = std::move(onReconnected);
}

void FlightModeController::UnregisterFromInGameDisconnection() {
    FlightModeController* c = Instance();
    if (!c || !c->m_config.inGamePopupEnabled) return;
    c->HideInGamePopUp(false);
    if (c->m_inGameDisconnectionTrackerRoutine.IsRunning()) c->StopCoroutine(c->m_inGameDisconnectionTrackerRoutine);
    c->m_onInGameDisconnection = nullptr;
    c->m_onInGameReconnection = nullptr;
}

engine::Routine FlightModeController::InGameDisconnectionTracker() {
    // The first check after a disconnection only notes it; the pop-up comes on the next one.
    for (;;) {
        // The previous result picks the branch, so a drop that recovers before the next check
        // shows no pop-up. Once offline is confirmed, the wait changes to autoReconnectInterval
        // until a check finds the device online. The waits run in real time, so a changed time
        // scale does not stretch them.
        const bool wasOnline = m_isCurrentlyOnline;
        m_isCurrentlyOnline = IsOnline();
        if (wasOnline) {
            co_await engine::WaitForSecondsRealtime(m_config.checkConnectionInterval);
        } else if (m_isCurrentlyOnline) {
            if (m_isInGamePopupOpen) HideInGamePopUp(true);
            co_await engine::WaitForSecondsRealtime(m_config.checkConnectionInterval);
        } else {
            if (!m_isInGamePopupOpen) ShowInGamePopUp();
            co_await engine::WaitForSecondsRealtime(m_config.autoReconnectInterval);
        }
    }
}

void FlightModeController::ShowInGamePopUp() {
    AnalyticsWrapper::SendOfflineMode("offline_mode_ingame_popup_on", AnalyticsStorageHelper::GetGameCount());
    m_isInGamePopupOpen = true;
    if (m_popUpBlocker) m_popUpBlocker->SetActive(true);
    if (m_onInGameDisconnection) m_onInGameDisconnection();
}

void FlightModeController::HideInGamePopUp(bool withCallback) {
    AnalyticsWrapper::SendOfflineMode("offline_mode_ingame_popup_off", AnalyticsStorageHelper::GetGameCount());
    m_isInGamePopupOpen = false;
    if (m_popUpBlocker) m_popUpBlocker->SetActive(false);
    if (withCallback && m_onInGameReconnection) m_onInGameReconnection();
}

// ---- building ----

FlightModeController* FlightModeController::Build(engine::Scene& scene) {
    using engine::Anchors;
    using engine::Ui;
    engine::GameObject* root = scene.CreateObject("FlightModeController");
    // Awake hides the blocker through m_popUpBlocker, so the root stays inactive until the fields
    // are filled in below.
    root->SetActive(false);
    engine::Canvas* canvas = Ui::MakeCanvas("OfflinePopUp", kSortingOrder, root->transform());
    engine::Transform* t = canvas->transform();
    // The backdrop is a raycast target over the whole screen: nothing below takes a tap.
    Ui::MakeImage(t, "Blocker", Anchors::Stretch(), {0, 0}, {0, 0}, {0.05f, 0.04f, 0.12f, 0.82f});
    engine::Image* panel = Ui::MakeImage(t, "Panel", Anchors::Center(), {0, 0}, {900, 760}, {1, 1, 1, 1}, "rounded");
    engine::Transform* p = panel->transform();
    Ui::MakeImage(p, "Icon", Anchors::Top(), {0, -60}, {150, 150}, {1.f, 0.27f, 0.23f, 1}, "circle");
    Ui::MakeText(p, "Mark", Anchors::Top(), {0, -75}, {150, 120}, "!", 100);
    engine::Text* title = Ui::MakeText(p, "Title", Anchors::Top(), {0, -250}, {820, 100},
                                       Text("Offline.Title", "No internet connection"), 60, {0.13f, 0.12f, 0.22f, 1});
    title->bold = true;
    Ui::MakeText(p, "Message", Anchors::Top(), {0, -380}, {800, 150},
                 Text("Offline.Message", "Connect to the internet to keep playing."), 44, {0.3f, 0.3f, 0.4f, 1});
    engine::Button* retry = Ui::MakeButton(p, kTryAgainButtonName, Anchors::Bottom(), {0, 70}, {560, 150},
                                           {0.2f, 0.78f, 0.35f, 1}, Text("Offline.TryAgain", "Try again"), 60);
    if (engine::Transform* label = retry->transform()->Find("Label")) label->gameObject()->GetComponent<engine::Text>()->bold = true;
    canvas->gameObject()->SetActive(false);

    auto* c = root->AddComponent<FlightModeController>();
    c->m_popUpBlocker = canvas->gameObject();
    c->m_popupTryAgainButton = retry->GetComponent<engine::RectTransform>();
    retry->onClick.AddListener([self = engine::Ref<FlightModeController>(c)] {
        if (FlightModeController* fc = self.Get()) fc->ManualRetryConnection();
    });
    root->SetActive(true);
    return c;
}

}  // namespace game
