#pragma once
// A 128-bit decimal number of our own: a 96-bit unsigned magnitude, a
// power-of-ten scale 0..28 and a sign, so value = ±magnitude / 10^scale.
// The scale is kept as given: 1.5 and 1.50 compare equal but print as
// "1.5" and "1.50". Zero never carries a sign.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taleon {

class Decimal {
public:
    using Magnitude = unsigned __int128;
    static constexpr int kMaxScale = 28;
    // 2^96 - 1, the largest magnitude.
    static constexpr Magnitude kMaxMagnitude = (Magnitude{1} << 96) - 1;

    constexpr Decimal() = default;
    Decimal(std::int32_t v) : Decimal(static_cast<std::int64_t>(v)) {}  // NOLINT: numbers widen to decimal
    Decimal(std::int64_t v);                                            // NOLINT
    Decimal(std::uint32_t v) : Decimal(static_cast<std::uint64_t>(v)) {}  // NOLINT
    Decimal(std::uint64_t v);                                             // NOLINT

    // magnitude must not exceed kMaxMagnitude and scale must be 0..28
    // (asserted): callers build from checked parts only.
    static Decimal FromParts(Magnitude magnitude, int scale, bool negative);
    // From the four 32-bit words of the byte layout: bits 0-31, 32-63 and
    // 64-95 of the magnitude, then the flags word (bits 16-23 the scale,
    // bit 31 the sign). Throws std::invalid_argument when the flags word has
    // other bits set or a scale above 28.
    static Decimal FromBits(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, std::uint32_t flags);

    enum class ParseResult { Ok, Format, Overflow };
    // Parses invariant text: optional white space (tab to carriage return,
    // space) around it, one sign leading or trailing, digits with ","
    // group separators after the first digit, an optional "." and fraction.
    // No exponent. Fraction digits beyond what fits are rounded half to
    // even; an integer part beyond 96 bits is an overflow. `out` is zero
    // unless the result is Ok.
    static ParseResult Parse(std::string_view text, Decimal& out);

    // Rounded to 15 (double) or 7 (float) significant digits with trailing
    // zeros dropped; values below 1e-28 in size give 0. NaN, infinities
    // and values beyond the decimal range give nullopt.
    static std::optional<Decimal> FromDouble(double value);
    static std::optional<Decimal> FromFloat(float value);

    Magnitude magnitude() const { return magnitude_; }
    int scale() const { return scale_; }
    bool isNegative() const { return negative_; }
    std::uint32_t Lo() const { return static_cast<std::uint32_t>(magnitude_); }
    std::uint32_t Mid() const { return static_cast<std::uint32_t>(magnitude_ >> 32); }
    std::uint32_t Hi() const { return static_cast<std::uint32_t>(magnitude_ >> 64); }
    std::uint32_t Flags() const {
        return (static_cast<std::uint32_t>(scale_) << 16) | (negative_ ? 0x80000000u : 0u);
    }

    // Nearest binary value.
    double ToDouble() const;
    float ToFloat() const;
    // The integer part, toward zero (always fits: |value| < 2^96).
    __int128 Truncate() const;
    // The nearest integer, ties to even.
    __int128 RoundHalfEven() const;

    // Invariant text with exactly `scale` fraction digits: "-1.50", "0.00".
    std::string ToString() const;

    Decimal operator-() const { return FromParts(magnitude_, scale_, !negative_); }
    // Numeric order: scales do not matter, -0 does not exist.
    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

private:
    Magnitude magnitude_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

}  // namespace taleon
