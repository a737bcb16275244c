#pragma once
// Every number format of the runtime, in the invariant culture ("." decimal
// point, "," group separator). One place, called from everywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taleon::numfmt {

// The general form with at most `precision` significant digits: fixed
// notation with trailing zeros dropped, or scientific ("1.234568E+07") when
// the exponent is below -5 or at least `precision`. 1 gives "1", 0.5 "0.5",
// 10/3 "3.333333". NaN gives "NaN", infinities "Infinity" / "-Infinity".
std::string General(double value, int precision = 7);

// The number form ("N3" for three decimals): the value is first reduced to 7
// significant digits, then written with exactly `decimals` decimals, a ","
// after every three integer digits and a leading "-" for negatives
// (1234.5 gives "1,234.500", -0.25 "-0.250"). A value that prints as zero
// carries no sign. NaN and infinities are written as in General.
std::string Number(double value, int decimals = 3);

// Integer text: optional white space around, an optional sign, decimal
// digits only. None when it does not parse or leaves the 32-bit range.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// Decimal text: optional white space around, an optional sign, digits with
// "," group separators in the integer part, an optional "." fraction and an
// optional exponent ("e"/"E", sign, digits); "NaN", "Infinity" and
// "-Infinity" as General writes them. A value beyond the float range reads
// as an infinity. None when the text is not such a number.
std::optional<float> ParseFloat(std::string_view text);

// The reads of story arithmetic, where a text that is not a number (or is
// empty) counts as 0: ParseFloat and ParseInt32 with that default. Plain
// digit texts, the common case of a counter, are read without a detour
// through the general parser.
float DecimalOrZero(std::string_view text);
std::int32_t IntegerOrZero(std::string_view text);

}  // namespace taleon::numfmt
