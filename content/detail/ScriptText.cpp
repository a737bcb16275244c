/*
 * Turns the text of a script into lines with block structure, and the text within a line into
 * tokens, and phrases the problems met on the way. ScriptSplitter goes forward through the text
 * and hands out one top-level statement with its nested lines per call; ScriptWords does the same
 * for a piece of code, one token at a time with one token of look-ahead. Both keep their place
 * between calls, and the lines and tokens they give are views into the text they were given, so
 * that text has to outlive them. The condition checks are built on ScriptWords, while the helpers
 * at the end suggest near names and find asset files from names written without an extension.
 */
#include "content/detail/ScriptText.h"
#include "engine/story/Expression.h"

#include "platform/text/CloseName.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/text/Utf8.h"

namespace taleon::detail {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The excerpt of a problem: the line (a window of it around the column
// when it is long), then a caret under the column.
std::string Excerpt(std::string_view raw, size_t byte) {
    // Both are counted in characters, not bytes. With the problem at character 100 the window
    // starts at 40, and the caret gets 2 + 60 + 3 = 65 spaces: the margin, the distance into the
    // window and the leading dots.
    constexpr size_t kBefore = 60, kWidth = 120;
    byte = std::min(byte, raw.size());
    const size_t column = utf8::Length(raw.substr(0, byte));
    const size_t first = column > kBefore ? column - kBefore : 0;
    const size_t from = utf8::ByteOffset(raw, first);
    std::string_view shown = utf8::Prefix(raw.substr(from), kWidth);
    std::string line = "  ";
    size_t caret = 2 + (column - first);
    if (from > 0) {
        line += "...";
        caret += 3;
    }
    line += utf8::Sanitize(shown);
    if (from + shown.size() < raw.size()) line += "...";
    // The caret line counts a tab as one column, so it has to be shown as one for the caret to
    // stand under the right character.
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line + "\n" + std::string(caret, ' ') + "^";
}

// The byte of the first ill-formed sequence of `s`, or npos. Most of a
// story is ASCII: eight bytes at a time are passed over while none has its
// high bit set.
size_t FirstIllFormed(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (i + 8 <= s.size()) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        // A replacement character the author really wrote (EF BF BD) decodes to the same value as
        // a broken sequence, so the bytes themselves tell the two apart. Decode moves `i` on,
        // hence the start kept in `at`.
        const size_t at = i;
        if (utf8::Decode(s, i) == utf8::kReplacement && s.substr(at, 3) != "\xEF\xBF\xBD") return at;
    }
    return std::string_view::npos;
}

// Where the comment of a line's code starts (its size when it has none).
size_t CommentStart(std::string_view code) {
    if (code.find('#') == std::string_view::npos) return code.size();
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\\') {
            ++i;  // an escaped character is never a quote nor a comment
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '#' && !quoted && (i == 0 || IsBlank(code[i - 1])) &&
                   (i + 1 == code.size() || IsBlank(code[i + 1]))) {
            return i;
        }
    }
    return code.size();
}

}  // namespace

LoadProblem ScriptProblemAt(const std::string& file, std::string_view raw, uint32_t number, size_t byteInRaw,
                            std::string message, bool warning) {
    // An offset past the end points just after the last character. The column is 1-based and in
    // characters, so a two-byte letter before the problem moves it by one.
    byteInRaw = std::min(byteInRaw, raw.size());
    const auto column = static_cast<int32_t>(utf8::Length(raw.substr(0, byteInRaw)) + 1);
    LoadProblem p{file, ProblemPlace::LineColumn(static_cast<int32_t>(number), column), std::move(message), warning};
    p.excerpt = Excerpt(raw, byteInRaw);
    return p;
}

// `byteInRaw` counts from the start of the whole line, indentation included; an offset into
// `line.code` needs the width of the indentation added first.
LoadProblem ScriptProblem(const ScriptFile& file, const ScriptLine& line, size_t byteInRaw, std::string message,
                          bool warning) {
    return ScriptProblemAt(file.name, line.raw, line.number, byteInRaw, std::move(message), warning);
}

ScriptSplitter::ScriptSplitter(const ScriptFile& file, uint32_t index, std::function<void(LoadProblem)> report)
    : file_(file), index_(index), report_(std::move(report)), text_(file.text) {
    // A byte order mark is dropped before the first line is cut, else it would count as that
    // line's first character; `offset_` keeps how many bytes went.
    if (text_.starts_with("\xEF\xBB\xBF")) {
        text_.remove_prefix(3);
        offset_ = 3;
    }
}

