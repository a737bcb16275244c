// Expressions: compiling, working out, and what goes wrong.
#include "engine/story/Expression.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

namespace taleon {
namespace {

// Runs expressions through Expression::Compile and then Evaluate, Test or EvaluateText, and
// compares both results and error messages as text. Compile returns null and fills an
// ExpressionProblem when the syntax is wrong; a compiled expression can still fail when it runs,
// and then gives its reason in a string. Variables and the random source are passed by pointer
// with each evaluation, so one compiled expression can run over several stores. Most tests walk a
// table of rows against the map built here, which holds every value as text, numbers included.
OrderedMap<std::string, std::string> Variables() {
    OrderedMap<std::string, std::string> v;
    v.Insert("a", "4");
    v.Insert("b", "2.5");
    v.Insert("name", "Eli");
    v.Insert("code", "007");
    v.Insert("empty", "");
    v.Insert("big", "1,000");
    v.Insert("ja", "灯台");
    return v;
}

// isText defaults to false, so only rows that give a text name it. The row "code" leaves it false
// although its result is "007": a variable that reads as a number keeps its written form and still
// counts as a number.
struct Case {
    const char* expression;
    const char* result;  // as a variable stores it
    bool isText = false;
};

TEST(Expressions, WorkOutOverVariablesAndNumbersInTheRuntimesFormats) {
    // Rows that look alike pin down precedence: a - b * 2 is 4 - 5 = -1, while (a - b) * 2 is 1.5
    // * 2 = 3. The len row adds 3 for "Eli", 2 for the two Japanese characters and 1 for "4", so
    // len counts characters and not UTF-8 bytes.
    const Case cases[] = {
        {"a + 1", "5"},
        {"a + 1 > b", "1"},
        {"a - b * 2", "-1"},
        {"(a - b) * 2", "3"},
        {"a / 3", "1.333333"},
        {"7 % 3", "1"},
        {"-a + +2", "-2"},
        {"0.1 + 0.2", "0.3"},
        {"big + 1", "1001"},  // group separators, as the story's arithmetic reads them
        {"a == 4 and b < 3", "1"},
        {"a == 4 && not (b < 3)", "0"},
        {"a < 0 or name == \"Eli\"", "1"},
        {"a < 0 || !true", "0"},
        {"not a == 5", "1"},  // not binds looser than ==
        {"\"Hi, \" + name + \"!\"", "Hi, Eli!", true},
        {"name + a", "Eli4", true},
        {"code + \"x\"", "007x", true},  // a variable joins with its text as written
        {"code", "007"},
        {"code == 7", "1"},
        {"code == \"007\"", "1"},
        {"code == \"7\"", "0"},
        {"name != \"Ann\"", "1"},
        {"\"abc\" < \"abd\"", "1"},
        {"empty == \"\"", "1"},
        {"min(a, b, 3)", "2.5"},
        {"max(a, 10)", "10"},
        {"abs(b - a)", "1.5"},
        {"len(name) + len(ja) + len(a)", "6"},
        {"len(\"\")", "0"},
        {"true + false", "1"},
        {"1e3 / 8", "125"},
        {"a > 1 and b", "1"},  // and gives 1 or 0
    };
    const auto vars = Variables();
    Random random;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        ExpressionProblem problem;
        const auto e = Expression::Compile(c.expression, problem);
        // An assertion and not an expectation, because the next step dereferences the pointer.
        ASSERT_NE(e, nullptr) << problem.message;
        ExpressionResult r;
        std::string why;
        ASSERT_TRUE(e->Evaluate({&vars, &random}, r, why)) << why;
        // Comparing the text and not the number also checks the formatting: 4 / 3 must come out as
        // "1.333333" and 0.1 + 0.2 as "0.3".
        EXPECT_EQ(r.text, c.result);
        EXPECT_EQ(r.isText, c.isText);
    }
}

TEST(Expressions, AndAndOrWorkOutTheirRightSideOnlyWhenTheLeftDoesNotDecide) {
    const auto vars = Variables();
    // Each right side would fail if it were worked out: "missing" is not among the variables, and
    // 1 / 0 divides by zero. Success therefore shows that it was skipped.
    for (const char* text : {"a < 0 and missing > 1", "a > 0 or 1 / 0", "a > 0 or missing"}) {
        SCOPED_TRACE(text);
        ExpressionProblem problem;
        const auto e = Expression::Compile(text, problem);
        ASSERT_NE(e, nullptr);
        bool holds = false;
        std::string why;
        // Only success is checked, not the value of holds, which differs between the rows: a is 4,
        // so a < 0 is false and a > 0 is true.
        EXPECT_TRUE(e->Test({&vars, nullptr}, holds, why)) << why;
    }
}

TEST(Expressions, RandomDrawsWholeNumbersBetweenWholeBoundsElseDecimalsFromTheGivenSource) {
    const auto vars = Variables();
    ExpressionProblem problem;
    const auto whole = Expression::Compile("random(1, a)", problem);
    const auto decimal = Expression::Compile("random(0, 0.5)", problem);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(decimal, nullptr);
    Random random;
    random.Seed(3);
    std::set<std::string> seen;
    // Both expressions draw from the same source in turn. The fixed seed makes the 200 rounds
    // repeatable, so whether all four whole numbers turn up does not vary from run to run.
    for (int i = 0; i < 200; ++i) {
        ExpressionResult r;
        std::string why;
        ASSERT_TRUE(whole->Evaluate({&vars, &random}, r, why)) << why;
        seen.insert(r.text);
        ASSERT_TRUE(decimal->Evaluate({&vars, &random}, r, why)) << why;
        // r was overwritten by the second evaluation, so these bounds apply to the decimal draw.
        EXPECT_GE(r.number, 0.0f);
        EXPECT_LE(r.number, 0.5f);
    }
    // Equality of the sets checks two things at once: nothing outside 1 to 4 was drawn, and both
    // bounds can be drawn, the upper one coming from a = 4.
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3", "4"}));
    // The same seed, the same draws.
    Random again;
    again.Seed(3);
    ExpressionResult first, second;
    std::string why;
    // The loop has moved this source on by many draws, so it must be seeded again before it can
    // match the new one.
    random.Seed(3);
    ASSERT_TRUE(whole->Evaluate({&vars, &random}, first, why));
    ASSERT_TRUE(whole->Evaluate({&vars, &again}, second, why));
    EXPECT_EQ(first.text, second.text);
}

// Shared by the syntax table and the evaluation table; the latter does not read the byte position
// and leaves it 0.
struct Slip {
    const char* expression;
    size_t at;            // byte of the problem
    const char* message;  // how it begins
};

TEST(Expressions, ASyntaxErrorIsFoundAtItsByteWhenCompiled) {
    // Positions count from 0. Input that ends too early is reported at its length, as 6 for "(a +
    // 1", and a wrong argument count at the function's name.
    const Slip cases[] = {
        {"a + * 2", 4, "expected a value before \"*\""},
        {"a +", 3, "expected a value"},
        {"(a + 1", 6, "expected \")\""},
        {"a = 1", 2, "unexpected \"=\": a comparison is written \"=="},
        {"a b", 2, "expected an operator or the end"},
        {"1 < a < 3", 6, "comparisons do not chain"},
        {"floor(a)", 0, "there is no function \"floor\""},
        {"random(1)", 0, "random takes 2 arguments, not 1"},
        {"abs()", 0, "abs takes 1 argument, not 0"},
        {"\"open", 0, "unexpected a text without its closing quote"},
        {"\"a\\q\"", 2, "unexpected an unknown escape"},
        {"3x", 0, "unexpected a number followed by a letter"},
        {"a $ b", 2, "unexpected $"},
        {"", 0, "expected a value"},
        {"a and", 5, "expected a value"},
    };
    for (const Slip& c : cases) {
        SCOPED_TRACE(c.expression);
        ExpressionProblem problem;
        EXPECT_EQ(Expression::Compile(c.expression, problem), nullptr);
        EXPECT_EQ(problem.at, c.at);
        // Only the beginning is compared, so a row can leave out the rest of a message.
        EXPECT_EQ(problem.message.substr(0, std::string_view(c.message).size()), c.message) << problem.message;
    }
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "(1 + ";
    // The 40 brackets are all closed, so depth is the only reason to refuse this text.
    deep += "1" + std::string(40, ')');
    ExpressionProblem problem;
    EXPECT_EQ(Expression::Compile(deep, problem), nullptr);
    EXPECT_NE(problem.message.find("nested too deeply"), std::string::npos);
    // Far deeper nesting is refused too, before the reader's own stack runs out.
    for (const std::string& deeper : {std::string(200'000, '(') + "1", std::string(200'000, '-') + "1",
                                      [] {
                                          std::string t;
                                          for (int i = 0; i < 100'000; ++i) t += "not ";
                                          return t + "1";
                                      }()}) {
        EXPECT_EQ(Expression::Compile(deeper, problem), nullptr);
        EXPECT_NE(problem.message.find("nested too deeply"), std::string::npos) << problem.message;
    }
}

TEST(Expressions, TheProblemTextShowsTheExpressionWithACaretUnderTheCharacter) {
    ExpressionProblem problem;
    ASSERT_EQ(Expression::Compile("\"é\" + * 2", problem), nullptr);
    // The star is at byte 7 but is the seventh character, since "é" takes two bytes in UTF-8. The
    // caret therefore stands six columns in, after the indent of four.
    EXPECT_EQ(ExpressionProblemText("\"é\" + * 2", problem),
              "in the expression \"\"é\" + * 2\": expected a value before \"*\"\n    \"é\" + * 2\n          ^");
}

TEST(Expressions, AVariableIsFoundWhereverTheStoreHoldsItNow) {
    // The first evaluation remembers where a and b stood; each store after
    // it holds them elsewhere, or another name where they were.
    ExpressionProblem problem;
    // Multiplying a by 10 gives each variable its own digit, so a value read from the wrong place
    // shows in the result.
    const auto e = Expression::Compile("a * 10 + b", problem);
    ASSERT_NE(e, nullptr) << problem.message;
    OrderedMap<std::string, std::string> first, second;
    first.Insert("a", "1");
    first.Insert("b", "2");
    second.Insert("b", "5");
    second.Insert("a", "7");
    auto value = [&](const OrderedMap<std::string, std::string>& vars) {
        ExpressionResult r;
        std::string why;
        bool holds = false;
        // Returning the reason lets a failed evaluation be compared in the same way as a result.
        if (!e->Evaluate({&vars, nullptr}, r, why)) return why;
        EXPECT_TRUE(e->Test({&vars, nullptr}, holds, why)) << why;
        return r.text;
    };
    EXPECT_EQ(value(first), "12");
    EXPECT_EQ(value(second), "75");
    EXPECT_EQ(value(first), "12");
    first.Erase("a");
    first.Insert("c", "9");  // in the place a had
    first.Insert("a", "3");
    // 3 * 10 + 2 = 32; reading c from the place a used to have would give 92.
    EXPECT_EQ(value(first), "32");
    first.Erase("b");
    EXPECT_EQ(value(first), "the variable b is not set");
}

TEST(Expressions, AValueWrittenOverAVariableItReadsReadsTheVariableAsItWas) {
    struct Over {
        const char* expression;
        const char* result;  // "code" afterwards
    };
    const Over cases[] = {
        {"code", "007"},  // copied whole: the text as written
        {"code + \"x\"", "007x"},
        {"code + 1", "8"},
        {"len(code) * code", "21"},
        {"code - name", "007"},  // cannot be worked out: left as it was
    };
    for (const Over& c : cases) {
        SCOPED_TRACE(c.expression);
        // Built anew for each row, because the evaluation overwrites "code".
        auto vars = Variables();
        ExpressionProblem problem;
        const auto e = Expression::Compile(c.expression, problem);
        ASSERT_NE(e, nullptr) << problem.message;
        std::string why;
        // A reference into the same map the expression reads, so output and input share one
        // string. Clearing or writing it too early would spoil a row such as len(code) * code,
        // which needs 3 * 7 = 21.
        std::string& code = *vars.Find("code");
        const bool worked = e->EvaluateText({&vars, nullptr}, code, why);
        EXPECT_EQ(worked, why.empty()) << why;
        EXPECT_EQ(code, c.result);
    }
}

TEST(Expressions, WhatCannotBeWorkedOutSaysWhy) {
    // Every row must compile, since these failures depend on the values and appear only on
    // evaluation.
    const Slip cases[] = {
        {"a / (b - 2.5)", 0, "division by zero (4 / 0)"},
        {"a % 0", 0, "division by zero (4 % 0)"},
        {"missing + 1", 0, "the variable missing is not set"},
        {"name - 1", 0, "\"-\" needs a number, and \"Eli\" is a text"},
        {"name < 3", 0, "\"<\" compares two numbers or two texts, not \"Eli\" and 3"},
        {"not name", 0, "\"not\" needs a number"},
        {"name and 1", 0, "\"and\" needs a number"},
        {"1 and name", 0, "\"and\" needs a number"},
        {"abs(name)", 0, "\"abs\" needs a number"},
        {"random(1, 6)", 0, "random() has no random source here"},
    };
    const auto vars = Variables();
    for (const Slip& c : cases) {
        SCOPED_TRACE(c.expression);
        ExpressionProblem problem;
        const auto e = Expression::Compile(c.expression, problem);
        ASSERT_NE(e, nullptr) << problem.message;
        ExpressionResult r;
        std::string why;
        // The null random source is what makes the random(1, 6) row fail; the other rows do not
        // use it.
        EXPECT_FALSE(e->Evaluate({&vars, nullptr}, r, why));
        EXPECT_EQ(why.substr(0, std::string_view(c.message).size()), c.message) << why;
    }
    // A condition is a number or a comparison.
    ExpressionProblem problem;
    // A text is a valid result for Evaluate, but Test refuses it instead of treating it as true or
    // false.
    const auto text = Expression::Compile("name", problem);
    bool holds = true;
    std::string why;
    EXPECT_FALSE(text->Test({&vars, nullptr}, holds, why));
    EXPECT_EQ(why, "a condition needs a number or a comparison, and \"Eli\" is a text");
}

}  // namespace
}  // namespace taleon
