// Variables, switches and branching: the play-state record's two stores,
// their change listeners and variable references in shown text, the
// runner's operation on a variable (it may draw from the game's random
// source) and the conditions of branch actions.
#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/story/Expression.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/text/NumberFormat.h"

namespace taleon {

const std::array<std::string, 4> PlayRecord::VarInTextHelper = {" _", "_ ", "_\n", "_"};

namespace {

// Decimal results are single-precision values, written in the general form.
std::string DecimalText(float value) { return numfmt::General(static_cast<double>(value)); }

// One marker searched for from positions that only move forward: the last
// find is kept until the position passes it, so all the searches of one
// walk over a text read each character a bounded number of times.
class ForwardFinder {
public:
    ForwardFinder(const std::string& text, const std::string& marker) : text_(text), marker_(marker) {}
    // The first position at or after `from` holding the marker, or npos.
    // `from` must not be smaller than in the previous call.
    size_t From(size_t from) {
        if (!searched_ || (found_ != std::string::npos && found_ < from)) {
            found_ = text_.find(marker_, from);
            searched_ = true;
        }
        return found_;
    }

private:
    const std::string& text_;
    const std::string& marker_;
    size_t found_ = std::string::npos;
    bool searched_ = false;
};

}  // namespace

// ---------------------------------------------------------------- variables

void TaleonSceneController::PerformOperationOnVariable(const std::string& varName, const std::string& value,
                                                       const std::string& value2, TaleonVarOperation opt) {
    if (opt == TaleonVarOperation::Expression) {
        std::shared_ptr<const Expression> compiled;
        SetVariableFromExpression(varName, value, compiled, nullptr);
        return;
    }
    std::string* current = variables.Find(varName);
    if (current == nullptr) {
        // Adding may move the stored texts, and an argument may be one of
        // them: copy the arguments, add the variable, then operate on it.
        const std::string name = varName, operand = value, operand2 = value2;
        variables.Insert(name, std::string());
        PerformOperationOnVariable(name, operand, operand2, opt);
        return;
    }

    const std::string operand = ApplyVariableIndirection(value);
    std::string result;
    switch (opt) {
        case TaleonVarOperation::Set: result = operand; break;
        case TaleonVarOperation::Append: result = *current + operand; break;
        case TaleonVarOperation::Add:
            result = DecimalText(numfmt::DecimalOrZero(*current) + numfmt::DecimalOrZero(operand));
            break;
        case TaleonVarOperation::Subtract:
            result = DecimalText(numfmt::DecimalOrZero(*current) - numfmt::DecimalOrZero(operand));
            break;
        case TaleonVarOperation::Multiply:
            result = DecimalText(numfmt::DecimalOrZero(*current) * numfmt::DecimalOrZero(operand));
            break;
        case TaleonVarOperation::Divide: {
            const float a = numfmt::DecimalOrZero(*current), b = numfmt::DecimalOrZero(operand);
            result = a == 0 || b == 0 ? std::string("0") : DecimalText(a / b);
            break;
        }
        case TaleonVarOperation::Random: {
            const std::string upper = ApplyVariableIndirection(value2);
            // A "." in either bound makes it a decimal range.
            if (operand.find('.') != std::string::npos || upper.find('.') != std::string::npos)
                result = DecimalText(
                    world().random().RangeInclusive(numfmt::DecimalOrZero(operand), numfmt::DecimalOrZero(upper)));
            else
                result = std::to_string(
                    world().random().RangeInclusive(numfmt::IntegerOrZero(operand), numfmt::IntegerOrZero(upper)));
            break;
        }
        default: result = *current; break;
    }

    const auto* links = variableLinks.Find(varName);
    if (links == nullptr || links->empty()) {
        *current = std::move(result);
        return;
    }
    *current = result;
    InvokeEach(*links, result);
}

// ---------------------------------------------------------------- expressions

namespace {

// The place an expression's error names: the action that asked, else the
// running one.
std::string ExpressionPlace(const TaleonSceneController& ctrl, const TaleonAction* at) {
    if (at == nullptr) at = ctrl.RunningAction();
    return at != nullptr ? ActionPlace(*at) : std::string("no running action");
}

// `compiled`, compiled from `text` when it is none; nullptr (the error
// logged) when the text does not compile.
const Expression* Compiled(const TaleonSceneController& ctrl, const std::string& text,
                           std::shared_ptr<const Expression>& compiled, const TaleonAction* at) {
    if (compiled == nullptr) {
        ExpressionProblem problem;
        compiled = Expression::Compile(text, problem);
        if (compiled == nullptr) {
            Log::Error("The expression at " + ExpressionPlace(ctrl, at) + " does not read, " +
                       ExpressionProblemText(text, problem));
            return nullptr;
        }
    }
    return compiled.get();
}

void LogEvaluationError(const TaleonSceneController& ctrl, const std::string& text, const std::string& why,
                        const TaleonAction* at) {
    Log::Error("The expression \"" + text + "\" at " + ExpressionPlace(ctrl, at) + " cannot be worked out: " + why + ".");
}

}  // namespace

void TaleonSceneController::SetVariableFromExpression(const std::string& varName, const std::string& text,
                                                      std::shared_ptr<const Expression>& compiled,
                                                      const TaleonAction* at) {
    const Expression* e = compiled != nullptr ? compiled.get() : Compiled(*this, text, compiled, at);
    if (e == nullptr) return;
    Expression::StoreHints& hints = e->Hints();
    const ExpressionScope scope{&variables, &stageWorld().random()};
    std::string why;
    // A variable already set takes the value in its own text: working the
    // expression out changes no entry of the store, so the place stays.
    std::string* current = variables.Find(varName, hints.variable);
    if (current != nullptr) {
        if (!e->EvaluateText(scope, *current, why)) {
            LogEvaluationError(*this, text, why, at);
            return;
        }
    } else {
        std::string value;
        if (!e->EvaluateText(scope, value, why)) {
            LogEvaluationError(*this, text, why, at);
            return;
        }
        current = &variables.Insert(varName, std::move(value));
    }
    const auto* links = variableLinks.Find(varName, hints.links);
    if (links == nullptr || links->empty()) return;
    const std::string value = *current;  // a listener may change the store
    InvokeEach(*links, value);
}

bool TaleonSceneController::ExpressionHolds(const std::string& text, std::shared_ptr<const Expression>& compiled,
                                            const TaleonAction* at) {
    const Expression* e = compiled != nullptr ? compiled.get() : Compiled(*this, text, compiled, at);
    if (e == nullptr) return false;
    bool holds = false;
    std::string why;
    if (!e->Test({&variables, &stageWorld().random()}, holds, why)) {
        LogEvaluationError(*this, text, why, at);
        return false;
    }
    return holds;
}

bool PlayRecord::TryGetVariableValue(const std::string& name, std::string& value) const {
    const std::string* stored = variables.Find(name);
    if (stored == nullptr) return false;
    value = *stored;
    return true;
}

void PlayRecord::LinkToVariable(const std::string& name,
                                           const Delegate<const std::string&>& onValueChange) {
    if (name.empty()) {
        Log::Error("The Variable name must be set to create a link with it.");
        return;
    }
    auto& links = variableLinks[name];
    std::erase(links, onValueChange);
    links.push_back(onValueChange);
    if (const std::string* stored = variables.Find(name)) {
        const std::string current = *stored;  // the listener may change the table
        onValueChange.Invoke(current);
    }
}

void PlayRecord::UnlinkFromVariable(const std::string& name,
                                               const Delegate<const std::string&>& onValueChange) {
    if (auto* links = variableLinks.Find(name)) std::erase(*links, onValueChange);
}

std::string PlayRecord::ApplyVariableIndirection(const std::string& name) const {
    if (name.empty() || name[0] != '@') return name;
    const std::string variable = name.substr(1);
    if (const std::string* value = variables.Find(variable)) return *value;
    Log::Error("Could not find Variable: " + variable);
    return name;
}

// ---------------------------------------------------------------- switches

void PlayRecord::PerformOperationOnSwitch(const std::string& varName, TaleonSwitchOperation opt) {
    bool* state = switches.Find(varName);
    if (state == nullptr) {
        const std::string name = varName;  // see PerformOperationOnVariable
        state = &switches.Insert(name, false);
    }
    switch (opt) {
        case TaleonSwitchOperation::On: *state = true; break;
        case TaleonSwitchOperation::Off: *state = false; break;
        case TaleonSwitchOperation::Toggle: *state = !*state; break;
        default: break;
    }
    if (const auto* links = switcheLinks.Find(varName)) InvokeEach(*links, *state);
}

bool PlayRecord::TryGetSwitchState(const std::string& name, bool& value) const {
    const bool* stored = switches.Find(name);
    if (stored == nullptr) return false;
    value = *stored;
    return true;
}

void PlayRecord::LinkToSwitch(const std::string& name, const Delegate<bool>& onValueChange) {
    if (name.empty()) {
        Log::Error("The Switch name must be set to create a link with it.");
        return;
    }
    auto& links = switcheLinks[name];
    std::erase(links, onValueChange);
    links.push_back(onValueChange);
    if (const bool* stored = switches.Find(name)) onValueChange.Invoke(*stored);
}

void PlayRecord::UnlinkFromSwitch(const std::string& name, const Delegate<bool>& onValueChange) {
    if (auto* links = switcheLinks.Find(name)) std::erase(*links, onValueChange);
}

// ---------------------------------------------------------------- text

namespace {

// The substitution of ParseTextForVariables with the values `find(name)`
// gives (a pointer to the value, or nullptr for a variable that holds
// none, which `missing(name)` is told of).
template <class Find, class Missing>
std::string SubstituteReferences(const std::string& text, const Find& find, const Missing& missing) {
    const auto& VarInTextHelper = PlayRecord::VarInTextHelper;
    if (text.empty()) return std::string();
    constexpr size_t npos = std::string::npos;
    const size_t n = text.size();
    // Positions are positions in `text` as given. A replacement changes only
    // the part before the position the walk goes on from, so the rest of the
    // working text is always the tail of `text`, and the result is built by
    // copying the untouched stretches and the values in order.
    ForwardFinder opener(text, VarInTextHelper[0]);
    ForwardFinder spaceCloser(text, VarInTextHelper[1]);
    ForwardFinder lineCloser(text, VarInTextHelper[2]);
    ForwardFinder underscore(text, VarInTextHelper[3]);

    // The first reference opens with the text's first character when that is
    // an underscore; every other one opens with a space and an underscore,
    // also one at the very start (whose space stays, as after any space).
    bool atStart = text[0] == '_';
    size_t b = atStart ? 0 : opener.From(0);
    if (b == npos) return text;

    std::string out;
    size_t copied = 0;  // text[0, copied) is in `out`
    for (;;) {
        size_t s = b + 2;
        // A line-feed closer anywhere after the opening wins over a nearer
        // space closer; an underscore closes only as the text's last one.
        size_t c = lineCloser.From(s);
        if (c == npos) c = spaceCloser.From(s);
        if (c == npos && underscore.From(s) == n - 1) c = n - 1;
        if (c != npos) {
            const size_t nameStart = atStart ? 1 : b + 2;
            const std::string name = text.substr(nameStart, c - nameStart);
            size_t goOn;
            if (const std::string* value = find(name)) {
                const size_t keep = atStart ? 0 : b + 1;  // up to and including the space
                if (copied == 0) out.reserve(n);
                out.append(text, copied, keep - copied);
                out += *value;
                copied = c + 1;
                goOn = c + 1;
            } else {
                missing(name);
                goOn = c;
            }
            if (goOn >= n) break;
            s = goOn;
        }
        atStart = false;
        b = opener.From(s);
        if (b == npos) break;
    }
    if (copied == 0) return text;
    out.append(text, copied, npos);
    return out;
}

}  // namespace

std::string PlayRecord::ParseTextForVariables(const std::string& text) const {
    return SubstituteReferences(
        text, [&](const std::string& name) { return variables.Find(name); },
        [](const std::string& name) { Log::Error("The variable is not defined: " + name); });
}

void PlayRecord::ReadVariableReferences(const std::string& text,
                                                    const std::function<bool(const std::string&)>& read) {
    static const std::string kSome;
    SubstituteReferences(
        text, [&](const std::string& name) { return read(name) ? &kSome : nullptr; }, [](const std::string&) {});
}

// ---------------------------------------------------------------- branching

namespace {

bool ConditionHolds(TaleonSceneController& ctrl, const TaleonConditionDef& c) {
    if (c.chectType == TaleonConditionCheck::Expression) return ctrl.ExpressionHolds(c.opt1, c.compiled, nullptr);
    if (c.chectType == TaleonConditionCheck::Switch) {
        bool state = false;
        if (!ctrl.TryGetSwitchState(c.opt1, state))
            Log::Warning("Switch [" + c.opt1 + "] not found. Assuming an Off state.");
        return (c.swOpt == TaleonSwitchCondition::IsOn && state) || (c.swOpt == TaleonSwitchCondition::IsOff && !state);
    }
    const std::string* stored = ctrl.variables.Find(c.opt1);
    if (stored == nullptr) Log::Warning("Variable [" + c.opt1 + "] not found. Assuming an empty/ zero value.");
    const std::string_view value = stored != nullptr ? std::string_view(*stored) : std::string_view();
    switch (c.varOpt) {
        case TaleonVarCondition::EqualTo: return value == c.opt2;
        case TaleonVarCondition::NotEqualTo: return value != c.opt2;
        case TaleonVarCondition::SmallerThan: return numfmt::DecimalOrZero(value) < numfmt::DecimalOrZero(c.opt2);
        case TaleonVarCondition::BiggerThan: return numfmt::DecimalOrZero(value) > numfmt::DecimalOrZero(c.opt2);
        case TaleonVarCondition::SmallerThanOrEqual:
            return numfmt::DecimalOrZero(value) <= numfmt::DecimalOrZero(c.opt2);
        case TaleonVarCondition::BiggerThanOrEqual:
            return numfmt::DecimalOrZero(value) >= numfmt::DecimalOrZero(c.opt2);
    }
    return false;
}

}  // namespace

bool TaleonSceneController::DoBranch(const std::vector<TaleonBranchDef>& branches) {
    return DoBranchImpl(branches, false);
}

bool TaleonSceneController::DoBranchImpl(const std::vector<TaleonBranchDef>& branches, bool tail) {
    for (const TaleonBranchDef& branch : branches) {
        // Every condition is evaluated (each may log its warning), combined
        // strictly from left to right; the first one's combine plays no part.
        bool result = false;
        for (size_t j = 0; j < branch.conditions.size(); ++j) {
            const TaleonConditionDef& condition = branch.conditions[j];
            const bool holds = ConditionHolds(*this, condition);
            if (j == 0)
                result = holds;
            else if (condition.combine == TaleonConditionCombine::Or)
                result = result || holds;
            else if (condition.combine == TaleonConditionCombine::And)
                result = result && holds;
        }
        // A branch without conditions is never taken; a taken one ends the
        // search whether or not its jump succeeds.
        if (result) return GotoImpl(branch.goOpt, branch.sceneName, branch.labelName, tail);
    }
    return false;
}

// ---------------------------------------------------------------- record

void PlayRecord::ForgetStagePositions() {
    musicSetSceneIdx = musicSetActionIdx = -1;
    backSetSceneIdx = backSetActionIdx = -1;
    simSceneIdx = simActionIdx = -1;
    textActionChanges.clear();
    imageActionChanges.clear();
    animActionChanges.clear();
    moveActionChanges.clear();
    callStack.clear();
}

}  // namespace taleon
