/*
 * Turns doubles into text and text back into numbers. The writers print with snprintf and then
 * edit the string: they strip zeros, carry a rounding by hand or insert group commas. Integer
 * reading goes through ParseInteger, which yields a sign and a wide magnitude that ParseSigned and
 * ParseUnsigned then hold against their limits. Float reading goes through CleanFloat, which
 * checks the grammar and writes a plain copy, and ParseBinary, which converts that copy. The
 * optional and "OrZero" forms are thin layers over these. No state is kept between calls.
 */
#include "platform/text/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace taleon::numfmt {
namespace {
// Without a "." nothing is touched, so the zeros of "100" survive. "1.500" becomes "1.5", and
// "2.000" loses its point as well and becomes "2".
void StripTrailingZeros(std::string& digits) {
    const auto dot = digits.find('.');
    if (dot == std::string::npos) return;
    size_t end = digits.size();
    while (end > dot + 1 && digits[end - 1] == '0') --end;
    if (end == dot + 1) --end;
    digits.resize(end);
}
}  // namespace

std::string General(double value, int precision) {
    std::string out;
    General(value, out, precision);
    return out;
}

void General(double value, std::string& out, int precision) {
    if (std::isnan(value)) {
        out = "NaN";
        return;
    }
    if (std::isinf(value)) {
        out = value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // Negative zero compares equal to 0 too, so it is written without its sign.
    if (value == 0) {
        out = "0";
        return;
    }
    if (precision < 1) precision = 1;
    // A whole number with no more digits than the precision prints as its
    // digits in both branches below; counters take this path.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The test on precision comes first because it also keeps the index inside the table. The
    // magnitude is then below 1e15, which makes the cast to long long exact.
    if (precision <= 15 && std::fabs(value) < kPowersOfTen[precision] && value == std::trunc(value)) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        out.assign(digits, written.ptr);
        return;
    }
    char buf[64];
    // Round to the significant digits first: the exponent after rounding
    // decides between the two notations (9999999.5 becomes 1E+07).
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    const char* e = std::strchr(buf, 'e');
    // atoi reads the sign along with the digits, so "1.000000e+07" gives 7 and "5.0e-06" gives -6.
    const int exponent = std::atoi(e + 1);
    if (exponent < -5 || exponent >= precision) {
        out.assign(buf, static_cast<size_t>(e - buf));
        StripTrailingZeros(out);
        char expBuf[16];
        std::snprintf(expBuf, sizeof expBuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += expBuf;
        return;
    }
    // The precision counts significant digits, while "%f" counts decimals. 1234.5 at precision 7
    // has exponent 3, so it prints 3 decimals, "1234.500", and is stripped to "1234.5". The count
    // cannot be negative, as exponent is below precision here.
    std::snprintf(buf, sizeof buf, "%.*f", precision - 1 - exponent, value);
    out.assign(buf);
    StripTrailingZeros(out);
    if (out == "-0") out = "0";
}

// Works on the decimal expansion as text: cut it after the wanted digits, look at the first digit
// dropped, and carry by hand. For 0.125 at two decimals, keep is 4, the digit there is "5", and
// "0.12" is raised to "0.13".
std::string Fixed(double value, int decimals) {
    if (std::isnan(value) || std::isinf(value)) return General(value);
    if (decimals < 0) decimals = 0;
    // The exact decimal expansion of a double has at most 1074 fraction
    // digits; printing all of them lets the rounding below see exact ties.
    constexpr int kExact = 1080;
    // The largest double has 309 integer digits, so 320 leaves room for them, with the point and
    // the terminator covered by the extra 8.
    std::vector<char> buf(320 + kExact + 8);
    // The sign is left out here and put back at the end, so the carry below meets nothing but
    // digits and the point.
    std::snprintf(buf.data(), buf.size(), "%.*f", kExact, std::fabs(value));
    std::string digits(buf.data());
    const size_t dot = digits.find('.');
    const size_t keep = dot + 1 + static_cast<size_t>(decimals);
    const bool roundUp = digits[keep] >= '5';
    // With no decimals the point goes too; otherwise the cut falls just before the digit that
    // decided the rounding.
    digits.resize(decimals == 0 ? dot : keep);
    if (roundUp) {
        // Adds one to the last kept digit and carries leftwards over nines, stepping across the
        // point. 9.96 at one decimal is cut to "9.9", turns into "0.0" and gets a "1" in front:
        // "10.0".
        size_t i = digits.size();
        for (;;) {
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                break;
            }
            --i;
            if (digits[i] == '.') continue;
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
    }
    // Checked after rounding, since a small negative value may have become zero: -0.04 at one
    // decimal gives "0.0".
    const bool isZero = digits.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !isZero) digits.insert(digits.begin(), '-');
    return digits;
}