// Appends the next top-level statement and the lines nested under it to `lines`, which may already
// hold earlier ones; false when no line was added. Lines that cannot be read are reported and left
// out, and the walk goes on, so one call can report several problems. Without a `report_` they are
// left out silently.
bool ScriptSplitter::Next(std::vector<ScriptLine>& lines) {
    const size_t firstLine = lines.size();
    std::vector<uint32_t> levels{0};  // the indentation of each open block, the top level first
    // While a block is left out (its head could not be read), its lines
    // are those indented deeper than this (none while it is the greatest).
    constexpr uint32_t kNoSkip = UINT32_MAX;
    uint32_t skipDeeperThan = kNoSkip;
    while (pos_ < text_.size()) {
        const size_t start = pos_;
        const size_t eol = text_.find('\n', pos_);
        std::string_view raw = text_.substr(pos_, eol == std::string_view::npos ? std::string_view::npos : eol - pos_);
        pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
        const uint32_t number = ++number_;
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        const auto problem = [&](size_t byte, std::string message) {
            if (report_) report_(ScriptProblemAt(file_.name, raw, number, byte, std::move(message)));
        };
        // Checked on the whole raw line before anything is cut from it, so a bad byte within a
        // comment is reported too.
        if (const size_t bad = FirstIllFormed(raw); bad != std::string_view::npos) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(raw[bad]));
            problem(bad, std::string("the line is not UTF-8 text (the byte \\x") + hex + ")");
            continue;
        }
        size_t indent = 0;
        while (indent < raw.size() && raw[indent] == ' ') ++indent;
        if (indent < raw.size() && raw[indent] == '\t') {
            std::string_view rest = raw.substr(indent);
            // Tabs on a line with nothing else do no harm to the block structure, so only a tab in
            // front of other text is a problem.
            if (rest.find_first_not_of(" \t") == std::string_view::npos) continue;  // a blank line
            problem(indent, "a tab in the indentation: blocks are indented with spaces only");
            continue;
        }
        std::string_view code = raw.substr(indent);
        code = code.substr(0, CommentStart(code));
        while (!code.empty() && IsBlank(code.back())) code.remove_suffix(1);
        // A line with only a comment stops here, before its indentation is looked at: it neither
        // opens nor closes a block, wherever it stands.
        if (code.empty()) continue;
        const auto n = static_cast<uint32_t>(std::min<size_t>(indent, UINT32_MAX - 1));
        // Only the line just read is given back, with its number, so that the next call counts it
        // once. Blank lines and reported lines before it stay consumed and are not reported again.
        if (n == 0 && lines.size() > firstLine) {
            // The next top-level statement: the next call's.
            pos_ = start;
            --number_;
            break;
        }
        if (n > skipDeeperThan) continue;
        skipDeeperThan = kNoSkip;
        if (n > levels.back()) {
            if (lines.size() == firstLine) {
                if (!any_) problem(indent, "the first statement of a file is not indented");
                // Everything indented is passed over up to the next line at column 0, so a wholly
                // indented opening gives one message and not one for each line.
                skipDeeperThan = 0;
                continue;
            }
            // `levels` also holds the top level, so its size is one more than the current depth: a
            // line may be at depth kMaxScriptDepth but no deeper. The skip is measured from the
            // enclosing block, whose own next lines are read again.
            if (levels.size() > kMaxScriptDepth) {
                problem(indent, "blocks nest more than " + std::to_string(kMaxScriptDepth) +
                                    " deep: this block and the lines under it are left out");
                skipDeeperThan = levels.back();
                continue;
            }
            levels.push_back(n);
        } else {
            while (n < levels.back()) levels.pop_back();
            // After blocks at 0, 4 and 8 spaces, a line at 6 closes the block at 8 and then finds
            // 4, which is not its own. Lines deeper than 6 are left out along with it.
            if (n != levels.back()) {
                problem(indent, "the indentation (" + std::to_string(n) +
                                    " spaces) is that of no block above: indent the line as the lines of its block");
                skipDeeperThan = n;
                continue;
            }
        }
        any_ = true;
        ScriptLine line;
        line.file = index_;
        line.number = number;
        line.indent = n;
        line.depth = static_cast<uint32_t>(levels.size() - 1);
        line.raw = raw;
        line.code = code;
        lines.push_back(line);
    }
    // Each line's block ends at the next line that is no deeper than it.
    std::vector<size_t> open;
    // `end` is an index into all of `lines`, one past the block's last line. For depths 0, 1, 2, 1
    // from index 0, the last line closes the two before it with end 3, and the loop after this one
    // gives the first and last lines end 4. A line with nothing under it ends at its own index
    // plus one. Each line is pushed and popped once, so long files stay linear.
    for (size_t i = firstLine; i < lines.size(); ++i) {
        while (!open.empty() && lines[open.back()].depth >= lines[i].depth) {
            lines[open.back()].end = static_cast<uint32_t>(i);
            open.pop_back();
        }
        open.push_back(i);
    }
    for (size_t i : open) lines[i].end = static_cast<uint32_t>(lines.size());
    return lines.size() > firstLine;
}

