/*
 * Answers two questions about a JSON text in place: where it first breaks the syntax, and which
 * string one top-level member holds. FindJsonSyntaxError runs a Scanner, whose parsing steps share
 * one cursor and return an error or, on success, an empty optional with the cursor just past what
 * they read. TopLevelString drives a TopLevelWalk, which finds tokens and skips other values, and
 * Unescape turns the key and value tokens into text. The two passes share no state.
 */
#include "content/detail/JsonSyntax.h"

#include <simdjson.h>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace taleon::detail {

namespace {

class Scanner {
public:
    Scanner(std::string_view text, size_t maxDepth) : s_(text), maxDepth_(maxDepth) {}

    std::optional<JsonSyntaxError> Run() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF")
            return Fail(0, "the file starts with a byte order mark; save it as UTF-8 without one");
        // Containers are tracked on an explicit stack of their kinds, so a
        // deep nesting costs no C++ stack.
        std::vector<char> open;
        SkipSpace();
        if (pos_ == s_.size()) return Fail(pos_, "the file holds no JSON value");
        // Each round reads one value or opens one container; the inner loop then handles what
        // follows a value. For {"a":[1]} the '{' and its key are read, then '[', then 1, and the
        // inner loop pops ']' and '}' before it finds the end.
        for (;;) {
            // Here a value is expected.
            if (pos_ == s_.size()) return Fail(pos_, "the text ends where a value was expected");
            const char c = s_[pos_];
            if (c == '{' || c == '[') {
                // Checked before the push, so exactly maxDepth_ open containers are allowed: with
                // a limit of 1, "[[" fails at the second bracket.
                if (open.size() >= maxDepth_) return Fail(pos_, "objects and arrays nest too deep");
                open.push_back(c);
                ++pos_;
                SkipSpace();
                const char close = c == '{' ? '}' : ']';
                // The one place where a close may follow without a value. After a comma a key or
                // value is required, so "[1,]" fails at the ']'.
                if (pos_ < s_.size() && s_[pos_] == close) {
                    open.pop_back();
                    ++pos_;
                } else if (c == '{') {
                    if (auto e = Key()) return e;
                    continue;
                } else {
                    continue;
                }
            } else if (c == '"') {
                if (auto e = String()) return e;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (auto e = Number()) return e;
            } else if (auto e = Literal()) {
                return e;
            }
            // After a value: a separator, a close, or the end.
            for (;;) {
                SkipSpace();
                // Must come before open.back(), which is undefined on an empty vector.
                if (open.empty()) {
                    if (pos_ != s_.size()) return Fail(pos_, "more text after the end of the JSON value");
                    return std::nullopt;
                }
                const char kind = open.back();
                if (pos_ == s_.size())
                    return Fail(pos_, kind == '{' ? "the text ends inside an object (a '}' is missing)"
                                                  : "the text ends inside an array (a ']' is missing)");
                const char d = s_[pos_];
                if (d == ',') {
                    ++pos_;
                    SkipSpace();
                    if (kind == '{')
                        if (auto e = Key()) return e;
                    // Leaves only the inner loop, so the outer one reads the next value; in an
                    // object its key and colon are already behind the cursor.
                    break;
                }
                if (d == (kind == '{' ? '}' : ']')) {
                    ++pos_;
                    open.pop_back();
                    // A closed container is itself a finished value, so its parent's separator or
                    // close is looked for next.
                    continue;
                }
                return Fail(pos_, kind == '{' ? "expected ',' or '}' after an object member"
                                              : "expected ',' or ']' after an array element");
            }
        }
    }

private:
    std::optional<JsonSyntaxError> Fail(size_t at, std::string reason) const {
        JsonSyntaxError e;
        for (size_t i = 0; i < at && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++e.line;
                e.column = 1;
            } else {
                ++e.column;
            }
        }
        e.reason = std::move(reason);
        return e;
    }

    void SkipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // An object key and its colon; the value follows.
    std::optional<JsonSyntaxError> Key() {
        if (pos_ == s_.size() || s_[pos_] != '"') return Fail(pos_, "expected an object key (a string in double quotes)");
        if (auto e = String()) return e;
        SkipSpace();
        if (pos_ == s_.size() || s_[pos_] != ':') return Fail(pos_, "expected ':' after an object key");
        ++pos_;
        SkipSpace();
        return std::nullopt;
    }

    // Expects the cursor on the opening quote, whose offset is kept so that an unclosed string is
    // reported where it began.
    std::optional<JsonSyntaxError> String() {
        const size_t start = pos_++;
        while (pos_ < s_.size()) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // taken for control characters.
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return std::nullopt;
            }
            if (c < 0x20) return Fail(pos_, "a control character inside a string (write it as an escape such as \\n)");
            if (c == '\\') {
                // A backslash as the last byte of the text counts as an unclosed string.
                if (++pos_ == s_.size()) break;
                const char e = s_[pos_];
                if (e == 'u') {
                    for (int i = 1; i <= 4; ++i)
                        if (pos_ + i >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[pos_ + i])))
                            return Fail(pos_ - 1, "\\u must be followed by four hexadecimal digits");
                    // Five bytes: the 'u' and its four digits.
                    pos_ += 5;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos)
                    return Fail(pos_ - 1, std::string("unknown escape \\") + e + " in a string");
                ++pos_;
                continue;
            }
            if (c < 0x80) {
                ++pos_;
                continue;
            }
            if (!Utf8Sequence()) return Fail(pos_, "bytes that are not UTF-8 inside a string");
        }
        return Fail(start, "a string that is never closed");
    }

    // One multi-byte UTF-8 sequence at pos_ (shortest form, no surrogates).
    bool Utf8Sequence() {
        // Past the end this yields 0, which is no continuation byte, so a sequence cut off by the
        // end of the text fails the range checks below.
        const auto b = [&](size_t i) -> unsigned { return pos_ + i < s_.size() ? static_cast<unsigned char>(s_[pos_ + i]) : 0u; };
        const unsigned char c = b(0);
        size_t n;
        // Only the second byte ever has a narrower range: it rules out overlong forms after E0 and
        // F0, surrogates after ED, and code points above U+10FFFF after F4. ED A0 80 fails because
        // A0 is above 9F.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) n = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (b(1) < lo || b(1) > hi) return false;
        for (size_t i = 2; i < n; ++i)
            if (b(i) < 0x80 || b(i) > 0xBF) return false;
        pos_ += n;
        return true;
    }

    // Called only with '-' or a digit at the cursor, so the first read is within the text.
    std::optional<JsonSyntaxError> Number() {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ - from;
        };
        if (s_[pos_] == '-') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
            // A leading zero must stand alone: "0" and "0.5" pass, "01" does not.
            if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                return Fail(start, "a number with a leading zero");
        } else if (digits() == 0) {
            return Fail(start, "a malformed number");
        }
        bool integer = true;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            integer = false;
            if (digits() == 0) return Fail(start, "a malformed number (digits must follow the '.')");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            integer = false;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) return Fail(start, "a malformed number (digits must follow the exponent)");
        }
        // The strto functions need a terminating null, which a view into the text lacks. They set
        // errno only on failure, so it is cleared first.
        const std::string number(s_.substr(start, pos_ - start));
        errno = 0;
        if (integer) {
            // Negative numbers must fit a signed and others an unsigned 64-bit integer:
            // 18446744073709551615 passes, -9223372036854775809 does not.
            if (number[0] == '-') (void)std::strtoll(number.c_str(), nullptr, 10);
            else (void)std::strtoull(number.c_str(), nullptr, 10);
            if (errno == ERANGE) return Fail(start, "the number " + number + " is beyond the range of a 64-bit integer");
        } else {
            const double d = std::strtod(number.c_str(), nullptr);
            // Tests for infinity rather than errno, which may also report underflow: 1e400 is
            // refused, 1e-400 is accepted.
            if (std::isinf(d)) return Fail(start, "the number " + number + " is beyond the range of a double");
        }
        return std::nullopt;
    }

    // Compares only the word's own length; in "nullx" the 'x' is then refused by the check that
    // follows every value.
    std::optional<JsonSyntaxError> Literal() {
        for (std::string_view word : {"true", "false", "null"})
            if (s_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                return std::nullopt;
            }
        return Fail(pos_, "expected a value (an object, array, string, number, true, false or null)");
    }

    std::string_view s_;
    size_t maxDepth_;
    // Next unread byte; never beyond s_.size(), as substr in Literal would throw there.
    size_t pos_ = 0;
};

}  // namespace

