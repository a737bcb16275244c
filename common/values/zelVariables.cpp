#include "common/values/zelVariables.h"

#include "platform/core/World.h"

namespace taleon {

void zelVariables::CacheCheck() {
    if (didInitRuntime || !storedVars) return;
    didInitRuntime = true;
    for (const zelVar& def : *storedVars) {
        // A name defined twice, or a repeated InitRuntime while the
        // definitions are kept, replaces the cell in its place rather than
        // adding the name a second time: the last definition wins.
        if (auto* existing = vars.Find(def.name)) **existing = def.Copy();
        else vars.Insert(def.name, std::make_unique<zelVar>(def.Copy()));
    }
    // Running as a game: the world of the frame loop exists.
    if (World::Current() != nullptr && canClearDefs) storedVars.reset();
}

void zelVariables::InitRuntime() {
    didInitRuntime = false;
    canClearDefs = true;
    CacheCheck();
}

std::vector<std::string> zelVariables::VariableNames() {
    CacheCheck();
    return vars.Keys();
}

std::vector<zelVar*> zelVariables::Variables() {
    CacheCheck();
    std::vector<zelVar*> out;
    vars.ForEach([&](const std::string&, std::unique_ptr<zelVar>& cell) { out.push_back(cell.get()); });
    return out;
}

bool zelVariables::HasVariable(const std::string& name) {
    CacheCheck();
    return vars.Contains(name);
}

zelVar& zelVariables::SetVariableValue(const std::string& name, const Variant& value) {
    CacheCheck();
    if (auto* cell = vars.Find(name)) {
        (*cell)->SetValue(value);
        return **cell;
    }
    auto& cell = vars.Insert(name, std::make_unique<zelVar>(name));
    cell->SetValue(value);
    return *cell;
}

zelVar* zelVariables::GetVariable(const std::string& name) { return GetVariable(name, false); }

zelVar* zelVariables::GetVariable(const std::string& name, bool createIfNotExist) {
    CacheCheck();
    if (auto* cell = vars.Find(name)) return cell->get();
    if (!createIfNotExist) return nullptr;
    return vars.Insert(name, std::make_unique<zelVar>(name)).get();
}

Variant zelVariables::GetVariableValue(const std::string& name) {
    CacheCheck();
    auto* cell = vars.Find(name);
    return cell ? (*cell)->GetValue() : Variant();
}

Variant zelVariables::GetVariableValue(const std::string& name, zelVarAsType asType) {
    CacheCheck();
    auto* cell = vars.Find(name);
    return cell ? (*cell)->GetValue(asType) : Variant();
}

}  // namespace taleon
