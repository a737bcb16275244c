/*
 * Turns the text of an expression into a small stack program and runs that program against a set
 * of variables. Compile copies the text, then a recursive-descent parser with a method for each
 * precedence level appends operations in postfix order and tracks how deep the value stack will
 * get. Evaluate, EvaluateText and Test try RunNumbers first, a run on plain floats, where the
 * program may allow it. If that gives up, Run starts over with numbers and texts and words the
 * reason of a failure. Both runs check no stack bounds: they rely on the parser's depth check and
 * its patched jump targets.
 */
#include "engine/story/Expression.h"

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

#include "platform/core/Random.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {

// ---------------------------------------------------------------- parsing

class ExpressionParser {
public:
    // The text is viewed, not copied, so it must outlive the parser. Operations go straight into
    // `out`: after a failure it holds half a program and has to be dropped, as Compile does.
    ExpressionParser(std::string_view text, Expression& out, ExpressionProblem& problem)
        : text_(text), out_(out), problem_(problem) {}

    // Reads the first token ahead, since each grammar method expects token_ to be the next unread
    // one and leaves it just past what it took. A token left over after a full expression is an
    // error: "a b" stops at b. The depth is checked last, when the whole program is known, and
    // reported at 0 because no single place causes it.
    bool Parse() {
        Next();
        if (!Or()) return false;
        if (token_.kind == Kind::Bad) return Fail(token_.at, "unexpected " + std::string(token_.text));
        if (token_.kind != Kind::End) return Fail(token_.at, "expected an operator or the end of the expression");
        return depth_ <= Expression::kMaxDepth ||
               Fail(0, "the expression is nested too deeply (at most " + std::to_string(Expression::kMaxDepth) +
                           " values at once)");
    }

private:
    using Code = Expression::Code;
    // Bad is a token that could not be read; its text then holds words for the message instead of
    // a piece of the source. No grammar method accepts it, so it surfaces in Primary or at the end
    // of Parse.
    enum class Kind { End, Number, Text, Name, Op, Bad };
    struct Token {
        Kind kind = Kind::End;
        size_t at = 0;
        std::string_view text;  // the name or operator as written
        float number = 0;
        std::string literal;    // a text literal with its escapes read
    };

    // Keeps the first problem alone, the one nearest the cause; later calls while the parser
    // unwinds change nothing. It returns false so that a caller can report and fail in one
    // statement.
    bool Fail(size_t at, std::string message) {
        if (problem_.message.empty()) {
            problem_.at = at;
            problem_.message = std::move(message);
        }
        return false;
    }

