#pragma once
// Every number format of the runtime, in the invariant culture ("." decimal
// point, "," group separator). One place, called from everywhere.
#include <string>
#include <string_view>

namespace taleon::numfmt {

// The general form with at most `precision` significant digits: fixed
// notation with trailing zeros dropped, or scientific ("1.234568E+07") when
// the exponent is below -5 or at least `precision`. 1 gives "1", 0.5 "0.5",
// 10/3 "3.333333". NaN gives "NaN", infinities "Infinity" / "-Infinity".
std::string General(double value, int precision = 7);

}  // namespace taleon::numfmt
