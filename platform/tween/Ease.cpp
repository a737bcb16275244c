/*
 * Turns a curve and a time fraction into an eased fraction, and maps curves to and from numbers,
 * names and script words. EvaluateEase clamps the time, answers both ends itself and hands the
 * rest to Evaluate, whose switch picks a formula or a family helper. The name functions share
 * kNames, where the index is the curve's number. A new curve therefore needs its enum value,
 * kEaseCount, its name and its case changed together.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace taleon {
namespace {

// The order must follow the enum. A missing name still compiles and leaves an empty entry at the
// end.
constexpr std::array<std::string_view, kEaseCount> kNames{
    "Unset",     "Linear",     "InSine",     "OutSine",      "InOutSine", "InQuad",     "OutQuad",
    "InOutQuad", "InCubic",    "OutCubic",   "InOutCubic",   "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint", "InExpo",       "OutExpo",   "InOutExpo",  "InCirc",
    "OutCirc",   "InOutCirc",  "InElastic",  "OutElastic",   "InOutElastic", "InBack",  "OutBack",
    "InOutBack", "InBounce",   "OutBounce",  "InOutBounce",  "Flash",     "InFlash",    "OutFlash",
    "InOutFlash",
};

constexpr double kPi = std::numbers::pi;

// The curves are computed in double so that the float result is the nearest
// float to the formula's value.
// t^n by repeated products (std::pow is several times slower for these).
double Power(double t, int n) {
    double r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}
double InPower(double t, int n) { return Power(t, n); }
// InPower turned half a circle: time and value are both reversed, so t = 0.25 with n = 2 gives 1 -
// 0.75^2 = 0.4375.
double OutPower(double t, int n) { return 1 - Power(1 - t, n); }
double InOutPower(double t, int n) {
    // (2t)^n / 2 below the middle, its mirror image above.
    return t < 0.5 ? Power(2 * t, n) / 2 : 1 - Power(-2 * t + 2, n) / 2;
}

// Four parabolas of equal steepness, each shifted to its own lowest point and lifted to 0, 0.75,
// 0.9375 and 0.984375. They meet at 1: at t = 2 / d the second arc gives 0.25 + 0.75. Changing one
// constant alone opens a jump at a join.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double Elastic(double t, bool in) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The quarter-period shift puts the sine at -1 where the power is 1, so the out form starts on
    // 0 and the in form ends on 1. At the opposite end a remainder of up to 2^-10 is left, which
    // the early returns remove.
    const double p = kElasticPeriod, s = p / 4;
    if (in) {
        t -= 1;
        return -(std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / p));
    }
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

double InOutElastic(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double p = kElasticPeriod * 1.5, s = p / 4;
    // Time now runs from -1 to 1, and both halves give 0.5 at 0, so they join without a jump.
    t = 2 * t - 1;
    if (t < 0) return -0.5 * std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / p);
    return 0.5 * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

double Triangle(double t) {
    const double x = t * kFlashSegments;
    if (x >= kFlashSegments) return 1;  // the last segment rises and ends on 1
    const double segment = std::floor(x), u = x - segment;
    // Even segments rise and odd ones fall: t = 0.25 gives x = 1.25, segment 1, and so 0.75.
    return static_cast<int>(segment) % 2 == 0 ? u : 1 - u;
}

double Evaluate(Ease ease, double t) {
    constexpr double s = kBackOvershoot;
    switch (ease) {
        case Ease::Unset: return Evaluate(kDefaultEase, t);
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        // The exponential curves are pinned at both ends: the formula alone
        // misses 0 (or 1) by 2^-10.
        case Ease::InExpo: return t <= 0 ? 0 : std::pow(2, 10 * t - 10);
        case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
        // The root needs t within -1..1, which the clamp in EvaluateEase ensures; beyond it the
        // result would be NaN.
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
        case Ease::InElastic: return Elastic(t, true);
        case Ease::OutElastic: return Elastic(t, false);
        case Ease::InOutElastic: return InOutElastic(t);
        // Negative until t reaches s / (s + 1), about 0.63, which is the pull back before the
        // move.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const double u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the larger factor, about 2.595, keeps the dip
            // near 0.1: it is about 0.2 before halving.
            const double s2 = s * 1.525;
            if (t < 0.5) return (4 * t * t * ((s2 + 1) * 2 * t - s2)) / 2;
            const double u = 2 * t - 2;
            return (u * u * ((s2 + 1) * u + s2) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half runs a full bounce at double speed and half height: t = 0.25 gives (1 -
        // OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
        case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Flash: return Triangle(t);
        // Only the time is warped, not the height: t = 0.5 becomes 0.25, which Triangle turns into
        // 0.75.
        case Ease::InFlash: return Triangle(InPower(t, 2));
        case Ease::OutFlash: return Triangle(OutPower(t, 2));
        case Ease::InOutFlash: return Triangle(InOutPower(t, 2));
    }
    // Reached only by a value that has no case above; EvaluateEase has already turned such values
    // into Unset.
    return Evaluate(kDefaultEase, t);
}

}  // namespace

Ease EaseFromId(int32_t id) { return id >= 0 && id < kEaseCount ? static_cast<Ease>(id) : Ease::Unset; }

std::string_view EaseName(Ease ease) {
    const auto i = static_cast<int32_t>(ease);
    return i >= 0 && i < kEaseCount ? kNames[static_cast<size_t>(i)] : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

namespace {

// Separators are skipped in the word only, wherever they stand. The casts to unsigned char matter
// because std::tolower is undefined for negative values other than EOF.
bool SameWord(std::string_view name, std::string_view word) {
    size_t i = 0;
    for (const char c : word) {
        if (c == '-' || c == '_') continue;
        if (i >= name.size() || std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(c)))
            return false;
        ++i;
    }
    // Rejects a word that ends early: "in-out" matches only five of the nine letters of
    // "InOutQuad".
    return i == name.size();
}

}  // namespace

std::optional<Ease> EaseFromWord(std::string_view word) {
    // Starts at 1 to pass over Unset, which EaseFromName does accept.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (SameWord(kNames[i], word)) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string EaseWord(Ease ease) {
    std::string out;
    for (const char c : EaseName(ease)) {
        // A dash goes before each capital except the first, so the result has no leading dash.
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += '-';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

float EvaluateEase(Ease ease, float t) {
    // NaN fails both comparisons of std::clamp's contract; treat it as 0.
    const double x = std::isnan(t) ? 0.0 : std::clamp(static_cast<double>(t), 0.0, 1.0);
    // Pin the ends: every curve starts exactly on the start value and ends
    // exactly on the end value, whatever the rounding of its formula.
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // The trip through EaseFromId gives an enum value outside the known range the default curve.
    // The result is not clamped, so overshoot survives.
    return static_cast<float>(Evaluate(EaseFromId(static_cast<int32_t>(ease)), x));
}

}  // namespace taleon
