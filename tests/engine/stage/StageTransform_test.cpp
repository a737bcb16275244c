// The transform record's steps: how their text reads, what a sequence is
// worth at a time, and how repeats go on from cycle to cycle.
#include <gtest/gtest.h>

#include "engine/stage/StageTransform.h"

namespace taleon {
namespace {

// Runs step text through the parser and checks what comes out at each later point: the parsed
// fields, the text written back, the values at a time, the repeats and the resolved places. Steps
// is the way in for text that should read. A parse failure there is recorded with its problem but
// doesn't stop the test, and the result is then empty. The playing tests pair the steps with a
// repeat count in a TransformSequence, while a TransformRun holds the starting values and the
// elapsed time.
std::vector<TransformStep> Steps(std::string_view text) {
    std::string problem;
    size_t at = 0;
    auto steps = ParseTransformSteps(text, problem, at);
    EXPECT_TRUE(steps.has_value()) << text << ": " << problem;
    return steps.value_or(std::vector<TransformStep>{});
}

TEST(TransformSteps, EachWordSetsItsPartOfTheStep) {
    const auto s = Steps("to right 0.5 out-quad then by 0.5,-1 then scale by 1.2 rotate -5 alpha 0.25 flip 2 ease linear");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].place, StepPlace::Right);
    EXPECT_FLOAT_EQ(s[0].duration, 0.5f);
    EXPECT_EQ(s[0].ease, Ease::OutQuad);
    EXPECT_FALSE(s[0].scale.has_value());
    EXPECT_EQ(s[1].place, StepPlace::By);
    EXPECT_EQ(s[1].at, (Vector2{0.5f, -1}));
    EXPECT_EQ(s[1].duration, 0);
    EXPECT_EQ(s[1].ease, Ease::InOutQuad);  // the curve when none is named
    EXPECT_EQ(s[2].place, StepPlace::Keep);
    EXPECT_EQ(s[2].scale, 1.2f);
    EXPECT_TRUE(s[2].scaleBy);
    EXPECT_EQ(s[2].rotation, -5.0f);
    EXPECT_FALSE(s[2].rotationBy);
    EXPECT_EQ(s[2].alpha, 0.25f);
    EXPECT_TRUE(s[2].flip);
    EXPECT_EQ(s[2].ease, Ease::Linear);
    // The mask gathers what all the steps touch together: position comes from the first two, the
    // other four channels from the third.
    EXPECT_EQ(ChannelsOf(s), kChannelPosition | kChannelScale | kChannelRotation | kChannelAlpha | kChannelFlip);
    // Places: a fraction, a point, the middle by its three names.
    EXPECT_EQ(Steps("to 0.25")[0].place, StepPlace::Fraction);
    // The comma decides: a lone number is a fraction, a pair is a point.
    EXPECT_EQ(Steps("to 3,-1")[0].at, (Vector2{3, -1}));
    for (const char* middle : {"to middle", "to centre", "to center"}) EXPECT_EQ(Steps(middle)[0].place, StepPlace::Middle);
}

TEST(TransformSteps, APresetIsItsStepsInItsPlace) {
    for (std::string_view name : TransformPresetNames()) {
        SCOPED_TRACE(name);
        const auto preset = Steps(name);
        ASSERT_GE(preset.size(), 2u);
        // In a sequence, its steps stand between the others.
        const auto chained = Steps("scale 2 then " + std::string(name) + " then rotate 3");
        // Must be fatal: the comparison below reads preset.size() steps from the second one on,
        // and would run past the end of a shorter list.
        ASSERT_EQ(chained.size(), preset.size() + 2);
        EXPECT_TRUE(std::equal(preset.begin(), preset.end(), chained.begin() + 1));
        // Each comes back to where it started, so that it repeats seamlessly.
        TransformSequence sequence{preset, 1};
        TransformRun run;
        // The start differs from the defaults, so a preset that went back to the origin or to a
        // scale of 1 instead of its own start would fail.
        run.cycleFrom.position = {1, 2};
        run.cycleFrom.scale = 1.5f;
        // 100 seconds has to outlast the preset's single cycle, since the advance must report the
        // end.
        EXPECT_TRUE(AdvanceTransform(sequence, run, 100));
        const StageTransform end = EvaluateTransform(sequence, run);
        EXPECT_NEAR(end.position.x, 1, 1e-6);
        EXPECT_NEAR(end.position.y, 2, 1e-6);
        EXPECT_NEAR(end.scale, 1.5f, 1e-6);
    }
}

