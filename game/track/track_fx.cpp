/*
 * Starts tweens on the shared TweenManager for the track elements' motions, fades and counters,
 * and passes their sounds to the SoundManager. Transform motions pass through Own, which gives
 * them their target and lifetime, and the endless ones then pass through Forever. The getters and
 * setters capture raw transform and field pointers, so the link to an alive flag is what keeps a
 * tween from writing to a destroyed object. No starter stops a motion already running on the same
 * object; call KillTweens first when one should replace another.
 */
#include "game/track/track_fx.h"

#include "engine/scene.h"
#include "engine/tween.h"
#include "game/services/sound_manager.h"

namespace game::track_fx {

namespace {

engine::TweenManager& Tweens() { return engine::TweenManager::Get(); }

// Motions of a transform: targeted at it (so KillTweens finds them) and ended with its object.
engine::Tween& Own(engine::Tween& t, engine::Transform* tr) {
    return t.SetTarget(tr).SetLink(tr->gameObject()->AliveFlag());
}

// Endless motions of still track objects rest while they are out of the camera's reach.
engine::Tween& Forever(engine::Tween& t, engine::Transform* tr, engine::LoopType loop) {
    // A loop count of -1 repeats without end, so such a tween stops only by a kill or with its
    // linked object.
    return t.SetLoops(-1, loop).SetDecorative(tr);
}

// The angle is relative: a transform at 30 degrees turned by 90 ends at 120. FastBeyond360 keeps a
// full 360 as a real turn instead of reducing it to no movement.
engine::Tween Turn(engine::Transform* t, float degrees, float seconds) {
    engine::Tween tween = Tweens().ToEuler([t] { return t->localEulerAngles(); },
                                           [t](glm::vec3 e) { t->SetLocalEulerAngles(e); }, {0.f, degrees, 0.f},
                                           seconds, engine::RotateMode::FastBeyond360);
    Own(tween, t).SetRelative();
    return tween;
}

}  // namespace

void SpinForever(engine::Transform* t, float period, float degrees) {
    if (!t) return;
    engine::Tween tween = Turn(t, degrees, period);
    // Restart jumps back to the first angle after each period. That is invisible for 360 degrees,
    // which ends where it began, while 90 would show a snap.
    Forever(tween.SetEase(engine::Ease::Linear), t, engine::LoopType::Restart);
}

// The height is an absolute local position, not an offset: an object at 1 with y = 1.5 moves
// between 1 and 1.5.
void BobForever(engine::Transform* t, float y, float seconds) {
    if (!t) return;
    engine::Tween tween = Tweens().ToFloat([t] { return t->localPosition().y; }, [t](float v) { t->SetLocalPositionY(v); }, y, seconds);
    Forever(Own(tween, t).SetEase(engine::Ease::InOutSine), t, engine::LoopType::Yoyo);
}

void PulseForever(engine::Transform* t, float scale, float seconds) {
    if (!t) return;
    engine::Tween tween = Tweens().ToVec3([t] { return t->localScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                          glm::vec3(scale), seconds);
    Forever(Own(tween, t).SetEase(engine::Ease::InOutSine), t, engine::LoopType::Yoyo);
}

void NudgeForever(engine::Transform* t, float z, float seconds) {
    if (!t) return;
    engine::Tween tween = Tweens().ToFloat([t] { return t->localPosition().z; }, [t](float v) { t->SetLocalPositionZ(v); }, z, seconds);
    Forever(Own(tween, t).SetEase(engine::Ease::Linear), t, engine::LoopType::Yoyo);
}

void TurnOnce(engine::Transform* t, float degrees, float seconds) {
    if (!t) return;
    Turn(t, degrees, seconds).SetEase(engine::Ease::OutBounce);
}

void KillTweens(engine::Transform* t) {
    if (t) Tweens().KillByTarget(t);
}

bool IsTweening(engine::Transform* t) { return t && Tweens().IsTweening(static_cast<const void*>(t)); }

void FadeAlpha(const engine::MaterialPtr& material, float alpha, float seconds, const engine::Object* owner) {
    if (!material) return;
    // The target is the material, so KillTweens on the element's transform does not stop a fade.
    engine::Material* m = material.get();
    // The end colour copies today's red, green and blue, so only alpha moves. The tween writes all
    // four components, so a colour set elsewhere during the fade is overwritten.
    glm::vec4 end = m->color();
    end.w = alpha;
    // The tween holds the material alive; the owner's flag stops it with the element.
    Tweens()
        .ToVec4([material] { return material->color(); }, [material](glm::vec4 c) { material->SetColor(c); }, end, seconds)
        .SetTarget(m)
        .SetLink(owner ? owner->AliveFlag() : nullptr)
        .SetEase(engine::Ease::Linear);
}

// The field is held by bare address, so it must live at least as long as the owner whose flag ends
// the tween.
void YoyoInt(int32_t* field, int32_t to, float seconds, int id, const engine::Object* owner) {
    if (!field) return;
    Tweens()
        .ToInt([field] { return int(*field); }, [field](int v) { *field = v; }, to, seconds)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetId(id)
        .SetTarget(field)
        .SetLink(owner ? owner->AliveFlag() : nullptr);
}

void PlaySound(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySound(clip, loop, volume, pitch);
}

void PlaySoundOneShot(const engine::AudioClipPtr& clip, float volume, float pitch) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundOneShot(clip, false, volume, pitch);
}

void PlaySoundWithAudioSource(engine::AudioSource* source, const engine::AudioClipPtr& clip, bool loop, float volume,
                              float pitch) {
    // Checked before either route, so a null clip leaves whatever the source is playing untouched.
    if (!source || !clip) return;
    if (auto* sound = SoundManager::Instance()) {
        sound->PlaySoundWithAudioSource(source, clip, loop, volume, pitch);
        return;
    }
    // No sound manager (a scene without the game's managers): the element still sounds.
    source->clip = clip;
    source->loop = loop;
    source->volume = volume;
    source->pitch = pitch;
    source->Play();
}

// The delay is read once here, so a spawner must set it before Start runs.
void RemoveAfter::Start() { engine::Destroy(gameObject(), seconds); }

}  // namespace game::track_fx