namespace {
size_t SkipSpace(std::string_view s, size_t i) {
    while (i < s.size() && IsNumberSpace(s[i])) ++i;
    return i;
}

// Reads [ws][sign]digits[ws]; the magnitude saturates just above 2^64.
ParseStatus ParseInteger(std::string_view s, bool& negative, unsigned __int128& magnitude) {
    negative = false;
    magnitude = 0;
    size_t i = SkipSpace(s, 0);
    // At most one sign is taken. A second one, or a sign with no digits after it, leaves i at
    // start and is reported as Format below.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t start = i;
    // Up to 19 digits fit a 64-bit word; only longer numbers need the wide,
    // saturating sum.
    std::uint64_t word = 0;
    for (; i < s.size() && i - start < 19 && s[i] >= '0' && s[i] <= '9'; ++i)
        word = word * 10 + static_cast<unsigned>(s[i] - '0');
    magnitude = word;
    // The cap is above every 64-bit limit, so a saturated number still fails the callers' range
    // checks. Ten times the cap plus a digit fits in 128 bits, so the sum cannot wrap however long
    // the text is. The digits are still read to the end, so "999...9x" is a Format error, not an
    // Overflow.
    constexpr unsigned __int128 kCap = static_cast<unsigned __int128>(1) << 65;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
        if (magnitude > kCap) magnitude = kCap;
    }
    if (i == start) return ParseStatus::Format;
    if (SkipSpace(s, i) != s.size()) return ParseStatus::Format;
    return ParseStatus::Ok;
}

