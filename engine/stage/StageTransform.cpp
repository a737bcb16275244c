/*
 * Reads step text into transform steps, writes steps back as text, and plays a sequence of them
 * over time. Parsed steps may name places on the stage; ResolvePlaces has to turn these into
 * points before evaluation, which knows only points and offsets. AdvanceTransform moves the clock
 * in TransformRun, and EvaluateTransform computes the values for that clock from the start of the
 * cycle, so no value in between is stored. Relative values are measured from the start of the
 * cycle, not from the step before.
 */
#include "engine/stage/StageTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/text/CloseName.h"
#include "platform/text/NumberFormat.h"

namespace taleon {

namespace {

// The presets: the moves authors ask for most, as step text. Offsets are in
// world units (a stage is some 10 units high at the default camera).
struct Preset {
    std::string_view name;
    std::string_view steps;
};
// Each preset ends where it began (`by 0,0` or `scale by 1`), so repeating it does not drift. The
// texts must parse, because ReadSteps does not look at the result when it expands one.
constexpr Preset kPresets[] = {
    {"bounce", "by 0,0.6 0.18 out-quad then by 0,0 0.18 in-quad then by 0,0.25 0.12 out-quad then by 0,0 0.12 in-quad"},
    {"shake", "by 0.2,0 0.05 linear then by -0.2,0 0.1 linear then by 0.12,0 0.08 linear then by -0.12,0 0.08 "
              "linear then by 0,0 0.05 linear"},
    {"zoom", "scale by 1.25 0.25 out-quad then scale by 1 0.25 in-out-quad"},
    {"float", "by 0,0.25 1 in-out-sine then by 0,0 1 in-out-sine"},
};

// Both numbers have to stand in one word, since Words splits at blanks: `0,0.6` is a pair, `0,
// 0.6` arrives as two words.
std::optional<Vector2> ParsePair(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = numfmt::ParseDecimal(text.substr(0, comma));
    const auto y = numfmt::ParseDecimal(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Vector2{*x, *y};
}

bool Finite(float v) { return std::isfinite(v); }

// `text` is a view into the parsed string, which must outlive it; `at` is the byte offset there,
// kept so that an error can point at the word.
struct Word {
    std::string_view text;
    size_t at;
};

// `by 0,1` gives `by` at 0 and `0,1` at 3. Only spaces and tabs separate words; a line feed stays
// part of one.
std::vector<Word> Words(std::string_view text) {
    std::vector<Word> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // Blanks at the end of the text leave an empty span, which is no word.
        if (i > start) out.push_back({text.substr(start, i - start), start});
    }
    return out;
}

// Appends the steps `text` says to `steps` (the step being filled is
// steps.back()). A preset's own text names no preset.
bool ReadSteps(std::string_view text, std::vector<TransformStep>& steps, std::string& problem, size_t& at) {
    const std::vector<Word> words = Words(text);
    // Opened before any word is read, so that steps.back() exists in the loop. Seconds or a curve
    // alone leave `stepSets` false.
    steps.emplace_back();
    bool stepSets = false;  // the current step sets a value (or is a preset)
    bool preset = false;    // the current step is a preset's, which takes nothing more
    const auto fail = [&](const Word& w, std::string why) {
        problem = std::move(why);
        at = w.at;
        return false;
    };
    for (size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        // Taken anew for each word, because adding or removing a step below invalidates the
        // reference; no branch may use it after doing so.
        TransformStep& step = steps.back();
        if (preset && w.text != "then")
            return fail(w, "a preset takes nothing more in its step (write \"then\" before \"" + std::string(w.text) + "\")");
        // Consumes the next word by moving `i`, so the loop does not read it as a keyword. At the
        // end of the text the error points at the keyword that lacks its value.
        const auto value = [&](std::string_view what) -> std::optional<Word> {
            if (i + 1 >= words.size()) {
                fail(w, "expected " + std::string(what) + " after \"" + std::string(w.text) + "\"");
                return std::nullopt;
            }
            return words[++i];
        };
        // Reads a number with an optional `by` before it: `scale by 1.25` sets `by` and gives
        // 1.25. The flag is cleared first, so a later `scale 2` in the same step replaces an
        // earlier relative one completely.
        const auto number = [&](std::string_view what, float& out, bool& by) {
            by = false;
            if (i + 1 < words.size() && words[i + 1].text == "by") {
                by = true;
                ++i;
            }
            const auto v = value(what);
            if (!v) return false;
            const auto n = numfmt::ParseDecimal(v->text);
            if (!n || !Finite(*n)) return fail(*v, "expected " + std::string(what) + ", not \"" + std::string(v->text) + "\"");
            out = *n;
            stepSets = true;
            return true;
        };
        if (w.text == "then") {
            // `0.5 then to left` fails here, as does a `then` at the start or a doubled one.
            if (!stepSets) return fail(w, "a step sets something before \"then\" (a place, scale, rotate, alpha, flip or a preset)");
            steps.emplace_back();
            stepSets = false;
            preset = false;
        } else if (w.text == "to") {
            const auto v = value("a place (left, middle, right, a fraction of the stage or X,Y)");
            if (!v) return false;
            const std::string_view p = v->text;
            if (p == "left") step.place = StepPlace::Left;
            else if (p == "right") step.place = StepPlace::Right;
            else if (p == "middle" || p == "centre" || p == "center") step.place = StepPlace::Middle;
            else if (const auto xy = ParsePair(p); xy && Finite(xy->x) && Finite(xy->y)) {
                step.place = StepPlace::Point;
                step.at = *xy;
            } else if (const auto f = numfmt::ParseDecimal(p); f && Finite(*f)) {
                // Tried after the pair, which needs a comma. The fraction waits in the x of `at`,
                // and ResolvePlaces supplies the height.
                step.place = StepPlace::Fraction;
                step.at = {*f, 0};
            } else {
                return fail(*v, "expected a place (left, middle, right, a fraction of the stage or X,Y), not \"" +
                                    std::string(p) + "\"");
            }
            stepSets = true;
        } else if (w.text == "by") {
            const auto v = value("an offset DX,DY");
            if (!v) return false;
            const auto xy = ParsePair(v->text);
            if (!xy || !Finite(xy->x) || !Finite(xy->y))
                return fail(*v, "expected an offset DX,DY, not \"" + std::string(v->text) + "\"");
            // `to` and `by` fill the same field, so the last one in a step holds.
            step.place = StepPlace::By;
            step.at = *xy;
            stepSets = true;
        } else if (w.text == "scale") {
            float v = 1;
            if (!number("the scale", v, step.scaleBy)) return false;
            step.scale = v;
        } else if (w.text == "rotate") {
            float v = 0;
            if (!number("the degrees", v, step.rotationBy)) return false;
            step.rotation = v;
        } else if (w.text == "alpha") {
            float v = 1;
            if (!number("the alpha", v, step.alphaBy)) return false;
            step.alpha = v;
        } else if (w.text == "flip") {
            // A second `flip` in the step cancels the first, yet the step still counts as setting
            // something.
            step.flip = !step.flip;
            stepSets = true;
        } else if (w.text == "ease") {
            const auto v = value("a curve");
            if (!v) return false;
            const auto e = EaseFromWord(v->text);
            if (!e) return fail(*v, "an unknown curve \"" + std::string(v->text) + "\"");
            step.ease = *e;
        } else if (const auto e = EaseFromWord(w.text)) {
            // A curve may stand without the word `ease`. Like seconds, a later one in the step
            // replaces the earlier.
            step.ease = *e;
        } else if (const auto n = numfmt::ParseDecimal(w.text)) {
            if (!Finite(*n) || *n < 0) return fail(w, "a step's seconds are a number of 0 or more");
            step.duration = *n;
        } else {
            // Reached only when the word is no keyword, curve or number, so a preset named like
            // one of these could never be called.
            const Preset* named = nullptr;
            for (const Preset& p : kPresets)
                if (p.name == w.text) named = &p;
            if (named == nullptr) {
                CloseName close(w.text);
                for (std::string_view known : {"to", "by", "scale", "rotate", "alpha", "flip", "ease", "then"})
                    close.Offer(known);
                for (const Preset& p : kPresets) close.Offer(p.name);
                return fail(w, "an unknown word \"" + std::string(w.text) +
                                   "\" in the steps (to, by, scale, rotate, alpha, flip, ease, seconds, then, or a "
                                   "preset: bounce, shake, zoom, float)" + close.Suggestion());
            }
            // Comparing with a fresh step also catches a duration or curve written before the
            // preset, which `stepSets` does not record.
            if (stepSets || step != TransformStep{})
                return fail(w, "a preset is a step of its own (write \"then\" before \"" + std::string(w.text) + "\")");
            // The preset's steps replace the empty step it stands in.
            steps.pop_back();
            std::string ignored;
            size_t ignoredAt = 0;
            // The nested call opens its own first step, which is why the empty one was removed.
            // `bounce then flip` thus ends up as five steps, four from the preset and one for the
            // flip.
            ReadSteps(named->steps, steps, ignored, ignoredAt);
            stepSets = true;
            preset = true;
        }
    }
    // Catches empty text and a `then` with nothing after it: `to left then` is reported at offset
    // 8, the `then` itself.
    if (!stepSets) {
        problem = words.empty() ? "expected the steps (a place, scale, rotate, alpha, flip or a preset)"
                                : "the last step sets nothing (a place, scale, rotate, alpha, flip or a preset)";
        at = words.empty() ? 0 : words.back().at;
        return false;
    }
    return true;
}

// The shortest of the usual 7 and the exact 9 digits that reads back as `v`.
std::string Number(float v) {
    std::string text = numfmt::General(v);
    if (const auto back = numfmt::ParseDecimal(text); back && *back == v) return text;
    return numfmt::General(v, 9);
}

// `f` is not clamped, so a value outside 0 to 1 goes past the ends.
float Lerp(float a, float b, float f) { return a + (b - a) * f; }

// The value `step` tweens to from `start`, in a cycle that started at `from`.
StageTransform StepEnd(const TransformStep& step, const StageTransform& from, const StageTransform& start) {
    // Starts as a copy of `start`, so whatever the step does not name holds its value. Offsets,
    // turns and alpha add to `from` and scale multiplies it: from scale 2, `scale by 1.25` gives
    // 2.5 and a following `scale by 1` returns to 2. The flip is the exception: it turns `start`
    // over, so two flip steps face the first way again.
    StageTransform end = start;
    if (step.place == StepPlace::Point) end.position = step.at;
    else if (step.place == StepPlace::By) end.position = from.position + step.at;
    if (step.scale) end.scale = step.scaleBy ? from.scale * *step.scale : *step.scale;
    if (step.rotation) end.rotation = step.rotationBy ? from.rotation + *step.rotation : *step.rotation;
    if (step.alpha) end.alpha = std::clamp(step.alphaBy ? from.alpha + *step.alpha : *step.alpha, 0.0f, 1.0f);
    if (step.flip) end.flipped = !start.flipped;
    return end;
}

StageTransform Between(const StageTransform& a, const StageTransform& b, float f) {
    StageTransform out;
    out.position = {Lerp(a.position.x, b.position.x, f), Lerp(a.position.y, b.position.y, f)};
    out.scale = Lerp(a.scale, b.scale, f);
    // Degrees are blended as plain numbers, not by the shorter way round: 350 to 10 turns back
    // through 340 degrees.
    out.rotation = Lerp(a.rotation, b.rotation, f);
    // Clamped again because `f` may lie outside 0 to 1 even when both ends are in range.
    out.alpha = std::clamp(Lerp(a.alpha, b.alpha, f), 0.0f, 1.0f);
    out.flipped = b.flipped;  // turned over as the step starts
    return out;
}

// Follows the same chain of steps as EvaluateTransform, so the next cycle starts exactly where
// this one ends.
StageTransform CycleEnd(const TransformSequence& sequence, const StageTransform& from) {
    StageTransform v = from;
    for (const TransformStep& step : sequence.steps) v = StepEnd(step, from, v);
    return v;
}

}  // namespace

float TransformSequence::CycleTime() const {
    double total = 0;
    for (const TransformStep& step : steps) total += step.duration;
    return static_cast<float>(total);
}

// A repeat of 0 or less plays for ever, except for steps that take practically no time, which are
// played once.
bool TransformSequence::Ends() const { return repeat > 0 || CycleTime() < kShortestCycle; }

float TransformSequence::TotalTime() const {
    const float cycle = CycleTime();
    // A cycle of 0.6 seconds repeated 3 times gives 1.8. For an endless sequence the result is one
    // cycle, so ask Ends first.
    return cycle < kShortestCycle ? 0 : cycle * static_cast<float>(std::max(repeat, 1));
}

std::optional<std::vector<TransformStep>> ParseTransformSteps(std::string_view text, std::string& problem,
                                                               size_t& at) {
    std::vector<TransformStep> steps;
    // On failure the steps read so far are dropped; the caller gets only `problem` and `at`.
    if (!ReadSteps(text, steps, problem, at)) return std::nullopt;
    return steps;
}

// Writes text that ParseTransformSteps reads. A preset comes out as its single steps, not its
// name, and a place already resolved comes out as coordinates.
std::string TransformStepsText(const std::vector<TransformStep>& steps) {
    std::string out;
    for (const TransformStep& s : steps) {
        if (!out.empty()) out += " then ";
        std::string step;
        const auto add = [&](const std::string& word) {
            if (!step.empty()) step += ' ';
            step += word;
        };
        switch (s.place) {
            case StepPlace::Keep: break;
            case StepPlace::Left: add("to left"); break;
            case StepPlace::Middle: add("to middle"); break;
            case StepPlace::Right: add("to right"); break;
            case StepPlace::Fraction: add("to " + Number(s.at.x)); break;
            case StepPlace::Point: add("to " + Number(s.at.x) + "," + Number(s.at.y)); break;
            case StepPlace::By: add("by " + Number(s.at.x) + "," + Number(s.at.y)); break;
        }
        if (s.scale) add(std::string(s.scaleBy ? "scale by " : "scale ") + Number(*s.scale));
        if (s.rotation) add(std::string(s.rotationBy ? "rotate by " : "rotate ") + Number(*s.rotation));
        if (s.alpha) add(std::string(s.alphaBy ? "alpha by " : "alpha ") + Number(*s.alpha));
        if (s.flip) add("flip");
        if (s.duration != 0) add(Number(s.duration));
        // The default curve is left out, since a step read without a curve has it anyway.
        if (s.ease != TransformStep{}.ease) add(EaseWord(s.ease));
        out += step;
    }
    return out;
}

const std::vector<std::string_view>& TransformPresetNames() {
    // Built once, on the first call. The views point at string literals, so they stay valid as
    // long as the program runs.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Preset& p : kPresets) out.push_back(p.name);
        return out;
    }();
    return names;
}

