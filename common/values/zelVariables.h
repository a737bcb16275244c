#pragma once
// zelVariables: a named collection of zelVar cells, built from a list of
// author-defined cells. Every operation first runs the cache check: the
// first time, each defined cell is copied into the table in use.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/values/zelVar.h"
#include "platform/core/OrderedMap.h"

namespace taleon {

class zelVariables {
public:
    // The author-defined cells; none once they were dropped at run time.
    std::optional<std::vector<zelVar>> storedVars = std::vector<zelVar>{};
    bool didInitRuntime = false;
    bool canClearDefs = false;

    // Clears didInitRuntime, sets canClearDefs and runs the cache check.
    // While the game runs (a World exists) the definitions are dropped
    // afterwards; otherwise they are kept and a later InitRuntime resets
    // each defined cell to a copy of its definition.
    void InitRuntime();

    // The names and cells in use, in table order. The cells live as long as
    // this collection.
    std::vector<std::string> VariableNames();
    std::vector<zelVar*> Variables();
    bool HasVariable(const std::string& name);
    // Sets the named cell (made when missing) and returns it.
    zelVar& SetVariableValue(const std::string& name, const Variant& value);
    // The named cell or nullptr; with createIfNotExist a missing name gets
    // a new Undefined cell.
    zelVar* GetVariable(const std::string& name);
    zelVar* GetVariable(const std::string& name, bool createIfNotExist);
    // None for a missing name. The second form can throw the cell's
    // conversion error (see zelVar::GetValue).
    Variant GetVariableValue(const std::string& name);
    Variant GetVariableValue(const std::string& name, zelVarAsType asType);

private:
    void CacheCheck();
    // Cells by name; each cell has its own allocation so that pointers
    // handed out stay valid while the table grows.
    OrderedMap<std::string, std::unique_ptr<zelVar>> vars;
};

}  // namespace taleon
