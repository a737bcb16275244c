#include "platform/math/Decimal.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/text/NumberFormat.h"

namespace taleon {
namespace {

using Magnitude = Decimal::Magnitude;

// 10^0 .. 10^38: 10^38 < 2^127, so the whole table fits.
constexpr Magnitude Pow10(int n) {
    Magnitude p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}



// Divides by 10^k rounding half to even; `sticky` says whether digits below
// those already dropped were non-zero.
Magnitude DivideRoundHalfEven(Magnitude value, int k, bool sticky = false) {
    if (k <= 0) return value;
    // The largest 128-bit value is about 3.4 * 10^38, less than half of 10^39, so it rounds to
    // zero from here on; Pow10 would also overflow.
    if (k > 38) return 0;
    const Magnitude divisor = Pow10(k);
    const Magnitude q = value / divisor;
    const Magnitude r = value % divisor;
    const Magnitude half = divisor / 2;
    // With k = 1, 25 is a tie and stays at the even 2, while 35 goes up to 4. With sticky set, 25
    // stands for slightly more than a tie and becomes 3.
    const bool up = r > half || (r == half && (sticky || (q & 1) != 0));
    return q + (up ? 1 : 0);
}

std::string MagnitudeDigits(Magnitude m) {
    if (m == 0) return "0";
    std::string out;
    while (m != 0) {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    return out;
}

// Builds from significant digits D (as an integer) times 10^exp10, rounding
// to at most 28 fraction digits and dropping trailing zeros.
std::optional<Decimal> FromScientific(Magnitude digits, int exp10, bool negative) {
    int scale = 0;
    // 10^29 is already past the 96-bit range, so for non-zero digits a larger exponent cannot fit.
    if (exp10 >= 0) {
        // Check before multiplying: the product could pass 2^128.
        if (exp10 > 28 || digits > Decimal::kMaxMagnitude / Pow10(exp10)) return std::nullopt;
        digits *= Pow10(exp10);
    } else {
        scale = -exp10;
        if (scale > Decimal::kMaxScale) {
            digits = DivideRoundHalfEven(digits, scale - Decimal::kMaxScale);
            scale = Decimal::kMaxScale;
        }
    }
    if (digits > Decimal::kMaxMagnitude) return std::nullopt;
    // A value rounded away to zero also passes here and ends with scale 0.
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
    return Decimal::FromParts(digits, scale, negative);
}

// Prints the value in scientific form and reads it back as an integer and an exponent. With 15
// digits, 0.1 prints as 1.00000000000000e-01: digits 10^14 and exponent -1 - 14 = -15, which
// FromScientific strips down to 1 with scale 1.
std::optional<Decimal> FromBinary(double value, int significantDigits) {
    // The range check looks at the binary value itself (2^96 and beyond
    // fail), before the rounding to significant digits could bring it in.
    if (!std::isfinite(value) || std::fabs(value) >= 0x1p96) return std::nullopt;
    if (value == 0) return Decimal();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, std::fabs(value));
    Magnitude digits = 0;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<unsigned>(*p - '0');
    const int exponent = std::atoi(p + 1);
    return FromScientific(digits, exponent - (significantDigits - 1), value < 0);
}

}  // namespace

// Negating in unsigned 128-bit arithmetic gives the lowest 64-bit value its magnitude of 2^63,
// which a 64-bit negation could not hold.
Decimal::Decimal(std::int64_t v)
    : magnitude_(v < 0 ? Magnitude(0) - static_cast<Magnitude>(static_cast<__int128>(v)) : static_cast<Magnitude>(v)),
      negative_(v < 0) {}

Decimal::Decimal(std::uint64_t v) : magnitude_(v) {}

Decimal Decimal::FromParts(Magnitude magnitude, int scale, bool negative) {
    assert(magnitude <= kMaxMagnitude && scale >= 0 && scale <= kMaxScale);
    Decimal d;
    d.magnitude_ = magnitude;
    d.scale_ = static_cast<std::uint8_t>(scale);
    // Zero drops its sign, because operator<=> decides on differing signs before it looks at
    // magnitudes.
    d.negative_ = negative && magnitude != 0;
    return d;
}

// The scale sits in bits 16 to 23 of flags and the sign in bit 31. With lo = 150 and flags =
// 0x80020000 the result is -1.50; trailing zeros are kept.
Decimal Decimal::FromBits(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, std::uint32_t flags) {
    const std::uint32_t scale = (flags >> 16) & 0xFFu;
    if ((flags & ~0x80FF0000u) != 0 || scale > kMaxScale)
        throw std::invalid_argument("The flags word of a decimal holds bits outside its scale and sign");
    const Magnitude m = (Magnitude{hi} << 64) | (Magnitude{mid} << 32) | lo;
    return FromParts(m, static_cast<int>(scale), (flags & 0x80000000u) != 0);
}

// Accepts one sign, before or after the digits, and commas anywhere after the first digit of the
// integer part, so "1,2,3" is 123. On any failure `out` is left at zero.
Decimal::ParseResult Decimal::Parse(std::string_view s, Decimal& out) {
    out = Decimal();
    size_t i = 0;
    while (i < s.size() && numfmt::IsNumberSpace(s[i])) ++i;
    bool negative = false, signSeen = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        signSeen = true;
        ++i;
    }
    std::string digits;
    size_t intDigits = 0;
    bool inFraction = false, anyDigit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!inFraction) {
                // Skipped zeros still count as a digit seen, so "0" parses, and "0.05" stores just
                // the fraction digits "05".
                if (digits.empty() && c == '0') continue;  // leading zero
                ++intDigits;
            }
            digits.push_back(c);
        } else if (c == ',' && anyDigit && !inFraction) {
            continue;
        } else if (c == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return ParseResult::Format;
    for (; i < s.size(); ++i) {
        if (numfmt::IsNumberSpace(s[i])) continue;
        if (!signSeen && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            signSeen = true;
            continue;
        }
        break;
    }
    if (i != s.size()) return ParseResult::Format;

    Magnitude m = 0;
    for (size_t k = 0; k < intDigits; ++k) {
        m = m * 10 + static_cast<unsigned>(digits[k] - '0');
        // Checked at each digit: a magnitude within the limit times ten still fits in 128 bits, so
        // the product cannot wrap before the test.
        if (m > kMaxMagnitude) return ParseResult::Overflow;
    }
    int scale = 0;
    for (size_t k = intDigits; k < digits.size(); ++k) {
        const unsigned d = static_cast<unsigned>(digits[k] - '0');
        // Fraction digits are taken while both the scale and the magnitude have room. Those beyond
        // that are rounded away, whereas integer digits that do not fit are an overflow.
        if (scale < kMaxScale && m * 10 + d <= kMaxMagnitude) {
            m = m * 10 + d;
            ++scale;
            continue;
        }
        // The first digit that does not fit decides the rounding.
        bool sticky = false;
        for (size_t j = k + 1; j < digits.size(); ++j) sticky = sticky || digits[j] != '0';
        if (d > 5 || (d == 5 && (sticky || (m & 1) != 0))) ++m;
        // Rounding up can carry past the limit. Giving up one fraction digit brings the value back
        // in range; with none left it is an overflow.
        if (m > kMaxMagnitude) {
            if (scale == 0) return ParseResult::Overflow;
            m = DivideRoundHalfEven(m, 1);
            --scale;
        }
        break;
    }
    out = FromParts(m, scale, negative);
    return ParseResult::Ok;
}