    // Bytes from 0x80 up count as letters, so a UTF-8 name in any script is read whole without
    // being decoded. The cast is needed because a plain char may be signed, and such bytes would
    // then compare as negative.
    static bool NameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    }
    static bool NamePart(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Replaces token_ with the next token and moves pos_ past it. At the end of the text it gives
    // End, however often it is called.
    void Next() {
        size_t i = pos_;
        while (i < text_.size() && numfmt::IsNumberSpace(text_[i])) ++i;
        // The old token is wiped here, its literal included. Whoever needs something of it must
        // take it before calling Next, as Primary and Sum do.
        token_ = Token{};
        token_.at = i;
        if (i >= text_.size()) {
            pos_ = i;
            return;
        }
        const char c = text_[i];
        // A sign is not part of a number: "a-1" reads as a, - and 1, and Unary deals with a
        // leading minus. A dot starts a number only with a digit behind it, as in ".5".
        if (Digit(c) || (c == '.' && i + 1 < text_.size() && Digit(text_[i + 1]))) {
            size_t j = i;
            while (j < text_.size() && Digit(text_[j])) ++j;
            if (j < text_.size() && text_[j] == '.') {
                ++j;
                while (j < text_.size() && Digit(text_[j])) ++j;
            }
            if (j < text_.size() && (text_[j] == 'e' || text_[j] == 'E')) {
                // The exponent is taken only when a digit follows it. In "2e3" k ends behind the 3
                // and j follows it; in "2e" j stays at the e, and the check below reports a number
                // followed by a letter.
                size_t k = j + 1;
                if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
                if (k < text_.size() && Digit(text_[k])) {
                    while (k < text_.size() && Digit(text_[k])) ++k;
                    j = k;
                }
            }
            token_.text = text_.substr(i, j - i);
            float value = 0;
            if (j < text_.size() && NamePart(text_[j])) {
                token_.kind = Kind::Bad;
                token_.text = "a number followed by a letter";
            } else if (numfmt::ParseFloat(token_.text, value) != numfmt::ParseStatus::Ok || !std::isfinite(value)) {
                token_.kind = Kind::Bad;
                token_.text = "a number too large";
            } else {
                token_.kind = Kind::Number;
                token_.number = value;
            }
            pos_ = j;
            return;
        }
        if (NameStart(c)) {
            size_t j = i;
            while (j < text_.size() && NamePart(text_[j])) ++j;
            token_.kind = Kind::Name;
            token_.text = text_.substr(i, j - i);
            pos_ = j;
            return;
        }
        if (c == '"') {
            // The literal is collected character by character because escapes make it differ from
            // the source. A backslash as the very last byte is added as it stands, and the next
            // round then finds the closing quote missing.
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= text_.size()) {
                    token_.kind = Kind::Bad;
                    token_.text = "a text without its closing quote";
                    pos_ = text_.size();
                    return;
                }
                if (text_[j] == '"') break;
                if (text_[j] == '\\' && j + 1 < text_.size()) {
                    const char e = text_[++j];
                    switch (e) {
                        case 'n': token_.literal += '\n'; break;
                        case 't': token_.literal += '\t'; break;
                        case '"': case '\\': case '{': case '#': token_.literal += e; break;
                        default:
                            token_.kind = Kind::Bad;
                            // Points at the backslash instead of the opening quote, since j has
                            // already moved on to the character after it.
                            token_.at = j - 1;
                            token_.text = "an unknown escape in a text (\\\" \\\\ \\n \\t)";
                            pos_ = text_.size();
                            return;
                    }
                    continue;
                }
                token_.literal += text_[j];
            }
            token_.kind = Kind::Text;
            pos_ = j + 1;
            return;
        }
        // Two-character operators are tried before single ones; otherwise "<=" would be read as
        // "<" followed by a stray "=". At the last byte substr gives one character, which matches
        // none of them.
        static constexpr std::string_view kTwo[] = {"==", "!=", "<=", ">=", "&&", "||"};
        for (std::string_view op : kTwo)
            if (text_.substr(i, 2) == op) {
                token_.kind = Kind::Op;
                token_.text = op;
                pos_ = i + 2;
                return;
            }
        if (std::string_view("+-*/%()<>!,").find(c) != std::string_view::npos) {
            token_.kind = Kind::Op;
            token_.text = text_.substr(i, 1);
            pos_ = i + 1;
            return;
        }
        if (c == '=') {
            token_.kind = Kind::Bad;
            token_.text = "\"=\": a comparison is written \"==\"";
        } else {
            token_.kind = Kind::Bad;
            token_.text = std::string_view(text_.data() + i, utf8::SequenceLength(text_, i));
        }
        // Skips the rest, so that a further Next gives End instead of tokens from the middle of
        // something unreadable.
        pos_ = text_.size();
    }

    bool IsOp(std::string_view op) const { return token_.kind == Kind::Op && token_.text == op; }
    bool IsWord(std::string_view word) const { return token_.kind == Kind::Name && token_.text == word; }

    // Appends an operation and follows what it does to the value stack when run. For "1 + 2 * 3"
    // the three numbers raise stack_ to 3, Multiply and Add bring it back to 1, and depth_ keeps
    // the 3. A wrong stackChange would let a program past the depth check that overruns the fixed
    // stacks of the two runs.
    void Emit(Expression::Op op, int stackChange) {
        out_.ops_.push_back(op);
        stack_ += stackChange;
        if (stack_ > static_cast<int>(depth_)) depth_ = static_cast<size_t>(stack_);
    }

    // Each parenthesis, argument, sign and `not` reads on one level deeper
    // in C++: past kMaxNesting the expression is refused before the stack
    // of the reader runs out (a value stack deeper than kMaxDepth is
    // refused anyway).
    static constexpr int kMaxNesting = 256;
    // Counts a level for as long as it lives, so that each return path, failures included, gives
    // the level back.
    struct Deeper {
        explicit Deeper(int& n) : n_(n) { ++n_; }
        ~Deeper() { --n_; }
        int& n_;
    };
    // The result is false in either case, because Fail returns false. Callers therefore test
    // nesting_ themselves and return this as their own failure.
    bool TooDeep() {
        return nesting_ > kMaxNesting &&
               Fail(token_.at, "the expression is nested too deeply (at most " + std::to_string(kMaxNesting) + " levels)");
    }

    // Reads the loosest level, and so a whole expression: Parse, parentheses and function
    // arguments all start here. The outermost call already takes one of the levels, so 255 nested
    // parentheses pass and 256 do not.
    bool Or() {
        const Deeper deeper(nesting_);
        if (nesting_ > kMaxNesting) return TooDeep();
        if (!And()) return false;
        while (IsWord("or") || IsOp("||")) {
            Next();
            // The jump is emitted before its target is known and patched once the right side is in
            // place. "a or b" becomes a, OrJump, b, Truth, with the jump's index set to 4, just
            // behind Truth.
            const size_t jump = out_.ops_.size();
            // The -1 describes falling through, where the left value is dropped and the right one
            // takes its place. When the jump is taken the left value stays, so both ways reach the
            // target with the same stack height.
            Emit({Code::OrJump}, -1);
            if (!And()) return false;
            // Makes the right side 0 or 1 as well, so that "0 or 5" gives 1. The argument 1 tells
            // Run to name "or" in its message; And leaves it out.
            Emit({Code::Truth, 1}, 0);
            out_.ops_[jump].index = static_cast<uint32_t>(out_.ops_.size());
        }
        return true;
    }
    // Works as Or does, one level tighter: "a or b and c" reads as a or (b and c). In a chain each
    // "and" has its own jump, and a 0 left by the first one makes the next jump too, until the
    // chain ends.
    bool And() {
        if (!Not()) return false;
        while (IsWord("and") || IsOp("&&")) {
            Next();
            const size_t jump = out_.ops_.size();
            Emit({Code::AndJump}, -1);
            if (!Not()) return false;
            Emit({Code::Truth}, 0);
            out_.ops_[jump].index = static_cast<uint32_t>(out_.ops_.size());
        }
        return true;
    }
    // Binds looser than a comparison, so "not a == b" is not (a == b), and "!" does the same. For
    // that reason a "not" to the right of "==" is refused in Primary.
    bool Not() {
        if (IsWord("not") || IsOp("!")) {
            Next();
            const Deeper deeper(nesting_);
            if (nesting_ > kMaxNesting) return TooDeep();
            if (!Not()) return false;
            Emit({Code::Not}, 0);
            return true;
        }
        return Comparison();
    }
    bool Comparison() {
        if (!Sum()) return false;
        static constexpr std::pair<std::string_view, Code> kOps[] = {
            {"==", Code::Equal}, {"!=", Code::NotEqual},       {"<", Code::Less},
            {">", Code::Greater}, {"<=", Code::LessOrEqual}, {">=", Code::GreaterOrEqual}};
        for (const auto& [word, code] : kOps)
            if (IsOp(word)) {
                Next();
                if (!Sum()) return false;
                Emit({code}, -1);
                // Without this check "a < b < c" would stop at the second "<" with no more than a
                // general message about a missing operator.
                for (const auto& [again, unused] : kOps)
                    if (IsOp(again))
                        return Fail(token_.at, "comparisons do not chain: join them with and (\"a < b and b < c\")");
                return true;
            }
        return true;
    }
    bool Sum() {
        if (!Product()) return false;
        while (IsOp("+") || IsOp("-")) {
            // The operator must be noted before Next overwrites the token. Emitting within the
            // loop makes equal operators group from the left: "10 - 4 - 3" runs as (10 - 4) - 3
            // and gives 3.
            const Code code = IsOp("+") ? Code::Add : Code::Subtract;
            Next();
            if (!Product()) return false;
            Emit({code}, -1);
        }
        return true;
    }
    bool Product() {
        if (!Unary()) return false;
        while (IsOp("*") || IsOp("/") || IsOp("%")) {
            const Code code = IsOp("*") ? Code::Multiply : IsOp("/") ? Code::Divide : Code::Modulo;
            Next();
            if (!Unary()) return false;
            Emit({code}, -1);
        }
        return true;
    }
    bool Unary() {
        if (IsOp("-") || IsOp("+")) {
            // The plus sign gets an operation of its own because it isn't idle in the general run:
            // it refuses a text and drops a variable's spelling. With x set to "007", x alone
            // gives 007 while +x is the plain number.
            const Code code = IsOp("-") ? Code::Negate : Code::Plus;
            Next();
            const Deeper deeper(nesting_);
            if (nesting_ > kMaxNesting) return TooDeep();
            if (!Unary()) return false;
            Emit({code}, 0);
            return true;
        }
        return Primary();
    }
    bool Primary() {
        switch (token_.kind) {
            case Kind::End: return Fail(token_.at, "expected a value");
            case Kind::Bad: return Fail(token_.at, "unexpected " + std::string(token_.text));
            case Kind::Number: {
                Expression::Op op{Code::Number};
                op.number = token_.number;
                Emit(op, 1);
                Next();
                return true;
            }
            case Kind::Text: {
                Expression::Op op{Code::Text};
                // The index is the position the literal is about to take, so it has to be read
                // before push_back. Equal literals are stored again each time.
                op.index = static_cast<uint32_t>(out_.texts_.size());
                out_.texts_.push_back(std::move(token_.literal));
                Emit(op, 1);
                Next();
                return true;
            }
            case Kind::Op:
                if (IsOp("(")) {
                    // The place of the parenthesis is kept for the message, where bytes are
                    // counted from 1, while problem_.at counts from 0.
                    const size_t open = token_.at;
                    Next();
                    if (!Or()) return false;
                    if (!IsOp(")")) return Fail(token_.at, "expected \")\" to close the \"(\" at byte " + std::to_string(open + 1));
                    Next();
                    return true;
                }
                return Fail(token_.at, "expected a value before \"" + std::string(token_.text) + "\"");
            case Kind::Name: break;
        }
        // The view points into the source text and not into the token, so it stays valid over the
        // Next below.
        const std::string_view name = token_.text;
        const size_t at = token_.at;
        // These words are names to Next, and without this check a misplaced one would become a
        // variable.
        if (name == "and" || name == "or" || name == "not")
            return Fail(at, "expected a value before \"" + std::string(name) + "\"");
        Next();
        if (name == "true" || name == "false") {
            Expression::Op op{Code::Number};
            op.number = name == "true" ? 1.0f : 0.0f;
            Emit(op, 1);
            return true;
        }
        // A name is a function only when a parenthesis follows, so a variable may be called min or
        // len. Whether a variable exists is not asked here; an unset one fails when the program
        // runs.
        if (IsOp("(")) return Call(name, at);
        Expression::Op op{Code::Variable};
        op.index = NameIndex(name);
        Emit(op, 1);
        return true;
    }
    // Entered with the token on the opening parenthesis. `at` is the place of the name, so an
    // unknown function or a wrong count is reported there and not behind the arguments.
    bool Call(std::string_view name, size_t at) {
        struct Known {
            std::string_view name;
            Expression::Function function;
            int min, max;  // arguments; -1: any number from min
        };
        static constexpr Known kFunctions[] = {{"min", Expression::Function::Min, 1, -1},
                                               {"max", Expression::Function::Max, 1, -1},
                                               {"abs", Expression::Function::Abs, 1, 1},
                                               {"len", Expression::Function::Len, 1, 1},
                                               {"random", Expression::Function::Random, 2, 2}};
        const Known* known = nullptr;
        for (const Known& k : kFunctions)
            if (k.name == name) known = &k;
        if (known == nullptr)
            return Fail(at, "there is no function \"" + std::string(name) + "\" (min, max, abs, len, random)");
        Next();  // (
        int argc = 0;
        if (!IsOp(")")) {
            for (;;) {
                // Each argument is a full expression and leaves one value on the stack, in the
                // order written. After a comma another one must follow: "min(1,)" fails in Primary
                // at the closing parenthesis.
                if (!Or()) return false;
                ++argc;
                if (IsOp(",")) {
                    Next();
                    continue;
                }
                if (IsOp(")")) break;
                return Fail(token_.at, "expected \",\" or \")\" in the arguments of " + std::string(name));
            }
        }
        Next();  // )
        // The limit of 255 guards the narrowing to uint8_t below, where 256 arguments would turn
        // into 0.
        if (argc < known->min || (known->max >= 0 && argc > known->max) || argc > 255) {
            const std::string wanted = known->max < 0 ? "at least " + std::to_string(known->min)
                                                      : std::to_string(known->min);
            return Fail(at, std::string(name) + " takes " + wanted + (known->min == 1 && known->max == 1 ? " argument" : " arguments") +
                                ", not " + std::to_string(argc));
        }
        Expression::Op op{Code::Call};
        op.function = known->function;
        op.argc = static_cast<uint8_t>(argc);
        // The arguments are replaced by one result: with three of them the stack changes by 1 - 3
        // = -2.
        Emit(op, 1 - argc);
        return true;
    }
    // Gives each distinct name one place in names_, so "hp + hp" has two Variable operations with
    // the same index. They also share one entry in hints_.
    uint32_t NameIndex(std::string_view name) {
        for (size_t i = 0; i < out_.names_.size(); ++i)
            if (out_.names_[i] == name) return static_cast<uint32_t>(i);
        out_.names_.emplace_back(name);
        return static_cast<uint32_t>(out_.names_.size() - 1);
    }

    std::string_view text_;
    Expression& out_;
    ExpressionProblem& problem_;
    size_t pos_ = 0;
    Token token_;
    // The value stack as it would stand at this point of the program; depth_ is the highest it has
    // been. nesting_ is another measure, the recursion of the parser itself.
    int stack_ = 0;
    size_t depth_ = 0;
    int nesting_ = 0;
};