std::optional<JsonSyntaxError> FindJsonSyntaxError(std::string_view text, size_t maxDepth) {
    return Scanner(text, maxDepth).Run();
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A walk over the top level of a JSON text that passes over values.
class TopLevelWalk {
public:
    explicit TopLevelWalk(std::string_view text) : t_(text) {}

    void SkipSpace() {
        while (i_ < t_.size() && IsSpace(t_[i_])) ++i_;
    }
    // Skips leading space even when it returns false, but consumes nothing else then.
    bool Take(char c) {
        SkipSpace();
        if (i_ >= t_.size() || t_[i_] != c) return false;
        ++i_;
        return true;
    }
    bool AtEnd() {
        SkipSpace();
        return i_ == t_.size();
    }
    // The string token at the cursor, quotes included; empty when there is
    // none or it does not end.
    std::string_view StringToken() {
        SkipSpace();
        // An empty result can only mean failure, since the token of an empty string still has its
        // two quotes. The cursor stays on the token's start in that case.
        if (i_ >= t_.size() || t_[i_] != '"') return {};
        const size_t start = i_;
        size_t at = i_ + 1;
        for (;;) {
            const void* q = std::memchr(t_.data() + at, '"', t_.size() - at);
            if (q == nullptr) return {};
            const size_t quote = static_cast<size_t>(static_cast<const char*>(q) - t_.data());
            // A quote after an odd run of backslashes is escaped: \" goes on, while \\" ends the
            // string. The bound keeps the count inside the token.
            size_t backslashes = 0;
            while (quote - backslashes > start + 1 && t_[quote - backslashes - 1] == '\\') ++backslashes;
            at = quote + 1;
            if (backslashes % 2 == 0) break;
        }
        i_ = at;
        return t_.substr(start, at - start);
    }
    // Passes over one value; false when it is not there or does not end.
    bool SkipValue() {
        SkipSpace();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '"') return !StringToken().empty();
        if (c == '{' || c == '[') {
            // Counts both bracket kinds together without matching them. The first character is an
            // opening one, so depth is at least 1 before it is ever lowered.
            size_t depth = 0;
            while (i_ < t_.size()) {
                const char d = t_[i_];
                // Strings are passed whole so that brackets inside them do not count; StringToken
                // has already moved the cursor.
                if (d == '"') {
                    if (StringToken().empty()) return false;
                    continue;
                }
                if (d == '{' || d == '[') ++depth;
                else if (d == '}' || d == ']') {
                    if (--depth == 0) {
                        ++i_;
                        return true;
                    }
                }
                ++i_;
            }
            return false;
        }
        // Numbers and words are taken as any run up to a space, comma or close, so only a missing
        // value fails here.
        const size_t start = i_;
        while (i_ < t_.size() && !IsSpace(t_[i_]) && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']') ++i_;
        return i_ > start;
    }

private:
    std::string_view t_;
    size_t i_ = 0;
};

