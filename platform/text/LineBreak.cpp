#include "platform/text/LineBreak.h"

#include <linebreak.h>
#include <linebreakdef.h>

#include <array>
#include <cstdint>
#include <vector>

namespace taleon {

namespace {

// The library keeps its state in two classes: the class a break before the
// next character is decided from (spaces leave it as it was, a leading
// space counts as a word joiner, a line end forces the next break) and
// whether the character before was a space; a pair of classes is a direct
// break, an indirect one (only after a space) or none. That is all the
// rules ask of the ASCII characters below (none of them is a combining
// mark), so they are decided by a table of pairs read from the library
// itself at start-up, from its own class table and its answers for
// two- and three-character texts.
class AsciiBreaker {
public:
    AsciiBreaker() {
        init_linebreak();
        classOf_.fill(kNone);
        for (char32_t c = 0; c < 128; ++c) {
            if (!InAlphabet(c)) continue;
            for (const LineBreakProperties* p = lb_prop_default; p->prop != LBP_Undefined; ++p)
                if (c >= p->start && c <= p->end) {
                    classOf_[c] = static_cast<uint8_t>(p->prop);
                    break;
                }
            if (classOf_[c] == kNone || classOf_[c] >= kClasses) return;  // not usable: always ask the library
            if (representative_[classOf_[c]] == 0) representative_[classOf_[c]] = c;
        }
        // Rows: each class present (and the word joiner a leading space
        // stands for); columns: each class that is looked up in pairs.
        for (uint8_t row = 0; row < kClasses; ++row) {
            const bool joiner = row == LBP_WJ;
            if (!joiner && (representative_[row] == 0 || IsSpecial(row))) continue;
            for (uint8_t col = 0; col < kClasses; ++col) {
                if (representative_[col] == 0 || IsSpecial(col)) continue;
                const char32_t x = joiner ? U' ' : representative_[row], y = representative_[col];
                const int direct = Ask({x, y}, 0);
                const int afterSpace = joiner ? Ask({U' ', U' ', y}, 1) : Ask({x, U' ', y}, 1);
                if (direct == LINEBREAK_ALLOWBREAK && afterSpace == LINEBREAK_ALLOWBREAK) pair_[row][col] = kDirect;
                else if (direct == LINEBREAK_NOBREAK && afterSpace == LINEBREAK_ALLOWBREAK) pair_[row][col] = kIndirect;
                else if (direct == LINEBREAK_NOBREAK && afterSpace == LINEBREAK_NOBREAK) pair_[row][col] = kProhibited;
                else return;  // not a pair rule: always ask the library
            }
        }
        usable_ = true;
    }

    // False when the text has a character outside the alphabet (`breaks`
    // may then be written in part).
    bool Find(std::span<const char32_t> text, char* breaks) const {
        if (!usable_) return false;
        if (text.empty()) return true;
        const auto classOf = [&](char32_t c) { return c < 128 ? classOf_[c] : kNone; };
        uint8_t now = classOf(text[0]);
        if (now == kNone) return false;
        uint8_t cur = First(now);
        now = LBP_Undefined;
        for (size_t i = 1; i < text.size(); ++i) {
            const uint8_t last = now;
            now = classOf(text[i]);
            if (now == kNone) return false;
            char brk;
            if (cur == LBP_BK || (cur == LBP_CR && now != LBP_LF)) {
                brk = LINEBREAK_MUSTBREAK;
                cur = First(now);
            } else if (now == LBP_SP) {
                brk = LINEBREAK_NOBREAK;
            } else if (now == LBP_BK || now == LBP_LF) {
                brk = LINEBREAK_NOBREAK;
                cur = LBP_BK;
            } else if (now == LBP_CR) {
                brk = LINEBREAK_NOBREAK;
                cur = LBP_CR;
            } else {
                switch (pair_[cur][now]) {
                    case kDirect: brk = LINEBREAK_ALLOWBREAK; break;
                    case kIndirect: brk = last == LBP_SP ? LINEBREAK_ALLOWBREAK : LINEBREAK_NOBREAK; break;
                    default: brk = LINEBREAK_NOBREAK; break;
                }
                cur = now;
            }
            breaks[i - 1] = brk;
        }
        breaks[text.size() - 1] = LINEBREAK_MUSTBREAK;
        return true;
    }

private:
    static constexpr uint8_t kNone = 0xFF;
    static constexpr size_t kClasses = LBP_XX + 1;
    enum Pair : uint8_t { kProhibited, kDirect, kIndirect };

    // Tabs, line ends and the printable characters.
    static bool InAlphabet(char32_t c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x20 && c <= 0x7E); }
    // Classes that the state handles without the pair table.
    static bool IsSpecial(uint8_t cls) { return cls == LBP_SP || cls == LBP_BK || cls == LBP_LF || cls == LBP_CR; }
    // The class a text (or a line after a forced break) starts from.
    static uint8_t First(uint8_t cls) {
        if (cls == LBP_LF) return LBP_BK;
        if (cls == LBP_SP) return LBP_WJ;
        return cls;
    }
    static int Ask(std::vector<utf32_t> text, size_t at) {
        std::vector<char> brks(text.size());
        set_linebreaks_utf32(text.data(), text.size(), nullptr, brks.data());
        return brks[at];
    }

    std::array<uint8_t, 128> classOf_{};
    std::array<char32_t, kClasses> representative_{};
    std::array<std::array<uint8_t, kClasses>, kClasses> pair_{};
    bool usable_ = false;
};

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
constexpr utf32_t kIdeograph = 0x4E00;

}  // namespace

void FindLineBreaks(std::span<const char32_t> text, char* breaks) {
    static const AsciiBreaker ascii;
    if (ascii.Find(text, breaks)) return;
    if (text.empty()) return;
    thread_local std::vector<utf32_t> copy;
    copy.resize(text.size());
    // The library takes U+FFFF for its end-of-text mark (and aborts on
    // meeting it early): that noncharacter breaks like U+FFFD. It also
    // aborts on the regional indicators (the letters two of which make a
    // flag): it gives them a class its table of pairs does not hold. They
    // are passed as an ideograph, which breaks as they do against every
    // other class but the prefix and postfix signs ("$", "%") and the
    // ellipsis (none of which an ideograph is parted from), and the rule
    // that holds the two letters of a flag together is applied after.
    bool indicators = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char32_t c = text[k];
        if (IsRegionalIndicator(c)) indicators = true;
        copy[k] = c == 0xFFFF ? 0xFFFD : IsRegionalIndicator(c) ? kIdeograph : c;
    }
    set_linebreaks_utf32(copy.data(), copy.size(), nullptr, breaks);
    if (!indicators) return;
    // In a run of them, the first and second make a flag, then the third
    // and fourth, and so on: no line ends inside a flag.
    for (size_t k = 0; k + 1 < text.size(); ++k)
        if (IsRegionalIndicator(text[k]) && IsRegionalIndicator(text[k + 1])) breaks[k++] = LINEBREAK_NOBREAK;
}

}  // namespace taleon