// Returns null on failure, with the reason and its byte offset in `problem`; on success `problem`
// is empty.
std::shared_ptr<const Expression> Expression::Compile(std::string_view text, ExpressionProblem& problem) {
    auto out = std::make_shared<Expression>();
    out->source_.assign(text);
    // Fail writes only into an empty problem, so a message left from an earlier call would hide
    // the new one.
    problem = {};
    // The parser reads the expression's own copy of the text, so its views do not depend on the
    // caller's.
    ExpressionParser parser(out->source_, *out, problem);
    if (!parser.Parse()) return nullptr;
    // Numbers alone: no text, no len() and no random() (a draw must not be
    // made twice when the general run works it out again), and not one
    // variable alone (whose text is its value, "007" as written).
    out->numbers_ = !(out->ops_.size() == 1 && out->ops_[0].code == Code::Variable);
    for (const Op& op : out->ops_)
        if (op.code == Code::Text ||
            (op.code == Code::Call && (op.function == Function::Len || op.function == Function::Random)))
            out->numbers_ = false;
    // One hint for each name, at the same index, none known yet. The runs pass them to the
    // variable lookup, so both vectors must keep the same length and order.
    out->hints_.assign(out->names_.size(), OrderedMap<std::string, std::string>::kNoHint);
    return out;
}