std::optional<Decimal> Decimal::FromDouble(double value) { return FromBinary(value, 15); }
std::optional<Decimal> Decimal::FromFloat(float value) { return FromBinary(value, 7); }

// The text is exact, so from_chars rounds once, to the nearest double. ToFloat parses it
// separately, since going through double would round twice.
double Decimal::ToDouble() const {
    const std::string text = ToString();
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

float Decimal::ToFloat() const {
    const std::string text = ToString();
    float v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Drops the fraction toward zero: -2.7 gives -2.
__int128 Decimal::Truncate() const {
    const auto q = static_cast<__int128>(magnitude_ / Pow10(scale_));
    return negative_ ? -q : q;
}

__int128 Decimal::RoundHalfEven() const {
    const auto q = static_cast<__int128>(DivideRoundHalfEven(magnitude_, scale_));
    return negative_ ? -q : q;
}

std::string Decimal::ToString() const {
    std::string digits = MagnitudeDigits(magnitude_);
    // Pads so that a digit stands before the point: magnitude 5 with scale 3 becomes "0005", then
    // "0.005".
    if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
    if (scale_ > 0) digits.insert(digits.size() - scale_, ".");
    if (negative_) digits.insert(0, "-");
    return digits;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    if (negative_ != other.negative_) return negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    // Same sign: compare magnitudes, integer parts first, then the fractions
    // brought to 28 digits (each below 10^28, so no overflow).
    const Magnitude ia = magnitude_ / Pow10(scale_), ib = other.magnitude_ / Pow10(other.scale_);
    std::strong_ordering byMagnitude = ia <=> ib;
    if (byMagnitude == 0) {
        // Scaling both fractions to 28 digits makes 1.5 and 1.50 compare equal.
        const Magnitude fa = (magnitude_ % Pow10(scale_)) * Pow10(kMaxScale - scale_);
        const Magnitude fb = (other.magnitude_ % Pow10(other.scale_)) * Pow10(kMaxScale - other.scale_);
        byMagnitude = fa <=> fb;
    }
    if (!negative_) return byMagnitude;
    // Putting 0 on the left reverses the order: of two negative numbers, the larger magnitude is
    // the smaller value.
    return 0 <=> byMagnitude;
}

}  // namespace taleon