// Decodes the escapes of `text` into `out`. On an unknown escape, or a backslash with nothing
// after it, it returns false with `errorAt` at that backslash, counted from the start of `text`;
// `out` then holds only the part decoded so far.
bool ReadEscapes(std::string_view text, std::string& out, size_t& errorAt) {
    size_t i = text.find('\\');
    if (i == std::string_view::npos) {
        out.assign(text);
        return true;
    }
    out.assign(text.substr(0, i));
    for (; i < text.size(); ++i) {
        if (text[i] != '\\') {
            const size_t next = std::min(text.find('\\', i), text.size());
            out.append(text.substr(i, next - i));
            // The loop's own step then lands on the next backslash, or on the end.
            i = next - 1;
            continue;
        }
        const char c = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (c) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '{': out += '{'; break;
            case '#': out += '#'; break;
            default: errorAt = i; return false;
        }
        ++i;
    }
    return true;
}

// Reads the token at `pos_`. At the end of the code, or once `error` is set, it gives a token
// without text; the first error therefore stays, and a caller may take several tokens before
// checking it.
ScriptToken ScriptWords::Scan() {
    ScriptToken t;
    while (pos_ < code_.size() && IsBlank(code_[pos_])) ++pos_;
    t.at = pos_;
    if (pos_ >= code_.size() || !error.empty()) return t;
    const size_t start = pos_;
    if (code_[pos_] == '"') {
        bool escaped = false;
        size_t i = pos_ + 1;
        for (; i < code_.size() && code_[i] != '"'; ++i)
            if (code_[i] == '\\') {
                escaped = true;
                ++i;
            }
        // A backslash as the last character moves `i` past the end, so this also catches a string
        // whose closing quote is escaped.
        if (i >= code_.size()) {
            error = "a quoted string has no closing quote";
            errorAt = start;
            pos_ = code_.size();
            return t;
        }
        t.kind = ScriptToken::Kind::Quoted;
        // `text` is what stands between the quotes, escapes untouched; `decoded` is filled only
        // when there was a backslash.
        t.text = code_.substr(start + 1, i - start - 1);
        // No blank is needed after the closing quote: "a"b gives a quoted token and then the word
        // b.
        pos_ = i + 1;
        if (escaped) {
            size_t bad = 0;
            if (!ReadEscapes(t.text, t.decoded, bad)) {
                error = "an unknown escape \"\\" + std::string(1, start + 2 + bad < code_.size() ? code_[start + 2 + bad] : ' ') +
                        "\" (known: \\\" \\\\ \\n \\t \\{ \\#)";
                // `bad` counts from after the opening quote, hence the extra one. In "a\q"
                // starting at 0, `bad` is 1, the backslash is at 2 and the letter named in the
                // message at 3.
                errorAt = start + 1 + bad;
                pos_ = code_.size();
                return {};
            }
        }
        return t;
    }
    // A word runs to a blank outside quotes ("text=\"two words\"" is one).
    bool quoted = false;
    size_t i = pos_;
    for (; i < code_.size() && (quoted || !IsBlank(code_[i])); ++i) {
        if (code_[i] == '\\') ++i;
        else if (code_[i] == '"') quoted = !quoted;
    }
    if (quoted) {
        error = "a quoted string has no closing quote";
        errorAt = start;
        pos_ = code_.size();
        return t;
    }
    // An unquoted backslash at the very end takes `i` past the code. Words keep their quotes and
    // backslashes as written; nothing is decoded here.
    i = std::min(i, code_.size());
    t.text = code_.substr(start, i - start);
    t.kind = t.text == "->" ? ScriptToken::Kind::Arrow : ScriptToken::Kind::Word;
    pos_ = i;
    return t;
}

// Looking ahead moves `pos_` past the token and can already set `error`. The reference is to the
// one stored token, which Next moves out.
const ScriptToken& ScriptWords::Peek() {
    if (!peeked_) {
        next_ = Scan();
        peeked_ = true;
    }
    return next_;
}

ScriptToken ScriptWords::Next() {
    Peek();
    peeked_ = false;
    return std::move(next_);
}

// A token that was peeked but not taken still belongs to the rest, and `pos_` is already behind
// it, so its own start is used.
size_t ScriptWords::RestAt() {
    if (peeked_) return next_.at;
    size_t p = pos_;
    while (p < code_.size() && IsBlank(code_[p])) ++p;
    return p;
}

