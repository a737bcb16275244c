#pragma once
// Ease curves of the tween layer. The numbers are part of the story data
// (an easing record stores the curve as a 32-bit number), so they never
// change.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taleon {

enum class Ease : int32_t {
    Unset = 0,  // no curve chosen: the layer's default curve (kDefaultEase)
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
};

inline constexpr int32_t kEaseCount = 36;

// The curve a tween uses when none is chosen (Unset, or a number outside
// 0..35 read from a game file): the usual default of tween layers, a quick
// start that settles gently.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Parameters of the curve families that have them (fixed: the story data
// only names the curve).
inline constexpr float kBackOvershoot = 1.70158f;  // InBack/OutBack: about 10% overshoot
inline constexpr float kElasticPeriod = 0.3f;      // In/OutElastic; InOutElastic uses 1.5 times it
// The Flash family is a triangle wave between the start (0) and the end (1)
// value in this many equal segments: up, down, up, down, up. An odd count
// makes it end on the end value. Flash runs it at constant speed; InFlash
// plays it on an InQuad time warp (the flashes speed up), OutFlash on OutQuad
// (they slow down) and InOutFlash on InOutQuad.
inline constexpr int kFlashSegments = 5;

// The curve for a stored number; numbers outside 0..35 give Unset.
Ease EaseFromId(int32_t id);
// The member name ("InOutQuad"); empty for a value outside the enumeration.
std::string_view EaseName(Ease ease);
// The curve by member name, exactly as written; none when unknown.
std::optional<Ease> EaseFromName(std::string_view name);
// The curve as a story script writes it: the member name in any case, with
// or without '-' and '_' ("in-out-quad", "InOutQuad"); none when unknown
// (and for Unset, which is no curve).
std::optional<Ease> EaseFromWord(std::string_view word);
// "InOutQuad" as "in-out-quad", which EaseFromWord reads back; empty for a
// value outside the enumeration.
std::string EaseWord(Ease ease);

// The eased fraction of the way from the start to the end value at the time
// fraction t (clamped to 0..1). Every curve gives 0 at t = 0 and 1 at t = 1;
// Back and Elastic leave 0..1 in between. Unset evaluates kDefaultEase.
float EvaluateEase(Ease ease, float t);

}  // namespace taleon
