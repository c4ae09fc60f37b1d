#include "engine/maths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Each function reduces its argument exactly (or nearly: Cody-Waite splits of π/2 and ln 2), then
// sums a short Taylor series whose first omitted term is below 1e-19 of the result. Only +, -, *,
// / and sqrt are used, in a fixed order, and the build forbids fused multiply-adds, so each step
// rounds the same way on every IEEE machine.

namespace engine::maths {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// π/2 in three parts: the first two have 33 significant bits, so k times them is exact for k < 2^20.
constexpr double kPio2Hi = 0x1.921fb544p+0;
constexpr double kPio2Mid = 0x1.0b4611a6p-34;
constexpr double kPio2Lo = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2 = 0x1.921fb54442d18p+0;     // π/2 rounded
constexpr double kPio2Tail = 6.123233995736766e-17; // π/2 minus kPio2
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiTail = 1.2246467991473532e-16;
// ln 2 in two parts; the first has 32 significant bits.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 1.9082149292705877e-10;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

constexpr double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

// Series coefficients, highest power first, worked out by the compiler: c[i] multiplies x^(first - step·i).
template <int N>
struct Series {
    double c[N];
};
// sin: x^17/17! ... -x^3/3!   cos: -x^18/18! ... -x^2/2!   exp: x^14/14! ... x/1!
constexpr Series<8> kSin = [] {
    Series<8> s{};
    for (int i = 0, n = 17; i < 8; ++i, n -= 2) s.c[i] = (((n - 1) / 2) % 2 ? -1.0 : 1.0) / Factorial(n);
    return s;
}();
constexpr Series<9> kCos = [] {
    Series<9> s{};
    for (int i = 0, n = 18; i < 9; ++i, n -= 2) s.c[i] = ((n / 2) % 2 ? -1.0 : 1.0) / Factorial(n);
    return s;
}();
constexpr Series<14> kExp = [] {
    Series<14> s{};
    for (int i = 0, n = 14; i < 14; ++i, --n) s.c[i] = 1.0 / Factorial(n);
    return s;
}();
// atan: -x^27/27 ... -x^3/3   atanh (for log): x^25/25 ... x^3/3
constexpr Series<13> kAtan = [] {
    Series<13> s{};
    for (int i = 0, n = 27; i < 13; ++i, n -= 2) s.c[i] = (((n - 1) / 2) % 2 ? -1.0 : 1.0) / n;
    return s;
}();
constexpr Series<12> kAtanh = [] {
    Series<12> s{};
    for (int i = 0, n = 25; i < 12; ++i, n -= 2) s.c[i] = 1.0 / n;
    return s;
}();

template <int N>
double Horner(const Series<N>& s, double x) {
    double p = 0.0;
    for (double c : s.c) p = p * x + c;
    return p;
}

// sin r and cos r for |r| <= π/4 (plus the reduction's slack).
double SinKernel(double r) {
    const double r2 = r * r;
    return r + r * r2 * Horner(kSin, r2);
}

double CosKernel(double r) { return 1.0 + r * r * Horner(kCos, r * r); }

// x = k·π/2 + r with |r| <= π/4; returns r and the quadrant k mod 4.
double ReduceQuarterTurns(double x, int* quadrant) {
    const double k = std::round(x * kTwoOverPi);
    *quadrant = static_cast<int>(static_cast<int64_t>(std::fmod(k, 4.0) + 4.0) & 3);
    return ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
}

// e^r for |r| <= ln 2 / 2.
double ExpKernel(double r) { return 1.0 + r * Horner(kExp, r); }

double PowerOfTwo(int k) {  // k in [-1022, 1023]
    const uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// v × 2^k with a single rounding, also where the result is subnormal.
double Scale2(double v, int k) {
    if (k > 1023) return k > 2046 ? v * kInf : v * PowerOfTwo(1023) * PowerOfTwo(k - 1023);
    if (k < -1022) return k < -1128 ? v * 0.0 : (v * PowerOfTwo(k + 106)) * PowerOfTwo(-106);
    return v * PowerOfTwo(k);
}

// atan for 0 <= a <= 1: two argument halvings bring it below tan(π/16), then the series.
double AtanUnit(double a) {
    for (int i = 0; i < 2; ++i) a = a / (1.0 + std::sqrt(1.0 + a * a));
    const double a2 = a * a;
    return 4.0 * (a + a * a2 * Horner(kAtan, a2));
}

// log m for m in [√½, √2): 2·atanh((m-1)/(m+1)).
double LogKernel(double m) {
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    return 2.0 * s + 2.0 * s * s2 * Horner(kAtanh, s2);
}

// x = m × 2^e with m in [√½, √2); x finite and positive.
double SplitForLog(double x, int* e) {
    double m = std::frexp(x, e);
    if (m < kSqrtHalf) {
        m *= 2.0;
        --*e;
    }
    return m;
}

// Log and Log2 of NaN, negatives, zero and infinity.
double LogOfEdge(double x) {
    if (std::isnan(x) || x < 0) return kNaN;
    return x == 0 ? -kInf : x;
}

double PowInteger(double b, uint64_t n) {
    double r = 1.0;
    for (; n; n >>= 1) {
        if (n & 1) r *= b;
        b *= b;
    }
    return r;
}

bool IsOddInteger(double y) { return std::trunc(y) == y && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0.0; }

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < 0x1p-26) return x;  // the cubic term is below half an ulp; keeps -0 as -0
    int q = 0;
    const double r = ReduceQuarterTurns(x, &q);
    switch (q) {
        case 0: return SinKernel(r);
        case 1: return CosKernel(r);
        case 2: return -SinKernel(r);
        default: return -CosKernel(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    int q = 0;
    const double r = ReduceQuarterTurns(x, &q);
    switch (q) {
        case 0: return CosKernel(r);
        case 1: return -SinKernel(r);
        case 2: return -CosKernel(r);
        default: return SinKernel(r);
    }
}

double Tan(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < 0x1p-26) return x;
    int q = 0;
    const double r = ReduceQuarterTurns(x, &q);
    const double s = SinKernel(r), c = CosKernel(r);
    return q % 2 == 0 ? s / c : -c / s;
}

double Atan(double x) {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    const double r = a <= 1.0 ? AtanUnit(a) : (kPio2 - AtanUnit(1.0 / a)) + kPio2Tail;
    return std::copysign(r, x);
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0) return (x > 0 || (x == 0 && !std::signbit(x))) ? y : std::copysign(kPi, y);
    if (x == 0) return std::copysign(kPio2, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(x > 0 ? kPio2 / 2 : kPio2 * 1.5, y);
        return x > 0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
    }
    if (std::isinf(y)) return std::copysign(kPio2, y);
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a = ay <= ax ? AtanUnit(ay / ax) : (kPio2 - AtanUnit(ax / ay)) + kPio2Tail;
    if (x < 0) a = (kPi - a) + kPiTail;
    return std::copysign(a, y);
}

