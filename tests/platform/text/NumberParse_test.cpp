/*
 * Holds number formatting, number parsing and UTF-8 repair to exact results, mostly through tables
 * of input and expected output. The formatting tests compare whole strings, so a stray sign, digit
 * or exponent fails. The parsing tests check the status and the stored value separately, because a
 * refused text must also leave a known result. No test shares state with another, so a case can be
 * added to a table without regard to order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

using numfmt::ParseStatus;

TEST(NumberFormat, FixedRoundsTheExactValueHalfAwayFromZero) {
    // Rounding looks at the binary value, not the decimal as typed: 0.125 is an exact tie and goes
    // up to 0.13, while 0.15 is stored slightly below 0.15 and gives 0.1. A result that rounds to
    // zero loses its minus sign.
    const std::tuple<double, int, const char*> cases[] = {
        {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"}, {2.5, 0, "3"},        {0.05f, 1, "0.1"},  // 0.05f is above 0.05
        {0.15, 1, "0.1"},     {9.96, 1, "10.0"},    {-0.04, 1, "0.0"},    {-0.0, 3, "0.000"},
        {123456789.0, 2, "123456789.00"},           {1e-300, 2, "0.00"},  {0.5, 3, "0.500"},
    };
    for (const auto& [value, decimals, text] : cases) EXPECT_EQ(numfmt::Fixed(value, decimals), text) << value;
    EXPECT_EQ(numfmt::Fixed(std::nan(""), 1), "NaN");
    EXPECT_EQ(numfmt::Fixed(-HUGE_VAL, 1), "-Infinity");
}

TEST(NumberFormat, GeneralWritesTheSameTextReturnedOrOverAString) {
    // Seven significant digits are kept, and rounding comes before the choice of form: 9999999.5
    // becomes 10000000, which needs eight digits, so it is written 1E+07. Small values stay plain
    // at 0.00012345 but take an exponent at 0.000001.
    const std::tuple<double, const char*> cases[] = {
        {0.0, "0"},           {-0.0, "0"},         {1.0, "1"},           {-42.0, "-42"},        {100000.0, "100000"},
        {9999999.0, "9999999"}, {10000000.0, "1E+07"}, {9999999.5, "1E+07"}, {0.5, "0.5"},        {10.0 / 3, "3.333333"},
        {-0.00012345, "-0.00012345"}, {0.000001, "1E-06"}, {12345678.9, "1.234568E+07"},
        {std::nan(""), "NaN"}, {HUGE_VAL, "Infinity"}, {-HUGE_VAL, "-Infinity"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(numfmt::General(value), text) << value;
        // Longer than every expected text, so characters left over from the old content would
        // show.
        std::string over = "a longer text that was there before";
        numfmt::General(value, over);
        EXPECT_EQ(over, text) << value;
    }
}

TEST(NumberFormat, IntegerParsing) {
    const std::tuple<const char*, ParseStatus, std::int64_t> cases[] = {
        {"42", ParseStatus::Ok, 42},          {" \t-42\n", ParseStatus::Ok, -42},   {"+0", ParseStatus::Ok, 0},
        {"2147483647", ParseStatus::Ok, 2147483647}, {"2147483648", ParseStatus::Overflow, 0},
        {"-2147483648", ParseStatus::Ok, -2147483648LL}, {"99999999999999999999999", ParseStatus::Overflow, 0},
        {"", ParseStatus::Format, 0},         {"-", ParseStatus::Format, 0},        {"1 2", ParseStatus::Format, 0},
        {"1,000", ParseStatus::Format, 0},    {"1.0", ParseStatus::Format, 0},      {"0x10", ParseStatus::Format, 0},
    };
    for (const auto& [text, status, value] : cases) {
        // Starts at a value no case expects, which proves that a failed parse stores 0 rather than
        // leaving the variable alone.
        std::int64_t out = 7;
        EXPECT_EQ(numfmt::ParseSigned(text, INT32_MIN, INT32_MAX, out), status) << text;
        EXPECT_EQ(out, value) << text;
    }
    std::uint64_t u = 7;
    EXPECT_EQ(numfmt::ParseUnsigned("-0", UINT32_MAX, u), ParseStatus::Ok);
    EXPECT_EQ(u, 0u);
    // A negative number is well formed but out of range, hence Overflow and not Format; only minus
    // zero passes.
    EXPECT_EQ(numfmt::ParseUnsigned("-1", UINT32_MAX, u), ParseStatus::Overflow);
    EXPECT_EQ(numfmt::ParseUnsigned("18446744073709551615", UINT64_MAX, u), ParseStatus::Ok);
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_EQ(numfmt::ParseUnsigned("18446744073709551616", UINT64_MAX, u), ParseStatus::Overflow);
}

TEST(NumberFormat, FloatingPointParsing) {
    // Unlike integers, commas are accepted after a leading digit, and a value out of range is no
    // error: 1e999 gives infinity and 1e-999 gives 0, both Ok.
    const std::tuple<const char*, ParseStatus, double> cases[] = {
        {"1.5", ParseStatus::Ok, 1.5},       {" -1,000.25 ", ParseStatus::Ok, -1000.25}, {".5", ParseStatus::Ok, 0.5},
        {"5.", ParseStatus::Ok, 5},          {"+1e3", ParseStatus::Ok, 1000},            {"2.5E-1", ParseStatus::Ok, 0.25},
        {"1e999", ParseStatus::Ok, HUGE_VAL}, {"-1e999", ParseStatus::Ok, -HUGE_VAL},    {"1e-999", ParseStatus::Ok, 0},
        {"infinity", ParseStatus::Ok, HUGE_VAL}, {"-Infinity", ParseStatus::Ok, -HUGE_VAL},
        {"", ParseStatus::Format, 0},         {".", ParseStatus::Format, 0},              {"1e", ParseStatus::Format, 0},
        {",5", ParseStatus::Format, 0},       {"1.2.3", ParseStatus::Format, 0},          {"0x1p3", ParseStatus::Format, 0},
    };
    for (const auto& [text, status, value] : cases) {
        double out = 7;
        EXPECT_EQ(numfmt::ParseDouble(text, out), status) << text;
        EXPECT_EQ(out, value) << text;
    }
    // Tested apart from the table because NaN never equals itself.
    double nan = 0;
    EXPECT_EQ(numfmt::ParseDouble(" NaN ", nan), ParseStatus::Ok);
    EXPECT_TRUE(std::isnan(nan));
    float f = 0;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38.
    EXPECT_EQ(numfmt::ParseFloat("1e39", f), ParseStatus::Ok);
    EXPECT_TRUE(std::isinf(f));
    EXPECT_EQ(numfmt::ParseFloat("0.1", f), ParseStatus::Ok);
    EXPECT_EQ(f, 0.1f);
    // The decimal reader of story arithmetic takes the same numbers but not
    // the words; a number beyond the range is still an infinity.
    for (const char* word : {"NaN", " nan ", "Infinity", "-Infinity", "+infinity"}) {
        EXPECT_EQ(numfmt::ParseDecimal(word), std::nullopt) << word;
        EXPECT_EQ(numfmt::DecimalOrZero(word), 0.0f) << word;
    }
    EXPECT_EQ(numfmt::ParseDecimal(" -1,000.25 "), -1000.25f);
    // The fallback of 0 makes a refused text fail here, since 0 is not infinite.
    EXPECT_TRUE(std::isinf(numfmt::ParseDecimal("1e39").value_or(0)));
}

TEST(Utf8, DecodeReplacesEachMaximalIllFormedPart) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82", "\xEF\xBF\xBD"},                            // truncated: one replacement
        {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong lead: byte by byte
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
    };
    // A cut-off but so far valid sequence collapses into one U+FFFD (EF BF BD). F4 90 would pass
    // U+10FFFF, so no valid prefix is longer than one byte and all four bytes are replaced singly.
    for (const auto& [in, out] : cases) EXPECT_EQ(utf8::Sanitize(in), out);
    std::string s;
    utf8::Append(s, 0x1F600);
    // Surrogates and values above 0x10FFFF have no UTF-8 form, so each is appended as U+FFFD.
    utf8::Append(s, 0xD800);
    utf8::Append(s, 0x110000);
    EXPECT_EQ(s, "\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace taleon
