#pragma once
// A random source: each world has its own (World::random()), so that each
// running game draws from its own and two games in one process do not
// share picks. Every random pick of the runtime draws from its world's
// source, so a run seeded with the same number makes the same picks again
// (headless runs and tests seed it; otherwise it starts from the system's
// entropy source). Picks are computed here from the raw 32-bit outputs of a
// Mersenne Twister, never through the standard library's distributions,
// whose results differ between library versions.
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
    // Starts from the system's entropy source.
    Random();

    // The state the next pick starts from, and putting one back.
    RandomState State() const { return {engine_}; }
    void SetState(const RandomState& state) { engine_ = state.engine; }

    // Restarts the sequence from `seed`.
    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    // A uniformly distributed integer between `min` and `max`, both
    // included; the bounds may come in either order.
    std::int32_t RangeInclusive(std::int32_t min, std::int32_t max);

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
    float RangeInclusive(float min, float max);

private:
    std::mt19937 engine_;
};

}  // namespace taleon
