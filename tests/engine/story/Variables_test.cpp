// Variables, switches, their listeners, variable references in shown text
// and branching.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/Random.h"
#include "platform/text/NumberFormat.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

using testing::Console;
using testing::Story;
using testing::TestGame;
using Lines = std::vector<std::string>;

// A game whose story waits forever: the stores are worked on directly.
std::unique_ptr<TestGame> Idle() {
    // The endless wait is only parked there. StartNewGame() is not called, so the log holds
    // nothing but what the tested operations write.
    return std::make_unique<TestGame>(Story({{"One", R"({ "type": "TA_Wait", "opt": "Forever" })"}}));
}

std::string Value(const TaleonSceneController& ctrl, const std::string& name) {
    std::string value = "<none>";
    ctrl.TryGetVariableValue(name, value);
    return value;
}

// Records what its listeners were called with.
class Probe final : public Component {
public:
    std::vector<std::string> texts;
    std::vector<bool> states;
    void OnText(const std::string& value) { texts.push_back(value); }
    void OnState(bool value) { states.push_back(value); }
    // Makes a new delegate on each call, yet two of them for the same object count as the same
    // listener. The tests rely on it when they link twice or unlink with a fresh one.
    Delegate<const std::string&> Text() { return Delegate<const std::string&>::Bind<&Probe::OnText>(this); }
    Delegate<bool> State() { return Delegate<bool>::Bind<&Probe::OnState>(this); }
};

// Values are stored as texts and turned into numbers only for the arithmetic. Set and Append work
// on the texts themselves.
TEST(Variables, OperationsReadAndWriteNumbersAsTexts) {
    struct Case {
        std::optional<std::string> current;  // none: the variable does not exist yet
        TaleonVarOperation opt;
        std::string value;
        std::string expected;
    };
    using Op = TaleonVarOperation;
    // A missing variable, an empty text or a word counts as 0 in arithmetic, and dividing by 0
    // gives 0. Results are written with at most seven significant digits: 10 / 3 gives 3.333333.
    // Exponent form starts at 1E+07 and below 0.00001, so 9999999 + 1 gives "1E+07" while 0.00001
    // is written out.
    const std::vector<Case> cases = {
        {std::nullopt, Op::Add, "5", "5"},
        {std::nullopt, Op::Append, "abc", "abc"},
        {std::nullopt, Op::Set, "x", "x"},
        {"abc", Op::Append, "déf", "abcdéf"},
        {"old", Op::Set, "", ""},
        {"2", Op::Add, "1.5", "3.5"},
        {"10", Op::Add, "-3", "7"},
        {"1", Op::Add, "-2.5", "-1.5"},
        {"2", Op::Subtract, "5", "-3"},
        {"abc", Op::Multiply, "3", "0"},
        {"abc", Op::Add, "2", "2"},
        {"4", Op::Subtract, "four", "4"},
        {"7", Op::Divide, "2", "3.5"},
        {"7", Op::Divide, "0", "0"},
        {"0", Op::Divide, "5", "0"},
        {"1", Op::Divide, "3", "0.3333333"},
        {"10", Op::Divide, "3", "3.333333"},
        {"12345678", Op::Multiply, "1", "1.234568E+07"},
        {"9999999", Op::Add, "1", "1E+07"},
        {"0.1", Op::Add, "0.2", "0.3"},  // single precision, 7 digits
        {"0.00001", Op::Multiply, "1", "0.00001"},
        {"0.000001", Op::Multiply, "1", "1E-06"},
        {"-2.5", Op::Multiply, "2", "-5"},
        {" 2 ", Op::Add, "1,000", "1002"},  // white space and group separators
        {"1e3", Op::Add, "+0.5", "1000.5"},
        {"", Op::Add, "2147483648", "2.147484E+09"},
        {"3.5", static_cast<Op>(9), "1", "3.5"},  // an unknown operation keeps the value
        // The names of the special values are words like any other: 0.
        {"Infinity", Op::Add, "1", "1"},
        {"1", Op::Subtract, "-Infinity", "1"},
        {"NaN", Op::Add, "2", "2"},
        {"3", Op::Multiply, " nan ", "0"},
    };
    // Each case has a new game, so a variable left by one case cannot stand in for the missing one
    // of the next.
    for (const auto& c : cases) {
        auto g = Idle();
        if (c.current) g->ctrl().variables[std::string("v")] = *c.current;
        g->ctrl().PerformOperationOnVariable("v", c.value, "", c.opt);
        EXPECT_EQ(Value(g->ctrl(), "v"), c.expected)
            << (c.current ? *c.current : "<none>") << " " << EnumName(c.opt) << " " << c.value;
        // Reading a word as 0, dividing by 0 and an unknown operation pass without a message in
        // the log.
        EXPECT_EQ(g->Lines(), Lines{});
    }
}

