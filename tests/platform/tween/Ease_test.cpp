/*
 * Checks the easing curves, which map a fraction of time to a fraction of the way, and the numbers
 * and names that identify them. A table holds values worked out by hand for each curve at a few
 * times, and a loop over the ids then checks what the curves share: exact ends, and times outside
 * the tween held there. The remaining tests cover the conversions between id, name and enum value,
 * and the fallback to the default curve for ids that are unset or unknown.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taleon {
namespace {

// One sample of a curve. The expected value may lie outside 0 to 1, because some curves overshoot:
// InBack is about -0.064 at 0.25, and OutElastic about 1.016 at 0.5.
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// Expected values worked out from the textbook formula of each curve
// (Back: overshoot 1.70158, InOutBack 1.70158 * 1.525; Elastic: period 0.3,
// InOutElastic 0.45; Bounce: the four parabolas over 1/2.75 .. 2.625/2.75;
// Flash: the 5-segment triangle wave on a linear, InQuad, OutQuad or
// InOutQuad time warp), not from the code under test.
const EaseCase kCases[] = {
        {Ease::Linear, 0.25f, 0.25f}, {Ease::Linear, 0.5f, 0.5f}, {Ease::Linear, 0.8f, 0.8f},
        {Ease::InSine, 0.25f, 0.07612047f}, {Ease::InSine, 0.5f, 0.2928932f}, {Ease::InSine, 0.8f, 0.690983f},
        {Ease::OutSine, 0.25f, 0.3826834f}, {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::OutSine, 0.8f, 0.9510565f},
        {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f}, {Ease::InOutSine, 0.8f, 0.9045085f},
        {Ease::InQuad, 0.25f, 0.0625f}, {Ease::InQuad, 0.5f, 0.25f}, {Ease::InQuad, 0.8f, 0.64f},
        {Ease::OutQuad, 0.25f, 0.4375f}, {Ease::OutQuad, 0.5f, 0.75f}, {Ease::OutQuad, 0.8f, 0.96f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.5f, 0.5f}, {Ease::InOutQuad, 0.8f, 0.92f},
        {Ease::InCubic, 0.25f, 0.015625f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::InCubic, 0.8f, 0.512f},
        {Ease::OutCubic, 0.25f, 0.578125f}, {Ease::OutCubic, 0.5f, 0.875f}, {Ease::OutCubic, 0.8f, 0.992f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.5f, 0.5f}, {Ease::InOutCubic, 0.8f, 0.968f},
        {Ease::InQuart, 0.25f, 0.00390625f}, {Ease::InQuart, 0.5f, 0.0625f}, {Ease::InQuart, 0.8f, 0.4096f},
        {Ease::OutQuart, 0.25f, 0.6835938f}, {Ease::OutQuart, 0.5f, 0.9375f}, {Ease::OutQuart, 0.8f, 0.9984f},
        {Ease::InOutQuart, 0.25f, 0.03125f}, {Ease::InOutQuart, 0.5f, 0.5f}, {Ease::InOutQuart, 0.8f, 0.9872f},
        {Ease::InQuint, 0.25f, 0.0009765625f}, {Ease::InQuint, 0.5f, 0.03125f}, {Ease::InQuint, 0.8f, 0.32768f},
        {Ease::OutQuint, 0.25f, 0.7626953f}, {Ease::OutQuint, 0.5f, 0.96875f}, {Ease::OutQuint, 0.8f, 0.99968f},
        {Ease::InOutQuint, 0.25f, 0.015625f}, {Ease::InOutQuint, 0.5f, 0.5f}, {Ease::InOutQuint, 0.8f, 0.99488f},
        {Ease::InExpo, 0.25f, 0.005524272f}, {Ease::InExpo, 0.5f, 0.03125f}, {Ease::InExpo, 0.8f, 0.25f},
        {Ease::OutExpo, 0.25f, 0.8232233f}, {Ease::OutExpo, 0.5f, 0.96875f}, {Ease::OutExpo, 0.8f, 0.9960938f},
        {Ease::InOutExpo, 0.25f, 0.015625f}, {Ease::InOutExpo, 0.5f, 0.5f}, {Ease::InOutExpo, 0.8f, 0.9921875f},
        {Ease::InCirc, 0.25f, 0.03175416f}, {Ease::InCirc, 0.5f, 0.1339746f}, {Ease::InCirc, 0.8f, 0.4f},
        {Ease::OutCirc, 0.25f, 0.6614378f}, {Ease::OutCirc, 0.5f, 0.8660254f}, {Ease::OutCirc, 0.8f, 0.9797959f},
        {Ease::InOutCirc, 0.25f, 0.0669873f}, {Ease::InOutCirc, 0.5f, 0.5f}, {Ease::InOutCirc, 0.8f, 0.9582576f},
        {Ease::InElastic, 0.25f, -0.005524272f}, {Ease::InElastic, 0.5f, -0.015625f}, {Ease::InElastic, 0.8f, -0.125f},
        {Ease::OutElastic, 0.25f, 0.9116117f}, {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::OutElastic, 0.8f, 1.001953f},
        {Ease::InOutElastic, 0.25f, 0.01196944f}, {Ease::InOutElastic, 0.5f, 0.5f}, {Ease::InOutElastic, 0.8f, 1.003906f},
        {Ease::InBack, 0.25f, -0.06413656f}, {Ease::InBack, 0.5f, -0.0876975f}, {Ease::InBack, 0.8f, 0.2941978f},
        {Ease::OutBack, 0.25f, 0.8174097f}, {Ease::OutBack, 0.5f, 1.087697f}, {Ease::OutBack, 0.8f, 1.046451f},
        {Ease::InOutBack, 0.25f, -0.09968184f}, {Ease::InOutBack, 0.5f, 0.5f}, {Ease::InOutBack, 0.8f, 1.092556f},
        {Ease::InBounce, 0.25f, 0.02734375f}, {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InBounce, 0.8f, 0.6975f},
        {Ease::OutBounce, 0.25f, 0.4726562f}, {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::InOutBounce, 0.25f, 0.1171875f}, {Ease::InOutBounce, 0.5f, 0.5f}, {Ease::InOutBounce, 0.8f, 0.88625f},
        {Ease::Flash, 0.1f, 0.5f}, {Ease::Flash, 0.3f, 0.5f}, {Ease::Flash, 0.55f, 0.75f},
        {Ease::InFlash, 0.1f, 0.05f}, {Ease::InFlash, 0.3f, 0.45f}, {Ease::InFlash, 0.55f, 0.4875f},
        {Ease::OutFlash, 0.1f, 0.95f}, {Ease::OutFlash, 0.3f, 0.55f}, {Ease::OutFlash, 0.55f, 0.0125f},
        {Ease::InOutFlash, 0.1f, 0.1f}, {Ease::InOutFlash, 0.3f, 0.9f}, {Ease::InOutFlash, 0.55f, 0.975f},
    // The flash peaks on the end value and falls back to the start between.
    {Ease::Flash, 0.2f, 1.0f}, {Ease::Flash, 0.4f, 0.0f}, {Ease::InFlash, 0.4472136f, 1.0f},
};

// InOutQuad at 0.8 is 1 - 2 * 0.2^2 = 0.92. For OutFlash at 0.55 the warped time is 1 - 0.45^2 =
// 0.7975; times 5 segments that is 3.9875, near the end of the fourth segment, which falls, so the
// value is 4 - 3.9875 = 0.0125. The tolerance covers float rounding and the roughly seven digits
// the table gives.
TEST(Ease, EachCurveMatchesItsFormula) {
    for (const auto& c : kCases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 2e-6f)
            << EaseName(c.ease) << " at t = " << c.t;
}

// The ends are compared exactly, without a tolerance, so that a finished tween rests on its end
// value. Some formulas do not give this by themselves: 2^(10(t - 1)), the InExpo curve, is about
// 0.001 at t = 0. The flash curves end on 1 because their number of segments is odd; with an even
// number they would end back at 0.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Id 0 is Unset, so the default curve is held to the same rule under that id.
    for (int32_t id = 0; id < kEaseCount; ++id) {
        const Ease ease = EaseFromId(id);
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << EaseName(ease);
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << EaseName(ease);
        // Times outside the tween are held at the ends.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f) << EaseName(ease);
        EXPECT_EQ(EvaluateEase(ease, 2.0f), 1.0f) << EaseName(ease);
        // NaN is neither below 0 nor above 1, so range checks alone would let it through; it has
        // to count as the start.
        EXPECT_EQ(EvaluateEase(ease, NAN), 0.0f) << EaseName(ease);
    }
}

TEST(Ease, UnsetAndUnknownNumbersUseTheDefaultCurve) {
    // The last curve, InOutFlash, is number 35, so 36 is the first number past the end.
    EXPECT_EQ(EaseFromId(36), Ease::Unset);
    EXPECT_EQ(EaseFromId(-1), Ease::Unset);
    for (float t : {0.1f, 0.5f, 0.9f}) {
        EXPECT_EQ(EvaluateEase(Ease::Unset, t), EvaluateEase(kDefaultEase, t));
        // The cast goes around EaseFromId, so EvaluateEase must handle an unknown value itself.
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(99), t), EvaluateEase(kDefaultEase, t));
    }
}

TEST(Ease, NumbersAndNamesAreTheStoredOnes) {
    // Names and numbers as game files write them.
    const std::pair<const char*, int32_t> stored[] = {
        {"Unset", 0}, {"Linear", 1}, {"InOutQuad", 7}, {"OutExpo", 18}, {"InElastic", 23},
        {"OutBounce", 30}, {"Flash", 32}, {"InOutFlash", 35}};
    // These numbers are in stored data, so inserting or reordering enum values would change the
    // curve a file asks for. The pairs sample the range from its first number to its last, which
    // makes a shift show up.
    for (const auto& [name, id] : stored) {
        EXPECT_EQ(EaseFromName(name), EaseFromId(id)) << name;
        // Reading the number back matters because EaseFromId turns unknown ids into Unset: a curve
        // that had dropped out would come back as 0.
        EXPECT_EQ(static_cast<int32_t>(EaseFromId(id)), id);
        EXPECT_EQ(EaseName(EaseFromId(id)), name);
    }
    // Each id must survive the trip through its name, which fails if two curves share a name or
    // one has none.
    for (int32_t id = 0; id < kEaseCount; ++id) {
        const Ease ease = EaseFromId(id);
        ASSERT_FALSE(EaseName(ease).empty()) << id;
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    // Names are matched with their case, and an unknown one gives no value rather than Unset.
    EXPECT_EQ(EaseFromName("inoutquad"), std::nullopt);
    // A value past the last curve has an empty name, which is what the loop above relies on to
    // notice a missing one.
    EXPECT_EQ(EaseName(static_cast<Ease>(36)), "");
}

}  // namespace
}  // namespace taleon
