#include "content/ScriptTable.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "platform/core/Log.h"

namespace taleon {

namespace {

// The operations now running, outermost first, as "object/operation". One
// chain for all tables: a cycle can pass through several objects.
struct SendChain {
    std::vector<std::string> names;
    bool unwinding = false;  // the depth limit was hit: every level ends at once
};

SendChain& Chain() {
    static SendChain chain;
    return chain;
}

// The cycle as it was first entered: from the first operation on the chain
// that comes round again to its return. A chain that nests deep without
// repeating is named whole.
std::string CycleText(std::vector<std::string> names, const std::string& next) {
    names.push_back(next);
    size_t from = 0, to = names.size() - 1;
    for (size_t i = 0; i < names.size(); ++i)
        if (auto again = std::find(names.begin() + i + 1, names.end(), names[i]); again != names.end()) {
            from = i;
            to = static_cast<size_t>(again - names.begin());
            break;
        }
    std::string text = names[from];
    for (size_t i = from + 1; i <= to; ++i) text += " -> " + names[i];
    return text;
}

}  // namespace

void ScriptTable::AddOperation(Operation op) {
    const size_t index = operations_.size();
    operations_.push_back(std::move(op));
    // Look the steps up at call time: the table may be cloned or extended.
    RegisterOperation(operations_[index].name, [this, index] { RunOperation(index); });
}

void ScriptTable::RunOperation(size_t index) {
    SendChain& chain = Chain();
    const std::string self = gameObject().Path() + "/" + operations_[index].name;
    if (chain.unwinding) return;
    if (chain.names.size() >= kMaxSendDepth) {
        Log::Error("Script operations send to each other without end: " + CycleText(chain.names, self) +
                   "; stopped after " + std::to_string(kMaxSendDepth) + " nested sends.");
        chain.unwinding = true;
        return;
    }
    chain.names.push_back(self);
    // The steps are read through the index each time: a step may add
    // operations to this table, which moves the list.
    for (size_t i = 0; i < operations_[index].steps.size() && !chain.unwinding; ++i) {
        const Step& step = operations_[index].steps[i];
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
                if (GameObject* o = step.target.Get()) {
                    const std::string text = step.text;  // the step may not outlive the send
                    o->SendMessage(text);
                }
                break;
        }
    }
    chain.names.pop_back();
    if (chain.names.empty()) chain.unwinding = false;
}

std::vector<std::string> FindSendCycles(const World& world) {
    // Nodes are (object, operation) pairs of script tables; a send step is an
    // edge to every table operation of that name on its target.
    struct Node {
        const GameObject* object;
        const ScriptTable::Operation* operation;
    };
    std::vector<Node> nodes;
    std::map<std::pair<const GameObject*, std::string>, std::vector<size_t>> byName;
    std::function<void(const GameObject&)> collect = [&](const GameObject& o) {
        for (const auto& c : o.components())
            if (const auto* table = dynamic_cast<const ScriptTable*>(c.get()))
                for (const auto& op : table->operations()) {
                    byName[{&o, op.name}].push_back(nodes.size());
                    nodes.push_back({&o, &op});
                }
        for (const GameObject* child : o.children()) collect(*child);
    };
    for (const GameObject* root : world.Roots()) collect(*root);
    for (const GameObject* t : world.Templates()) collect(*t);

    auto name = [&](size_t n) { return nodes[n].object->Path() + "/" + nodes[n].operation->name; };
    std::vector<std::string> cycles;
    enum class Mark { New, OnPath, Done };
    std::vector<Mark> marks(nodes.size(), Mark::New);
    std::vector<size_t> path;
    // Depth-first; an edge back to a node on the path closes a cycle. The
    // walk keeps its own stack: a long chain of sends must not overflow it.
    struct Frame {
        size_t node;
        size_t step = 0, target = 0;
    };
    for (size_t start = 0; start < nodes.size(); ++start) {
        if (marks[start] != Mark::New) continue;
        std::vector<Frame> stack{Frame{start}};
        marks[start] = Mark::OnPath;
        path.assign(1, start);
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto& steps = nodes[f.node].operation->steps;
            std::optional<size_t> next;
            while (!next && f.step < steps.size()) {
                const auto& step = steps[f.step];
                const GameObject* target = step.kind == ScriptTable::Step::Kind::Send ? step.target.Get() : nullptr;
                const auto it = target ? byName.find({target, step.text}) : byName.end();
                if (it == byName.end() || f.target >= it->second.size()) {
                    ++f.step;
                    f.target = 0;
                    continue;
                }
                next = it->second[f.target++];
            }
            if (!next) {
                marks[f.node] = Mark::Done;
                path.pop_back();
                stack.pop_back();
                continue;
            }
            if (marks[*next] == Mark::OnPath) {
                std::string text;
                for (auto it = std::find(path.begin(), path.end(), *next); it != path.end(); ++it)
                    text += name(*it) + " -> ";
                cycles.push_back(text + name(*next));
            } else if (marks[*next] == Mark::New) {
                marks[*next] = Mark::OnPath;
                path.push_back(*next);
                stack.push_back(Frame{*next});
            }
        }
    }
    return cycles;
}

}  // namespace taleon