TEST(Variables, OperandsStartingWithAnAtNameAVariable) {
    auto g = Idle();
    auto& ctrl = g->ctrl();
    ctrl.variables["hp"] = "12";
    // Set copies the 12 that hp holds, then Add puts the same 12 on top: 24.
    ctrl.PerformOperationOnVariable("copy", "@hp", "", TaleonVarOperation::Set);
    ctrl.PerformOperationOnVariable("copy", "@hp", "", TaleonVarOperation::Add);
    EXPECT_EQ(Value(ctrl, "copy"), "24");
    ctrl.PerformOperationOnVariable("lost", "@mp", "", TaleonVarOperation::Set);
    // When the named variable is missing, the error is logged and the operand is used as it was
    // written, with its at sign.
    EXPECT_EQ(Value(ctrl, "lost"), "@mp");
    EXPECT_EQ(g->Lines(), Lines{"error: Could not find Variable: mp"});
    // The variable is made before its operand is looked up.
    ctrl.PerformOperationOnVariable("self", "@self", "", TaleonVarOperation::Append);
    EXPECT_EQ(Value(ctrl, "self"), "");
    // An operand that is a stored text stays valid while the table grows.
    for (int i = 0; i < 64; ++i)
        ctrl.PerformOperationOnVariable("n" + std::to_string(i), *ctrl.variables.Find("hp"), "", TaleonVarOperation::Set);
    EXPECT_EQ(Value(ctrl, "n63"), "12");
}

// Both bounds can be drawn and their order does not matter. Whole-number bounds give whole
// numbers, a bound with a fraction gives fractions.
TEST(Variables, RandomPicksWithinBothBoundsInEitherOrder) {
    auto g = Idle();
    auto& ctrl = g->ctrl();
    // A fixed seed makes the draws the same on each run, so the counts below cannot fail by chance
    // now and then.
    g->world->random().Seed(7);
    auto draws = [&](const std::string& lo, const std::string& hi, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // Random takes its two bounds from the value and the argument after it, which the
            // other operations in these tests leave empty. The old content of the variable is
            // replaced.
            ctrl.PerformOperationOnVariable("r", lo, hi, TaleonVarOperation::Random);
            out.push_back(Value(ctrl, "r"));
        }
        return out;
    };
    for (const auto& [lo, hi] : std::vector<std::pair<std::string, std::string>>{{"1", "6"}, {"6", "1"}}) {
        // 600 draws for six values leave practically no room for one to be missing. The set
        // comparison also fails if a value outside 1 to 6 turns up.
        const auto picks = draws(lo, hi, 600);
        const std::set<std::string> seen(picks.begin(), picks.end());
        EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3", "4", "5", "6"})) << lo << " " << hi;
    }
    for (const auto& pick : draws("3", "3", 20)) EXPECT_EQ(pick, "3");
    bool fraction = false;
    for (const std::string& pick : draws("0.5", "1", 200)) {
        const float v = numfmt::DecimalOrZero(pick);
        // The bounds are checked through the parsed text, as this is the form in which the story
        // sees the number.
        EXPECT_TRUE(v >= 0.5f && v <= 1.0f) << pick;
        fraction = fraction || pick.find('.') != std::string::npos;
    }
    // At least one of the 200 picks must have a decimal point. Otherwise picks of nothing but 1
    // would pass the range check as well.
    EXPECT_TRUE(fraction);
    for (const std::string& pick : draws("1", "2.0", 50)) EXPECT_TRUE(numfmt::DecimalOrZero(pick) >= 1) << pick;
    // The whole 32-bit range, and integers beyond it reading as 0.
    for (const std::string& pick : draws("-2147483648", "2147483647", 50))
        EXPECT_TRUE(numfmt::ParseInt32(pick).has_value()) << pick;
    // One bound is too large for 32 bits and the other is no number. Both read as 0, which leaves
    // 0 as the only pick.
    for (const std::string& pick : draws("99999999999", "x", 5)) EXPECT_EQ(pick, "0");
    // Operands of both bounds go through indirection.
    ctrl.variables["lo"] = "4";
    ctrl.variables["hi"] = "4";
    EXPECT_EQ(draws("@lo", "@hi", 1), Lines{"4"});
    // The same seed gives the same picks.
    g->world->random().Seed(99);
    // 20 draws out of 1000 values are compared as a sequence. Seeding again must bring the
    // generator back to the same state, whatever was drawn before.
    const auto first = draws("1", "1000", 20);
    g->world->random().Seed(99);
    EXPECT_EQ(draws("1", "1000", 20), first);
}

