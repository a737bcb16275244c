/*
 * Reads marked-up text one character at a time and works out the style each character is drawn in.
 * RichTextReader::Next consumes tags through TryTag, which updates the bold and italic depths and
 * the colour and size stacks, and Restyle rebuilds the current style from them. Pacing tags share
 * one parser, ReadPaceTag: the reader uses it to skip them, and ForEachPaceTag uses it to list,
 * check or remove them without a reader. Positions are kept both as bytes and as characters of the
 * source text, tags included.
 */
#include "platform/text/RichText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text/Utf8.h"

namespace taleon {

namespace {

// A tag is short; a "<" whose ">" is further away than this is text. This
// also keeps a text full of "<" from being scanned again and again.
constexpr size_t kMaxTagLength = 64;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `lower` must already be in lower case, as only `a` is folded. The tag names, the colour names
// and the "px" suffix are compared this way.
bool EqualsIgnoreCase(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != lower[i]) return false;
    return true;
}

bool StartsIgnoreCase(std::string_view a, std::string_view lower) {
    return a.size() >= lower.size() && EqualsIgnoreCase(a.substr(0, lower.size()), lower);
}

// Removes one pair of matching quotes. A lone quote or a mismatched pair stays, and the value then
// fails to parse.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};
// The names must be in lower case, since the lookup folds only the text it is given. Each colour
// is 0xRRGGBB and has no alpha.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00FFFF},     {"black", 0x000000},     {"blue", 0x0000FF},   {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},     {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"gray", 0x808080},
    {"green", 0x008000},    {"grey", 0x808080},      {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF},  {"maroon", 0x800000},    {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xFFA500},   {"purple", 0x800080},    {"red", 0xFF0000},    {"silver", 0xC0C0C0},
    {"teal", 0x008080},     {"white", 0xFFFFFF},     {"yellow", 0xFFFF00},
};

bool ParseSize(std::string_view v, float& size) {
    v = Unquote(v);
    // "24px" is read as 24. The suffix alone is not removed, so "px" fails as a number.
    if (v.size() > 2 && EqualsIgnoreCase(v.substr(v.size() - 2), "px")) v.remove_suffix(2);
    if (v.empty()) return false;
    float value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The number must take up the whole value, so "12pt" is refused. `size` is written only on
    // success, which lets TryTag preset it with the enclosing size.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value) || value <= 0) return false;
    size = std::clamp(value, kMinFontSize, kMaxFontSize);
    return true;
}

}  // namespace

