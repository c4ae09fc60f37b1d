/*
 * Animates the side track's bend and decides when its entry is on offer. On Awake the bend starts
 * endless tweens on the arrow, the sign and the bulb material, each linked to an alive flag. The
 * switcher then compares, update by update, the availability of a rewarded video with the button's
 * state, and shows or hides the button and the path switcher together. ButtonClicked sets the
 * bend's `clicked` flag, and from then on the switcher leaves the button, the entry and the
 * partner figures as they are.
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
    // The lambdas hold a raw transform pointer, so the link to the arrow's alive flag has to stay.
    // Naming the transform as target is what lets ButtonClicked stop the nudge.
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
        // 1.25 seconds each way, so a full swing takes 2.5 seconds.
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
    // The blinking material is at index 2, so a renderer with fewer than three leaves the sign
    // steady.
    if (bulbs && bulbs->materials.size() >= 3) {
        engine::MaterialPtr m = bulbs->material(2);  // its own copy: the blink stays on this sign
        // The end colour is read here, once, and scaled from 0..255 to 0..1; changing bulbColorEnd
        // after Awake has no effect on the blink.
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
    clicked = true;
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundButtonPhysical, 0.75f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    if (engine::Transform* b = button ? button->transform() : nullptr) {
        // Stops earlier motion first, so that no second tween writes the height while the button
        // sinks to -0.5.
        track_fx::KillTweens(b);
        Tweens()
            .ToFloat([b] { return b->localPosition().y; }, [b](float v) { b->SetLocalPositionY(v); }, -0.5f, 0.2f)
            .SetTarget(b)
            .SetLink(b->gameObject()->AliveFlag());
    }
    if (sign) track_fx::KillTweens(sign->transform());
    if (arrow) {
        track_fx::KillTweens(arrow->transform());
        // The nudge can be stopped anywhere on its way, so the arrow is put back to the middle;
        // the sign keeps the angle it had.
        arrow->transform()->SetLocalPositionX(0.f);
    }
}

// ---- the reward switcher ----

void SideTrackRewardSwitcher::Awake() {
    // Replaces any bend assigned earlier: the bend has to be on this same object.
    m_sideTrackBend = GetComponent<SideTrackBend>();
    for (engine::GameObject* g : m_healthObject) track_fx::Show(g, false);
    for (engine::GameObject* g : m_loveOfLifeObject) track_fx::Show(g, false);
    m_isLoveOfLife = true;
    // Shown after both lists were hidden, so an object that is in both ends up visible.
    for (engine::GameObject* g : m_loveOfLifeObject) track_fx::Show(g, true);
    if (m_sideTrackBend) track_fx::Show(m_sideTrackBend->button, true);
    ShowLover();
    if (m_pathSwitcher) m_pathSwitcher->m_monetTag = kPlacement;
}

// The partner is of the other sex than the front runner. The level is built before its runner,
// and the menu can swap the runner, so the figure follows the runner until the offer is taken.
void SideTrackRewardSwitcher::ShowLover() {
    // Without a game manager `girl` is false and the female figure shows. The activeSelf tests
    // skip SetActive when nothing changes, as this runs on each update until the click.
    GameManager* gm = GameManager::Instance();
    const bool girl = gm && gm->IsGirl();
    if (m_femaleLover && m_femaleLover->activeSelf() == girl) m_femaleLover->SetActive(!girl);
    if (m_maleLover && m_maleLover->activeSelf() != girl) m_maleLover->SetActive(girl);
}

// The button's own active flag is the record of whether the offer is up; a missing bend or button
// counts as not shown.
bool SideTrackRewardSwitcher::ButtonShown() const {
    return m_sideTrackBend && m_sideTrackBend->button && m_sideTrackBend->button->activeSelf();
}

void SideTrackRewardSwitcher::Update() {
    // After the press, a video that stops being available no longer hides the entry.
    if (!m_sideTrackBend || m_sideTrackBend->clicked) return;
    ShowLover();
    // Offered only while a rewarded video could be shown.
    const bool available = Brinekit::IsRewardedVideoAvailable();
    // Acts only on a change, for instance when a video becomes available while the button is
    // hidden.
    if (available == ButtonShown()) return;
    track_fx::Show(m_sideTrackBend->button, available);
    if (m_pathSwitcher) track_fx::Show(m_pathSwitcher->gameObject(), available);
}

}  // namespace game
