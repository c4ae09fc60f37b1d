#pragma once
// A short shake of the camera around its rest position (the fever's rush). The run follow also
// writes the camera's local position, so the two fight while a shake lasts; the reset a little
// after the shake puts the camera back at rest and the follow eases it to its height from there.
#include <glm/glm.hpp>

#include "engine/object.h"

namespace game {

class CameraShake : public engine::ComponentT<CameraShake> {
public:
    engine::Ptr<engine::Transform> camTransform;
    float shakeDuration = 0;  // seconds of shake left
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.f;
    glm::vec3 originalPos{0.f};

    // The reset lands this long after the shake's own time runs out.
    static constexpr float kResetMargin = 0.1f;
    static constexpr const char* kResetCall = "ResetShake";

    void Awake() override;
    void Update() override;

    void shakeTheCamera(float duration, float amount);
    void ResetShake();
};

}  // namespace game
