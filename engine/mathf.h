#pragma once
// Scalar and vector helpers with the exact semantics the game's rules assume (clamped lerps,
// angle wrapping in degrees, Sign(0) == 1). Header-only: they are called every physics step.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/maths.h"

namespace engine::mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The smallest positive float (a denormal), as the game's engine defines its epsilon.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

inline float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
inline int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
inline float InverseLerp(float a, float b, float value) { return a != b ? Clamp01((value - a) / (b - a)) : 0.0f; }

// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// t wrapped into [0, length).
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// t bounced between 0 and length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

// Hermite ease between from and to, t clamped.
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Vectors and rotations.

inline glm::vec3 Vec3LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
inline glm::vec3 Vec3Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return Vec3LerpUnclamped(a, b, Clamp01(t)); }

inline glm::vec3 Vec3MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    glm::vec3 d = target - current;
    float len2 = glm::dot(d, d);
    if (len2 == 0.0f || (maxDistance >= 0.0f && len2 <= maxDistance * maxDistance)) return target;
    return current + d / std::sqrt(len2) * maxDistance;
}

// Spherical interpolation along the shorter arc, t clamped to 0..1; the result is normalised.
inline glm::quat QuatSlerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(maths::Slerp(a, b, Clamp01(t)));
}
inline glm::quat QuatSlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(maths::Slerp(a, b, t));
}

// Angle in degrees between two rotations.
inline float QuatAngle(const glm::quat& a, const glm::quat& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : maths::Acos(d) * 2.0f * kRad2Deg;
}

// Turns from one rotation toward another by at most maxDegrees.
inline glm::quat QuatRotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = QuatAngle(from, to);
    if (angle == 0.0f) return to;
    return QuatSlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine::Mathf
