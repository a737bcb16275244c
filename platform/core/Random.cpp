#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

namespace taleon {
namespace {

Random::Chooser& TheChooser() {
    static Random::Chooser chooser;
    return chooser;
}

}  // namespace

void Random::SetChooser(Chooser chooser) { TheChooser() = std::move(chooser); }

Random::Random() : engine_(std::random_device{}()) {}

std::int32_t Random::RangeInclusive(std::int32_t min, std::int32_t max) {
    if (max < min) std::swap(min, max);
    if (const Chooser& chooser = TheChooser())
        if (const std::optional<std::int32_t> pick = chooser(min, max)) return std::clamp(*pick, min, max);
    // The span has 1 to 2^32 values; rejection keeps every value equally
    // likely (the raw outputs beyond the last whole multiple are redrawn).
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    constexpr std::uint64_t kOutputs = std::uint64_t{1} << 32;
    std::uint64_t x = engine_();
    if (span != kOutputs) {
        const std::uint64_t limit = kOutputs - kOutputs % span;
        while (x >= limit) x = engine_();
        x %= span;
    }
    return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x));
}

float Random::RangeInclusive(float min, float max) {
    if (max < min) std::swap(min, max);
    // A fraction in [0, 1] with both ends reachable.
    const double u = static_cast<double>(engine_()) / 4294967295.0;
    const double lo = min, hi = max;
    double value = lo + (hi - lo) * u;
    if (std::isnan(value)) return static_cast<float>(value);
    // Rounding may step just past a bound; inside them the conversion to
    // single precision is always defined.
    value = value < lo ? lo : value > hi ? hi : value;
    return static_cast<float>(value);
}

}  // namespace taleon
