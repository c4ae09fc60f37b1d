#include "game/ui/ui_manager.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/fsm_manager.h"
#include "game/ui/failure_view.h"
#include "game/ui/success_view.h"

namespace game {

// ---- settings ----

namespace {

void ReadFade(const engine::JsonReader& r, std::string_view key, FadeSettings& f) {
    if (!r.Has(key)) return;
    engine::JsonReader c = r.Child(key);
    c.RejectUnknown({"fadeIn", "fadeOut"});
    f.fadeIn = c.Get<float>("fadeIn", f.fadeIn);
    f.fadeOut = c.Get<float>("fadeOut", f.fadeOut);
    if (f.fadeIn < 0 || f.fadeOut < 0) c.Fail("fade durations cannot be negative");
}

}  // namespace

UiSettings UiSettings::FromJson(const engine::JsonReader& root) {
    UiSettings s;
    root.RejectUnknown({"fades", "feverBar", "success", "failure", "levelsProgress", "autoplay", "sounds"});
    if (root.Has("fades")) {
        engine::JsonReader f = root.Child("fades");
        f.RejectUnknown({"hud", "success", "failure"});
        ReadFade(f, "hud", s.hud);
        ReadFade(f, "success", s.success);
        ReadFade(f, "failure", s.failure);
    }
    if (root.Has("feverBar")) {
        engine::JsonReader f = root.Child("feverBar");
        f.RejectUnknown({"fillingColor", "fullColor"});
        s.feverBarFillingColor = f.Get<engine::Color32>("fillingColor", s.feverBarFillingColor);
        s.feverBarFullColor = f.Get<engine::Color32>("fullColor", s.feverBarFullColor);
    }
    if (root.Has("success")) {
        engine::JsonReader r = root.Child("success");
        r.RejectUnknown({"multiplierOffers", "gaugeButtonColor"});
        if (r.Has("multiplierOffers")) {
            engine::JsonReader list = r.Child("multiplierOffers");
            s.multiplierOffers.clear();
            for (const engine::JsonReader& o : list.Items()) {
                o.RejectUnknown({"multiplier", "fontsize", "color", "waitTime"});
                RVMultiplierData d;
                d.multiplier = o.Get<int>("multiplier");
                d.fontsize = o.Get<float>("fontsize", d.fontsize);
                d.color = engine::ToColor(o.Get<engine::Color32>("color", engine::ToColor32(d.color)));
                d.waitTime = o.Get<float>("waitTime");
                if (d.multiplier < 1) o.Child("multiplier").Fail("expected a multiplier of 1 or more");
                if (!(d.waitTime > 0)) o.Child("waitTime").Fail("expected a positive number of seconds");
                s.multiplierOffers.push_back(d);
            }
            // The screen needs one offer to show; an empty list is a set-up error.
            if (s.multiplierOffers.empty()) list.Fail("expected at least one offer");
        }
        if (r.Has("gaugeButtonColor")) s.gaugeButtonColor = engine::ToColor(r.Get<engine::Color32>("gaugeButtonColor"));
    }
    if (root.Has("failure")) {
        engine::JsonReader r = root.Child("failure");
        r.RejectUnknown({"reviveButtonTime"});
        s.reviveButtonTime = r.Get<float>("reviveButtonTime", s.reviveButtonTime);
        if (!(s.reviveButtonTime > 0)) r.Child("reviveButtonTime").Fail("expected a positive number of seconds");
    }
    if (root.Has("levelsProgress")) {
        engine::JsonReader r = root.Child("levelsProgress");
        r.RejectUnknown({"passedColor", "currentColor", "nextColor"});
        s.levelPassedColor = r.Get<engine::Color32>("passedColor", s.levelPassedColor);
        s.levelCurrentColor = r.Get<engine::Color32>("currentColor", s.levelCurrentColor);
        s.levelNextColor = r.Get<engine::Color32>("nextColor", s.levelNextColor);
    }
    if (root.Has("sounds")) {
        engine::JsonReader r = root.Child("sounds");
        r.RejectUnknown({"success", "failure"});
        s.successSound = r.Get<std::string>("success", s.successSound);
        s.failureSound = r.Get<std::string>("failure", s.failureSound);
    }
    if (root.Has("autoplay")) {
        engine::JsonReader r = root.Child("autoplay");
        r.RejectUnknown({"thinkTime"});
        s.autoplayThinkTime = r.Get<float>("thinkTime", s.autoplayThinkTime);
    }
    return s;
}

UiSettings UiSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the screens use their built-in values");
        return UiSettings{};
    }
}

// ---- manager ----

void UIManager::RemapReferences(const engine::CloneMap& map) {
    map.Fix(loadingScreen);
    map.Fix(collectableText);
    map.Fix(panel);
    map.Fix(feverBar);
    map.Fix(feverBarFill);
    map.Fix(levelComplete);
    map.Fix(levelFail);
    map.Fix(m_DebugMenu);
}

void UIManager::Awake() {
    SingletonMB::Awake();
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
    tweens.KillByTarget(feverBarFill);
    engine::Image* image = feverBarFill;
    engine::DOTo([image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; }, fill, 0.4f)
        .SetTarget(image)
        .SetLink(image->AliveFlag());
    if (fill == 0.f) {
        feverBar->SetActive(false);
        tweens.KillByTarget(feverBar->transform());
        feverBar->transform()->SetLocalScale(glm::vec3(0.8f));
        return;
    }
    feverBar->SetActive(true);
    if (fill != 1.f) {
        engine::Color c = engine::ToColor(engine::Unpack(feverBarFillingColor));
        feverBarFill->color = {c.r, c.g, c.b, c.a};
        return;
    }
    engine::Color full = engine::ToColor(engine::Unpack(feverBarFullColor));
    glm::vec4 d = feverBarFill->color - glm::vec4(full.r, full.g, full.b, full.a);
    // Already full: the pulse is running, and a second one would fight it.
    if (glm::dot(d, d) < 9.9999994e-11f) return;
    feverBarFill->color = {full.r, full.g, full.b, full.a};
    engine::DOScale(feverBar->transform(), 0.9f, 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
}

void UIManager::ShowLevelComplete(float delay, float currentMultiplier, int totalCoins, int currentCoins) {
    StartCoroutine(LevelCompleteRoutine(delay, currentMultiplier, totalCoins, currentCoins));
}

void UIManager::ShowLevelFail(float delay) { StartCoroutine(LevelFailRoutine(delay)); }

engine::Routine UIManager::LevelCompleteRoutine(float delay, float currentMultiplier, int totalCoins, int currentCoins) {
    co_await engine::WaitForSeconds(delay);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::SUCCESS);
    if (levelComplete) levelComplete->ShowLevelComplete(currentMultiplier, totalCoins, currentCoins);
    if (panel) panel->SetActive(true);
}

engine::Routine UIManager::LevelFailRoutine(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::FAILURE);
    if (panel) panel->SetActive(true);
}

void UIManager::AbortCount() {
    engine::Scene* scene = gameObject()->scene();
    if (!scene) return;
    for (engine::GameObject* icon : scene->FindGameObjectsWithTag("Icon")) scene->Destroy(icon);
}

void UIManager::DeactivatePanel() {
    if (panel) panel->SetActive(false);
}

void UIManager::SetDebugMenuVisibilty(bool show) {
    if (m_DebugMenu) m_DebugMenu->SetActive(show);
}

}  // namespace game
