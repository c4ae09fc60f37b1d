/*
 * Reads the screens' settings from JSON through static field tables, and drives the shared screen
 * elements: the loading screen, collectable text, fever bar, end-of-level panel and debug menu.
 * Load hands back either a fully read UiSettings or the built-in values. The end-of-level calls
 * only start routines, which wait, change the game phase and then open the panel. Scene references
 * are tested before use, so a missing element turns its part of the work into a no-op.
 */
#include "game/ui/ui_manager.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/fsm_manager.h"
#include "game/services/field_table.h"
#include "game/ui/failure_view.h"
#include "game/ui/success_view.h"

namespace game {

// ---- settings ----

const FieldTable<FadeSettings>& FadeSettings::Fields() {
    static const FieldTable<FadeSettings> fields(
        {
            {"fadeIn", &FadeSettings::fadeIn},
            {"fadeOut", &FadeSettings::fadeOut},
        },
        [](const FieldReader& r, const FadeSettings& f) {
            // Zero passes, while a negative value in either field is reported as a failure of the
            // whole record.
            if (f.fadeIn < 0 || f.fadeOut < 0) r.Fail("", "fade durations cannot be negative");
        });
    return fields;
}

// The section tables are function statics, built on the first call and declared before `fields`,
// which is assembled from them. Sections such as `feverBar` or `levelsProgress` group names in the
// JSON only: their values land directly in the one flat UiSettings.
const FieldTable<UiSettings>& UiSettings::Fields() {
    using S = UiSettings;
    // The three screens share one fade table, so its check on negative durations covers them all.
    static const FieldTable<S> fades{
        {"hud", &S::hud, FadeSettings::Fields()},
        {"success", &S::success, FadeSettings::Fields()},
        {"failure", &S::failure, FadeSettings::Fields()},
    };
    static const FieldTable<S> feverBar{
        {"fillingColor", &S::feverBarFillingColor},
        {"fullColor", &S::feverBarFullColor},
    };
    using O = RVMultiplierData;
    // Only the multiplier and the wait time must be present. A multiplier of 1 is accepted and 0.5
    // is refused.
    static const FieldTable<O> offer{
        {"multiplier", &O::multiplier, kRequired, AtLeast(1, "expected a multiplier of 1 or more")},
        {"fontsize", &O::fontsize},
        {"color", &O::color},
        {"waitTime", &O::waitTime, kRequired, Positive("expected a positive number of seconds")},
    };
    // The screen needs one offer to show; an empty list is a set-up error.
    static const FieldTable<S> success{
        {"multiplierOffers", &S::multiplierOffers, offer, NonEmpty("expected at least one offer")},
        {"gaugeButtonColor", &S::gaugeButtonColor},
    };
    static const FieldTable<S> failure{
        {"reviveButtonTime", &S::reviveButtonTime, Positive("expected a positive number of seconds")},
    };
    static const FieldTable<S> levelsProgress{
        {"passedColor", &S::levelPassedColor},
        {"currentColor", &S::levelCurrentColor},
        {"nextColor", &S::levelNextColor},
    };
    static const FieldTable<S> autoplay{{"thinkTime", &S::autoplayThinkTime}};
    // The clips the success and failure screens open with.
    static const FieldTable<S> sounds{
        {"success", &S::successSound, NonEmpty("expected a clip name")},
        {"failure", &S::failureSound, NonEmpty("expected a clip name")},
    };
    using H = GateHintSettings;
    // A last level of 0 is valid and turns the hint off, whereas the distance and the duration
    // must be above zero.
    static const FieldTable<H> gateHint{
        {"lastLevel", &H::lastLevel, AtLeast(0, "expected a level number, or 0 for no hint")},
        {"metresAhead", &H::metresAhead, Positive("expected a positive number of metres")},
        {"seconds", &H::seconds, Positive("expected a positive number of seconds")},
    };
    static const FieldTable<S> fields{
        {"fades", fades},
        {"feverBar", feverBar},
        {"success", success},
        {"failure", failure},
        {"levelsProgress", levelsProgress},
        {"autoplay", autoplay},
        {"sounds", sounds},
        {"gateHint", &S::gateHint, gateHint},
    };
    return fields;
}

UiSettings UiSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

// An exception from opening or reading the resource is logged and goes no further. The result is
// then a fresh UiSettings, so one bad value discards the good ones read beside it too.
UiSettings UiSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the screens use their built-in values");
        return UiSettings{};
    }
}

