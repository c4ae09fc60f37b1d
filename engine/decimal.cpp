#include "engine/decimal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace engine::decimal {

namespace {

template <class T>
struct Traits;
template <>
struct Traits<double> {
    using Bits = uint64_t;
    static constexpr int kMantissaBits = 52;
    static constexpr int kMinExponent = -1074;  // 2^kMinExponent is the smallest subnormal
    static constexpr int kMaxScientific = 308;  // 10^308 <= max < 10^309
    static constexpr int kMinScientific = -324; // below 10^-324 everything reads as zero
};
template <>
struct Traits<float> {
    using Bits = uint32_t;
    static constexpr int kMantissaBits = 23;
    static constexpr int kMinExponent = -149;
    static constexpr int kMaxScientific = 38;
    static constexpr int kMinScientific = -46;
};

template <class T>
typename Traits<T>::Bits BitsOf(T v) {
    typename Traits<T>::Bits b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

template <class T>
T FromBits(typename Traits<T>::Bits b) {
    T v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// |v| = m × 2^e; the gap below v is half the gap above at the bottom of a binade.
struct Binary {
    uint64_t m = 0;
    int e = 0;
    bool narrowBelow = false;
};

template <class T>
Binary Decompose(T v) {
    using Tr = Traits<T>;
    const auto bits = BitsOf(v);
    const uint64_t mantissa = bits & ((typename Tr::Bits(1) << Tr::kMantissaBits) - 1);
    const int biased = static_cast<int>((bits >> Tr::kMantissaBits) & ((1u << (sizeof(T) * 8 - 1 - Tr::kMantissaBits)) - 1));
    if (biased == 0) return {mantissa, Tr::kMinExponent, false};
    return {mantissa | (uint64_t(1) << Tr::kMantissaBits), biased + Tr::kMinExponent - 1, mantissa == 0 && biased > 1};
}

// An unsigned integer in base 10^9, least significant limb first.
class Big {
public:
    explicit Big(uint64_t v) {
        while (v) {
            m_limbs.push_back(static_cast<uint32_t>(v % kBase));
            v /= kBase;
        }
    }
    void Multiply(uint32_t k) {
        uint64_t carry = 0;
        for (uint32_t& limb : m_limbs) {
            uint64_t p = uint64_t(limb) * k + carry;
            limb = static_cast<uint32_t>(p % kBase);
            carry = p / kBase;
        }
        while (carry) {
            m_limbs.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    void MultiplyPow2(int n) {
        for (; n >= 29; n -= 29) Multiply(1u << 29);
        if (n > 0) Multiply(1u << n);
    }
    void MultiplyPow5(int n) {
        static constexpr uint32_t kPow5[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625};
        for (; n >= 13; n -= 13) Multiply(1220703125u);  // 5^13
        if (n > 0) Multiply(kPow5[n]);
    }
    std::string ToString() const {
        if (m_limbs.empty()) return "";
        std::string s = std::to_string(m_limbs.back());
        for (size_t i = m_limbs.size() - 1; i-- > 0;) {
            std::string part = std::to_string(m_limbs[i]);
            s.append(9 - part.size(), '0').append(part);
        }
        return s;
    }

private:
    static constexpr uint64_t kBase = 1000000000;
    std::vector<uint32_t> m_limbs;
};

// m × 2^e exactly: an integer times 2^e, or m × 5^-e over 10^-e.
Decimal ExactOf(uint64_t m, int e) {
    Big b(m);
    if (e >= 0) {
        b.MultiplyPow2(e);
        return {b.ToString(), 0};
    }
    b.MultiplyPow5(-e);
    return {b.ToString(), e};
}

void StripTrailingZeros(Decimal& d) {
    size_t end = d.digits.find_last_not_of('0');
    if (end == std::string::npos) {
        d = {};
        return;
    }
    d.exponent += static_cast<int>(d.digits.size() - end - 1);
    d.digits.resize(end + 1);
}

// Adds one unit at position `at` of a digit string, carrying left; the string must have room.
void AddUnit(std::string& s, size_t at) {
    for (size_t i = at + 1; i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

template <class T>
Decimal ShortestOf(T value) {
    if (value == 0) return {};
    const Binary b = Decompose(value);
    // The values that read back as `value` lie between the midpoints to its neighbours; all three
    // are whole multiples of 2^(e-2).
    const int e2 = b.e - 2;
    Decimal lo = ExactOf(4 * b.m - (b.narrowBelow ? 1 : 2), e2), v = ExactOf(4 * b.m, e2), hi = ExactOf(4 * b.m + 2, e2);
    const size_t len = hi.digits.size() + 1;  // a leading zero leaves room for a carry
    auto pad = [len](std::string& s) { s.insert(0, len - s.size(), '0'); };
    pad(lo.digits), pad(v.digits), pad(hi.digits);
    const bool even = b.m % 2 == 0;  // an exact midpoint reads back as the neighbour with the even mantissa
    auto inside = [&](const std::string& x) {
        int a = x.compare(lo.digits), c = x.compare(hi.digits);
        return (a > 0 && c < 0) || (even && (a == 0 || c == 0));
    };
    // Zero as many trailing digits as possible: the multiples of 10^t just below and above v.
    for (size_t t = len - 1;; --t) {
        std::string down = v.digits;
        std::fill(down.end() - static_cast<std::ptrdiff_t>(t), down.end(), '0');
        std::string up = down;
        AddUnit(up, len - 1 - t);
        const bool downIn = inside(down), upIn = inside(up);
        if (downIn || upIn) {
            bool pickUp = upIn && !downIn;
            if (downIn && upIn && t > 0) {
                std::string tail = v.digits.substr(len - t), half = "5" + std::string(t - 1, '0');
                int c = tail.compare(half);
                pickUp = c > 0 || (c == 0 && (down[len - 1 - t] - '0') % 2 == 1);
            }
            Decimal out{pickUp ? up : down, v.exponent};
            out.digits.erase(0, out.digits.find_first_not_of('0'));
            StripTrailingZeros(out);
            return out;
        }
        if (t == 0) break;
    }
    StripTrailingZeros(v);  // not reached: v itself is always inside
    return v;
}

// -1, 0 or 1 as a is below, equal to or above b; both without leading zeros.
int Compare(Decimal a, Decimal b) {
    StripTrailingZeros(a);
    StripTrailingZeros(b);
    if (a.digits.empty() || b.digits.empty()) return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
    const long sa = static_cast<long>(a.digits.size()) + a.exponent, sb = static_cast<long>(b.digits.size()) + b.exponent;
    if (sa != sb) return sa < sb ? -1 : 1;
    size_t n = std::max(a.digits.size(), b.digits.size());
    a.digits.resize(n, '0');
    b.digits.resize(n, '0');
    int c = a.digits.compare(b.digits);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct ParsedText {
    bool negative = false;
    Decimal value;  // no leading or trailing zeros; empty digits for zero
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<ParsedText> Scan(std::string_view s) {
    ParsedText out;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
    bool any = false;
    long exponent = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, any = true) out.value.digits.push_back(s[i]);
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i, any = true) {
            out.value.digits.push_back(s[i]);
            --exponent;
        }
    }
    if (!any) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
        if (i >= s.size() || !IsDigit(s[i])) return std::nullopt;
        long e = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i) e = std::min(e * 10 + (s[i] - '0'), 100000000L);
        exponent += minus ? -e : e;
    }
    if (i != s.size()) return std::nullopt;
    std::string& d = out.value.digits;
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    // Far beyond any float's range either way; clamped so the arithmetic below cannot overflow.
    out.value.exponent = static_cast<int>(std::clamp(exponent, -100000000L, 100000000L));
    StripTrailingZeros(out.value);
    return out;
}

// A first guess within a few units in the last place; Parse corrects it exactly.
double Approximate(const Decimal& d) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const size_t used = std::min<size_t>(19, d.digits.size());
    uint64_t head = 0;
    for (size_t i = 0; i < used; ++i) head = head * 10 + static_cast<uint64_t>(d.digits[i] - '0');
    long scale = d.exponent + static_cast<long>(d.digits.size() - used);
    double a = static_cast<double>(head);
    for (; scale > 22 && a < 1e300; scale -= 22) a *= 1e22;
    for (; scale < -22 && a > 0; scale += 22) a /= 1e22;
    if (scale > 22) return std::numeric_limits<double>::max();
    if (scale < -22) return 0;
    return scale >= 0 ? a * kPow10[scale] : a / kPow10[-scale];
}

template <class T>
std::optional<T> Parse(std::string_view text) {
    using Tr = Traits<T>;
    auto scanned = Scan(text);
    if (!scanned) return std::nullopt;
    const Decimal& x = scanned->value;
    const T sign = scanned->negative ? T(-1) : T(1);
    if (x.digits.empty()) return sign * T(0);
    const long sci = static_cast<long>(x.digits.size()) + x.exponent - 1;  // 10^sci <= x < 10^(sci+1)
    if (sci > Tr::kMaxScientific || sci < Tr::kMinScientific) return std::nullopt;

    using Bits = typename Tr::Bits;
    const Bits maxBits = BitsOf(std::numeric_limits<T>::max());
    T guess = static_cast<T>(std::min(Approximate(x), static_cast<double>(std::numeric_limits<T>::max())));
    Bits bits = std::clamp<Bits>(BitsOf(guess), 1, maxBits);
    // Step to the neighbour until x lies between the midpoints around the candidate.
    for (;;) {
        const Binary b = Decompose(FromBits<T>(bits));
        const bool odd = b.m % 2 == 1;
        int above = Compare(x, ExactOf(2 * b.m + 1, b.e - 1));
        if (above > 0 || (above == 0 && odd)) {
            if (bits == maxBits) return std::nullopt;
            ++bits;
            continue;
        }
        int below = Compare(x, b.narrowBelow ? ExactOf(4 * b.m - 1, b.e - 2) : ExactOf(2 * b.m - 1, b.e - 1));
        if (below < 0 || (below == 0 && odd)) {
            if (bits == 1) return std::nullopt;  // nearer zero than the smallest subnormal
            --bits;
            continue;
        }
        return sign * FromBits<T>(bits);
    }
}

}  // namespace

Decimal Exact(double value) {
    Binary b = Decompose(value);
    return ExactOf(b.m, b.e);
}
Decimal Exact(float value) {
    Binary b = Decompose(value);
    return ExactOf(b.m, b.e);
}

Decimal Shortest(double value) { return ShortestOf(value); }
Decimal Shortest(float value) { return ShortestOf(value); }

std::string Fixed(double value, int decimals) {
    Decimal d = Exact(value);
    std::string s = d.digits;
    int frac = 0;  // digits of s after the point
    if (d.exponent >= 0) s.append(static_cast<size_t>(d.exponent), '0');
    else frac = -d.exponent;
    if (frac > decimals) {
        const size_t drop = static_cast<size_t>(frac - decimals);
        if (s.size() < drop + 1) s.insert(0, drop + 1 - s.size(), '0');
        const bool up = s[s.size() - drop] >= '5';  // the first dropped digit decides; an exact half goes up
        s.resize(s.size() - drop);
        if (up) AddUnit(s, s.size() - 1);
        frac = decimals;
    }
    s.append(static_cast<size_t>(decimals - frac), '0');
    const size_t minDigits = static_cast<size_t>(decimals) + 1;
    if (s.size() < minDigits) s.insert(0, minDigits - s.size(), '0');
    size_t lead = std::min(s.find_first_not_of('0'), s.size() - minDigits);
    s.erase(0, lead);
    if (decimals > 0) s.insert(s.size() - static_cast<size_t>(decimals), ".");
    return s;
}

std::optional<double> ParseDouble(std::string_view text) { return Parse<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return Parse<float>(text); }

}  // namespace engine::decimal