std::string_view ScriptWords::Rest() { return code_.substr(std::min(RestAt(), code_.size())); }

// Accepts terms joined by "and" or "or", each a name, a negated name, or a name, an operator and a
// value with blanks between. "gold >= 5 and not open" passes; an empty condition, "gold + 1 > 5"
// and a trailing "and" do not.
bool ReadsAsPlainCondition(std::string_view condition) {
    using Kind = ScriptToken::Kind;
    static constexpr std::string_view kOps[] = {"==", "!=", "<", ">", "<=", ">="};
    ScriptWords w(condition);
    for (;;) {
        ScriptToken n = w.Next();
        if (!w.error.empty()) return false;
        const bool negated = n.Is("not");
        if (negated) n = w.Next();
        if (!w.error.empty() || (n.kind != Kind::Word && n.kind != Kind::Quoted)) return false;
        // An operator glued to its name, as in "gold>=5", makes one word and is refused. A quoted
        // name may contain these signs.
        if (n.kind == Kind::Word && n.text.find_first_of("=<>!") != std::string_view::npos) return false;
        bool op = false;
        for (std::string_view o : kOps) op = op || w.Peek().Is(o);
        // After "not" an operator is left unread, so "not a == b" fails below, where only "and",
        // "or" or the end may follow.
        if (op && !negated) {
            w.Next();
            const ScriptToken v = w.Next();
            if (!w.error.empty() || (v.kind != Kind::Word && v.kind != Kind::Quoted)) return false;
        }
        const ScriptToken next = w.Next();
        if (!w.error.empty()) return false;
        if (next.kind == Kind::End) return true;
        if (!next.Is("and") && !next.Is("or")) return false;
    }
}

// True only for a condition the plain form cannot take and that compiles as an expression. The
// compiled result is dropped; only whether there is one matters.
bool ReadsAsConditionExpression(std::string_view condition) {
    if (ReadsAsPlainCondition(condition)) return false;
    ScriptWords w(condition);
    ScriptToken first = w.Next();
    if (first.Is("not")) first = w.Next();
    // A first word such as "gold>=5" is turned down even where it would compile, so it does not
    // pass for an expression.
    if (first.kind == ScriptToken::Kind::Word && first.text.find_first_of("=<>!") != std::string_view::npos)
        return false;
    ExpressionProblem problem;
    return Expression::Compile(condition, problem) != nullptr;
}

// A test by characters alone: one of these signs outside quotes is enough, so "half-open" and "-5"
// count as well, while "a > b" does not, as comparison signs are not among them.
bool LooksLikeExpression(std::string_view text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (std::string_view("+-*/%(),&|").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Gives an empty string when nothing is close enough; names longer than the limit are not compared
// on either side.
std::string ClosestName(std::string_view name, const std::vector<std::string_view>& known) {
    constexpr size_t kLongest = 64;  // a name past it is no slip
    if (name.empty() || name.size() > kLongest) return {};
    CloseName close(name);
    for (std::string_view k : known)
        if (k.size() <= kLongest) close.Offer(k);
    return close.best();
}

// The hint starts with a space and is empty without a match, so it can be added to the end of a
// message as it is.
std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& known) {
    const std::string close = ClosestName(name, known);
    return close.empty() ? std::string() : " (did you mean \"" + close + "\"?)";
}

// True for "door" and "rooms/door"; false for "door.png", "../door", "/door" and "none". The
// trailing slash needs its own check because "rooms/" has an empty file name and so no extension
// either.
bool IsBareAssetName(std::string_view written) {
    if (written.empty() || written == "none") return false;
    const std::filesystem::path p(written);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == ".." || part == ".") return false;
    return !p.has_extension() && !written.ends_with('/');
}

std::string FoundAsset(const std::filesystem::path& folder, std::string_view written, ScriptAssetKind kind) {
    std::error_code ec;
    if (!IsBareAssetName(written) || std::filesystem::is_regular_file(folder / written, ec)) return std::string(written);
    static constexpr std::string_view kImages[] = {".png", ".jpg", ".jpeg"};
    static constexpr std::string_view kClips[] = {".ogg", ".wav", ".flac", ".mp3"};
    const bool image = kind == ScriptAssetKind::Image;
    const std::string stem = std::string(image ? "images/" : "audio/") + std::string(written);
    for (std::string_view ext : image ? std::span<const std::string_view>(kImages) : std::span<const std::string_view>(kClips)) {
        std::string path = stem + std::string(ext);
        if (std::filesystem::is_regular_file(folder / path, ec)) return path;
    }
    return {};
}

}  // namespace taleon::detail
