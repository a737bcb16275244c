#include "platform/text/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