// The text of a string token, its escapes resolved; none for a bad escape.
std::optional<std::string> Unescape(std::string_view token) {
    if (token.find('\\') == std::string_view::npos) return std::string(token.substr(1, token.size() - 2));
    simdjson::dom::parser parser;
    std::string_view s;
    if (parser.parse(token.data(), token.size()).get_string().get(s) != simdjson::SUCCESS) return std::nullopt;
    // The view points into the parser's memory, so the text is copied out before the parser is
    // destroyed.
    return std::string(s);
}

}  // namespace

std::optional<std::string> TopLevelString(std::string_view text, std::string_view key) {
    TopLevelWalk w(text);
    if (!w.Take('{')) return std::nullopt;
    std::optional<std::string> found;
    if (w.Take('}')) return w.AtEnd() ? found : std::nullopt;
    do {
        const std::string_view k = w.StringToken();
        if (k.empty() || !w.Take(':')) return std::nullopt;
        const std::optional<std::string> name = Unescape(k);
        if (!name) return std::nullopt;
        if (*name != key) {
            if (!w.SkipValue()) return std::nullopt;
            // In a do-while this jumps to the condition, so the comma is still consumed.
            continue;
        }
        w.SkipSpace();
        const std::string_view v = w.StringToken();
        if (!v.empty()) {
            found = Unescape(v);
            if (!found) return std::nullopt;
        } else {
            // Forgets an earlier string, so {"id":"a","id":1} gives none for "id". The cursor has
            // not moved, so SkipValue sees the value from its start and fails on an unclosed
            // string.
            found.reset();
            if (!w.SkipValue()) return std::nullopt;
        }
    } while (w.Take(','));
    // A value already found is dropped if the object does not close or more text follows it.
    if (!w.Take('}') || !w.AtEnd()) return std::nullopt;
    return found;
}

}  // namespace taleon::detail
