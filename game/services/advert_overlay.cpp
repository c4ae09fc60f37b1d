/*
 * Builds, updates and removes the canvas that stands in for a playing advert. Show creates the
 * whole tree and keeps references to its root and countdown, SetRemaining rewrites the countdown
 * text, and Hide destroys the root. Time is not tracked here: the caller passes in the seconds
 * left.
 */
#include "game/services/advert_overlay.h"

#include <cmath>

#include "engine/scene.h"
#include "engine/ui.h"
#include "game/services/localization.h"

namespace game {

namespace {
std::string CountdownFor(double seconds) {
    // Rounds up, so 2.1 shows 3 and 0 appears only at the end. The small subtraction keeps a
    // rounding error such as 3.0000001 from showing 4.
    int s = int(std::ceil(std::max(0.0, seconds) - 1e-6));
    return std::to_string(s);
}
}  // namespace

void AdvertOverlay::Show(bool rewarded, const std::string& /*placement*/, double length, std::function<void()> onClose) {
    // Removes an earlier overlay first, so its root is not left on screen without a reference.
    Hide();
    engine::Scene* scene = engine::Scene::Active();
    // Without a live scene nothing is built, IsShown stays false and onClose is dropped uncalled.
    if (!scene || !scene->IsLive()) return;
    using engine::Anchors;
    using engine::Ui;
    engine::Canvas* canvas = Ui::MakeCanvas("AdvertOverlay", kSortingOrder);
    canvas->scaler.screenMatch = engine::CanvasScaler::ScreenMatch::Expand;
    engine::GameObject* root = canvas->gameObject();
    root->dontDestroyOnLoad = true;  // a scene load under a playing advert must not cut it short
    engine::Transform* t = root->transform();

    // The backdrop is a raycast target, so taps never reach the game underneath.
    Ui::MakeImage(t, "Backdrop", Anchors::Stretch(), {0, 0}, {0, 0}, {0.03f, 0.03f, 0.05f, 0.92f});
    Localization& loc = Localization::instance();
    Ui::MakeText(t, "Title", Anchors::Top(), {0, -260}, {1000, 160}, loc.GetTranslation("Advert.Title"), 110);
    // What the player is told; the placement's internal name is for the analytics, not for them.
    Ui::MakeText(t, "Kind", Anchors::Top(), {0, -420}, {1000, 90}, loc.GetTranslation(rewarded ? "Advert.Rewarded" : "Advert.Interstitial"),
                 48, {0.8f, 0.8f, 0.85f, 1});
    m_countdown = CountdownFor(length);
    engine::Text* countdown = Ui::MakeText(t, "Countdown", Anchors::Center(), {0, 0}, {600, 300}, m_countdown, 200);
    engine::Button* close = Ui::MakeButton(t, kCloseButtonName, Anchors::TopRight(), {-40, -40}, {260, 120},
                                           {0.25f, 0.25f, 0.3f, 1}, loc.GetTranslation("UI.Close"), 52);
    // The press only reports; the overlay stays up until Hide is called.
    close->onClick.AddListener([cb = std::move(onClose)] { if (cb) cb(); });

    m_root = root;
    m_countdownObject = countdown->gameObject();
    m_rewarded = rewarded;
}

void AdvertOverlay::SetRemaining(double seconds) {
    m_countdown = CountdownFor(seconds);
    if (engine::GameObject* g = m_countdownObject.Get())
        if (auto* text = g->GetComponent<engine::Text>()) text->text = m_countdown;
}

void AdvertOverlay::Hide() {
    if (engine::GameObject* g = m_root.Get())
        if (engine::Scene* s = g->scene()) s->Destroy(g);
    // Cleared even when there was nothing to destroy, so Hide can be called repeatedly.
    m_root = nullptr;
    m_countdownObject = nullptr;
}

}  // namespace game