// `y` is the height given to places that name only a horizontal position. Calling it again changes
// nothing, because resolved steps are points by then.
void ResolvePlaces(std::vector<TransformStep>& steps, const StagePlaces& places, float y) {
    for (TransformStep& s : steps) {
        switch (s.place) {
            case StepPlace::Left: s.at = {places.left, y}; break;
            case StepPlace::Middle: s.at = {places.middle, y}; break;
            case StepPlace::Right: s.at = {places.right, y}; break;
            // With edges at -8 and 8, a fraction of 0.25 gives x = -4; 1.5 gives 16, beyond the
            // right edge.
            case StepPlace::Fraction: s.at = {Lerp(places.edgeLeft, places.edgeRight, s.at.x), y}; break;
            case StepPlace::Keep:
            case StepPlace::Point:
            case StepPlace::By: continue;
        }
        s.place = StepPlace::Point;
    }
}

// Collects what the steps touch at all, whatever the values: `by 0,0` still claims the position.
uint8_t ChannelsOf(const std::vector<TransformStep>& steps) {
    uint8_t out = 0;
    for (const TransformStep& s : steps) {
        if (s.place != StepPlace::Keep) out |= kChannelPosition;
        if (s.scale) out |= kChannelScale;
        if (s.rotation) out |= kChannelRotation;
        if (s.alpha) out |= kChannelAlpha;
        if (s.flip) out |= kChannelFlip;
    }
    return out;
}

