/*
 * Pins down a decimal number kept as a 96-bit magnitude, a sign and a scale of 0 to 28 places: how
 * text, binary floating point and raw words turn into one, and how it prints, compares and rounds.
 * The comparison, rounding and bit tests build their values through Parse, so when it breaks they
 * fail as well, and the parse tests are the ones to look at first. Failure is reported in three
 * ways: Parse returns a result code, FromDouble and FromFloat return an empty result, and FromBits
 * throws.
 */
#include "platform/math/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace taleon {
namespace {

// Reports bad text without stopping the test, since the fatal ASSERT macros can't be used in a
// function that returns a value.
Decimal D(std::string_view text) {
    Decimal d;
    EXPECT_EQ(Decimal::Parse(text, d), Decimal::ParseResult::Ok) << text;
    return d;
}

TEST(Decimal, ParseKeepsScaleAndReadsTheInvariantForms) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // In the last case, 28 places would round the digits to 79228162514264337593543950336, which
    // is 2^96 and one too many for the magnitude. One more place is given up, and the text is
    // rounded to 27.
    const Case cases[] = {
        {"1.5", "1.5"},
        {" 1.50 ", "1.50"},
        {"-0.001", "-0.001"},
        {"+12", "12"},
        {"12-", "-12"},
        {"1,234.5", "1234.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0", "0"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        // Fraction digits beyond 28 places round half to even.
        {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
        {"7.92281625142643375935439503355", "7.922816251426433759354395034"},
    };
    for (const auto& c : cases) EXPECT_EQ(D(c.text).ToString(), c.printed) << c.text;
}

TEST(Decimal, ParseRejectsMalformedAndOversizedText) {
    // The last case overflows only through rounding: the half goes to the even neighbour, ...336,
    // and there are no fraction places left to drop.
    const std::pair<const char*, Decimal::ParseResult> cases[] = {
        {"", Decimal::ParseResult::Format},
        {".", Decimal::ParseResult::Format},
        {",1", Decimal::ParseResult::Format},
        {"1e5", Decimal::ParseResult::Format},
        {"--1", Decimal::ParseResult::Format},
        {"-1-", Decimal::ParseResult::Format},
        {"1 2", Decimal::ParseResult::Format},
        {"79228162514264337593543950336", Decimal::ParseResult::Overflow},
        {"79228162514264337593543950335.5", Decimal::ParseResult::Overflow},
    };
    for (const auto& [text, expected] : cases) {
        // Starts at 7 so that the check for zero below proves that a failed parse resets its
        // output.
        Decimal d = Decimal(7);
        EXPECT_EQ(Decimal::Parse(text, d), expected) << text;
        EXPECT_EQ(d, Decimal()) << text;
    }
}

TEST(Decimal, ComparesByValueAcrossScales) {
    EXPECT_EQ(D("1.5"), D("1.50"));
    EXPECT_LT(D("1.49"), D("1.5"));
    EXPECT_LT(D("-2"), D("-1.99"));
    EXPECT_GT(D("0.0000000000000000000000000001"), Decimal());
    EXPECT_EQ(D("-0.00"), Decimal());
    // These neighbours differ only in the last of 29 digits, so a comparison by way of double
    // would call them equal.
    EXPECT_LT(D("79228162514264337593543950334"), D("79228162514264337593543950335"));
}

TEST(Decimal, FromBinaryRoundsToItsSignificantDigits) {
    EXPECT_EQ(Decimal::FromDouble(0.1)->ToString(), "0.1");
    EXPECT_EQ(Decimal::FromDouble(1.0)->ToString(), "1");
    EXPECT_EQ(Decimal::FromDouble(-1.5)->ToString(), "-1.5");
    // Fifteen significant digits are kept from a double.
    EXPECT_EQ(Decimal::FromDouble(1.0 / 3)->ToString(), "0.333333333333333");
    EXPECT_EQ(Decimal::FromFloat(0.1f)->ToString(), "0.1");
    EXPECT_EQ(Decimal::FromDouble(1e28)->ToString(), "10000000000000000000000000000");
    EXPECT_EQ(Decimal::FromDouble(1e-30)->ToString(), "0");
    EXPECT_FALSE(Decimal::FromDouble(1e29));
    // This double is -2^96. Rounded to 15 digits it would fit, as the next case shows, so the
    // range has to be tested on the value before rounding.
    EXPECT_FALSE(Decimal::FromDouble(-7.9228162514264338e28));
    EXPECT_EQ(Decimal::FromDouble(7.92281625142643e28)->ToString(), "79228162514264300000000000000");
    // Far beyond the range, where a product of digits and power would wrap.
    for (double big = 1e29; big < 1e300; big *= 7.3) EXPECT_FALSE(Decimal::FromDouble(big)) << big;
    EXPECT_FALSE(Decimal::FromDouble(std::nan("")));
    EXPECT_FALSE(Decimal::FromFloat(-HUGE_VALF));
}

TEST(Decimal, TruncatesAndRoundsHalfToEven) {
    EXPECT_EQ(static_cast<long long>(D("-2.7").Truncate()), -2);
    EXPECT_EQ(static_cast<long long>(D("2.5").RoundHalfEven()), 2);
    EXPECT_EQ(static_cast<long long>(D("3.5").RoundHalfEven()), 4);
    EXPECT_EQ(static_cast<long long>(D("-2.51").RoundHalfEven()), -3);
    EXPECT_DOUBLE_EQ(D("1.25").ToDouble(), 1.25);
}

TEST(Decimal, BitsCarryMagnitudeScaleAndSign) {
    const Decimal d = D("-1.5");
    EXPECT_EQ(d.Lo(), 15u);
    EXPECT_EQ(d.Mid(), 0u);
    EXPECT_EQ(d.Hi(), 0u);
    // The top bit is the sign and bits 16 to 23 hold the scale, here 1. Below, 0x1C is the largest
    // scale, 28, while 0x1D and a stray low bit are refused.
    EXPECT_EQ(d.Flags(), 0x80010000u);
    EXPECT_EQ(Decimal::FromBits(d.Lo(), d.Mid(), d.Hi(), d.Flags()).ToString(), "-1.5");
    EXPECT_EQ(Decimal::FromBits(1, 2, 3, 0x001C0000u).scale(), 28);
    EXPECT_THROW(Decimal::FromBits(0, 0, 0, 0x001D0000u), std::invalid_argument);
    EXPECT_THROW(Decimal::FromBits(0, 0, 0, 0x00000001u), std::invalid_argument);
}

}  // namespace
}  // namespace taleon
