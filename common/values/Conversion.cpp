/*
 * Converts a Variant to a requested runtime type, and offers the white-space and boolean-word
 * parsing that text input needs. ChangeType settles the simple cases first (object targets, empty
 * values, equal types) and then dispatches on the target's type code to one helper per kind of
 * target. Each helper tries text, then the source types it treats specially, and leaves the
 * remaining integers to AsInteger. Failures leave as one of three exceptions: a cast error for a
 * pair of types with no conversion, an overflow error for a value out of range, and a format error
 * for unreadable text.
 */
#include "common/values/Conversion.h"

#include <cmath>
#include <limits>

#include "common/values/Errors.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// The noreturn mark on these helpers lets callers use a value after the check, or end a function,
// without a dummy return.
[[noreturn]] void ThrowCast(const Variant& value, const RuntimeType& target) {
    throw InvalidCastError("Can't convert a value of type [" + value.GetType().FullName() + "] to type [" +
                           target.FullName() + "]");
}
[[noreturn]] void ThrowOverflow(const RuntimeType& target) {
    throw OverflowError("The value is outside the range of type [" + target.FullName() + "]");
}
[[noreturn]] void ThrowFormat(std::string_view text, const RuntimeType& target) {
    throw FormatError("The text [" + std::string(text) + "] can't be read as type [" + target.FullName() + "]");
}

// 128 bits hold both the Int64 minimum and the UInt64 maximum, so one signed type can compare
// values for every integer target.
struct Range {
    __int128 min, max;
};

Range RangeOf(TypeCode code) {
    switch (code) {
        case TypeCode::Char: return {0, 0xFFFF};
        case TypeCode::Byte: return {0, 0xFF};
        case TypeCode::SByte: return {-128, 127};
        case TypeCode::Int16: return {-32768, 32767};
        case TypeCode::UInt16: return {0, 0xFFFF};
        case TypeCode::Int32: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
        case TypeCode::UInt32: return {0, std::numeric_limits<std::uint32_t>::max()};
        case TypeCode::Int64: return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
        // Serves UInt64. Other codes would land here too, so callers pass only Char or an integer
        // code.
        default: return {0, std::numeric_limits<std::uint64_t>::max()};
    }
}

// Both tests depend on the order of the TypeCode enumerators; inserting or moving one can change
// what they accept.
bool IsIntegral(TypeCode c) { return c >= TypeCode::Byte && c <= TypeCode::UInt64; }
bool IsConvertible(TypeCode c) {
    return (c >= TypeCode::Bool && c <= TypeCode::String) || c == TypeCode::Enum;
}

// The source as an exact integer when it is one (bool, char, integers and
// enumerations).
bool AsInteger(const Variant& v, __int128& out) {
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) {
                out = x ? 1 : 0;
                return true;
            } else if constexpr (std::is_integral_v<T>) {  // includes char16_t
                out = static_cast<__int128>(x);
                return true;
            } else if constexpr (std::is_same_v<T, EnumValue>) {
                out = x.value;
                return true;
            } else {
                return false;
            }
        },
        v.storage());
}

// The casts narrow without any check, so `n` must already lie within RangeOf(code).
Variant MakeIntegral(TypeCode code, __int128 n) {
    switch (code) {
        case TypeCode::Char: return static_cast<char16_t>(n);
        case TypeCode::Byte: return static_cast<std::uint8_t>(n);
        case TypeCode::SByte: return static_cast<std::int8_t>(n);
        case TypeCode::Int16: return static_cast<std::int16_t>(n);
        case TypeCode::UInt16: return static_cast<std::uint16_t>(n);
        case TypeCode::Int32: return static_cast<std::int32_t>(n);
        case TypeCode::UInt32: return static_cast<std::uint32_t>(n);
        case TypeCode::Int64: return static_cast<std::int64_t>(n);
        default: return static_cast<std::uint64_t>(n);
    }
}

