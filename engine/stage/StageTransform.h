#pragma once
// The transform record of a thing on stage (a character or a scene object):
// where it stands, how large, how turned and how opaque it is, and the
// sequences of steps that tween it there. Steps are written as text (the
// `steps` of a TA_Transform, the rest of a script's `move` and `transform`
// statements); the named presets (bounce, shake, zoom, float) are sequences
// of such steps. A running sequence is a plain value (its steps, where its
// cycle started, the time into it), so a save or a capture holds it as
// numbers and a restore evaluates it at the same time again.
//
// Evaluation is pure: the value at a time of a sequence depends only on the
// sequence, the value its cycle started from and the time, never on the
// frames between (a restored sequence goes on frame for frame as the one it
// was taken from).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/tween/Ease.h"

namespace taleon {

// What a transform sets on its target.
struct StageTransform {
    Vector2 position;      // world units: the object's world position
    float scale = 1;       // times the object's own scale before its first transform
    float rotation = 0;    // degrees, counter-clockwise
    float alpha = 1;       // of every sprite of the object
    bool flipped = false;  // mirrored left to right
    bool operator==(const StageTransform&) const = default;
};

// The parts of a StageTransform, as bits: what a step sets, and what any
// transform of a target has set (only those are written on it).
enum TransformChannel : uint8_t {
    kChannelPosition = 1,
    kChannelScale = 2,
    kChannelRotation = 4,
    kChannelAlpha = 8,
    kChannelFlip = 16,
};

// Where a step takes the position.
enum class StepPlace : uint8_t {
    Keep,      // the position is not part of the step
    Left,      // the stage's left, middle or right third (the character row's places)
    Middle,
    Right,
    Fraction,  // `at.x` across the usable stage: 0 its left edge, 1 its right
    Point,     // `at` in world units
    By,        // `at` added to where the cycle started (world units)
};

// One step: the values it tweens to from where the previous step left
// them, over `duration` seconds along `ease`. A value marked relative is
// taken from where the cycle started (scale times it, rotation and alpha
// plus it), so a sequence that ends with relative zeros comes back to its
// start and repeats seamlessly.
struct TransformStep {
    StepPlace place = StepPlace::Keep;
    Vector2 at;
    std::optional<float> scale, rotation, alpha;
    bool scaleBy = false, rotationBy = false, alphaBy = false;
    bool flip = false;    // the mirror turns over as the step starts
    float duration = 0;   // seconds
    Ease ease = Ease::InOutQuad;
    bool operator==(const TransformStep&) const = default;
};

// A cycle shorter than this (seconds) is set at once and played once: a
// repeat of cycles that take no time would never let a frame end.
inline constexpr float kShortestCycle = 0.001f;

// Steps in order, played `repeat` times (0 or less: until something else
// is done to the target). Each cycle starts from where the previous one ended.
struct TransformSequence {
    std::vector<TransformStep> steps;
    int32_t repeat = 1;
    bool operator==(const TransformSequence&) const = default;

    // The seconds of one cycle.
    float CycleTime() const;
    // Whether it ends (a repeat count, or cycles shorter than
    // kShortestCycle, which play once).
    bool Ends() const;
    // The seconds until it ends; only when Ends().
    float TotalTime() const;
};

// Reads the step text: steps separated by "then", each a run of words in
// any order:
//   to left|middle|centre|center|right    the row's places
//   to F          a fraction of the stage (0 left edge, 1 right edge)
//   to X,Y        world units
//   by DX,DY      from where the sequence started
//   scale S | scale by S   rotate D | rotate by D   alpha A | alpha by A
//   flip          mirror turns over
//   SECONDS       the step's time (0 when none: it is set at once)
//   ease NAME | NAME   a curve of the tween layer ("out-quad", "linear", ...)
//   bounce | shake | zoom | float   a preset's steps, in this place
// A step must set something. On a problem, returns none and writes it to
// `problem` with the character offset it was found at.
std::optional<std::vector<TransformStep>> ParseTransformSteps(std::string_view text, std::string& problem,
                                                               size_t& at);
// The steps as ParseTransformSteps reads them back (a preset's are written
// out).
std::string TransformStepsText(const std::vector<TransformStep>& steps);
// The names of the presets, for the checks' "did you mean".
const std::vector<std::string_view>& TransformPresetNames();

// The stage geometry a step's place is resolved in.
struct StagePlaces {
    float left = 0, middle = 0, right = 0;  // x of the row's places (world units)
    float edgeLeft = 0, edgeRight = 0;      // the usable stage's edges
};
// `steps` with every place a Point or By (or Keep): the row's places and
// fractions are read from `places`, keeping the y where the target stands.
void ResolvePlaces(std::vector<TransformStep>& steps, const StagePlaces& places, float y);

// Where a running sequence stands.
struct TransformRun {
    StageTransform cycleFrom;  // the value its current cycle started from
    int32_t cyclesDone = 0;
    float elapsed = 0;  // seconds into the current cycle
    bool operator==(const TransformRun&) const = default;
};

// The value of `sequence` (its places resolved) at `run`. Channels no step
// sets stay as `run.cycleFrom` has them.
StageTransform EvaluateTransform(const TransformSequence& sequence, const TransformRun& run);
// Advances `run` by `dt` seconds, crossing into later cycles as it goes;
// returns whether the sequence has ended (the run then stands at its end).
bool AdvanceTransform(const TransformSequence& sequence, TransformRun& run, float dt);
// The channels the steps set.
uint8_t ChannelsOf(const std::vector<TransformStep>& steps);

}  // namespace taleon