// Only `a` is folded to lower case; `b` must already be in lower case. Letters outside ASCII are
// compared byte by byte.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Checks the floating-point grammar and writes the number without group
// separators and white space, ready for from_chars. `decimalExponent` is
// the power of ten of the leading significant digit (for range decisions).
// With `words` off the names of the special values are text like any other.
ParseStatus CleanFloat(std::string_view s, bool words, std::string& clean, bool& special, double& specialValue,
                       long& decimalExponent) {
    special = false;
    size_t i = SkipSpace(s, 0);
    size_t end = s.size();
    while (end > i && IsNumberSpace(s[end - 1])) --end;
    const std::string_view core = s.substr(i, end - i);
    if (words && EqualsIgnoreCase(core, "nan")) {
        special = true;
        specialValue = std::nan("");
        return ParseStatus::Ok;
    }
    if (words && (EqualsIgnoreCase(core, "infinity") || EqualsIgnoreCase(core, "+infinity") ||
                  EqualsIgnoreCase(core, "-infinity"))) {
        special = true;
        specialValue = core[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return ParseStatus::Ok;
    }
    clean.clear();
    size_t k = 0;
    if (k < core.size() && (core[k] == '+' || core[k] == '-')) clean.push_back(core[k++]);
    bool anyDigit = false;
    long intDigits = 0, leadingFractionZeros = 0;
    bool significantSeen = false;
    for (; k < core.size(); ++k) {
        const char c = core[k];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (c != '0') significantSeen = true;
            // Counts from the first nonzero digit, so "007" has one integer digit and "000" has
            // none.
            if (significantSeen) ++intDigits;
            clean.push_back(c);
        } else if (c == ',' && anyDigit) {
            // Groups are not checked for a length of three: "1,2,34" reads as 1234. A comma before
            // the first digit ends the loop and fails below.
            continue;
        } else {
            break;
        }
    }
    if (k < core.size() && core[k] == '.') {
        clean.push_back('.');
        for (++k; k < core.size() && core[k] >= '0' && core[k] <= '9'; ++k) {
            anyDigit = true;
            if (core[k] != '0') significantSeen = true;
            // Zeros count only while no nonzero digit has been seen, in the integer part or here:
            // two for "0.001", none for "5.001".
            if (!significantSeen) ++leadingFractionZeros;
            clean.push_back(core[k]);
        }
    }
    if (!anyDigit) return ParseStatus::Format;
    long exponent = 0;
    if (k < core.size() && (core[k] == 'e' || core[k] == 'E')) {
        clean.push_back('e');
        ++k;
        bool expNegative = false;
        if (k < core.size() && (core[k] == '+' || core[k] == '-')) {
            expNegative = core[k] == '-';
            clean.push_back(core[k++]);
        }
        const size_t start = k;
        for (; k < core.size() && core[k] >= '0' && core[k] <= '9'; ++k) {
            clean.push_back(core[k]);
            // The counted exponent stops growing once it reaches 100000, so it stays below a
            // million and cannot overflow. The digits copied to `clean` are not cut.
            if (exponent < 100000) exponent = exponent * 10 + (core[k] - '0');
        }
        if (k == start) return ParseStatus::Format;
        if (expNegative) exponent = -exponent;
    }
    // Whatever the grammar did not consume makes the text invalid, such as a comma in the fraction
    // ("1.5,0").
    if (k != core.size()) return ParseStatus::Format;
    // "1234e2" has four integer digits and exponent 2, giving 3 + 2 = 5. "0.001" has two leading
    // fraction zeros, giving -3.
    decimalExponent = (intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
    return ParseStatus::Ok;
}

// Converts straight to F, so a float is rounded once from the decimal text and not a second time
// by way of double. `out` is set to 0 before anything can fail.
template <class F>
ParseStatus ParseBinary(std::string_view text, bool words, F& out) {
    out = 0;
    std::string clean;
    bool special = false;
    double specialValue = 0;
    long decimalExponent = 0;
    const ParseStatus status = CleanFloat(text, words, clean, special, specialValue, decimalExponent);
    if (status != ParseStatus::Ok) return status;
    if (special) {
        out = static_cast<F>(specialValue);
        return ParseStatus::Ok;
    }
    const char* first = clean.data();
    // An Ok status for an ordinary number means at least one digit was copied, so clean[0] exists.
    const bool negative = clean[0] == '-';
    if (clean[0] == '+' || negative) ++first;  // from_chars takes no "+"
    F value = 0;
    const auto result = std::from_chars(first, clean.data() + clean.size(), value);
    // from_chars reports too large and too small alike and leaves the value unchanged, so the
    // power of ten decides: for a float "1e39" becomes infinity and "1e-60" becomes 0.
    if (result.ec == std::errc::result_out_of_range)
        value = decimalExponent > 0 ? std::numeric_limits<F>::infinity() : F(0);
    // The sign was skipped before the conversion and is applied last, which also gives "-1e999"
    // its negative infinity and keeps the sign of "-0".
    out = negative ? -value : value;
    return ParseStatus::Ok;
}
}  // namespace