TEST(Switches, OperationsAndReads) {
    struct Case {
        std::optional<bool> current;
        TaleonSwitchOperation opt;
        bool expected;
    };
    using Op = TaleonSwitchOperation;
    // A missing switch counts as off, so Toggle turns it on. An unknown operation, 5 here, keeps
    // the state, and for a missing switch it still creates one that is off.
    const std::vector<Case> cases = {
        {std::nullopt, Op::Toggle, true}, {std::nullopt, Op::On, true},   {std::nullopt, Op::Off, false},
        {true, Op::Toggle, false},        {true, Op::Off, false},         {false, Op::On, true},
        {true, static_cast<Op>(5), true}, {std::nullopt, static_cast<Op>(5), false},
    };
    for (const auto& c : cases) {
        auto g = Idle();
        // Starts as the opposite of the expected state, so a lookup that reports success without
        // writing the state would be caught.
        bool state = !c.expected;
        EXPECT_FALSE(g->ctrl().TryGetSwitchState("s", state));
        if (c.current) g->ctrl().switches[std::string("s")] = *c.current;
        g->ctrl().PerformOperationOnSwitch("s", c.opt);
        // Whatever the operation, the switch exists afterwards, even when it did not before.
        ASSERT_TRUE(g->ctrl().TryGetSwitchState("s", state));
        EXPECT_EQ(state, c.expected) << static_cast<int>(c.opt);
    }
}

// Linking calls the listener at once if the variable exists. Linking the same listener again keeps
// a single entry, moved to the end of the list.
TEST(Listeners, AreCalledOnLinkOnceEachAndInLinkOrder) {
    auto g = Idle();
    auto& ctrl = g->ctrl();
    auto& a = g->world->CreateObject("A").AddComponent<Probe>();
    auto& b = g->world->CreateObject("B").AddComponent<Probe>();
    std::vector<std::string> order;
    // Makes a listener that records its tag together with the value, so one list shows both who
    // was called and in which order.
    auto tagged = [&](const char* who) {
        return Delegate<const std::string&>::FromClosure([&order, who](const std::string& v) { order.push_back(who + v); });
    };
    ctrl.variables["gold"] = "3";
    ctrl.LinkToVariable("gold", a.Text());
    EXPECT_EQ(a.texts, Lines{"3"});  // at once, with the value
    // The second link calls the listener at once again, which is why the record is cleared before
    // the operation that follows.
    ctrl.LinkToVariable("gold", a.Text());
    a.texts.clear();
    ctrl.PerformOperationOnVariable("gold", "3", "", TaleonVarOperation::Set);
    EXPECT_EQ(a.texts, Lines{"3"});  // once, and also when nothing changed

    // Kept in variables because the first one is linked twice and has to be recognised as the same
    // listener.
    const auto first = tagged("1:"), second = tagged("2:");
    ctrl.LinkToVariable("new", first);  // no variable yet: not called
    ctrl.LinkToVariable("new", second);
    ctrl.LinkToVariable("new", first);  // moves to the end
    EXPECT_EQ(order, Lines{});
    ctrl.PerformOperationOnVariable("new", "x", "", TaleonVarOperation::Set);
    // The listeners were linked as first, second, first. The repeat moves the first behind the
    // second, so the second is called before it.
    EXPECT_EQ(order, (Lines{"2:x", "1:x"}));

    ctrl.LinkToVariable("gold", b.Text());
    // After these two calls nobody listens to gold. Unlinking from a name without listeners, or
    // from an empty name, is passed over without a message: the log at the end holds only the two
    // link errors.
    ctrl.UnlinkFromVariable("gold", a.Text());
    ctrl.UnlinkFromVariable("gold", b.Text());
    ctrl.UnlinkFromVariable("nothing", b.Text());
    ctrl.UnlinkFromVariable("", b.Text());
    a.texts.clear();
    b.texts.clear();
    ctrl.PerformOperationOnVariable("gold", "1", "", TaleonVarOperation::Add);
    EXPECT_EQ(a.texts, Lines{});
    EXPECT_EQ(b.texts, Lines{});
    ASSERT_NE(ctrl.variableLinks.Find("gold"), nullptr);  // the emptied list stays registered
    EXPECT_TRUE(ctrl.variableLinks.Find("gold")->empty());
    // Trying to unlink from an unknown name must not create an empty list for it.
    EXPECT_FALSE(ctrl.variableLinks.Contains("nothing"));

    // An empty name is refused with an error when linking, for variables and for switches alike.
    ctrl.LinkToVariable("", a.Text());
    ctrl.LinkToSwitch("", a.State());
    EXPECT_EQ(g->Lines(), (Lines{"error: The Variable name must be set to create a link with it.",
                                 "error: The Switch name must be set to create a link with it."}));
}