// Quotes the expression on a line of its own with a caret below it. `at` is a byte offset: in "é +
// )" the parenthesis is at byte 5, but four characters stand before it, so the caret is moved by
// four spaces. An offset beyond the text is cut to its end.
std::string ExpressionProblemText(std::string_view text, const ExpressionProblem& problem) {
    std::string out = "in the expression \"" + std::string(text) + "\": " + problem.message + "\n    ";
    out += text;
    out += "\n    ";
    // The caret stands under the character: one column a code point.
    out.append(utf8::Length(text.substr(0, std::min(problem.at, text.size()))), ' ');
    out += '^';
    return out;
}

// ---------------------------------------------------------------- evaluation

namespace {

// A value on the evaluation stack. A number read from a variable keeps the
// variable's text beside it.
// Trivial, so that the evaluation stack is not filled in before each run.
struct Value {
    float number;
    // Not owned. It points into the expression's literals, a stored variable or a Scratch, and the
    // value must not be used after that is gone or changed.
    const char* text;
    uint32_t length;
    // The two flags are independent. A literal 7 or a computed number is a number without text, a
    // variable holding "7" is both, a variable holding "abc" has text and is no number, and a text
    // literal or a join has both flags false, though its text is set.
    bool isNumber;
    bool hasText;
    std::string_view Text() const { return {text, length}; }
    static Value Of(float n) { return {n, nullptr, 0, true, false}; }
    static Value OfText(std::string_view t) { return {0, t.data(), static_cast<uint32_t>(t.size()), false, false}; }
};

// The texts one evaluation makes (joins, numbers written out), kept at
// fixed places so that the values pointing into them stay valid.
class Scratch {
public:
    // Returns a new empty string that lives as long as the Scratch.
    std::string& Make() { return texts_.emplace_back(); }

private:
    std::deque<std::string> texts_;  // a deque keeps its elements in place as it grows
};

std::string NumberText(float value) { return numfmt::General(static_cast<double>(value)); }
void NumberText(float value, std::string& out) { numfmt::General(static_cast<double>(value), out); }

// Whether a variable's text reads as a number, and the number.
bool NumberOf(const std::string& text, float& out) {
    // Plain digits, the common case of a counter, without the general parser.
    const size_t n = text.size();
    // At most nine digits and a sign are read here, which no integer type used can overflow; the
    // sum is exact, and the one rounding is in the conversion to float. "-12" has i = 1 and two
    // digits. A lone "-", an empty text, ten digits or "12.5" go on to ParseDecimal.
    if (n != 0 && n <= 10) {
        size_t i = text[0] == '-' ? 1 : 0;
        if (i < n && n - i <= 9) {
            int64_t digits = 0;
            for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) digits = digits * 10 + (text[i] - '0');
            if (i == n) {
                out = text[0] == '-' ? -static_cast<float>(digits) : static_cast<float>(digits);
                return true;
            }
        }
    }
    if (const std::optional<float> number = numfmt::ParseDecimal(text)) {
        out = *number;
        return true;
    }
    return false;
}