Variant ToIntegral(const Variant& v, const RuntimeType& target) {
    const TypeCode code = target.code();
    const Range range = RangeOf(code);
    __int128 n = 0;
    if (const auto* s = v.As<std::string>()) {
        // Two parsers are needed because the UInt64 maximum does not fit the signed 64-bit one.
        // The target's own limits are passed in, so "300" for a Byte is reported as overflow, not
        // as bad format.
        const bool isSigned = range.min < 0;
        numfmt::ParseStatus status;
        if (isSigned) {
            std::int64_t out;
            status = numfmt::ParseSigned(*s, static_cast<std::int64_t>(range.min), static_cast<std::int64_t>(range.max), out);
            n = out;
        } else {
            std::uint64_t out;
            status = numfmt::ParseUnsigned(*s, static_cast<std::uint64_t>(range.max), out);
            n = out;
        }
        if (status == numfmt::ParseStatus::Format) ThrowFormat(*s, target);
        if (status == numfmt::ParseStatus::Overflow) ThrowOverflow(target);
        return MakeIntegral(code, n);
    }
    // Only integers and enumerations may become characters: 65 gives 'A', but 65.0 is a cast
    // error.
    if (code == TypeCode::Char && (v.Is<bool>() || v.Is<float>() || v.Is<double>() || v.Is<Decimal>()))
        ThrowCast(v, target);
    if (v.Is<char16_t>() && code == TypeCode::Char) return v;
    if (const auto* d = v.As<Decimal>()) {
        n = d->RoundHalfEven();
    } else if (v.Is<float>() || v.Is<double>()) {
        const double x = v.Is<float>() ? static_cast<double>(*v.As<float>()) : *v.As<double>();
        if (std::isnan(x)) ThrowOverflow(target);
        // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range test follows the
        // rounding, so for a Byte 255.4 passes as 255 and 255.5 becomes 256 and overflows. The
        // upper test is strict because the Int64 maximum rounds up to 2^63 as a double, a value
        // that must itself be refused.
        const double r = std::nearbyint(x);  // ties to even
        // Bounds as doubles: min and max + 1 are powers of two or exact.
        if (!(r >= static_cast<double>(range.min) && r < static_cast<double>(range.max) + 1.0)) ThrowOverflow(target);
        n = static_cast<__int128>(r);
    } else if (!AsInteger(v, n)) {
        ThrowCast(v, target);
    }
    // Needed for decimals and integer sources, which have not been compared with the range yet: -1
    // to a Byte overflows here.
    if (n < range.min || n > range.max) ThrowOverflow(target);
    return MakeIntegral(code, n);
}

Variant ToBool(const Variant& v, const RuntimeType& target) {
    if (const auto* s = v.As<std::string>()) {
        bool b;
        // Text must be one of the two boolean words; "1" is a format error although the integer 1
        // converts to true.
        if (!ParseBoolWord(*s, b)) ThrowFormat(*s, target);
        return b;
    }
    // Must come before AsInteger, which would accept the character as a number.
    if (v.Is<char16_t>()) ThrowCast(v, target);
    if (const auto* f = v.As<float>()) return *f != 0;
    // NaN differs from zero, so it converts to true, as it does for float.
    if (const auto* d = v.As<double>()) return *d != 0;
    if (const auto* m = v.As<Decimal>()) return *m != Decimal();
    __int128 n;
    if (!AsInteger(v, n)) ThrowCast(v, target);
    return n != 0;
}

template <class F>
Variant ToBinary(const Variant& v, const RuntimeType& target) {
    if (const auto* s = v.As<std::string>()) {
        F out;
        numfmt::ParseStatus status;
        if constexpr (std::is_same_v<F, float>) status = numfmt::ParseFloat(*s, out);
        else status = numfmt::ParseDouble(*s, out);
        // Any parse failure is reported as a format error; there is no separate overflow case as
        // in ToIntegral.
        if (status != numfmt::ParseStatus::Ok) ThrowFormat(*s, target);
        return out;
    }
    if (v.Is<char16_t>()) ThrowCast(v, target);
    if (const auto* f = v.As<float>()) return static_cast<F>(*f);
    if (const auto* d = v.As<double>()) return static_cast<F>(*d);
    if (const auto* m = v.As<Decimal>()) {
        if constexpr (std::is_same_v<F, float>) return m->ToFloat();
        else return m->ToDouble();
    }
    __int128 n;
    if (!AsInteger(v, n)) ThrowCast(v, target);
    // Large integers lose precision: 16777217 becomes 16777216 as a float.
    return static_cast<F>(n);
}

