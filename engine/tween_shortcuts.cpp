/*
 * Builds tweens for a Transform's position, rotation and scale by giving TweenManager getters and
 * setters that hold the raw Transform pointer. Whole animates a full vector and Axis a single
 * component; Bind then makes the transform the tween's target and links it to its game object.
 * Through that link the manager notices that the object is gone before it calls the getter or
 * setter.
 */
#include "engine/tween_shortcuts.h"

#include "engine/object.h"

namespace engine {

namespace {

Tween Bind(Tween tween, Transform* t) {
    tween.SetTarget(t);
    // Without a game object there is no link, and the Transform must then outlive the tween.
    if (t && t->gameObject()) tween.SetLink(t->gameObject()->AliveFlag());
    return tween;
}

using Vec3Get = glm::vec3 (Transform::*)() const;
using Vec3Set = void (Transform::*)(glm::vec3);

// The member pointers let one body serve world position, local position and scale.
Tween Whole(Transform* t, Vec3Get get, Vec3Set set, glm::vec3 to, float duration) {
    return Bind(TweenManager::Get().ToVec3([t, get] { return (t->*get)(); }, [t, set](glm::vec3 v) { (t->*set)(v); },
                                           to, duration),
                t);
}

// One component of a vector property; the others are read back at every step.
Tween Axis(Transform* t, Vec3Get get, Vec3Set set, int axis, float to, float duration) {
    return Bind(TweenManager::Get().ToFloat([t, get, axis] { return (t->*get)()[axis]; },
                                            [t, get, set, axis](float v) {
                                                // Reading the vector afresh lets DoMoveX and DoMoveY
                                                // run together on one transform: each writes back
                                                // the other's latest value instead of a stale copy.
                                                glm::vec3 p = (t->*get)();
                                                p[axis] = v;
                                                (t->*set)(p);
                                            },
                                            to, duration),
                t);
}

}  // namespace

Tween DoMove(Transform* t, glm::vec3 to, float d) { return Whole(t, &Transform::position, &Transform::SetPosition, to, d); }
Tween DoMoveX(Transform* t, float to, float d) { return Axis(t, &Transform::position, &Transform::SetPosition, 0, to, d); }
Tween DoMoveY(Transform* t, float to, float d) { return Axis(t, &Transform::position, &Transform::SetPosition, 1, to, d); }
Tween DoMoveZ(Transform* t, float to, float d) { return Axis(t, &Transform::position, &Transform::SetPosition, 2, to, d); }
Tween DoLocalMove(Transform* t, glm::vec3 to, float d) {
    return Whole(t, &Transform::localPosition, &Transform::SetLocalPosition, to, d);
}
Tween DoLocalMoveX(Transform* t, float to, float d) {
    return Axis(t, &Transform::localPosition, &Transform::SetLocalPosition, 0, to, d);
}
Tween DoLocalMoveY(Transform* t, float to, float d) {
    return Axis(t, &Transform::localPosition, &Transform::SetLocalPosition, 1, to, d);
}
Tween DoLocalMoveZ(Transform* t, float to, float d) {
    return Axis(t, &Transform::localPosition, &Transform::SetLocalPosition, 2, to, d);
}

// Angles are blended per axis in degrees. In RotateMode::Fast a turn from 350 to 10 runs up to
// 370, so the setter can receive angles beyond 360.
Tween DoRotate(Transform* t, glm::vec3 euler, float d, RotateMode mode) {
    return Bind(TweenManager::Get().ToEuler([t] { return t->eulerAngles(); }, [t](glm::vec3 v) { t->SetEulerAngles(v); },
                                            euler, d, mode),
                t);
}
Tween DoLocalRotate(Transform* t, glm::vec3 euler, float d, RotateMode mode) {
    return Bind(TweenManager::Get().ToEuler([t] { return t->localEulerAngles(); },
                                            [t](glm::vec3 v) { t->SetLocalEulerAngles(v); }, euler, d, mode),
                t);
}
// Slerps between two orientations instead of blending three angles. The end is only an
// orientation, so extra full turns cannot be asked for.
Tween DoRotateQuaternion(Transform* t, glm::quat to, float d) {
    return Bind(TweenManager::Get().ToQuat([t] { return t->rotation(); }, [t](glm::quat q) { t->SetRotation(q); }, to, d),
                t);
}
Tween DoLocalRotateQuaternion(Transform* t, glm::quat to, float d) {
    return Bind(TweenManager::Get().ToQuat([t] { return t->localRotation(); },
                                           [t](glm::quat q) { t->SetLocalRotation(q); }, to, d),
                t);
}

// All three axes end at the same value, even from an uneven start: (1, 2, 3) scaled to 2 ends at
// (2, 2, 2).
Tween DoScale(Transform* t, float to, float d) { return DoScale(t, glm::vec3(to), d); }
Tween DoScale(Transform* t, glm::vec3 to, float d) {
    return Whole(t, &Transform::localScale, &Transform::SetLocalScale, to, d);
}
Tween DoScaleX(Transform* t, float to, float d) { return Axis(t, &Transform::localScale, &Transform::SetLocalScale, 0, to, d); }
Tween DoScaleY(Transform* t, float to, float d) { return Axis(t, &Transform::localScale, &Transform::SetLocalScale, 1, to, d); }
Tween DoScaleZ(Transform* t, float to, float d) { return Axis(t, &Transform::localScale, &Transform::SetLocalScale, 2, to, d); }

}  // namespace engine
