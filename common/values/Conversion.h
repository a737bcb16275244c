#pragma once
// The general conversion between the language's primitive types (bool,
// UTF-16 character, integers, float, double, decimal), enumerations and
// text, in the invariant culture. zelUtil and the ordering helpers build on
// it; the zelVar Try members have their own, narrower rules.
#include <string_view>

#include "common/values/Variant.h"

namespace taleon {

// Converts `value` to `target`:
// - the root object type takes any value as it is; a value that already has
//   exactly the target type comes back unchanged;
// - none converts to none for reference targets and throws InvalidCastError
//   for value-type targets;
// - numbers convert between each other with a range check (OverflowError);
//   float, double and decimal round half to even into integers; bools are
//   1 and 0 and any non-zero number is true; characters convert only to and
//   from the integer types;
// - text reads as the target type (FormatError or OverflowError when it
//   does not), and every convertible value writes its own text;
// - any other pair (engine values, objects, arrays, enumeration targets)
//   throws InvalidCastError.
Variant ChangeType(const Variant& value, const RuntimeType& target);

// "True" or "False" in any letter case, with white space and trailing NULs
// around it allowed.
bool ParseBoolWord(std::string_view text, bool& out);

// White space of any script (the separators, tab to carriage return,
// U+0085 and U+00A0).
bool IsWhiteSpace(char32_t c);
// The text without the white space (IsWhiteSpace) at both ends.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace taleon
