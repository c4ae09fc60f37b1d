#pragma once
// Transform tweens. Each takes the transform as its target (so KillByTarget(transform) stops it)
// and ends with the transform's object: once the object is destroyed the tween dies quietly.
// Single-axis moves change only their axis, so other tweens may drive the other axes meanwhile.
#include "engine/tween.h"

namespace engine {

class Transform;

Tween DOMove(Transform* t, glm::vec3 to, float duration);
Tween DOMoveX(Transform* t, float to, float duration);
Tween DOMoveY(Transform* t, float to, float duration);
Tween DOMoveZ(Transform* t, float to, float duration);
Tween DOLocalMove(Transform* t, glm::vec3 to, float duration);
Tween DOLocalMoveX(Transform* t, float to, float duration);
Tween DOLocalMoveY(Transform* t, float to, float duration);
Tween DOLocalMoveZ(Transform* t, float to, float duration);

// Euler angles in degrees (world or local), interpolated per axis; FastBeyond360 for full spins.
Tween DORotate(Transform* t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
// Slerped rotations.
Tween DORotateQuaternion(Transform* t, glm::quat to, float duration);
Tween DOLocalRotateQuaternion(Transform* t, glm::quat to, float duration);

// Local scale, uniform or per axis.
Tween DOScale(Transform* t, float to, float duration);
Tween DOScale(Transform* t, glm::vec3 to, float duration);
Tween DOScaleX(Transform* t, float to, float duration);
Tween DOScaleY(Transform* t, float to, float duration);
Tween DOScaleZ(Transform* t, float to, float duration);

}  // namespace engine
