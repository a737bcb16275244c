#pragma once
// A custom-script component written as data in the game project: each
// parameterless operation is a list of simple steps. Games with C++ code
// register their own operations instead (Component::RegisterOperation on a
// component of the custom-scripts object).
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace taleon {

class ScriptTable final : public CloneableComponent<ScriptTable> {
public:
    struct Step {
        enum class Kind { Log, Warning, Error, Activate, Deactivate, Send };
        Kind kind = Kind::Log;
        std::string text;           // the line (log kinds) or the operation (Send)
        Handle<GameObject> target;  // Activate, Deactivate, Send
    };
    struct Operation {
        std::string name;
        std::vector<Step> steps;
    };

    ScriptTable() = default;
    // A clone offers the same operations on itself.
    ScriptTable(const ScriptTable& other) : CloneableComponent(other) {
        for (const Operation& op : other.operations_) AddOperation(op);
    }
    ScriptTable& operator=(const ScriptTable&) = delete;

    // Adds an operation callable by name; its steps run in order.
    void AddOperation(Operation op);
    const std::vector<Operation>& operations() const { return operations_; }

    std::string_view KindName() const override { return "ScriptTable"; }

    // Sends nest at most this deep. Steps are unconditional, so operations
    // that send to each other in a cycle would recurse until the stack runs
    // out; at this depth the chain stops with an error naming the cycle, and
    // every operation on the chain ends without its remaining steps. No real
    // table nests anywhere near it.
    static constexpr size_t kMaxSendDepth = 64;

private:
    void RunOperation(size_t index);
    std::vector<Operation> operations_;
};

// The cycles of sends among the script tables of a world's objects and
// templates, each as "A/Ping -> A/Pong -> A/Ping" (object path and
// operation): calling any operation on one never ends. Each cycle once, in
// object order.
std::vector<std::string> FindSendCycles(const World& world);

}  // namespace taleon
