/*
 * Animates the bend of the side track and decides whether its button and entry are on offer.
 * SideTrackBend starts endless tweens in Awake, and ButtonClicked ends the sign's and arrow's and
 * presses the button down. SideTrackRewardSwitcher shows its objects in Awake, then in each Update
 * matches the partner to the runner and the offer to the advert supply. The two meet in the bend's
 * clicked flag: once it is set, the switcher leaves everything as it is.
 */
#include "game/track/side_track.h"

#include "engine/graphics.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/services/brinekit.h"
#include "game/services/vibration_manager.h"
#include "game/track/path_switcher.h"
#include "game/track/track_fx.h"

namespace game {

namespace {

engine::TweenManager& Tweens() { return engine::TweenManager::Get(); }

}  // namespace

// ---- the bend ----

void SideTrackBend::Awake() {
    // The tween's functions hold a bare pointer to the transform, so the link to the arrow's alive
    // flag matters: without it a loop with no end could touch a destroyed object. The sign below
    // is handled the same way.
    if (engine::Transform* a = arrow ? arrow->transform() : nullptr) {
        Tweens()
            .ToFloat([a] { return a->localPosition().x; }, [a](float v) { a->SetLocalPositionX(v); }, -0.05f, 0.5f)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetTarget(a)
            .SetLink(a->gameObject()->AliveFlag())
            .SetDecorative(a);
    }
    if (engine::Transform* s = sign ? sign->transform() : nullptr) {
        Tweens()
            .ToEuler([s] { return s->localEulerAngles(); }, [s](glm::vec3 e) { s->SetLocalEulerAngles(e); },
                     {0.f, 180.f, -3.f}, 1.25f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetTarget(s)
            .SetLink(s->gameObject()->AliveFlag())
            .SetDecorative(s);
    }
    engine::MeshRenderer* bulbs = lightBulbSign ? lightBulbSign->GetComponent<engine::MeshRenderer>() : nullptr;
    // The blinking material is at index 2, so a renderer with fewer than three materials is left
    // steady.
    if (bulbs && bulbs->materials.size() >= 3) {
        engine::MaterialPtr m = bulbs->material(2);  // its own copy: the blink stays on this sign
        // The end colour is worked out here from bytes, so 255, 70, 140 becomes about 1, 0.27,
        // 0.55. A change to bulbColorEnd after Awake has no effect on the blink.
        Tweens()
            .ToVec4([m] { return m->color(); }, [m](glm::vec4 c) { m->SetColor(c); }, glm::vec4(bulbColorEnd.r, bulbColorEnd.g, bulbColorEnd.b, bulbColorEnd.a) / 255.f, 0.25f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetId(kBulbTweenId)
            .SetTarget(m.get())
            .SetLink(AliveFlag())
            .SetDecorative(lightBulbSign->transform());
    }
}

void SideTrackBend::ButtonClicked() {
    // From here on the switcher's Update returns early, so it can't hide the button or swap the
    // partner during the ride.
    clicked = true;
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->sound_buttonphysical, 0.75f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    if (engine::Transform* b = button ? button->transform() : nullptr) {
        // Clears earlier tweens on the button first, so that two don't write its height at once.
        track_fx::KillTweens(b);
        Tweens()
            .ToFloat([b] { return b->localPosition().y; }, [b](float v) { b->SetLocalPositionY(v); }, -0.5f, 0.2f)
            .SetTarget(b)
            .SetLink(b->gameObject()->AliveFlag());
    }
    if (sign) track_fx::KillTweens(sign->transform());
    if (arrow) {
        track_fx::KillTweens(arrow->transform());
        arrow->transform()->SetLocalPositionX(0.f);
    }
}

// ---- the reward switcher ----

void SideTrackRewardSwitcher::Awake() {
    m_SideTrackBend = GetComponent<SideTrackBend>();
    // Both groups are hidden before the second is shown, so an object listed in both ends up
    // visible.
    for (engine::GameObject* g : m_HealthObject) track_fx::Show(g, false);
    for (engine::GameObject* g : m_LoveOfLifeObject) track_fx::Show(g, false);
    m_IsLoveOfLife = true;
    for (engine::GameObject* g : m_LoveOfLifeObject) track_fx::Show(g, true);
    if (m_SideTrackBend) track_fx::Show(m_SideTrackBend->button, true);
    ShowLover();
    if (m_PathSwitcher) m_PathSwitcher->m_MonetTag = kPlacement;
}

// The partner is of the other sex than the front runner. The level is built before its runner,
// and the menu can swap the runner, so the figure follows the runner until the offer is taken.
void SideTrackRewardSwitcher::ShowLover() {
    GameManager* gm = GameManager::Instance();
    // With no game manager this is false, which shows the female figure and hides the male one.
    // Each figure is switched only when its state differs from the one wanted.
    const bool girl = gm && gm->IsGirl();
    if (m_FemaleLover && m_FemaleLover->activeSelf() == girl) m_FemaleLover->SetActive(!girl);
    if (m_MaleLover && m_MaleLover->activeSelf() != girl) m_MaleLover->SetActive(girl);
}

bool SideTrackRewardSwitcher::ButtonShown() const {
    return m_SideTrackBend && m_SideTrackBend->button && m_SideTrackBend->button->activeSelf();
}

void SideTrackRewardSwitcher::Update() {
    if (!m_SideTrackBend || m_SideTrackBend->clicked) return;
    ShowLover();
    // Offered only while a rewarded video could be shown.
    const bool available = Brinekit::IsRewardedVideoAvailable();
    // The button's state stands for the entry's as well, and both change together. Awake leaves
    // the button showing, so a first Update with no video ready sees a difference and hides the
    // two.
    if (available == ButtonShown()) return;
    track_fx::Show(m_SideTrackBend->button, available);
    if (m_PathSwitcher) track_fx::Show(m_PathSwitcher->gameObject(), available);
}

}  // namespace game