// A variable's text as a value: a number when it reads as one.
Value FromVariable(const std::string& text) {
    // Both flags start true and NumberOf settles the first. When it says no, the number stays 0,
    // as NumberOf writes its result on success alone.
    Value v{0, text.data(), static_cast<uint32_t>(text.size()), true, true};
    v.isNumber = NumberOf(text, v.number);
    return v;
}

// The program of an expression whose values are all numbers, on a stack of
// numbers alone: the common case, some times faster than the general run.
// False, having drawn nothing and changed nothing, when a value is not a
// number or something goes wrong: the general run then works it out again
// and says why. Inlined into its two callers: a call less on every
// condition of a counting loop.
[[gnu::always_inline]] inline bool RunNumbers(const std::vector<Expression::Op>& ops,
                                              const std::vector<std::string>& names, std::vector<size_t>& hints,
                                              const ExpressionScope& scope, float& out) {
    using C = Expression::Code;
    // Has no bounds check and is not filled in: Parse has refused programs that need more than
    // kMaxDepth values, and a slot is written before it is read.
    float stack[Expression::kMaxDepth];
    size_t sp = 0;
    for (size_t pc = 0; pc < ops.size(); ++pc) {
        const Expression::Op& op = ops[pc];
        switch (op.code) {
            case C::Number: stack[sp++] = op.number; break;
            case C::Variable: {
                const std::string* stored =
                    scope.variables != nullptr ? scope.variables->Find(names[op.index], hints[op.index]) : nullptr;
                // The number is written straight into the next free slot, which counts as used
                // only after the ++sp below. A variable that is missing or holds a text ends this
                // run.
                if (stored == nullptr || !NumberOf(*stored, stack[sp])) return false;
                ++sp;
                break;
            }
            case C::Negate: stack[sp - 1] = -stack[sp - 1]; break;
            case C::Plus: break;
            case C::Not: stack[sp - 1] = stack[sp - 1] == 0 ? 1.0f : 0.0f; break;
            case C::Truth: stack[sp - 1] = stack[sp - 1] != 0 ? 1.0f : 0.0f; break;
            case C::AndJump:
                // One less than the target, because the loop adds one before the next operation.
                // The 0 stays on the stack as the result.
                if (stack[sp - 1] == 0) pc = op.index - 1;
                else --sp;
                break;
            case C::OrJump:
                if (stack[sp - 1] != 0) {
                    stack[sp - 1] = 1;
                    pc = op.index - 1;
                } else {
                    --sp;
                }
                break;
            case C::Call: {
                const size_t argc = op.argc;
                // The arguments are the top argc slots in the order written. For max(2, 7, 5) on
                // an empty stack, sp is 3 and args is slot 0; r becomes 7, sp drops to 0 and the
                // result goes into slot 0.
                float* args = &stack[sp - argc];
                float r = args[0];
                switch (op.function) {
                    case Expression::Function::Min:
                        for (size_t i = 1; i < argc; ++i) r = std::min(r, args[i]);
                        break;
                    case Expression::Function::Max:
                        for (size_t i = 1; i < argc; ++i) r = std::max(r, args[i]);
                        break;
                    case Expression::Function::Abs: r = std::fabs(r); break;
                    default: return false;
                }
                sp -= argc;
                stack[sp++] = r;
                break;
            }
            case C::Text: return false;
            default: {
                // What is left are the operators with two operands. The right one is on top and is
                // taken off; `a` refers to the left one's slot, which receives the result.
                const float b = stack[--sp];
                float& a = stack[sp - 1];
                switch (op.code) {
                    case C::Add: a = a + b; break;
                    case C::Subtract: a = a - b; break;
                    case C::Multiply: a = a * b; break;
                    case C::Divide:
                        // No message is made here. Run meets the same zero again and words it with
                        // both operands.
                        if (b == 0) return false;
                        a = a / b;
                        break;
                    case C::Modulo:
                        if (b == 0) return false;
                        a = std::fmod(a, b);
                        break;
                    case C::Equal: a = a == b ? 1.0f : 0.0f; break;
                    case C::NotEqual: a = a != b ? 1.0f : 0.0f; break;  // NaN differs from all, as in the general run
                    case C::Less: a = a < b ? 1.0f : 0.0f; break;
                    case C::Greater: a = a > b ? 1.0f : 0.0f; break;
                    case C::LessOrEqual: a = a <= b ? 1.0f : 0.0f; break;
                    case C::GreaterOrEqual: a = a >= b ? 1.0f : 0.0f; break;
                    default: return false;
                }
            }
        }
    }
    // The result is written at this one place, so a run that gives up leaves the caller's `out` as
    // it was.
    out = stack[sp - 1];
    return true;
}