ParseStatus ParseSigned(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out) {
    out = 0;
    bool negative = false;
    unsigned __int128 magnitude = 0;
    const ParseStatus status = ParseInteger(text, negative, magnitude);
    if (status != ParseStatus::Ok) return status;
    // Negated in 128 bits because the magnitude of the lowest 64-bit value, 2^63, does not fit a
    // signed 64-bit integer.
    const __int128 value = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    if (value < min || value > max) return ParseStatus::Overflow;
    out = static_cast<std::int64_t>(value);
    return ParseStatus::Ok;
}

ParseStatus ParseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t& out) {
    out = 0;
    bool negative = false;
    unsigned __int128 magnitude = 0;
    const ParseStatus status = ParseInteger(text, negative, magnitude);
    if (status != ParseStatus::Ok) return status;
    if ((negative && magnitude != 0) || magnitude > max) return ParseStatus::Overflow;
    out = static_cast<std::uint64_t>(magnitude);
    return ParseStatus::Ok;
}

ParseStatus ParseDouble(std::string_view text, double& out) { return ParseBinary(text, true, out); }
ParseStatus ParseFloat(std::string_view text, float& out) { return ParseBinary(text, true, out); }

std::optional<float> ParseDecimal(std::string_view text) {
    float value;
    // ParseBinary writes `value` before it can return, so it needs no initial value here.
    if (ParseBinary(text, false, value) != ParseStatus::Ok) return std::nullopt;
    return value;
}

}  // namespace taleon::numfmt

namespace taleon::numfmt {

std::string Number(double value, int decimals) {
    if (std::isnan(value) || std::isinf(value)) return General(value);
    if (decimals < 0) decimals = 0;
    // Reduce to 7 significant digits first, as a single-precision value
    // carries no more; then print the fixed form from that reduced value.
    char buf[512];
    // Six decimals in scientific form are seven significant digits: 1234567.8 is reduced to
    // 1234568 and prints as "1,234,568.000" at three decimals.
    std::snprintf(buf, sizeof buf, "%.6e", value);
    const double reduced = std::strtod(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.*f", decimals, reduced);
    std::string fixed(buf);
    bool negative = false;
    if (!fixed.empty() && fixed[0] == '-') {
        negative = true;
        fixed.erase(0, 1);
    }
    // A negative value may print as zero, as -0.0004 does at three decimals; its sign is then
    // dropped.
    if (negative && fixed.find_first_not_of("0.") == std::string::npos) negative = false;
    const size_t dot = fixed.find('.');
    const std::string integer = fixed.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : fixed.substr(dot);
    std::string out = negative ? "-" : "";
    for (size_t i = 0; i < integer.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for "1234567" before
        // indexes 1 and 4. The test i > 0 keeps "123" from starting with one.
        if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
        out += integer[i];
    }
    return out + fraction;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    std::int64_t value;
    if (ParseSigned(text, INT32_MIN, INT32_MAX, value) != ParseStatus::Ok) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
    float value;
    if (ParseFloat(text, value) != ParseStatus::Ok) return std::nullopt;
    return value;
}

}  // namespace taleon::numfmt

namespace taleon::numfmt {

float DecimalOrZero(std::string_view text) {
    // Up to nine digits with an optional sign: exact as a 64-bit integer,
    // and one rounding to single precision, as the general parser gives.
    if (!text.empty() && text.size() <= 10) {
        // The size limit of 10 leaves room for a sign and nine digits; ten digits without a sign
        // go to the general parser, as does a lone sign.
        size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (i < text.size() && text.size() - i <= 9) {
            std::int64_t digits = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits = digits * 10 + (text[i] - '0');
            // Any character that is not a digit stops the loop early, so texts such as " 5" or
            // "1.5" fall through to ParseDecimal.
            if (i == text.size()) {
                const float magnitude = static_cast<float>(digits);
                return text[0] == '-' ? -magnitude : magnitude;
            }
        }
    }
    return ParseDecimal(text).value_or(0.0f);
}

std::int32_t IntegerOrZero(std::string_view text) { return ParseInt32(text).value_or(0); }

}  // namespace taleon::numfmt