Variant ToDecimal(const Variant& v, const RuntimeType& target) {
    if (const auto* s = v.As<std::string>()) {
        Decimal out;
        const auto status = Decimal::Parse(*s, out);
        if (status == Decimal::ParseResult::Format) ThrowFormat(*s, target);
        if (status == Decimal::ParseResult::Overflow) ThrowOverflow(target);
        return out;
    }
    if (v.Is<char16_t>()) ThrowCast(v, target);
    // Stays empty when the source is not floating point or when the conversion has no result; the
    // type test below tells the two apart.
    std::optional<Decimal> d;
    if (const auto* f = v.As<float>()) d = Decimal::FromFloat(*f);
    else if (const auto* x = v.As<double>()) d = Decimal::FromDouble(*x);
    if (v.Is<float>() || v.Is<double>()) {
        if (!d) ThrowOverflow(target);
        return *d;
    }
    __int128 n;
    if (!AsInteger(v, n)) ThrowCast(v, target);
    // Non-negative values take the unsigned route because those above the Int64 maximum would not
    // survive the signed cast.
    return n < 0 ? Decimal(static_cast<std::int64_t>(n)) : Decimal(static_cast<std::uint64_t>(n));
}

Variant ToChar(const Variant& v, const RuntimeType& target) {
    if (const auto* s = v.As<std::string>()) {
        // Exactly one UTF-16 unit: one character of the basic plane.
        size_t i = 0;
        if (s->empty()) ThrowFormat(*s, target);
        // Decode moves `i` past one character, so any bytes left over mean the text is longer than
        // that. Characters above 0xFFFF need two UTF-16 units and are refused as well.
        const char32_t c = utf8::Decode(*s, i);
        if (i != s->size() || c > 0xFFFF) ThrowFormat(*s, target);
        return static_cast<char16_t>(c);
    }
    return ToIntegral(v, target);
}

}  // namespace

// Neither NUL nor the zero-width space U+200B counts, which is why ParseBoolWord tests for NUL
// itself.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The result is a view into the caller's text, so it must not outlive it.
std::string_view TrimWhiteSpace(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        if (!IsWhiteSpace(utf8::Decode(text, next))) break;
        begin = next;
    }
    size_t end = text.size();
    while (end > begin) {
        // Walks back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For a trailing
        // U+3000, stored as E3 80 80, it steps from the last 80 to E3 and the three bytes are
        // dropped together.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t next = start;
        const char32_t c = utf8::Decode(text, next);
        // A decode that does not end exactly at `end` means the tail is malformed, so trimming
        // stops and keeps it.
        if (next != end || !IsWhiteSpace(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool ParseBoolWord(std::string_view text, bool& out) {
    // Set first so that `out` is false for the word "false" and for unreadable text alike; only
    // the return value separates the two.
    out = false;
    // Trim white space and NULs at both ends, by character.
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        const char32_t c = utf8::Decode(text, next);
        if (!IsWhiteSpace(c) && c != 0) break;
        begin = next;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t next = start;
        const char32_t c = utf8::Decode(text, next);
        if (next != end || (!IsWhiteSpace(c) && c != 0)) break;
        end = start;
    }
    const std::string_view word = text.substr(begin, end - begin);
    // Folds ASCII letters only, independent of locale; the second argument must already be lower
    // case.
    const auto equalsIgnoreCase = [](std::string_view a, std::string_view lower) {
        if (a.size() != lower.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
            if (c != lower[i]) return false;
        }
        return true;
    };
    if (equalsIgnoreCase(word, "true")) {
        out = true;
        return true;
    }
    return equalsIgnoreCase(word, "false");
}

Variant ChangeType(const Variant& value, const RuntimeType& target) {
    const TypeCode code = target.code();
    // Comes before the test for an empty value, so an empty value also passes through unchanged.
    if (code == TypeCode::Object) return value;
    if (value.IsNone()) {
        // Value types have no empty state to convert to, whereas other targets receive an empty
        // Variant.
        if (target.IsValueType() || code == TypeCode::None || code == TypeCode::Void) ThrowCast(value, target);
        return Variant();
    }
    const RuntimeType source = value.GetType();
    // Equal types skip the helpers, so a Decimal source never reaches ToDecimal.
    if (source == target) return value;
    // Must precede the switch: the String case would otherwise turn any source into text through
    // ToString.
    if (!IsConvertible(source.code())) ThrowCast(value, target);
    switch (code) {
        case TypeCode::String: return value.ToString();
        case TypeCode::Bool: return ToBool(value, target);
        case TypeCode::Char: return ToChar(value, target);
        case TypeCode::Single: return ToBinary<float>(value, target);
        case TypeCode::Double: return ToBinary<double>(value, target);
        case TypeCode::Decimal: return ToDecimal(value, target);
        default:
            if (IsIntegral(code)) return ToIntegral(value, target);
            ThrowCast(value, target);
    }
}

}  // namespace taleon
