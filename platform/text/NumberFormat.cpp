#include "platform/text/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace taleon::numfmt {
namespace {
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
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    if (precision < 1) precision = 1;
    // A whole number with no more digits than the precision prints as its
    // digits in both branches below; counters take this path.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (precision <= 15 && std::fabs(value) < kPowersOfTen[precision] && value == std::trunc(value))
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    // Round to the significant digits first: the exponent after rounding
    // decides between the two notations (9999999.5 becomes 1E+07).
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    if (exponent < -5 || exponent >= precision) {
        std::string mantissa(buf, static_cast<size_t>(e - buf));
        StripTrailingZeros(mantissa);
        char expBuf[16];
        std::snprintf(expBuf, sizeof expBuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return mantissa + expBuf;
    }
    std::snprintf(buf, sizeof buf, "%.*f", precision - 1 - exponent, value);
    std::string fixed(buf);
    StripTrailingZeros(fixed);
    if (fixed == "-0") return "0";
    return fixed;
}

}  // namespace taleon::numfmt

namespace taleon::numfmt {
namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string Number(double value, int decimals) {
    if (std::isnan(value) || std::isinf(value)) return General(value);
    if (decimals < 0) decimals = 0;
    // Reduce to 7 significant digits first, as a single-precision value
    // carries no more; then print the fixed form from that reduced value.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.6e", value);
    const double reduced = std::strtod(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.*f", decimals, reduced);
    std::string fixed(buf);
    bool negative = false;
    if (!fixed.empty() && fixed[0] == '-') {
        negative = true;
        fixed.erase(0, 1);
    }
    if (negative && fixed.find_first_not_of("0.") == std::string::npos) negative = false;
    const size_t dot = fixed.find('.');
    const std::string integer = fixed.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : fixed.substr(dot);
    std::string out = negative ? "-" : "";
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
        out += integer[i];
    }
    return out + fraction;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::int64_t{1} << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    // Rebuild the number without its group separators and hand that to
    // strtod, which then sees only the plain C form it reads exactly.
    std::string plain;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    const std::string_view rest = text.substr(i);
    if (rest == "Infinity")
        return plain == "-" ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    bool digits = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            if (!digits) return std::nullopt;  // a group separator needs a digit before it
            continue;
        }
        digits = true;
        plain += text[i];
    }
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            digits = true;
            plain += text[i];
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool expDigits = false;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            expDigits = true;
            plain += text[i];
        }
        if (!expDigits) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // strtod gives HUGE_VAL beyond the double range, and the float cast of a
    // double beyond the float range is an infinity, as wanted.
    const double value = std::strtod(plain.c_str(), nullptr);
    if (std::isinf(value) || std::abs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace taleon::numfmt

namespace taleon::numfmt {

float DecimalOrZero(std::string_view text) {
    // Up to nine digits with an optional sign: exact as a 64-bit integer,
    // and one rounding to single precision, as the general parser gives.
    if (!text.empty() && text.size() <= 10) {
        size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (i < text.size() && text.size() - i <= 9) {
            std::int64_t digits = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digits = digits * 10 + (text[i] - '0');
            if (i == text.size()) {
                const float magnitude = static_cast<float>(digits);
                return text[0] == '-' ? -magnitude : magnitude;
            }
        }
    }
    return ParseFloat(text).value_or(0.0f);
}

std::int32_t IntegerOrZero(std::string_view text) { return ParseInt32(text).value_or(0); }

}  // namespace taleon::numfmt
