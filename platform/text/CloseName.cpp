/*
 * Keeps the nearest of the names offered for a sought one, by an edit distance over code points
 * that ignores ASCII case, and words it as the tail of a message.
 */
#include "platform/text/CloseName.h"

#include <algorithm>
#include <vector>

#include "platform/text/Utf8.h"

namespace taleon {

namespace {

std::u32string Lowered(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t c = utf8::Decode(s, i);
        if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
        out.push_back(c);
    }
    return out;
}

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
    const std::u32string x = Lowered(a), y = Lowered(b);
    // Three rows of the table (the one before the previous for exchanges).
    std::vector<size_t> before(y.size() + 1), previous(y.size() + 1), row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
            // Two neighbours exchanged count as one edit: "ab" against "ba" gives 1, not 2.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // After both swaps `previous` is the row just filled and `before` the one above it; `row`
        // holds stale values that the next pass overwrites.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[y.size()];
}

void CloseName::Offer(std::string_view name) {
    if (name.empty() || name == sought_) return;
    const size_t longer = std::max(utf8::Length(name), utf8::Length(sought_));
    // Names far apart in length cannot be close: no table for them.
    const size_t shorter = std::min(utf8::Length(name), utf8::Length(sought_));
    // A third of the longer name may differ, but at least one edit: 9 code points allow 3, 2 allow
    // 1.
    const size_t limit = std::max<size_t>(1, longer / 3);
    if (longer - shorter > limit) return;
    const size_t d = EditDistance(sought_, name);
    // On a tie the name offered first stays, so the order of offers matters.
    if (d > limit || (!best_.empty() && d >= distance_)) return;
    best_ = std::string(name);
    distance_ = d;
}

std::string CloseName::Suggestion() const {
    return best_.empty() ? std::string() : "; did you mean \"" + best_ + "\"?";
}

}  // namespace taleon
