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
// As General, written over `out`, whose storage it reuses: a counter set
// again and again makes no new string.
void General(double value, std::string& out, int precision = 7);

// Fixed-point with exactly `decimals` fraction digits ("F1", "F2", "F3"):
// the exact binary value rounded half away from zero, so 0.125 gives
// "0.13" at two decimals. A result that rounds to zero carries no sign
// ("0.0", never "-0.0"). NaN and infinities as in General.
std::string Fixed(double value, int decimals);

// The number form ("N3" for three decimals): the value is first reduced to 7
// significant digits, then written with exactly `decimals` decimals, a ","
// after every three integer digits and a leading "-" for negatives
// (1234.5 gives "1,234.500", -0.25 "-0.250"). A value that prints as zero
// carries no sign. NaN and infinities are written as in General.
std::string Number(double value, int decimals = 3);

// The white space number parsing skips around a number: tab, line feed,
// vertical tab, form feed, carriage return and space.
constexpr bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class ParseStatus { Ok, Format, Overflow };

// Integer text: optional white space, an optional "+" or "-", decimal
// digits, optional white space; nothing else. The value must lie within
// [min, max] (Overflow otherwise). For the unsigned form "-0" is 0 and any
// other negative number is an Overflow. `out` is 0 unless Ok.
ParseStatus ParseSigned(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out);
ParseStatus ParseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t& out);

// Floating-point text: optional white space, an optional sign, digits with
// "," group separators after the first digit, an optional "." and fraction
// (at least one digit in all), an optional exponent ("e" or "E", optional
// sign, digits), optional white space; or "NaN", "Infinity", "-Infinity"
// (any letter case). Values beyond the range give an infinity, values
// below it 0. `out` is 0 unless Ok.
ParseStatus ParseDouble(std::string_view text, double& out);
ParseStatus ParseFloat(std::string_view text, float& out);

// ParseSigned over the 32-bit range: none when it does not parse or leaves
// the range.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// ParseFloat as a value: none when the text is not such a number.
std::optional<float> ParseFloat(std::string_view text);

// ParseFloat without the words: "NaN", "Infinity" and "-Infinity" do not
// parse. A number beyond the range still gives an infinity.
std::optional<float> ParseDecimal(std::string_view text);

// The reads of story arithmetic, where a text that is not a number (or is
// empty) counts as 0: ParseDecimal and ParseInt32 with that default, so the
// words "NaN" and "Infinity" count as 0 like every other word. Plain digit
// texts, the common case of a counter, are read without a detour through
// the general parser.
float DecimalOrZero(std::string_view text);
std::int32_t IntegerOrZero(std::string_view text);

}  // namespace taleon::numfmt
