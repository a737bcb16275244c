#include "presenters/headless/HeadlessRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <sstream>

#include "engine/gui/GuiStateDump.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/text/NumberFormat.h"
#include "presenters/common/UiInput.h"

namespace taleon {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ParseNumber(const std::string& s, double& out) {
    return numfmt::ParseDouble(s, out) == numfmt::ParseStatus::Ok && std::isfinite(out);
}

// Argument readers shared by several commands.
std::string OneNumber(const std::vector<std::string>& args, ScriptCommand& c, std::string_view name) {
    if (args.size() != 1 || !ParseNumber(args[0], c.number) || c.number < 0)
        return std::string(name) + " takes one number that is not negative";
    return {};
}
std::string OneName(const std::vector<std::string>& args, ScriptCommand& c, std::string_view name) {
    if (args.size() != 1) return std::string(name) + " takes one name";
    c.text = args[0];
    return {};
}
std::string NoArgument(const std::vector<std::string>& args, std::string_view name) {
    return args.empty() ? std::string() : std::string(name) + " takes no argument";
}
bool ReadPoint(const std::vector<std::string>& args, ScriptCommand& c) {
    double x = 0, y = 0;
    if (!ParseNumber(args[0], x) || !ParseNumber(args[1], y)) return false;
    c.point = {static_cast<float>(x), static_cast<float>(y)};
    c.hasPoint = true;
    return true;
}

constexpr RunScriptCommand kCommands[] = {
    {"frames",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         std::string problem = OneNumber(args, c, "frames");
         if (problem.empty() && c.number != std::floor(c.number)) problem = "frames takes a whole number";
         if (problem.empty() && c.number > kMaxScriptFrames)
             problem = "frames takes at most " + std::to_string(kMaxScriptFrames) + " frames";
         return problem;
     },
     [](ScriptRun& run, const ScriptCommand& c) { run.Frames(static_cast<std::int64_t>(c.number)); }},
    {"seconds",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         std::string problem = OneNumber(args, c, "seconds");
         if (problem.empty() && c.number > kMaxScriptSeconds)
             problem = "seconds takes at most " + std::to_string(kMaxScriptSeconds) + " seconds";
         return problem;
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         // As many frames as cover the time; a step so small that this is
         // past the frame limit was refused with the script (CheckRunScript).
         const double frames = std::ceil(c.number / run.dt - 1e-6);
         run.Frames(static_cast<std::int64_t>(std::min(frames, static_cast<double>(kMaxScriptFrames))));
     }},
    {"pointer",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         return args.size() == 2 && ReadPoint(args, c) ? std::string() : "pointer takes X and Y in pixels";
     },
     [](ScriptRun& run, const ScriptCommand& c) { run.input.pointer = c.point; }},
    {"click",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.size() == 2) return ReadPoint(args, c) ? std::string() : "click takes X and Y in pixels";
         return args.empty() ? std::string() : "click takes nothing or X and Y";
     },
     [](ScriptRun& run, const ScriptCommand& c) { run.ClickAt(c.hasPoint ? c.point : run.input.pointer); }},
    {"click-on", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "click-on"); },
     [](ScriptRun& run, const ScriptCommand& c) {
         // A widget is clicked at the centre of its rectangle, a scene
         // object where the camera shows its position.
         std::string problem;
         if (auto point = ClickPointOf(run.session.world(), c.text, problem)) run.ClickAt(*point);
         else Log::Error("click-on: " + problem);
     }},
    {"drag",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.size() != 2 || !ParseNumber(args[1], c.number)) return std::string("drag takes a path and a value");
         c.text = args[0];
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         // A press at the slider's current value, then, a frame later, the
         // pointer moved to the new value and let go (seen by the next frame).
         std::string problem;
         const auto drag = SliderDragFor(run.session.world(), c.text, static_cast<float>(c.number), problem);
         if (!drag) {
             Log::Error("drag: " + problem);
             return;
         }
         run.input.pointer = drag->from;
         run.input.primaryPressed = true;
         run.input.primaryHeld = true;
         run.Frames(1);
         run.input.pointer = drag->to;
         run.input.primaryReleased = true;
         run.input.primaryHeld = false;
     }},
    {"type",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.size() < 2) return std::string("type takes a path and the text to type");
         c.text = args[0];
         std::string text;
         for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
         c.argument = text;
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         std::string problem;
         if (!TypeInto(run.session.world(), c.text, *c.argument, problem)) Log::Error("type: " + problem);
     }},
    {"key", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "key"); },
     [](ScriptRun& run, const ScriptCommand& c) { run.input.keysReleased.insert(c.text); }},
    {"hold", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "hold"); },
     [](ScriptRun& run, const ScriptCommand& c) { run.input.keysHeld.insert(c.text); }},
    {"release", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "release"); },
     [](ScriptRun& run, const ScriptCommand& c) {
         run.input.keysHeld.erase(c.text);
         run.input.keysReleased.insert(c.text);
     }},
    {"call",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.empty() || args.size() > 2) return std::string("call takes an operation and at most one argument");
         c.text = args[0];
         if (args.size() == 2) c.argument = args[1];
         std::string problem;
         GameSession::CheckCall(c.text, c.argument, problem);
         return problem;
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         std::string problem;  // checked when the script was read
         run.session.Call(c.text, c.argument, problem);
     }},
    {"dump",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.size() > 1) return std::string("dump takes nothing or the path of an object");
         if (args.size() == 1) c.text = args[0];
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         // Bytes that are not UTF-8 (a game may store any bytes in a
         // variable) are written as U+FFFD instead of ending the run.
         if (c.text.empty()) {
             run.out << "state: "
                     << run.session.Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
             return;
         }
         // One object subtree, found active or not.
         const GameObject* o = run.session.world().FindIncludingInactive(c.text);
         if (o == nullptr) {
             Log::Error("dump: no object at the path " + c.text);
             return;
         }
         run.out << "object: " << c.text << " "
                 << ObjectStateDump(*o).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
     }},
    {"shot",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.size() != 1) return std::string("shot takes one name (the picture's file name without .png)");
         c.text = args[0];
         // The name becomes a file name in the output folder: it may not
         // name a folder or leave it.
         const bool plain = std::all_of(c.text.begin(), c.text.end(), [](char ch) {
             return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
         });
         if (!plain || c.text.front() == '.')
             return std::string("a shot name may hold only letters, digits, '-', '_' and '.', and not begin with '.'");
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         if (run.shot) run.shot(run.session.world(), c.text);
     }},
    {"quit", [](const std::vector<std::string>& args, ScriptCommand&) { return NoArgument(args, "quit"); },
     [](ScriptRun& run, const ScriptCommand&) { run.session.world().RequestQuit(); }},
};

}  // namespace

