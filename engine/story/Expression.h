#pragma once
// Expressions of the story: what `set` gives a variable and what a branch's
// condition tests, over variables and numbers. An expression is compiled
// once (at load) into a small postfix program and evaluated against the
// variable store as often as the story asks; an evaluation whose values are
// all numbers allocates nothing.
//
// Values are numbers (single precision, as every decimal of the story) or
// texts. A variable holds a text: it reads as a number when its text is a
// decimal number as the story's arithmetic reads them (numfmt::ParseDecimal),
// and keeps its text beside it, so that a concatenation or a comparison with
// a text sees "007" as written. Operators, loosest first:
//   or ||   and &&   not !   == != < > <= >=   + -   * / %   unary - +
// `+` adds two numbers and joins anything else as texts; the comparisons
// compare two numbers as numbers and anything else as texts (== and !=), or
// two texts by their bytes (< > <= >=). A comparison, `and`, `or` and `not`
// give 1 or 0; `and` and `or` work out their right side only when the left
// one does not decide. Functions: min(a, b, ...), max(a, b, ...), abs(a),
// len(a) (characters of a text), random(a, b) (a whole number between two
// whole bounds, both included, else a decimal between them). Literals:
// numbers (3, 0.25, 1e3), texts in double quotes (\" \\ \n \t), true (1) and
// false (0). Names are letters, digits and `_` (not first a digit).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/OrderedMap.h"

namespace taleon {

class Random;

// What an expression reads: the variable store and the random source
// (none: random() is an error).
struct ExpressionScope {
    const OrderedMap<std::string, std::string>* variables = nullptr;
    Random* random = nullptr;
};

// A syntax error: the byte of the expression where it was found and what
// was expected there.
struct ExpressionProblem {
    size_t at = 0;
    std::string message;
};

// The result of an evaluation.
struct ExpressionResult {
    bool isText = false;
    float number = 0;  // when not a text
    std::string text;  // the value as a variable stores it (a number in the general form)
};

class Expression {
public:
    // The compiled form of `text`, or nullptr with the problem.
    static std::shared_ptr<const Expression> Compile(std::string_view text, ExpressionProblem& problem);

    // Works the expression out. False with `why` (what went wrong: a
    // division by zero, a variable not set, a value of the wrong kind) when
    // it cannot be; `out` is then unspecified. Allocates only for texts.
    bool Evaluate(const ExpressionScope& scope, ExpressionResult& out, std::string& why) const;
    // As Evaluate, for a condition: the value must be a number; it holds
    // when it is not 0.
    bool Test(const ExpressionScope& scope, bool& holds, std::string& why) const;
    // As Evaluate, the value's text alone (what a variable stores it as)
    // written over `text`, which may be a variable of the scope: it is
    // written once the value is worked out. On failure `text` is as it was.
    bool EvaluateText(const ExpressionScope& scope, std::string& text, std::string& why) const;

    // Where the caller last found the variable it stores this expression's
    // value in, among the variables and among their listeners
    // (OrderedMap::Find with a hint): a `set` finds its variable without
    // hashing the name each time. A hint is checked before it is used, so
    // one shared by two sets of different variables is only slower.
    struct StoreHints {
        size_t variable = OrderedMap<std::string, std::string>::kNoHint;
        size_t links = OrderedMap<std::string, std::string>::kNoHint;
    };
    StoreHints& Hints() const { return storeHints_; }

    // The names of the variables it reads, each once, in the order written.
    const std::vector<std::string>& Variables() const { return names_; }
    const std::string& Source() const { return source_; }

    enum class Code : uint8_t {
        Number, Text, Variable, Negate, Plus, Not, Add, Subtract, Multiply, Divide, Modulo,
        Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, AndJump, OrJump, Truth, Call
    };
    enum class Function : uint8_t { Min, Max, Abs, Len, Random };
    struct Op {
        Code code;
        uint8_t argc = 0;      // Call: the arguments
        Function function{};   // Call
        uint32_t index = 0;    // Text, Variable: the literal or the name; jumps: the op after the right side
        float number = 0;      // Number
    };
    // The most values an evaluation holds at once; deeper expressions do
    // not compile.
    static constexpr size_t kMaxDepth = 32;

private:
    friend class ExpressionParser;
    std::string source_;
    std::vector<Op> ops_;
    std::vector<std::string> texts_;  // the text literals
    std::vector<std::string> names_;  // the variables read
    bool numbers_ = false;            // worked out on a stack of numbers first (RunNumbers)
    // Where each variable read was last found in the store (one a name).
    // Evaluating writes these and storeHints_: an expression is worked out
    // on one thread at a time, the story's.
    mutable std::vector<size_t> hints_;
    mutable StoreHints storeHints_;
};

class TaleonDataAsset;

// Compiles every expression of `story` (the sets, the entries of the
// choices and the branch conditions that hold one) into the record that
// holds it, once, as the story loads. One that does not compile is left
// uncompiled: it logs its problem when it is worked out (the readers and
// the check report it before).
void CompileExpressions(TaleonDataAsset& story);

// "in the expression "TEXT": MESSAGE" and, under it, the expression with a
// caret under the byte of the problem: the message the readers and the
// checks report.
std::string ExpressionProblemText(std::string_view text, const ExpressionProblem& problem);

}  // namespace taleon
