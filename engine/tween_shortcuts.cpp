/*
 * Builds tweens for a transform's position, rotation and scale by pairing its getters and setters
 * and handing them to the global TweenManager. Whole drives a full vector and Axis a single
 * component, while rotations go to ToEuler or ToQuat directly. Each result passes through Bind,
 * which sets the target and the link to the object's life. The tween is already in the manager's
 * list when it is returned, so a caller may ignore the handle.
 */
#include "engine/tween_shortcuts.h"

#include "engine/object.h"

namespace engine {

namespace {

// The lambdas below hold a raw Transform pointer. The link is what stops them: ValueTween tests it
// before calling the getter or setter. A transform without a game object gets no link, so its
// tween must be killed before the transform goes away.
Tween Bind(Tween tween, Transform* t) {
    tween.SetTarget(t);
    if (t && t->gameObject()) tween.SetLink(t->gameObject()->AliveFlag());
    return tween;
}

using Vec3Get = glm::vec3 (Transform::*)() const;
using Vec3Set = void (Transform::*)(glm::vec3);

Tween Whole(Transform* t, Vec3Get get, Vec3Set set, glm::vec3 to, float duration) {
    return Bind(TweenManager::Get().ToVec3([t, get] { return (t->*get)(); }, [t, set](glm::vec3 v) { (t->*set)(v); },
                                           to, duration),
                t);
}

// One component of a vector property; the others are read back at every step.
Tween Axis(Transform* t, Vec3Get get, Vec3Set set, int axis, float to, float duration) {
    // Only the one component is captured as the start value and interpolated, as a plain float.
    return Bind(TweenManager::Get().ToFloat([t, get, axis] { return (t->*get)()[axis]; },
                                            [t, get, set, axis](float v) {
                                                // Read afresh at each step, not remembered from the
                                                // start: if another tween has moved y to 4 while
                                                // this one brings x to 3, the vector written has x =
                                                // 3 and y = 4.
                                                glm::vec3 p = (t->*get)();
                                                p[axis] = v;
                                                (t->*set)(p);
                                            },
                                            to, duration),
                t);
}

}  // namespace

Tween DOMove(Transform* t, glm::vec3 to, float d) { return Whole(t, &Transform::position, &Transform::SetPosition, to, d); }
// The axis numbers 0, 1 and 2 index x, y and z of the vector.
Tween DOMoveX(Transform* t, float to, float d) { return Axis(t, &Transform::position, &Transform::SetPosition, 0, to, d); }
Tween DOMoveY(Transform* t, float to, float d) { return Axis(t, &Transform::position, &Transform::SetPosition, 1, to, d); }
Tween DOMoveZ(Transform* t, float to, float d) { return Axis(t, &Transform::position, &Transform::SetPosition, 2, to, d); }
Tween DOLocalMove(Transform* t, glm::vec3 to, float d) {
    return Whole(t, &Transform::localPosition, &Transform::SetLocalPosition, to, d);
}
Tween DOLocalMoveX(Transform* t, float to, float d) {
    return Axis(t, &Transform::localPosition, &Transform::SetLocalPosition, 0, to, d);
}
Tween DOLocalMoveY(Transform* t, float to, float d) {
    return Axis(t, &Transform::localPosition, &Transform::SetLocalPosition, 1, to, d);
}
Tween DOLocalMoveZ(Transform* t, float to, float d) {
    return Axis(t, &Transform::localPosition, &Transform::SetLocalPosition, 2, to, d);
}

// Uses ToEuler and not Whole, so that Fast mode turns the short way, 20 degrees from 350 to 10.
// The angles are read only at capture, so it does no harm if the transform reports them in another
// form than they were set.
Tween DORotate(Transform* t, glm::vec3 euler, float d, RotateMode mode) {
    return Bind(TweenManager::Get().ToEuler([t] { return t->eulerAngles(); }, [t](glm::vec3 v) { t->SetEulerAngles(v); },
                                            euler, d, mode),
                t);
}
Tween DOLocalRotate(Transform* t, glm::vec3 euler, float d, RotateMode mode) {
    return Bind(TweenManager::Get().ToEuler([t] { return t->localEulerAngles(); },
                                            [t](glm::vec3 v) { t->SetLocalEulerAngles(v); }, euler, d, mode),
                t);
}
// Interpolates the rotation as a whole with Slerp, so the three Euler angles do not move
// independently as they do in DORotate.
Tween DORotateQuaternion(Transform* t, glm::quat to, float d) {
    return Bind(TweenManager::Get().ToQuat([t] { return t->rotation(); }, [t](glm::quat q) { t->SetRotation(q); }, to, d),
                t);
}
Tween DOLocalRotateQuaternion(Transform* t, glm::quat to, float d) {
    return Bind(TweenManager::Get().ToQuat([t] { return t->localRotation(); },
                                           [t](glm::quat q) { t->SetLocalRotation(q); }, to, d),
                t);
}

// Each axis runs from its own current scale to the same value, so (1, 2, 3) scaled to 2 ends as
// (2, 2, 2).
Tween DOScale(Transform* t, float to, float d) { return DOScale(t, glm::vec3(to), d); }
Tween DOScale(Transform* t, glm::vec3 to, float d) {
    return Whole(t, &Transform::localScale, &Transform::SetLocalScale, to, d);
}
Tween DOScaleX(Transform* t, float to, float d) { return Axis(t, &Transform::localScale, &Transform::SetLocalScale, 0, to, d); }
Tween DOScaleY(Transform* t, float to, float d) { return Axis(t, &Transform::localScale, &Transform::SetLocalScale, 1, to, d); }
Tween DOScaleZ(Transform* t, float to, float d) { return Axis(t, &Transform::localScale, &Transform::SetLocalScale, 2, to, d); }

}  // namespace engine
