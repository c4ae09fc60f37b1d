/*
 * Jitters the camera's local position around originalPos while shakeDuration runs down, then
 * restores it with a delayed call.
 */
#include "game/camera/camera_shake.h"

#include "engine/random.h"
#include "engine/scene.h"

namespace game {

void CameraShake::Awake() {
    if (!camTransform) camTransform = transform();
}

void CameraShake::Update() {
    if (shakeDuration <= 0 || !camTransform) return;
    camTransform->SetLocalPosition(originalPos + engine::Random::InsideUnitSphere() * shakeAmount);
    shakeDuration -= engine::Time::deltaTime() * decreaseFactor;
}

void CameraShake::shakeTheCamera(float duration, float amount) {
    shakeDuration = duration;
    shakeAmount = amount;
    // Update stops on a random offset, so this puts the camera back: a 0.5 s shake resets at 0.6
    // s.
    Invoke(kResetCall, duration + kResetMargin, [this] { ResetShake(); });
}

void CameraShake::ResetShake() {
    if (camTransform) camTransform->SetLocalPosition(originalPos);
}

}  // namespace game