const char* FunctionName(Expression::Function f) {
    switch (f) {
        case Expression::Function::Min: return "min";
        case Expression::Function::Max: return "max";
        case Expression::Function::Abs: return "abs";
        case Expression::Function::Len: return "len";
        case Expression::Function::Random: return "random";
    }
    return "";
}

// Names operators for messages, "and" and "or" as words even where && or || was written. Add,
// Equal and NotEqual need no name, since they take numbers and texts alike and cannot fail on the
// kind of a value.
const char* OperatorName(Expression::Code code) {
    using C = Expression::Code;
    switch (code) {
        case C::Negate: return "-";
        case C::Plus: return "+";
        case C::Not: return "not";
        case C::Subtract: return "-";
        case C::Multiply: return "*";
        case C::Divide: return "/";
        case C::Modulo: return "%";
        case C::Less: return "<";
        case C::Greater: return ">";
        case C::LessOrEqual: return "<=";
        case C::GreaterOrEqual: return ">=";
        case C::AndJump: return "and";
        case C::OrJump: return "or";
        default: return "";
    }
}

// The form of a value in messages. One that came from a variable is quoted with its own spelling
// even if it is a number.
std::string Shown(const Value& v) {
    if (v.hasText || !v.isNumber) return "\"" + std::string(v.Text()) + "\"";
    return NumberText(v.number);
}

// Tells whether a float can be cast to int32_t without loss. NaN fails the first comparison and
// the infinities fail the bounds. The upper bound is written out because the largest int32_t,
// converted to float, rounds up to 2^31, which would no longer fit.
bool WholeInRange(float v) {
    return std::floor(v) == v && v >= static_cast<float>(std::numeric_limits<int32_t>::min()) &&
           v <= 2147483520.0f;  // the largest float below 2^31
}

}  // namespace

