#pragma once
// Transform tweens. Each takes the transform as its target (so KillByTarget(transform) stops it)
// and ends with the transform's object: once the object is destroyed the tween dies quietly.
// Single-axis moves change only their axis, so other tweens may drive the other axes meanwhile.
#include "engine/tween.h"

namespace engine {

class Transform;

Tween DoMove(Transform* t, glm::vec3 to, float duration);
Tween DoMoveX(Transform* t, float to, float duration);
Tween DoMoveY(Transform* t, float to, float duration);
Tween DoMoveZ(Transform* t, float to, float duration);
Tween DoLocalMove(Transform* t, glm::vec3 to, float duration);
Tween DoLocalMoveX(Transform* t, float to, float duration);
Tween DoLocalMoveY(Transform* t, float to, float duration);
Tween DoLocalMoveZ(Transform* t, float to, float duration);

// Euler angles in degrees (world or local), interpolated per axis; FastBeyond360 for full spins.
Tween DoRotate(Transform* t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween DoLocalRotate(Transform* t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
// Slerped rotations.
Tween DoRotateQuaternion(Transform* t, glm::quat to, float duration);
Tween DoLocalRotateQuaternion(Transform* t, glm::quat to, float duration);

// Local scale, uniform or per axis.
Tween DoScale(Transform* t, float to, float duration);
Tween DoScale(Transform* t, glm::vec3 to, float duration);
Tween DoScaleX(Transform* t, float to, float duration);
Tween DoScaleY(Transform* t, float to, float duration);
Tween DoScaleZ(Transform* t, float to, float duration);

}  // namespace engine