// ---- manager ----

void UIManager::Awake() {
    SingletonMB::Awake();
    // LevelCompleteRoutine tests this pointer after its wait; if it is null, the phase still
    // changes and the panel still opens, but no view receives the coin numbers.
    levelComplete = SuccessView::Instance();
    levelFail = FailureView::Instance();
}

void UIManager::SetLoadingScreenVisibility(bool show) {
    if (loadingScreen) loadingScreen->SetActive(show);
}

void UIManager::SetCollectableText(const std::string& text) {
    if (collectableText) collectableText->text = text;
}

void UIManager::SetFeverBarVisibility(bool show) {
    if (feverBar) feverBar->SetActive(show);
}

void UIManager::SetFeverBarFill(float fill) {
    if (!feverBar || !feverBarFill) return;
    engine::TweenManager& tweens = engine::TweenManager::Get();
    // Ends the previous fill tween first, or two of them would write fillAmount at once. The new
    // one starts from the amount currently shown, so quick successive calls stay smooth.
    tweens.KillByTarget(feverBarFill);
    engine::Image* image = feverBarFill;
    engine::DoTo([image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; }, fill, 0.4f)
        .SetTarget(image)
        .SetLink(image->AliveFlag());
    // Exactly 0 hides the bar, stops its pulse and puts the scale back to 0.8, the size the next
    // pulse grows from.
    if (fill == 0.f) {
        feverBar->SetActive(false);
        tweens.KillByTarget(feverBar->transform());
        feverBar->transform()->SetLocalScale(glm::vec3(0.8f));
        return;
    }
    feverBar->SetActive(true);
    // Only exactly 1 counts as full; 0.99 still gets the filling colour and starts no pulse.
    if (fill != 1.f) {
        engine::Color c = engine::ToColor(engine::Unpack(feverBarFillingColor));
        feverBarFill->color = {c.r, c.g, c.b, c.a};
        return;
    }
    engine::Color full = engine::ToColor(engine::Unpack(feverBarFullColor));
    // Compares colours by squared distance over the four channels, so a difference below about
    // 0.00001 counts as equal despite float rounding.
    glm::vec4 d = feverBarFill->color - glm::vec4(full.r, full.g, full.b, full.a);
    // Already full: the pulse is running, and a second one would fight it.
    if (glm::dot(d, d) < 9.9999994e-11f) return;
    feverBarFill->color = {full.r, full.g, full.b, full.a};
    // Swings between the current scale and 0.9, a quarter of a second each way, with no end of its
    // own.
    engine::DoScale(feverBar->transform(), 0.9f, 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
}

void UIManager::ShowLevelComplete(float delay, float currentMultiplier, int totalCoins, int currentCoins) {
    StartCoroutine(LevelCompleteRoutine(delay, currentMultiplier, totalCoins, currentCoins));
}

void UIManager::ShowLevelFail(float delay) { StartCoroutine(LevelFailRoutine(delay)); }

// The parameters are taken by value because the routine outlives its caller: they are kept in the
// coroutine's frame during the wait. After it, the phase changes first, then the view gets its
// numbers, and the panel opens last.
engine::Routine UIManager::LevelCompleteRoutine(float delay, float currentMultiplier, int totalCoins, int currentCoins) {
    co_await engine::WaitForSeconds(delay);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::SUCCESS);
    if (levelComplete) levelComplete->ShowLevelComplete(currentMultiplier, totalCoins, currentCoins);
    if (panel) panel->SetActive(true);
}

// Unlike the win path, this passes nothing to the failure view; the phase change is the only
// signal sent before the panel opens.
engine::Routine UIManager::LevelFailRoutine(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::FAILURE);
    if (panel) panel->SetActive(true);
}

// Destroys the objects tagged "Icon" in this object's scene and does nothing else: no tween or
// routine is stopped here.
void UIManager::AbortCount() {
    engine::Scene* scene = gameObject()->scene();
    if (!scene) return;
    for (engine::GameObject* icon : scene->FindGameObjectsWithTag("Icon")) scene->Destroy(icon);
}

void UIManager::DeactivatePanel() {
    if (panel) panel->SetActive(false);
}

void UIManager::SetDebugMenuVisibilty(bool show) {
    if (m_debugMenu) m_debugMenu->SetActive(show);
}

}  // namespace game