double Asin(double x) {
    if (!(std::fabs(x) <= 1.0)) return kNaN;
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (!(std::fabs(x) <= 1.0)) return kNaN;
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    const double k = std::round(x * kInvLn2);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    return Scale2(ExpKernel(r), static_cast<int>(k));
}

double Exp2(double x) {
    if (std::isnan(x)) return x;
    if (x >= 1024.0) return kInf;
    if (x < -1080.0) return 0.0;
    const double k = std::round(x);
    const double f = x - k;  // exact
    return Scale2(ExpKernel(f * kLn2Hi + f * kLn2Lo), static_cast<int>(k));
}

double Log(double x) {
    if (!(x > 0) || std::isinf(x)) return LogOfEdge(x);
    int e = 0;
    const double m = SplitForLog(x, &e);
    return e * kLn2Hi + (e * kLn2Lo + LogKernel(m));
}

double Log2(double x) {
    if (!(x > 0) || std::isinf(x)) return LogOfEdge(x);
    int e = 0;
    const double m = SplitForLog(x, &e);
    return e + LogKernel(m) * kInvLn2;  // exact at powers of two
}

double Pow(double x, double y) {
    if (y == 0 || x == 1) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool yInteger = std::trunc(y) == y;
    const bool negate = x < 0 && IsOddInteger(y);
    if (x < 0 && !yInteger) return kNaN;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1) return 1.0;
        return (ax > 1) == (y > 0) ? kInf : 0.0;
    }
    if (ax == 0 || std::isinf(ax)) {
        const bool big = (ax == 0) == (y < 0);
        return std::copysign(big ? kInf : 0.0, negate ? -1.0 : 1.0);
    }
    double r;
    if (yInteger && std::fabs(y) <= 64) {
        r = PowInteger(ax, static_cast<uint64_t>(std::fabs(y)));
        if (y < 0) r = 1.0 / r;
    } else {
        r = Exp2(y * Log2(ax));
    }
    return negate ? -r : r;
}

