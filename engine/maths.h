#pragma once
// The game's transcendental functions, written out in plain double arithmetic so that a seeded run
// gives the same result on every platform: the C libraries under the desktop and the browser
// builds (glibc, musl) may differ in the last bit of sin, pow or atan2, and one bit is enough for
// a runner to touch a gate one physics step earlier. Accurate to about an ulp of a double, far
// below float precision; the float overloads round that once.
//
// Engine and game code call these instead of std::sin & co (a test keeps it so); sqrt, fabs,
// floor, ceil, trunc, round, fmod and ldexp stay with the standard library, whose results are
// exact by definition. The quaternion helpers replace the GLM functions that call the C library.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::maths {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Asin(double x);  // [-π/2, π/2]; NaN outside [-1, 1]
double Acos(double x);  // [0, π]; NaN outside [-1, 1]
double Atan(double x);
double Atan2(double y, double x);
double Exp(double x);
double Exp2(double x);
double Log(double x);   // -inf at 0, NaN below
double Log2(double x);
double Pow(double x, double y);
double Cbrt(double x);

inline float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
inline float Tan(float x) { return static_cast<float>(Tan(static_cast<double>(x))); }
inline float Asin(float x) { return static_cast<float>(Asin(static_cast<double>(x))); }
inline float Acos(float x) { return static_cast<float>(Acos(static_cast<double>(x))); }
inline float Atan(float x) { return static_cast<float>(Atan(static_cast<double>(x))); }
inline float Atan2(float y, float x) { return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x))); }
inline float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
inline float Exp2(float x) { return static_cast<float>(Exp2(static_cast<double>(x))); }
inline float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
inline float Log2(float x) { return static_cast<float>(Log2(static_cast<double>(x))); }
inline float Pow(float x, float y) { return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y))); }
inline float Cbrt(float x) { return static_cast<float>(Cbrt(static_cast<double>(x))); }

// glm::angleAxis: a rotation of `radians` about the unit `axis`.
glm::quat AngleAxis(float radians, const glm::vec3& axis);
// glm::slerp: along the shorter arc, linear when the two are almost the same; not normalised.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
// glm::angle: the rotation's angle in radians, [0, 2π).
float Angle(const glm::quat& q);
// glm::rotate(m, radians, axis): m times a rotation about `axis` (normalised here).
glm::mat4 Rotate(const glm::mat4& m, float radians, const glm::vec3& axis);
// glm::perspective (right-handed, depth -1..1).
glm::mat4 Perspective(float fovyRadians, float aspect, float zNear, float zFar);

}  // namespace engine::maths