// Walks the steps from the start of the cycle, using up the elapsed time. With steps of 0.25 and
// 0.5 seconds and 0.5 elapsed, the first is passed whole and the second stands at 0.25 / 0.5,
// halfway before its curve is applied.
StageTransform EvaluateTransform(const TransformSequence& sequence, const TransformRun& run) {
    const StageTransform& from = run.cycleFrom;
    StageTransform v = from;
    double t = run.elapsed;
    for (const TransformStep& step : sequence.steps) {
        const StageTransform end = StepEnd(step, from, v);
        // The strict comparison lets a step of 0 seconds through without dividing by 0; its end
        // value becomes the start of the next step.
        if (t < step.duration) {
            const float f = EvaluateEase(step.ease, static_cast<float>(t / step.duration));
            return Between(v, end, f);
        }
        t -= step.duration;
        v = end;
    }
    // Reached when the elapsed time covers the whole cycle, as it does once AdvanceTransform has
    // returned true.
    return v;
}

bool AdvanceTransform(const TransformSequence& sequence, TransformRun& run, float dt) {
    const float cycle = sequence.CycleTime();
    if (cycle < kShortestCycle) {
        // Steps that take no time are set at once, and played once: the
        // cycle stands at its end.
        run.cyclesDone = 0;
        run.elapsed = cycle;
        return true;
    }
    run.elapsed += dt;
    // A long frame may cover several cycles. With a cycle of 0.5, repeat 3 and 0.4 elapsed, a `dt`
    // of 0.8 makes 1.2, which leaves two cycles done and 0.2 elapsed. The early return for short
    // cycles also protects this loop: an endless cycle of 0 seconds would never leave it.
    while (run.elapsed >= cycle) {
        // The cycle now ending is not yet in `cyclesDone`, hence the + 1.
        if (sequence.repeat > 0 && run.cyclesDone + 1 >= sequence.repeat) {
            // The last cycle ends: the run stands at its end.
            run.elapsed = cycle;
            return true;
        }
        // Moves the base for relative values, so a cycle that does not return adds up: `by 1,0`
        // played three times from x = 0 ends at 3.
        run.cycleFrom = CycleEnd(sequence, run.cycleFrom);
        ++run.cyclesDone;
        run.elapsed -= cycle;
    }
    return false;
}

}  // namespace taleon
