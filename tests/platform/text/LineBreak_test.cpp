// The quick path of the line breaker must answer as the library does.
#include "platform/text/LineBreak.h"

#include <gtest/gtest.h>
#include <linebreak.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace taleon {
namespace {

std::vector<char> Library(const std::u32string& text) {
    std::vector<utf32_t> copy(text.begin(), text.end());
    for (auto& c : copy)
        if (c == 0xFFFF) c = 0xFFFD;
    std::vector<char> brks(text.size());
    if (!text.empty()) set_linebreaks_utf32(copy.data(), copy.size(), nullptr, brks.data());
    return brks;
}

std::vector<char> Found(const std::u32string& text) {
    std::vector<char> brks(text.size());
    FindLineBreaks(text, brks.data());
    return brks;
}

TEST(LineBreak, EveryTextBreaksAsTheLibrarySays) {
    // Random texts over the printable ASCII characters, tabs and line ends
    // (spaces, punctuation, digits and line ends dense enough that every
    // pair and every run of spaces after every class comes up), and some
    // with characters beyond them.
    const std::u32string common = U"\t\n\v\f\r  ab1.,:;!?'\"()[]{}-/\\$%+#&*<=>@^_`|~";
    std::mt19937 random(20261224);
    for (int round = 0; round < 60000; ++round) {
        std::u32string text;
        const size_t length = random() % 24;
        const bool wide = round % 10 == 9;
        for (size_t i = 0; i < length; ++i) {
            const uint32_t pick = random();
            if (wide && pick % 6 == 0) {
                const char32_t others[] = {U'é', U'\u0301', U'漢', U'。', U'\u200b', U'\u3000', U'\U0001F44D', 0xFFFF, 0x01, 0x7F};
                text += others[(pick >> 8) % std::size(others)];
            } else if (pick % 3 == 0) {
                text += static_cast<char32_t>(0x20 + (pick >> 8) % 95);
            } else {
                text += common[(pick >> 8) % common.size()];
            }
        }
        ASSERT_EQ(Found(text), Library(text)) << "text of " << text.size() << " characters, round " << round;
    }
}

TEST(LineBreak, FlagsBreakAsOneCharacter) {
    // GIVEN texts with regional indicators, alone, as flags and as runs of flags
    // WHEN their breaks are found
    // THEN no line ends inside a flag, and a line may end between two flags
    // and after the space before one
    constexpr char N = LINEBREAK_NOBREAK, A = LINEBREAK_ALLOWBREAK, M = LINEBREAK_MUSTBREAK;
    const struct {
        std::u32string text;
        std::vector<char> breaks;
    } cases[] = {
        {U"a \U0001F1EB\U0001F1F7", {N, A, N, M}},
        {U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA b", {N, A, N, N, A, M}},
        {U"\U0001F1EB\U0001F1F7\U0001F1E9", {N, A, M}},
        {U"\U0001F1E6", {M}},
        {U"\U0001F1FF\U0001F1E6.", {N, N, M}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.text), c.breaks) << c.text.size() << " characters";
}

}  // namespace
}  // namespace taleon