namespace {

// Runs `e`'s program; the value left on top in `top`.
bool Run(const std::vector<Expression::Op>& ops, const std::vector<std::string>& texts,
         const std::vector<std::string>& names, std::vector<size_t>& hints, const ExpressionScope& scope, Value& top,
         std::optional<Scratch>& scratch, std::string& why) {
    using C = Expression::Code;
    // Left unfilled, with the same reliance on Parse's depth check as in RunNumbers.
    Value stack[Expression::kMaxDepth];
    size_t sp = 0;  // values on the stack
    // The text of a value, written out for a number without one.
    auto textOf = [&](const Value& v) -> std::string_view {
        // A variable gives its text as written, so x holding "007" joins as 007. A number without
        // text is written into the Scratch, which is created at the first need, so a run without
        // such texts allocates none.
        if (!v.isNumber || v.hasText) return v.Text();
        if (!scratch) scratch.emplace();
        std::string& s = scratch->Make();
        s = NumberText(v.number);
        return s;
    };
    auto needNumber = [&](const Value& v, const char* op) {
        if (v.isNumber) return true;
        why = "\"" + std::string(op) + "\" needs a number, and " + Shown(v) + " is a text";
        return false;
    };
    auto number = [](float n) { return Value::Of(n); };
    for (size_t pc = 0; pc < ops.size(); ++pc) {
        const Expression::Op& op = ops[pc];
        switch (op.code) {
            case C::Number: stack[sp++] = number(op.number); break;
            case C::Text: {
                stack[sp++] = Value::OfText(texts[op.index]);
                break;
            }
            case C::Variable: {
                const std::string* stored =
                    scope.variables != nullptr ? scope.variables->Find(names[op.index], hints[op.index]) : nullptr;
                // An unset variable is an error; it doesn't count as 0 or as an empty text.
                if (stored == nullptr) {
                    why = "the variable " + names[op.index] + " is not set";
                    return false;
                }
                stack[sp++] = FromVariable(*stored);
                break;
            }
            case C::Negate:
            case C::Plus: {
                Value& a = stack[sp - 1];
                if (!needNumber(a, OperatorName(op.code))) return false;
                a = number(op.code == C::Negate ? -a.number : a.number);
                break;
            }
            case C::Not: {
                Value& a = stack[sp - 1];
                if (!needNumber(a, "not")) return false;
                a = number(a.number == 0 ? 1.0f : 0.0f);
                break;
            }
            case C::Truth: {
                Value& a = stack[sp - 1];
                // Reached only when the right side was run; argc tells which word was written, for
                // the message.
                if (!needNumber(a, op.argc == 1 ? "or" : "and")) return false;
                a = number(a.number != 0 ? 1.0f : 0.0f);
                break;
            }
            case C::AndJump:
            case C::OrJump: {
                const Value& a = stack[sp - 1];
                if (!needNumber(a, OperatorName(op.code))) return false;
                // A left side that decides the result skips the right one, errors and random draws
                // included. In "x != 0 and 10 / x > 1" with x at 0 the left side gives 0, AndJump
                // goes past Truth, and the division isn't run.
                const bool decided = op.code == C::AndJump ? a.number == 0 : a.number != 0;
                if (decided) {
                    stack[sp - 1] = number(op.code == C::AndJump ? 0.0f : 1.0f);
                    pc = op.index - 1;
                } else {
                    --sp;
                }
                break;
            }
            case C::Add: {
                const Value b = stack[--sp];
                Value& a = stack[sp - 1];
                // Two numbers are added, and anything else is joined as text. Since the operations
                // run from the left, 1 + 2 + "a" adds first and then joins 3 and a, while "a" + 1
                // + 2 joins twice.
                if (a.isNumber && b.isNumber) {
                    a = number(a.number + b.number);
                    break;
                }
                const std::string_view left = textOf(a), right = textOf(b);
                if (!scratch) scratch.emplace();
                std::string& joined = scratch->Make();
                joined.reserve(left.size() + right.size());
                joined.append(left).append(right);
                // A join stays a text even if it looks like a number: "1" + "2" is 12 as a text,
                // and subtracting from it fails. Only variables are tried as numbers.
                a = Value::OfText(joined);
                break;
            }
            case C::Subtract:
            case C::Multiply:
            case C::Divide:
            case C::Modulo: {
                const Value b = stack[--sp];
                Value& a = stack[sp - 1];
                const char* name = OperatorName(op.code);
                // The left operand is checked first, so with two texts the message names that one.
                if (!needNumber(a, name) || !needNumber(b, name)) return false;
                if ((op.code == C::Divide || op.code == C::Modulo) && b.number == 0) {
                    why = "division by zero (" + NumberText(a.number) + " " + name + " 0)";
                    return false;
                }
                float r = 0;
                // The remainder takes the sign of the left operand, as fmod does: -7 % 3 is -1.
                if (op.code == C::Subtract) r = a.number - b.number;
                else if (op.code == C::Multiply) r = a.number * b.number;
                else if (op.code == C::Divide) r = a.number / b.number;
                else r = std::fmod(a.number, b.number);
                a = number(r);
                break;
            }
            case C::Equal:
            case C::NotEqual: {
                const Value b = stack[--sp];
                Value& a = stack[sp - 1];
                bool same;
                // As soon as one side is no number, the spellings are compared. With x set to
                // "007", x == 7 holds, x == "7" doesn't, and x == "007" does.
                if (a.isNumber && b.isNumber) same = a.number == b.number;
                else same = textOf(a) == textOf(b);
                a = number(same == (op.code == C::Equal) ? 1.0f : 0.0f);
                break;
            }
            case C::Less:
            case C::Greater:
            case C::LessOrEqual:
            case C::GreaterOrEqual: {
                const Value b = stack[--sp];
                Value& a = stack[sp - 1];
                int order;  // <0, 0, >0
                if (a.isNumber && b.isNumber) {
                    // Without this case a NaN would come out as order 0, and "<=" and ">=" would
                    // hold. All four give 0, as the float comparisons in RunNumbers do.
                    if (std::isnan(a.number) || std::isnan(b.number)) {
                        a = number(0);
                        break;
                    }
                    order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
                } else if (!a.isNumber && !b.isNumber) {
                    // Texts are ordered byte by byte, with no regard to language or case: "B"
                    // comes before "a", and the literal "10" before the literal "9".
                    order = a.Text().compare(b.Text());
                } else {
                    why = std::string("\"") + OperatorName(op.code) + "\" compares two numbers or two texts, not " +
                          Shown(a) + " and " + Shown(b);
                    return false;
                }
                bool holds = false;
                switch (op.code) {
                    case C::Less: holds = order < 0; break;
                    case C::Greater: holds = order > 0; break;
                    case C::LessOrEqual: holds = order <= 0; break;
                    default: holds = order >= 0; break;
                }
                a = number(holds ? 1.0f : 0.0f);
                break;
            }
            case C::Call: {
                const size_t argc = op.argc;
                Value* args = &stack[sp - argc];
                const char* name = FunctionName(op.function);
                Value result = Value::Of(0);
                switch (op.function) {
                    case Expression::Function::Min:
                    case Expression::Function::Max: {
                        for (size_t i = 0; i < argc; ++i)
                            if (!needNumber(args[i], name)) return false;
                        float r = args[0].number;
                        for (size_t i = 1; i < argc; ++i)
                            r = op.function == Expression::Function::Min ? std::min(r, args[i].number)
                                                                         : std::max(r, args[i].number);
                        result = number(r);
                        break;
                    }
                    case Expression::Function::Abs:
                        if (!needNumber(args[0], name)) return false;
                        result = number(std::fabs(args[0].number));
                        break;
                    case Expression::Function::Len:
                        // Counts code points, not bytes, of the text as joining would use it: 3
                        // for a variable holding "007".
                        result = number(static_cast<float>(utf8::Length(textOf(args[0]))));
                        break;
                    case Expression::Function::Random: {
                        if (!needNumber(args[0], name) || !needNumber(args[1], name)) return false;
                        if (scope.random == nullptr) {
                            why = "random() has no random source here";
                            return false;
                        }
                        const float lo = args[0].number, hi = args[1].number;
                        // Two whole bounds draw a whole number, so random(1, 6) can stand for a
                        // die; with a fraction in either bound, as in random(1, 6.5), the draw is
                        // a float.
                        if (WholeInRange(lo) && WholeInRange(hi))
                            result = number(static_cast<float>(
                                scope.random->RangeInclusive(static_cast<int32_t>(lo), static_cast<int32_t>(hi))));
                        else result = number(scope.random->RangeInclusive(lo, hi));
                        break;
                    }
                }
                sp -= argc;
                stack[sp++] = result;
                break;
            }
        }
    }
    // The parser's count ends at one value, so this is the result. It may still point into a
    // variable, a literal or the Scratch, which is why the caller owns the Scratch and copies the
    // text before it goes.
    top = stack[sp - 1];
    return true;
}

}  // namespace