std::string_view ScriptCommand::name() const { return command != nullptr ? command->name : std::string_view(); }

std::span<const RunScriptCommand> RunScriptCommands() { return kCommands; }

void ScriptRun::Frames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames && !session.quitRequested(); ++i) {
        session.Step(dt, input);
        input.EndFrame();
    }
}

void ScriptRun::ClickAt(Vector2 point) {
    input.pointer = point;
    input.primaryPressed = true;
    input.primaryReleased = true;
}

bool ParseRunScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                    std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptCommand c;
        c.line = number;
        for (const RunScriptCommand& command : kCommands)
            if (command.name == words[0]) c.command = &command;
        if (c.command == nullptr) return fail("unknown command '" + words[0] + "'");
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (std::string problem = c.command->parse(args, c); !problem.empty()) return fail(problem);
        commands.push_back(std::move(c));
    }
    return true;
}

bool CheckRunScript(const std::vector<ScriptCommand>& commands, const std::string& fileName, float dt,
                    std::string& error) {
    for (const ScriptCommand& c : commands) {
        if (c.name() != "seconds") continue;
        const double frames = std::ceil(c.number / dt - 1e-6);
        if (frames > static_cast<double>(kMaxScriptFrames)) {
            error = fileName + ":" + std::to_string(c.line) + ": seconds " + numfmt::General(c.number) +
                    " at a step of " + numfmt::General(dt) + " s is more than the " +
                    std::to_string(kMaxScriptFrames) + " frames a command may run";
            return false;
        }
    }
    return true;
}

int HeadlessRunner::Run(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands,
                        const RunOptions& options) {
    // Every log line goes out in order, with its level.
    const LogCapture lines([this](LogLevel level, std::string_view message) {
        out_ << Log::Prefix(level) << message << '\n';
    });

    // Saves and settings live in the session's store for the whole run; an
    // orderly end (the script's end or quit) flushes it.
    GameSession session;
    if (!OpenSession(session, game, options.ForSession(), err_)) return 1;
    if (options.opened) options.opened(session.world());
    ScriptRun run{session, out_, options.dt, {}, options.shot};
    for (const ScriptCommand& c : commands) {
        if (session.quitRequested()) break;
        c.command->run(run, c);
    }
    out_.flush();
    // A save or a setting that did not reach the disk fails the run, though
    // the script ran to its end: the log has said what went wrong.
    return session.FlushStore() ? 0 : 3;
}

}  // namespace taleon