TEST(Listeners, OfSwitchesGetTheResultingState) {
    auto g = Idle();
    auto& ctrl = g->ctrl();
    auto& p = g->world->CreateObject("P").AddComponent<Probe>();
    ctrl.LinkToSwitch("door", p.State());
    // The switch does not exist yet, so linking has no state to report.
    EXPECT_EQ(p.states, std::vector<bool>{});
    ctrl.PerformOperationOnSwitch("door", TaleonSwitchOperation::Toggle);
    ctrl.PerformOperationOnSwitch("door", TaleonSwitchOperation::Off);
    ctrl.PerformOperationOnSwitch("door", TaleonSwitchOperation::Off);
    ctrl.LinkToSwitch("door", p.State());  // at once, and still linked once
    ctrl.PerformOperationOnSwitch("door", TaleonSwitchOperation::On);
    // Toggle gives true, and each Off gives false, the second one although nothing changes.
    // Linking again reports the current false, and On gives a single true because the listener is
    // still linked only once.
    EXPECT_EQ(p.states, (std::vector<bool>{true, false, false, false, true}));
    ctrl.UnlinkFromSwitch("door", p.State());
    ctrl.PerformOperationOnSwitch("door", TaleonSwitchOperation::Toggle);
    // The count stays at five: the toggle after unlinking is not reported.
    EXPECT_EQ(p.states.size(), 5u);
}

// An object may be destroyed without unlinking its listeners first. Its entries stay in the lists
// and are passed over when the listeners are called.
TEST(Listeners, OfDestroyedObjectsAreSkipped) {
    auto g = Idle();
    auto& ctrl = g->ctrl();
    GameObject& gone = g->world->CreateObject("Gone");
    auto& dead = gone.AddComponent<Probe>();
    auto& alive = g->world->CreateObject("Alive").AddComponent<Probe>();
    ctrl.LinkToVariable("v", dead.Text());
    ctrl.LinkToVariable("v", alive.Text());
    ctrl.LinkToSwitch("s", dead.State());
    // The object goes at once, not at the end of a frame, so the following operations already meet
    // a listener whose object no longer exists.
    g->world->DestroyImmediate(gone);
    ctrl.PerformOperationOnVariable("v", "1", "", TaleonVarOperation::Set);
    ctrl.PerformOperationOnSwitch("s", TaleonSwitchOperation::On);
    // The destroyed listener stands first in the list. The one behind it must still be called, so
    // a missing object must not end the walk.
    EXPECT_EQ(alive.texts, Lines{"1"});
}

