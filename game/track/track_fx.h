#pragma once
// The small motions and sounds the track elements share: endless spins, bobbing, fades, the arrow's
// nudge, and sounds through the sound manager. Every tween here takes its transform (or the
// element) as target and ends with its object, so a level torn down mid-tween leaves nothing behind.
#include <string>

#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/object.h"

namespace game::track_fx {

// Endless linear turn of `degrees` about the local vertical axis every `period` seconds, restarting.
void SpinForever(engine::Transform* t, float period, float degrees = 360.f);
// Endless in-out-sine yoyo of the local height to `y` over `seconds` each way.
void BobForever(engine::Transform* t, float y, float seconds);
// Endless in-out-sine yoyo of the uniform scale to `scale` over `seconds` each way.
void PulseForever(engine::Transform* t, float scale, float seconds);
// Endless linear yoyo of the local depth to `z` over `seconds` each way (the help arrow).
void NudgeForever(engine::Transform* t, float z, float seconds);
// Adds `degrees` about the local vertical axis over `seconds` with out-bounce easing.
void TurnOnce(engine::Transform* t, float degrees, float seconds);
// Stops every tween that moves this transform.
void KillTweens(engine::Transform* t);
bool IsTweening(engine::Transform* t);

// Fades the material's colour alpha to `alpha` over `seconds`; ends with `owner`.
void FadeAlpha(const engine::MaterialPtr& material, float alpha, float seconds, const engine::Object* owner);
// Endless linear yoyo of an integer field from its value to `to` over `seconds`, with a tween id.
void YoyoInt(int32_t* field, int32_t to, float seconds, int id, const engine::Object* owner);

// Through the sound manager when there is one (it owns the sound switch).
void PlaySound(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch);
void PlaySoundOneShot(const engine::AudioClipPtr& clip, float volume, float pitch = 1.f);
void PlaySoundWithAudioSource(engine::AudioSource* source, const engine::AudioClipPtr& clip, bool loop, float volume,
                              float pitch);

// Removes its object a while after it starts: spawned one-shot effects.
class RemoveAfter : public engine::ComponentT<RemoveAfter> {
public:
    float seconds = 2.f;
    void Start() override;
};

// Null-safe show / hide.
inline void Show(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace game::track_fx