// Gives the result as number and text together. numbers_ says only that a run on floats may work:
// "x + y" has it set, and with x holding "abc" RunNumbers gives up and Run joins the two.
bool Expression::Evaluate(const ExpressionScope& scope, ExpressionResult& out, std::string& why) const {
    if (numbers_ && RunNumbers(ops_, names_, hints_, scope, out.number)) {
        out.isText = false;
        NumberText(out.number, out.text);
        return true;
    }
    std::optional<Scratch> scratch;
    Value top = Value::Of(0);
    if (!Run(ops_, texts_, names_, hints_, scope, top, scratch, why)) return false;
    // A variable that reads as a number counts as one, so "007" alone gives the number 7 with the
    // text 007. A text result has the number 0.
    out.isText = !top.isNumber;
    out.number = top.isNumber ? top.number : 0;
    // A variable copied whole keeps its text as written ("007").
    if (!top.isNumber || top.hasText) out.text.assign(top.Text());
    else NumberText(top.number, out.text);
    return true;
}

// Like Evaluate, for callers that want the text alone. When it fails, `text` keeps its old content
// and `why` holds the reason.
bool Expression::EvaluateText(const ExpressionScope& scope, std::string& text, std::string& why) const {
    if (float value = 0; numbers_ && RunNumbers(ops_, names_, hints_, scope, value)) {
        NumberText(value, text);
        return true;
    }
    std::optional<Scratch> scratch;
    Value top = Value::Of(0);
    if (!Run(ops_, texts_, names_, hints_, scope, top, scratch, why)) return false;
    // The top may be `text` itself (a variable copied whole): assign reads
    // its source before it writes.
    if (!top.isNumber || top.hasText) text.assign(top.Text());
    else NumberText(top.number, text);
    return true;
}

// Runs the expression as a condition: any number but 0 holds. `holds` is set on success alone.
bool Expression::Test(const ExpressionScope& scope, bool& holds, std::string& why) const {
    if (float value = 0; numbers_ && RunNumbers(ops_, names_, hints_, scope, value)) {
        holds = value != 0;
        return true;
    }
    std::optional<Scratch> scratch;
    Value top = Value::Of(0);
    if (!Run(ops_, texts_, names_, hints_, scope, top, scratch, why)) return false;
    // A text isn't taken as true or false, not even an empty one. A variable holding "1" passes,
    // because it reads as a number.
    if (!top.isNumber) {
        why = "a condition needs a number or a comparison, and " + Shown(top) + " is a text";
        return false;
    }
    holds = top.number != 0;
    return true;
}

}  // namespace taleon