// Takes "#" with 3, 4, 6 or 8 hex digits, or a name from the table, in quotes or not. `color` is
// left as it was on failure, and TryTag depends on that for its fallback.
bool ParseColor(std::string_view text, Color& color) {
    text = Unquote(text);
    if (!text.empty() && text[0] == '#') {
        const std::string_view hex = text.substr(1);
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
        int digits[8] = {};
        for (size_t i = 0; i < hex.size(); ++i)
            if ((digits[i] = HexDigit(hex[i])) < 0) return false;
        // Alpha stays at 1 when the text gives three components.
        float c[4] = {1, 1, 1, 1};
        const bool shortForm = hex.size() <= 4;
        const size_t components = shortForm ? hex.size() : hex.size() / 2;
        for (size_t k = 0; k < components; ++k) {
            // A single digit stands for itself doubled, and times 17 does just that: "f" is 15 *
            // 17 = 255 and "8" is 136, the same as "88".
            const int v = shortForm ? digits[k] * 17 : digits[2 * k] * 16 + digits[2 * k + 1];
            c[k] = static_cast<float>(v) / 255.0f;
        }
        color = {c[0], c[1], c[2], c[3]};
        return true;
    }
    for (const auto& named : kNamedColors)
        if (EqualsIgnoreCase(text, named.name)) {
            color = {static_cast<float>((named.rgb >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((named.rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(named.rgb & 0xFF) / 255.0f, 1};
            return true;
        }
    return false;
}

RichTextReader::RichTextReader(std::string_view text, bool richText, const TextStyle& base)
    : text_(text), richText_(richText), base_(base), style_(base) {}

// Starts again from the base style each time instead of undoing the last tag, so a closing tag
// brings back whatever is still open around it. Bold or italic in the base cannot be switched off
// by a tag.
void RichTextReader::Restyle() {
    style_ = base_;
    const bool bold = boldDepth_ > 0 || base_.fontStyle == FontStyle::Bold || base_.fontStyle == FontStyle::BoldAndItalic;
    const bool italic =
        italicDepth_ > 0 || base_.fontStyle == FontStyle::Italic || base_.fontStyle == FontStyle::BoldAndItalic;
    // Bit 0 is bold and bit 1 italic, so the cast needs FontStyle to number bold as 1, italic as 2
    // and both as 3.
    style_.fontStyle = static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
    if (!colors_.empty()) style_.color = colors_.back();
    if (!sizes_.empty()) style_.size = sizes_.back();
    // Goes up with each tag consumed, even one that leaves the style the same, such as a pacing
    // tag or an unmatched closing tag.
    ++styleVersion_;
}

// At a "<": reads a supported tag, applies it and moves past it. Leaves
// everything as it was (the "<" is then text) when there is none.
bool RichTextReader::TryTag() {
    const size_t limit = std::min(text_.size(), pos_ + kMaxTagLength);
    // The view is cut at its end but still starts at 0, so `close` is an index into the whole
    // text. Both brackets count towards the 64 bytes.
    const size_t close = text_.substr(0, limit).find('>', pos_ + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view tag = text_.substr(pos_ + 1, close - pos_ - 1);
    bool known = true;
    if (EqualsIgnoreCase(tag, "b")) {
        ++boldDepth_;
    } else if (EqualsIgnoreCase(tag, "i")) {
        ++italicDepth_;
    } else if (EqualsIgnoreCase(tag, "/b")) {
        // A closing tag with nothing open is still consumed and not drawn; the depth stays at 0 so
        // that a later opening tag works.
        if (boldDepth_ > 0) --boldDepth_;
    } else if (EqualsIgnoreCase(tag, "/i")) {
        if (italicDepth_ > 0) --italicDepth_;
    } else if (StartsIgnoreCase(tag, "color=")) {
        // A value that is not a colour keeps the current one, so that its
        // closing tag still pairs with it.
        Color c = colors_.empty() ? base_.color : colors_.back();
        ParseColor(tag.substr(6), c);
        colors_.push_back(c);
    } else if (EqualsIgnoreCase(tag, "/color")) {
        if (!colors_.empty()) colors_.pop_back();
    } else if (StartsIgnoreCase(tag, "size=")) {
        float s = sizes_.empty() ? base_.size : sizes_.back();
        // A bad size leaves `s` at the enclosing size, which is pushed all the same so that
        // "/size" removes this entry and not an outer one.
        ParseSize(tag.substr(5), s);
        sizes_.push_back(s);
    } else if (EqualsIgnoreCase(tag, "/size")) {
        if (!sizes_.empty()) sizes_.pop_back();
    } else {
        // A pacing tag is read and draws nothing (it is the typewriter's).
        PaceTag pace;
        std::string problem;
        // A pacing tag with a bad value returns false here as well, so it is shown as ordinary
        // text.
        known = ReadPaceTag(tag, pace, problem);
    }
    if (!known) return false;
    const size_t end = close + 1;
    // The tag's characters are counted too, so rawIndex refers to the source text and not to the
    // characters shown. This has to run before pos_ moves.
    for (size_t i = pos_; i < end; i += utf8::SequenceLength(text_, i)) ++rawChar_;
    pos_ = end;
    Restyle();
    return true;
}

// Returns the next character to draw, or false at the end of the text. Tags standing before it
// have been applied by then, so the reader's style is the one for this character.
bool RichTextReader::Next(Character& out) {
    while (pos_ < text_.size()) {
        // After a tag the loop starts over, so several tags in a row are taken in one call, and a
        // text that ends in a tag gives false. When TryTag fails the "<" is returned as a
        // character.
        if (richText_ && text_[pos_] == '<' && TryTag()) continue;
        out.rawIndex = rawChar_;
        out.rawByte = pos_;
        if (static_cast<unsigned char>(text_[pos_]) < 0x80) {  // most text: one byte, one character
            out.code = static_cast<unsigned char>(text_[pos_]);
            ++pos_;
            ++rawChar_;
            return true;
        }
        const size_t n = utf8::SequenceLength(text_, pos_);
        // A length of 1 on a byte outside ASCII means it starts no valid sequence. It is replaced
        // and stepped over alone, so reading goes on at the next byte.
        if (n == 1 && static_cast<unsigned char>(text_[pos_]) >= 0x80) {
            out.code = utf8::kReplacement;
            pos_ += 1;
        } else {
            size_t i = pos_;
            out.code = utf8::Decode(text_, i);
            pos_ += n;
        }
        ++rawChar_;
        return true;
    }
    return false;
}

// There are three outcomes: true for a valid pacing tag, false with a problem for a pacing tag
// with a bad value, and false with an empty problem for anything else. Callers must check
// `problem` to tell the last two apart. The tag's position is not set here; ForEachPaceTag fills
// it in.
bool ReadPaceTag(std::string_view inside, PaceTag& tag, std::string& problem) {
    problem.clear();
    const size_t eq = inside.find('=');
    const std::string_view name = inside.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : inside.substr(eq + 1);
    const bool hasValue = eq != std::string_view::npos;
    const auto number = [&](std::string_view v, float& out) {
        v = Unquote(v);
        if (v.empty()) return false;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
        return ec == std::errc() && end == v.data() + v.size() && std::isfinite(out);
    };
    if (EqualsIgnoreCase(name, "w")) {
        // "<w>" and "<w=>" differ: the second has an "=" and an empty value, so it is reported as
        // a problem and not read as a wait.
        if (!hasValue) {
            tag.kind = PaceTag::Kind::Wait;
            return true;
        }
        float seconds = 0;
        if (!number(value, seconds) || seconds < 0) {
            problem = "a pause takes its seconds, a number of 0 or more (<w=1.5>), or none (<w>: until a press)";
            return false;
        }
        tag.kind = PaceTag::Kind::Pause;
        tag.value = seconds;
        return true;
    }
    if (EqualsIgnoreCase(name, "nw") || EqualsIgnoreCase(name, "fast") || EqualsIgnoreCase(name, "/cps")) {
        if (hasValue) {
            problem = "<" + std::string(name) + "> takes no value";
            return false;
        }
        tag.kind = EqualsIgnoreCase(name, "nw")     ? PaceTag::Kind::NoWait
                   : EqualsIgnoreCase(name, "fast") ? PaceTag::Kind::Fast
                                                    : PaceTag::Kind::EndSpeed;
        return true;
    }
    if (EqualsIgnoreCase(name, "cps")) {
        // The quotes come off before the "*" is looked for, so a quoted factor works too: "*2" in
        // quotes gives relative true and value 2.
        std::string_view v = Unquote(value);
        tag.relative = !v.empty() && v.front() == '*';
        if (tag.relative) v.remove_prefix(1);
        float speed = 0;
        if (!hasValue || !number(v, speed) || speed <= 0) {
            problem = "a typing speed takes characters a second, a number above 0 (<cps=20>), or a factor of the "
                      "pace (<cps=*2>)";
            return false;
        }
        tag.kind = PaceTag::Kind::Speed;
        tag.value = speed;
        return true;
    }
    return false;
}

namespace {

// Calls `visit(tag, problem)` for each tag of the pacing family in `text`.
template <class Visit>
void ForEachPaceTag(std::string_view text, Visit&& visit) {
    // When no tag is found the search goes on from the next "<", so in "a < b <w>" the first "<"
    // does not hide the tag. The length limit is the one TryTag uses, so both agree on what a tag
    // is.
    for (size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
        const size_t limit = std::min(text.size(), lt + kMaxTagLength);
        const size_t gt = text.substr(0, limit).find('>', lt + 1);
        if (gt == std::string_view::npos) continue;
        PaceTag tag;
        std::string problem;
        const bool pace = ReadPaceTag(text.substr(lt + 1, gt - lt - 1), tag, problem);
        // An empty problem means the tag is not of this family, such as "<b>", and it is passed
        // over in silence.
        if (!pace && problem.empty()) continue;
        tag.byte = lt;
        tag.end = gt + 1;
        if (!visit(tag, pace ? std::string() : problem)) return;
        // Resumes after the ">" so that a "<" inside the tag just visited is not taken for
        // another.
        lt = gt;
    }
}

}  // namespace

// Collects the valid tags in text order; those with a problem are left out, and PaceTagProblem is
// the way to find them.
std::vector<PaceTag> PaceTags(std::string_view text) {
    std::vector<PaceTag> out;
    ForEachPaceTag(text, [&](const PaceTag& tag, const std::string& problem) {
        if (problem.empty()) out.push_back(tag);
        return true;
    });
    return out;
}

std::string PaceTagProblem(std::string_view text) {
    std::string out;
    ForEachPaceTag(text, [&](const PaceTag& tag, const std::string& problem) {
        if (problem.empty()) return true;
        // The position counts characters from 1, not bytes: in "ab<w=x>" the tag is at character
        // 3.
        out = "the tag " + std::string(text.substr(tag.byte, tag.end - tag.byte)) + " at character " +
              std::to_string(utf8::Length(text.substr(0, tag.byte)) + 1) + ": " + problem;
        // Stops at the first problem, so the message is about one tag. The result is empty when
        // there is none.
        return false;
    });
    return out;
}

std::string WithoutPaceTags(std::string_view text) {
    std::string out;
    size_t from = 0;
    ForEachPaceTag(text, [&](const PaceTag& tag, const std::string& problem) {
        if (problem.empty()) {
            // Copies the text between the last removed tag and this one. For "Hi<w> there" that is
            // "Hi", `from` becomes 5, and the rest is added after the loop. Tags with a problem
            // stay in the text, as the reader shows them.
            out.append(text.substr(from, tag.byte - from));
            from = tag.end;
        }
        return true;
    });
    // The end of a tag is never 0, so this means that nothing was removed.
    if (from == 0) return std::string(text);
    out.append(text.substr(from));
    return out;
}

std::string ShownText(std::string_view text, bool richText) {
    RichTextReader reader(text, richText, TextStyle{});
    std::string out;
    // Uses the same reader as drawing does, so tags vanish here exactly when they would there;
    // with richText off they stay. A line feed becomes a space, which keeps the result on one
    // line. The default style has no effect, as only the codes are used.
    for (RichTextReader::Character c; reader.Next(c);) utf8::Append(out, c.code == '\n' ? U' ' : c.code);
    return out;
}

}  // namespace taleon