TEST(Listeners, MayChangeTheVariableAndTheListsWhileBeingCalled) {
    auto g = Idle();
    auto& ctrl = g->ctrl();
    std::vector<std::string> seen;
    // A listener that keeps the value at most 10 re-enters the operation.
    const auto clamp = Delegate<const std::string&>::FromClosure([&](const std::string& v) {
        seen.push_back("clamp " + v);
        // The nested Set runs to its end before the outer walk goes on. It announces 10, which is
        // not above 10, so the nesting stops after one level.
        if (numfmt::DecimalOrZero(v) > 10) ctrl.PerformOperationOnVariable("hp", "10", "", TaleonVarOperation::Set);
    });
    const auto late = Delegate<const std::string&>::FromClosure([&](const std::string& v) { seen.push_back("late " + v); });
    // One that links another listener and unlinks itself during the walk.
    Delegate<const std::string&> rewire;
    // The variable is declared before it is given its closure, because the closure has to name its
    // own delegate to unlink it.
    rewire = Delegate<const std::string&>::FromClosure([&](const std::string& v) {
        seen.push_back("rewire " + v);
        ctrl.UnlinkFromVariable("hp", rewire);
        ctrl.LinkToVariable("hp", late);
        // These variables do not exist, so linking to them calls nobody. The links only enlarge
        // the table while a walk over one of its lists is in progress.
        for (int i = 0; i < 32; ++i) ctrl.LinkToVariable("hp" + std::to_string(i), late);  // the table grows
    });
    ctrl.LinkToVariable("hp", clamp);
    ctrl.LinkToVariable("hp", rewire);
    // hp does not exist yet and counts as 0, so adding 15 announces "15" first and clamp cuts it
    // to 10 within that announcement.
    ctrl.PerformOperationOnVariable("hp", "15", "", TaleonVarOperation::Add);
    EXPECT_EQ(Value(ctrl, "hp"), "10");
    // The inner Set notifies clamp and rewire (rewire links late, called
    // at once); the outer walk then goes on with its own list: rewire, with
    // the value it announced.
    EXPECT_EQ(seen, (Lines{"clamp 15", "clamp 10", "rewire 10", "late 10", "rewire 15", "late 10"}));
    seen.clear();
    ctrl.PerformOperationOnVariable("hp", "1", "", TaleonVarOperation::Subtract);
    // Afterwards the list is clamp and late: rewire is gone, and late is in it once although it
    // was linked twice. 10 - 1 = 9 is within the limit, so there is no nested call.
    EXPECT_EQ(seen, (Lines{"clamp 9", "late 9"}));
}

TEST(VariablesInText, ReferencesAreReplacedAsTheMarkersSay) {
    struct Case {
        std::string text;
        std::string expected;
        Lines log;
    };
    // A reference begins at the start of the text or after a space, and its closing underscore
    // must be followed by a space, a line feed or the end of the text. "Hi _name_." therefore
    // stays as it is. A closer before a line feed is preferred to a nearer one before a space, so
    // "x _a_ and _b_" with a line feed behind it asks for the single name "a_ and _b". Unknown
    // names are logged and left in the text.
    const std::vector<Case> cases = {
        {"", "", {}},
        {"Hello _name_ !", "Hello John !", {}},
        {"_name_", "John", {}},
        {"Hi _name_", "Hi John", {}},
        {"Hi _name_.", "Hi _name_.", {}},
        {"_name_ _name_", "John John", {}},
        {"a_name_ b", "a_name_ b", {}},
        {"Line _name_\nnext _name_", "Line John\nnext John", {}},
        {"x _a_ and _b_\nmore", "x _a_ and _b_\nmore", {"error: The variable is not defined: a_ and _b"}},
        {"_name_ _missing_ _name_", "John _missing_ John", {"error: The variable is not defined: missing"}},
        {"see _loop_ end", "see  _name_  end", {}},  // an inserted value is not searched again
        {"_", "_", {}},
        {" _", " _", {}},
        {"__", "__", {}},
        {"x _ y", "x _ y", {}},
        {"x __ y", "x __ y", {"error: The variable is not defined: "}},
        {" _name_", " John", {}},  // a reference after a leading space keeps that space
        {"Grüße _名前_ !", "Grüße Zoë !", {}},
    };
    for (const auto& c : cases) {
        auto g = Idle();
        auto& ctrl = g->ctrl();
        ctrl.variables["name"] = "John";
        ctrl.variables["a"] = "A";
        ctrl.variables["b"] = "B";
        // The value looks like a reference itself, with spaces around it. It must appear in the
        // result unchanged, or a variable that names itself could be replaced without end.
        ctrl.variables["loop"] = " _name_ ";
        // A name and a value outside ASCII: the search for the markers must not split characters
        // of several bytes.
        ctrl.variables["名前"] = "Zoë";
        EXPECT_EQ(ctrl.ParseTextForVariables(c.text), c.expected) << c.text;
        EXPECT_EQ(g->Lines(), c.log) << c.text;
    }
}

