#pragma once
// The engine's one random source. Every random pick of the runtime draws
// from it, so a run seeded with the same number makes the same picks again
// (headless runs and tests seed it; otherwise it starts from the system's
// entropy source). Picks are computed here from the raw 32-bit outputs of a
// Mersenne Twister, never through the standard library's distributions,
// whose results differ between library versions. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace taleon {

// The whole state of the random source, as a value: restoring it makes the
// picks that followed it again. Equal states make the same picks.
struct RandomState {
    std::mt19937 engine;
    bool operator==(const RandomState&) const = default;
};

class Random {
public:
    // The state the next pick starts from, and putting one back.
    static RandomState State();
    static void SetState(const RandomState& state);

    // Restarts the sequence from `seed`.
    static void Seed(std::uint32_t seed);

    // A uniformly distributed integer between `min` and `max`, both
    // included; the bounds may come in either order.
    static std::int32_t RangeInclusive(std::int32_t min, std::int32_t max);

    // Tools that walk every outcome (the route explorer) pick whole numbers
    // themselves: while a chooser is set, RangeInclusive(int32_t) asks it
    // with the bounds in order (min <= max) and returns its pick, which must
    // lie within them, drawing nothing from the source; a chooser that
    // answers none leaves that pick to the source. None by default; setting
    // an empty one removes it.
    using Chooser = std::function<std::optional<std::int32_t>(std::int32_t min, std::int32_t max)>;
    static void SetChooser(Chooser chooser);

    // A uniformly distributed value between `min` and `max`, both included;
    // the bounds may come in either order. With a bound that is not finite
    // the result is that of the arithmetic (an infinity or NaN).
    static float RangeInclusive(float min, float max);
};

}  // namespace taleon
