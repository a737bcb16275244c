// The load's pass that compiles the expressions of a story.
#include "engine/story/Actions.h"
#include "engine/story/Expression.h"

namespace taleon {

namespace {

// Does nothing when a compiled form is already there, so the pass can run again over the same
// story, but a text changed later is not compiled anew until the pointer is reset. The problem is
// not passed on to the caller.
void CompileInto(const std::string& text, std::shared_ptr<const Expression>& compiled) {
    if (compiled != nullptr) return;
    ExpressionProblem problem;
    compiled = Expression::Compile(text, problem);
}

// The entries are const and their compiled form is still set, as it is a cache beside the text,
// not part of it.
void CompileEntries(const std::vector<TaleonActionOptDef>& entries) {
    for (const TaleonActionOptDef& e : entries)
        if (e.act == Action::Variable && e.varOpt == TaleonVarOperation::Expression) CompileInto(e.s_opt2, e.compiled);
}

}  // namespace

// Reaches the expressions in variable actions, branch conditions and the actions behind choice
// buttons; a new place that holds one needs its own case here.
void CompileExpressions(TaleonDataAsset& story) {
    for (const auto& scene : story.scenes)
        for (const auto& action : scene->actions) {
            TaleonAction* ac = action.get();
            if (auto* v = dynamic_cast<TA_Variable*>(ac)) {
                if (v->opt == TaleonVarOperation::Expression) CompileInto(v->value, v->_compiled);
            } else if (const auto* b = dynamic_cast<const TA_Branch*>(ac)) {
                for (const TaleonBranchDef& branch : b->branches)
                    for (const TaleonConditionDef& c : branch.conditions)
                        if (c.chectType == TaleonConditionCheck::Expression) CompileInto(c.opt1, c.compiled);
            } else if (const auto* choice = dynamic_cast<const TA_Buttons*>(ac)) {
                for (const TaleonButtonDef& button : choice->buttons) CompileEntries(button.actions);
            }
        }
}

}  // namespace taleon