double Cbrt(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double a = std::fabs(x);
    double c = Exp2(Log2(a) / 3.0);
    c = c - (c * c * c - a) / (3.0 * c * c);  // one Newton step
    return std::copysign(c, x);
}

glm::quat AngleAxis(float radians, const glm::vec3& axis) {
    const float half = radians * 0.5f;
    return glm::quat(Cos(half), axis * Sin(half));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    glm::quat z = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.f) {
        z = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.f - std::numeric_limits<float>::epsilon())
        return glm::quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t), glm::mix(a.z, z.z, t));
    const float angle = Acos(cosTheta);
    return (Sin((1.f - t) * angle) * a + Sin(t * angle) * z) / Sin(angle);
}

float Angle(const glm::quat& q) {
    constexpr float kCosHalf = 0.877582561890372716130286068203503191f;  // cos(1/2)
    if (std::fabs(q.w) > kCosHalf) return Asin(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z)) * 2.f;
    return Acos(q.w) * 2.f;
}

glm::mat4 Rotate(const glm::mat4& m, float radians, const glm::vec3& v) {
    const float c = Cos(radians), s = Sin(radians);
    const glm::vec3 axis = glm::normalize(v);
    const glm::vec3 temp = (1.f - c) * axis;
    glm::mat4 r(1.f);
    r[0][0] = c + temp[0] * axis[0];
    r[0][1] = temp[0] * axis[1] + s * axis[2];
    r[0][2] = temp[0] * axis[2] - s * axis[1];
    r[1][0] = temp[1] * axis[0] - s * axis[2];
    r[1][1] = c + temp[1] * axis[1];
    r[1][2] = temp[1] * axis[2] + s * axis[0];
    r[2][0] = temp[2] * axis[0] + s * axis[1];
    r[2][1] = temp[2] * axis[1] - s * axis[0];
    r[2][2] = c + temp[2] * axis[2];
    glm::mat4 out;
    out[0] = m[0] * r[0][0] + m[1] * r[0][1] + m[2] * r[0][2];
    out[1] = m[0] * r[1][0] + m[1] * r[1][1] + m[2] * r[1][2];
    out[2] = m[0] * r[2][0] + m[1] * r[2][1] + m[2] * r[2][2];
    out[3] = m[3];
    return out;
}

glm::mat4 Perspective(float fovy, float aspect, float zNear, float zFar) {
    const float t = Tan(fovy / 2.f);
    glm::mat4 r(0.f);
    r[0][0] = 1.f / (aspect * t);
    r[1][1] = 1.f / t;
    r[2][2] = -(zFar + zNear) / (zFar - zNear);
    r[2][3] = -1.f;
    r[3][2] = -(2.f * zFar * zNear) / (zFar - zNear);
    return r;
}

}  // namespace engine::maths