TEST(VariablesInText, LongTextsAreSubstitutedInLinearTime) {
    // 100,000 references in 1 MB: a walk that searched the rest of the text
    // again for each reference would take minutes instead of milliseconds.
    // The bound sits far from both, so a busy machine or the sanitizers
    // (well under a second here) do not decide the result.
    auto g = Idle();
    g->ctrl().variables["hp"] = "42";
    std::string text, expected;
    for (int i = 0; i < 100000; ++i) {
        text += "wxyz _hp_ ";
        expected += "wxyz 42 ";
    }
    // The steady clock is not moved by changes to the system time. The measured span covers both
    // calls below, the one with 100,000 replacements and the one with a single huge name.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(g->ctrl().ParseTextForVariables(text), expected);
    EXPECT_EQ(g->ctrl().ParseTextForVariables(text + "end_\n"), text + "end_\n");  // one name up to the line-feed closer
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The one line is the error for the huge name of the second call. The 100,000 replacements of
    // the first logged nothing.
    EXPECT_EQ(g->Lines().size(), 1u);
}

// A story that branches to "Yes" or falls through to "no".
std::string BranchStory(const std::string& conditions, const std::string& more = "") {
    // The conditions go into the first branch, and more can add further branches behind it. The
    // wait after "no" keeps the story from walking on into the label, so a run logs either "no" or
    // "yes" and not both.
    return Story({{"One", R"({ "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "Yes",
                   "conditions": [ )" + conditions + R"( ] } )" + more + R"( ] }, )" +
                              Console("no") + R"(, { "type": "TA_Wait", "opt": "Forever" },
                   { "type": "TA_Label", "labelName": "Yes" }, )" + Console("yes") +
                              R"(, { "type": "TA_Wait", "opt": "Forever" })"}});
}

// Writes a variable condition as JSON: opt1 is the name and opt2 the text or number to compare
// with. It gives no chectType, so a condition is about a variable unless it says otherwise.
std::string Var(const std::string& name, const std::string& opt, const std::string& value,
                const std::string& combine = "And") {
    return R"({ "opt1": ")" + name + R"(", "varOpt": ")" + opt + R"(", "opt2": ")" + value + R"(", "combine": ")" +
           combine + R"(" })";
}
// Writes a switch condition. The key has to be spelled "chectType", as the story format has it.
std::string Sw(const std::string& name, const std::string& opt, const std::string& combine = "And") {
    return R"({ "chectType": "Switch", "opt1": ")" + name + R"(", "swOpt": ")" + opt + R"(", "combine": ")" + combine +
           R"(" })";
}

