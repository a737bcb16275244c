#include "content/ScriptTable.h"

#include "platform/core/Log.h"

namespace taleon {

void ScriptTable::AddOperation(Operation op) {
    const size_t index = operations_.size();
    operations_.push_back(std::move(op));
    // Look the steps up at call time: the table may be cloned or extended.
    RegisterOperation(operations_[index].name, [this, index] { RunSteps(operations_[index].steps); });
}

void ScriptTable::RunSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Kind::Log: Log::Info(step.text); break;
            case Step::Kind::Warning: Log::Warning(step.text); break;
            case Step::Kind::Error: Log::Error(step.text); break;
            case Step::Kind::Activate:
                if (GameObject* o = step.target.Get()) o->SetActive(true);
                break;
            case Step::Kind::Deactivate:
                if (GameObject* o = step.target.Get()) o->SetActive(false);
                break;
            case Step::Kind::Send:
                if (GameObject* o = step.target.Get()) o->SendMessage(step.text);
                break;
        }
    }
}

}  // namespace taleon