TEST(TransformSteps, TextThatDoesNotReadSaysWhatAndWhere) {
    // Positions count characters from 0 and point at the offending word: in "rotate 5 -1" the -1
    // begins at 9. When a value is missing at the end, as in "scale", they point at the word that
    // wanted it.
    const struct {
        const char* text;
        size_t at;
        const char* problem;
    } cases[] = {
        {"", 0, "expected the steps"},
        {"scale", 0, "expected the scale after \"scale\""},
        {"scale big", 6, "expected the scale, not \"big\""},
        {"to nowhere", 3, "expected a place"},
        {"by 1", 3, "expected an offset DX,DY"},
        {"rotate 5 -1", 9, "a step's seconds are a number of 0 or more"},
        {"rotate 5 ease slow", 14, "an unknown curve \"slow\""},
        {"rotate 5 then then", 14, "a step sets something before \"then\""},
        {"0.5", 0, "the last step sets nothing"},
        {"scale 2 shake", 8, "a preset is a step of its own"},
        {"shake 0.5", 6, "a preset takes nothing more in its step"},
        {"sclae 2", 0, "an unknown word \"sclae\" in the steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        // No case expects 99, so a failure that leaves the position unset shows up.
        size_t at = 99;
        EXPECT_FALSE(ParseTransformSteps(c.text, problem, at).has_value());
        // Only the beginning is compared, because a message may go on, as with the suggestion
        // checked below.
        EXPECT_EQ(problem.substr(0, std::string_view(c.problem).size()), c.problem);
        EXPECT_EQ(at, c.at);
    }
    std::string problem;
    size_t at = 0;
    ParseTransformSteps("sclae 2", problem, at);
    EXPECT_NE(problem.find("did you mean \"scale\"?"), std::string::npos) << problem;
}

TEST(TransformSteps, TheirTextReadsBackAsTheSameSteps) {
    // 0.333333343 needs all its digits to give the same float again; text rounded to six would
    // read back as another number.
    for (const char* text : {"to right 0.5 out-quad then by 0.1,-0.7 linear", "scale by 1.2 rotate by -5 alpha by -0.3 flip 2",
                             "to 0.333333343 then to 1.1,2.2 0.1", "bounce then zoom", "alpha 0 3 in-out-bounce"}) {
        SCOPED_TRACE(text);
        const auto steps = Steps(text);
        // The steps are compared, not the text, so a different spelling of the same steps passes.
        EXPECT_EQ(Steps(TransformStepsText(steps)), steps) << TransformStepsText(steps);
    }
}

TEST(TransformSequences, AStepTweensFromWhereThePreviousLeftOnlyWhatItNames) {
    TransformSequence sequence{Steps("to 4,0 2 linear then rotate 90 1 linear"), 1};
    TransformRun run;
    run.cycleFrom = {{0, 2}, 1.5f, 0, 0.5f, false};
    // Halfway through the 2 seconds of the first step: x goes from 0 to 4 and is at 2, y from 2 to
    // 0 and is at 1.
    run.elapsed = 1;
    StageTransform v = EvaluateTransform(sequence, run);
    EXPECT_FLOAT_EQ(v.position.x, 2);
    EXPECT_FLOAT_EQ(v.position.y, 1);  // a point sets both
    EXPECT_FLOAT_EQ(v.scale, 1.5f);    // not named: as the cycle started
    EXPECT_FLOAT_EQ(v.alpha, 0.5f);
    EXPECT_FLOAT_EQ(v.rotation, 0);
    // Half a second into the second step: 45 of the 90 degrees, while x holds the 4 the first step
    // reached.
    run.elapsed = 2.5f;
    v = EvaluateTransform(sequence, run);
    EXPECT_FLOAT_EQ(v.position.x, 4);
    EXPECT_FLOAT_EQ(v.rotation, 45);
}

TEST(TransformSequences, EachCycleOfARepeatStartsWhereTheLastEnded) {
    // A repeat of 0 goes on without end, and the rotation isn't wrapped at 360: 50.25 cycles of 90
    // degrees give 4522.5.
    const struct {
        int32_t repeat;
        float after;  // seconds
        bool ended;
        float rotation;
    } cases[] = {
        {3, 2.5f, false, 225},  // in the third cycle, halfway
        {3, 3, true, 270},      // at the end of the third
        {3, 50, true, 270},     // and it stays there
        {0, 50.25f, false, 50.25f * 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        TransformSequence sequence{Steps("rotate by 90 1 linear"), c.repeat};
        TransformRun run;
        // In steps of a frame, as the stage goes; the end is the same as in one.
        bool ended = false;
        // The margin keeps rounding in t from adding a step: 2.5 seconds take exactly ten steps of
        // 0.25.
        for (float t = 0; t + 1e-4f < c.after && !ended; t += 0.25f) ended = AdvanceTransform(sequence, run, 0.25f);
        EXPECT_EQ(ended, c.ended);
        EXPECT_NEAR(EvaluateTransform(sequence, run).rotation, c.rotation, 1e-3);
    }
}

TEST(TransformSequences, StepsThatTakeNoTimeAreSetAtOnceAndPlayedOnceEvenWithoutEnd) {
    TransformSequence sequence{Steps("flip then scale by 2"), 0};
    // A repeat of 0 would otherwise mean no end, but a cycle that takes no time has nothing to
    // fill it with.
    EXPECT_TRUE(sequence.Ends());
    TransformRun run;
    // Advancing by 0 seconds is already enough to finish.
    EXPECT_TRUE(AdvanceTransform(sequence, run, 0));
    const StageTransform v = EvaluateTransform(sequence, run);
    EXPECT_TRUE(v.flipped);
    EXPECT_FLOAT_EQ(v.scale, 2);
}

TEST(TransformSequences, PlacesResolveOnTheStageKeepingTheTargetsHeight) {
    auto steps = Steps("to left then to right then to middle then to 0.75 then by 1,1 then to 2,3");
    // The first three numbers are the x of left, middle and right; the last two are the edges a
    // fraction runs between: 0.75 gives -8 + 0.75 * 16 = 4.
    ResolvePlaces(steps, {-4, 0, 4, -8, 8}, 1.5f);
    // The named places and the fraction take the height 1.5 passed in; the offset 1,1 and the
    // point 2,3 keep their own y.
    const Vector2 expected[] = {{-4, 1.5f}, {4, 1.5f}, {0, 1.5f}, {4, 1.5f}, {1, 1}, {2, 3}};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].at, expected[i]) << i;
        // The offset at index 4 stays relative, since it counts from wherever the step before it
        // ends; every other place becomes a plain point.
        EXPECT_EQ(steps[i].place, i == 4 ? StepPlace::By : StepPlace::Point) << i;
    }
}

}  // namespace
}  // namespace taleon
