// Fuzzes variable references in text and the number reads and writes of
// story arithmetic. The substitution is checked against a plain rebuild of
// the text after every replacement (slow, but obviously the walk the runtime
// describes); the fast number read against the general parser; every
// operation must leave a text that is well-formed when its inputs are.
//
// Input: a selector byte, then pieces separated by NUL bytes. Selector 0:
// the first piece is a text, the others name/value pairs of variables.
// Selector 1: each piece is read as a number. Selector 2: the pieces are
// operands of variable operations.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

using namespace taleon;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

TaleonSceneController& Runner() {
    static World* world = [] {
        Log::SetSink([](LogLevel, std::string_view) {});
        auto* w = new World();
        w->CreateObject("_CustomScripts_");
        w->CreateObject("_GameObjects_");
        w->CreateObject("Runner").AddComponent<TaleonSceneController>();
        return w;
    }();
    (void)world;
    return *TaleonSceneController::Instance;
}

// The walk over the text, rebuilding it after each replacement.
std::string Rebuilt(std::string text, const TaleonSceneController& ctrl, std::vector<std::string>& missing) {
    constexpr size_t npos = std::string::npos;
    if (text.empty()) return text;
    bool atStart = text[0] == '_';
    size_t b = atStart ? 0 : text.find(" _");
    if (b == npos) return text;
    for (;;) {
        size_t s = b + 2;
        size_t c = text.find("_\n", s);
        if (c == npos) c = text.find("_ ", s);
        if (c == npos) {
            const size_t u = text.find('_', s);
            if (u != npos && u == text.size() - 1) c = u;
        }
        if (c != npos) {
            const size_t nameStart = atStart ? 1 : b + 2;
            const std::string name = text.substr(nameStart, c - nameStart);
            size_t goOn;
            std::string value;
            if (ctrl.TryGetVariableValue(name, value)) {
                if (atStart) {
                    text = value + text.substr(c + 1);
                    goOn = value.size();
                } else {
                    text = text.substr(0, b + 1) + value + text.substr(c + 1);
                    goOn = b + 1 + value.size();
                }
            } else {
                missing.push_back(name);
                goOn = c;
            }
            if (goOn >= text.size()) return text;
            s = goOn;
        }
        atStart = false;
        b = text.find(" _", s);
        if (b == npos) return text;
    }
}

bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

void CheckNumber(const std::string& text) {
    const float fast = numfmt::DecimalOrZero(text);
    Check(SameFloat(fast, numfmt::ParseDecimal(text).value_or(0.0f)));
    Check(!std::isnan(fast));  // no text reads as NaN in story arithmetic
    Check(numfmt::IntegerOrZero(text) == numfmt::ParseInt32(text).value_or(0));
    // What is written reads back, to 7 significant digits.
    const std::string written = numfmt::General(fast);
    const auto back = numfmt::ParseFloat(written);
    Check(back.has_value());
    if (std::isfinite(fast) && fast != 0) Check(std::fabs((*back - fast) / fast) < 1e-6f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int selector = data[0] % 3;
    std::vector<std::string> pieces(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    TaleonSceneController& ctrl = Runner();
    ctrl.variables.Clear();
    ctrl.switches.Clear();

    if (selector == 0) {
        for (size_t i = 1; i + 1 < pieces.size(); i += 2) ctrl.variables[pieces[i]] = pieces[i + 1];
        LogCapture log;
        const std::string result = ctrl.ParseTextForVariables(pieces[0]);
        std::vector<std::string> missing;
        Check(result == Rebuilt(pieces[0], ctrl, missing));
        Check(log.Lines().size() == missing.size());
        for (size_t i = 0; i < missing.size(); ++i)
            Check(log.Lines()[i].message == "The variable is not defined: " + missing[i]);
        // Texts are cut only at ASCII markers, never inside a character.
        bool wellFormed = utf8::IsValid(pieces[0]);
        ctrl.variables.ForEach([&](const std::string&, const std::string& v) { wellFormed = wellFormed && utf8::IsValid(v); });
        if (wellFormed) Check(utf8::IsValid(result));
    } else if (selector == 1) {
        for (const auto& piece : pieces) CheckNumber(piece);
    } else {
        LogCapture log;
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            const auto opt = static_cast<TaleonVarOperation>(static_cast<unsigned char>(pieces[i].empty() ? 0 : pieces[i][0]) % 8);
            ctrl.PerformOperationOnVariable("v", pieces[i], pieces[i + 1], opt);
            std::string value;
            Check(ctrl.TryGetVariableValue("v", value));
            if (opt != TaleonVarOperation::Set && opt != TaleonVarOperation::Append &&
                static_cast<int>(opt) <= static_cast<int>(TaleonVarOperation::Random))
                CheckNumber(value);
            if (value.size() > 4096) ctrl.variables.Clear();
        }
    }
    return 0;
}