TEST(Branches, ConditionsCompareAndCombineFromLeftToRight) {
    struct Case {
        std::string conditions;
        std::string taken;  // "yes" or "no"
        Lines warnings = {};
    };
    // x is "1", so "1.0" is unequal as a text but neither bigger nor smaller as a number.
    // "Infinity" and "NaN" read as 0 like other words, which makes 1 bigger than "Infinity". The
    // combine of a condition joins it to the result so far: in the first three-part case false and
    // true gives false, and or true gives "yes".
    const std::vector<Case> cases = {
        {Var("x", "EqualTo", "1"), "yes"},
        {Var("x", "EqualTo", "1.0"), "no"},  // equality compares texts
        {Var("x", "NotEqualTo", "1.0"), "yes"},
        {Var("x", "BiggerThanOrEqual", "1.0"), "yes"},  // orderings compare numbers
        {Var("x", "SmallerThanOrEqual", "1.0"), "yes"},
        {Var("x", "SmallerThan", "1.0"), "no"},
        {Var("x", "BiggerThan", "0.5"), "yes"},
        {Var("word", "BiggerThan", "-1"), "yes"},  // a text that is not a number reads as 0
        {Var("nan", "SmallerThan", "1"), "yes"},
        {Var("x", "BiggerThan", "Infinity"), "yes"},
        {R"({ "opt1": "x", "varOpt": 9, "opt2": "1" })", "no"},
        {Sw("on", "IsOn"), "yes"},
        {Sw("on", "IsOff"), "no"},
        {Sw("off", "IsOff"), "yes"},
        // (A and B) or C: the first condition's combine plays no part.
        {Var("x", "EqualTo", "2", "Or") + "," + Var("x", "EqualTo", "1") + "," + Sw("on", "IsOn", "Or"), "yes"},
        {Var("x", "EqualTo", "1", "And") + "," + Sw("off", "IsOn") + "," + Sw("on", "IsOff", "Or"), "no"},
        {Var("x", "EqualTo", "2") + "," + Var("x", "EqualTo", "1", "Or"), "yes"},
        {Var("x", "EqualTo", "1") + "," + Var("x", "EqualTo", "2", "And") + "," + Var("x", "EqualTo", "1", "Or"),
         "yes"},
        // Every condition is evaluated, each missing name warned about.
        {Var("missing", "EqualTo", "") + "," + Sw("nowhere", "IsOn"), "no",
         {"warning: Variable [missing] not found. Assuming an empty/ zero value.",
          "warning: Switch [nowhere] not found. Assuming an Off state."}},
        {Sw("nowhere", "IsOff") + "," + Var("missing", "SmallerThan", "1", "And"), "yes",
         {"warning: Switch [nowhere] not found. Assuming an Off state.",
          "warning: Variable [missing] not found. Assuming an empty/ zero value."}},
    };
    for (const auto& c : cases) {
        TestGame g(BranchStory(c.conditions));
        ASSERT_TRUE(g.loaded) << c.conditions;
        g.ctrl().variables["x"] = "1";
        g.ctrl().variables["word"] = "abc";
        g.ctrl().variables["nan"] = "NaN";
        g.ctrl().switches["on"] = true;
        g.ctrl().switches["off"] = false;
        g.ctrl().StartNewGame();
        // Warnings come first because the conditions are evaluated before the story logs which way
        // it went.
        Lines expected = c.warnings;
        expected.push_back("log: " + c.taken);
        EXPECT_EQ(g.Lines(), expected) << c.conditions;
    }
}

TEST(Branches, TheFirstBranchThatHoldsJumpsEvenWhenTheJumpFails) {
    const std::string holds = Var("x", "EqualTo", "1");
    // A branch without conditions is never taken; the next one is.
    TestGame later(BranchStory("", R"(, { "goOpt": "Label", "labelName": "Yes", "conditions": [ )" + holds + " ] }"));
    later.ctrl().variables["x"] = "1";
    later.ctrl().StartNewGame();
    // The first branch has an empty condition list. If that counted as fulfilled, the jump would
    // come from it and the second branch would go untested.
    EXPECT_EQ(later.Lines(), Lines{"log: yes"});

    // A taken branch whose jump fails ends the search and the branch
    // action finishes: the story goes on with the next action.
    TestGame failed(Story({{"One", R"({ "type": "TA_Branch", "branches": [
                              { "goOpt": "Label", "labelName": "Nowhere", "conditions": [ )" + holds + R"( ] },
                              { "goOpt": "Label", "labelName": "Yes", "conditions": [ )" + holds + R"( ] } ] }, )" +
                                   Console("next") + R"(, { "type": "TA_Label", "labelName": "Yes" }, )" +
                                   Console("yes")}}));
    failed.ctrl().variables["x"] = "1";
    failed.ctrl().StartNewGame();
    // The second branch holds too, but its jump is not tried: "next" is logged before "yes", which
    // is reached only by walking on through the label.
    EXPECT_EQ(failed.Lines(), (Lines{"error: The named label was not found: Nowhere", "log: next", "log: yes",
                                     "log: Reached end of game."}));

    // A branch to another scene, and DoBranch called directly.
    TestGame scenes(Story({{"One", R"({ "type": "TA_Wait", "opt": "Forever" })"}, {"Two", Console("two")}}));
    scenes.ctrl().StartNewGame();
    TaleonBranchDef toTwo;
    toTwo.goOpt = TaleonGotoOption::Scene;
    toTwo.sceneName = "Two";
    // The branch needs a condition, since one without conditions is not taken. Here it is the
    // switch "go", which is set just before the call.
    toTwo.conditions.resize(1);
    toTwo.conditions[0].chectType = TaleonConditionCheck::Switch;
    toTwo.conditions[0].opt1 = "go";
    toTwo.conditions[0].swOpt = TaleonSwitchCondition::IsOn;
    // An empty branch list reports that no branch was taken, and the story stays on its wait.
    EXPECT_FALSE(scenes.ctrl().DoBranch({}));
    scenes.ctrl().switches["go"] = true;
    // The result is true for a branch that was taken. Its jump runs scene "Two" to the end of the
    // story before DoBranch() returns.
    EXPECT_TRUE(scenes.ctrl().DoBranch({toTwo}));
    EXPECT_EQ(scenes.Lines(), (Lines{"log: two", "log: Reached end of game."}));
}

