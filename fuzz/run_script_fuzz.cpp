// Fuzzes the run-script parser: any text is a list of commands or one error
// that names the file and the line; nothing crashes or throws.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "presenters/headless/HeadlessRunner.h"

using namespace taleon;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!ParseRunScript(text, "fuzz.script", commands, error)) {
        Check(error.rfind("fuzz.script:", 0) == 0);
        Check(error.size() > 12 && error[12] >= '1' && error[12] <= '9');  // a line number follows
        return 0;
    }
    int previous = 0;
    for (const auto& c : commands) {
        Check(c.line > previous);
        previous = c.line;
    }
    return 0;
}