TEST(Branches, CountingLoopsRunInOneCallWithoutGrowingTheStack) {
    // 100,000 rounds of add, branch and goto: nested hand-overs of this
    // depth would overflow the stack.
    TestGame g(Story({{"One", R"(
        { "type": "TA_Variable", "varName": "n", "opt": "Set", "value": "0" },
        { "type": "TA_Label", "labelName": "Loop" },
        { "type": "TA_Variable", "varName": "n", "opt": "Add", "value": "1" },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "End", "conditions": [
            { "opt1": "n", "varOpt": "BiggerThanOrEqual", "opt2": "100000" } ] } ] },
        { "type": "TA_Goto", "gotoOpt": "Label", "labelName": "Loop" },
        { "type": "TA_Label", "labelName": "End" },
        { "type": "TA_Label", "labelName": "Again" },
        { "type": "TA_Variable", "varName": "n", "opt": "Subtract", "value": "1" },
        { "type": "TA_Branch", "branches": [ { "goOpt": "Label", "labelName": "Again", "conditions": [
            { "opt1": "n", "varOpt": "BiggerThan", "opt2": "0" } ] } ] },
        { "type": "TA_Console", "message": "done", "opt": "Variable", "varName": "n" })"}}));
    // The first loop counts up until n is 100000 and leaves for "End". The second takes 1 away and
    // jumps back while n is above 0, so it falls through to the console at 0. Whole numbers of
    // this size are exact in single precision and keep their plain form, so the comparisons hit
    // the limits exactly.
    g.ctrl().StartNewGame();
    EXPECT_EQ(g.Lines(), (Lines{"log: done [ n = 0 ]", "log: Reached end of game."}));
}

TEST(Branches, ActionListsPerformTheirVariableEntriesBeforeTheJump) {
    TestGame g(Story({{"One", R"({ "type": "TA_Wait", "opt": "Forever" })"},
                      {"Two", R"({ "type": "TA_Console", "message": "m", "opt": "Variable", "varName": "gold" })"}}));
    g.ctrl().StartNewGame();
    // The goto is put first on purpose. Scene "Two" prints gold, so its line shows whether the two
    // variable entries were carried out before the jump.
    std::vector<TaleonActionOptDef> list(3);
    list[0].act = Action::Goto;
    list[0].goOpt = TaleonGotoOption::Scene;
    list[0].s_opt1 = "Two";
    list[1].act = Action::Variable;
    list[1].s_opt1 = "gold";
    list[1].s_opt2 = "5";
    list[1].varOpt = TaleonVarOperation::Add;
    list[2] = list[1];
    list[2].s_opt2 = "2";
    // Lower and upper bound are both 2, which makes the random pick certain. It replaces the 5 of
    // the entry before it, so gold is 2 when the scene prints it.
    list[2].s_opt3 = "2";
    list[2].varOpt = TaleonVarOperation::Random;
    EXPECT_TRUE(g.ctrl().PerformActions(list));
    EXPECT_EQ(g.Lines(), (Lines{"log: m [ gold = 2 ]", "log: Reached end of game."}));
}

TEST(Variables, StateDumpListsThemInTableOrder) {
    auto g = Idle();
    g->ctrl().PerformOperationOnVariable("zeta", "1", "", TaleonVarOperation::Set);
    g->ctrl().PerformOperationOnVariable("alpha", "ä", "", TaleonVarOperation::Set);
    g->ctrl().PerformOperationOnSwitch("z", TaleonSwitchOperation::On);
    g->ctrl().PerformOperationOnSwitch("a", TaleonSwitchOperation::Off);
    // Names come out in the order in which they were created, zeta before alpha and z before a,
    // not sorted. The "ä" is written as the character itself and not as an escape.
    const auto dump = g->session->Dump();
    EXPECT_EQ(dump["variables"].dump(), R"({"zeta":"1","alpha":"ä"})");
    EXPECT_EQ(dump["switches"].dump(), R"({"z":true,"a":false})");
}

}  // namespace
}  // namespace taleon
