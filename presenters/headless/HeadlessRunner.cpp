/*
 * Turns the text of a run script into commands and plays them against a game session with no
 * window. Reading and running are kept apart: a command's parse function checks its arguments and
 * stores them in a ScriptCommand, and its run function later acts on a ScriptRun, which holds the
 * session, the gathered input and the failure text. Many commands merely change the input, which
 * the game sees when a later command steps a frame. Commands that test or choose read the same
 * state dumps that the dump command is built around, so failures are told in terms of what is
 * shown. The run stops at the first failure or quit request, flushes the store and reports the
 * outcome as an exit code.
 */
#include "presenters/headless/HeadlessRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <sstream>

#include "engine/gui/DialogueStateDump.h"
#include "engine/gui/GuiStateDump.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "presenters/common/UiInput.h"

namespace taleon {

namespace {

// Splits at runs of whitespace and knows no quoting, so the spacing inside a text is lost: "a   b"
// gives two words, which Joined puts together again as "a b".
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The finite test matters beyond parsing: a NaN would slip through comparisons such as `c.number <
// 0`, and an infinity could not be converted to a frame count.
bool ParseNumber(const std::string& s, double& out) {
    return numfmt::ParseDouble(s, out) == numfmt::ParseStatus::Ok && std::isfinite(out);
}

// Argument readers shared by several commands.
std::string OneNumber(const std::vector<std::string>& args, ScriptCommand& c, std::string_view name) {
    // The size is tested first, so args[0] is read only when it exists. As in the other argument
    // readers, the returned string is the problem, and an empty one means the arguments were
    // taken.
    if (args.size() != 1 || !ParseNumber(args[0], c.number) || c.number < 0)
        return std::string(name) + " takes one number that is not negative";
    return {};
}
// A name with a space in it arrives here as two words and is refused.
std::string OneName(const std::vector<std::string>& args, ScriptCommand& c, std::string_view name) {
    if (args.size() != 1) return std::string(name) + " takes one name";
    c.text = args[0];
    return {};
}
std::string NoArgument(const std::vector<std::string>& args, std::string_view name) {
    return args.empty() ? std::string() : std::string(name) + " takes no argument";
}
// The caller must have made sure of two arguments. `hasPoint` is set only once both numbers are
// read, and it is how `click X Y` is told from a bare `click`.
bool ReadPoint(const std::vector<std::string>& args, ScriptCommand& c) {
    double x = 0, y = 0;
    if (!ParseNumber(args[0], x) || !ParseNumber(args[1], y)) return false;
    c.point = {static_cast<float>(x), static_cast<float>(y)};
    c.hasPoint = true;
    return true;
}


// The rest of the line after the command's name, words joined by a space.
std::string Joined(const std::vector<std::string>& args, size_t from = 0) {
    // Words before `from` are skipped: {"until", "line", "Good", "day"} from 2 gives "Good day". A
    // `from` at or past the end gives an empty string.
    std::string out;
    for (size_t i = from; i < args.size(); ++i) out += (i > from ? " " : "") + args[i];
    return out;
}

// What the player sees of the story now, read as the state dump reads it.
struct Shown {
    // A snapshot: it does not follow the game, so it has to be taken anew after a frame has run.
    nlohmann::json dialogue, buttons, panels;
    static Shown Now(World& w) { return {DialogueStateDump(w), ButtonsStateDump(w), PanelsStateDump(w)}; }
    // The object test comes first because a dump may be something other than an object. The
    // members are const in here, and a const JSON lookup, unlike a mutable one, does not add an
    // absent key but requires it to exist.
    bool LineShown() const { return dialogue.is_object() && dialogue["text"].is_string(); }
    std::string Line() const { return LineShown() ? dialogue["text"].get<std::string>() : std::string(); }
    // A caption that is not a string is kept as an empty one rather than dropped, so that
    // positions still match the buttons RunChoose pairs them with.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        if (buttons.is_object() && buttons["visible"] == true)
            for (const auto& c : buttons["captions"]) out.push_back(c.is_string() ? c.get<std::string>() : "");
        return out;
    }
    bool ChoiceShown() const { return buttons.is_object() && buttons["visible"] == true; }
    // "the line "..." (Ann), the choices "Yes", "No""; for a failure.
    std::string Describe() const {
        // With a line, a speaker, two choices and no visible panel this reads: the line "Hello"
        // (Ann), the choices "Yes", "No", no panel.
        std::string out;
        if (LineShown()) {
            out = "the line \"" + Line() + "\"";
            if (dialogue["speaker"].is_string() && !dialogue["speaker"].get<std::string>().empty())
                out += " (" + dialogue["speaker"].get<std::string>() + ")";
        } else {
            out = "no line";
        }
        const auto captions = Captions();
        if (!captions.empty()) {
            out += ", the choices";
            for (size_t i = 0; i < captions.size(); ++i) out += (i ? ", \"" : " \"") + captions[i] + "\"";
        }
        std::string panels;
        // `this->` is needed because the local string `panels` hides the member of that name.
        if (this->panels.is_object())
            for (const auto& [name, visible] : this->panels["visible"].items())
                if (visible == true) panels += (panels.empty() ? "" : ", ") + name;
        out += panels.empty() ? ", no panel" : ", the panels " + panels;
        return out;
    }
};

// Whether the story waits for the player on something that a press through
// dialogue does not pass: a choice, a hotspot or a wait for input.
bool WaitsForPlayer(const Shown& shown) {
    // A visible choice counts whatever action is running; the action is looked at only when no
    // choice is shown.
    if (shown.ChoiceShown()) return true;
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonAction* ac = ctrl != nullptr ? ctrl->RunningAction() : nullptr;
    if (ac == nullptr) return false;
    // A wait for seconds ends by itself as frames pass, so it is not a wait for the player; every
    // other wait option is.
    if (const auto* wait = dynamic_cast<const TA_Wait*>(ac)) return wait->opt != WaitOption::Seconds;
    if (const auto* hotspots = dynamic_cast<const TA_Hotspots*>(ac)) return hotspots->wait;
    // Reached with no choice visible, so a running buttons action counts as waiting even while its
    // buttons do not show.
    return dynamic_cast<const TA_Buttons*>(ac) != nullptr;
}

// Whether the caption of a visible button (its "Text" child, as a choice's
// caption is found) holds `text`: a menu's entries, a screen's buttons.
bool VisibleButtonHolds(const World& world, const std::string& text) {
    // A walk with its own stack instead of recursion. The order of the visits does not matter,
    // since the answer is only whether such a button exists.
    std::vector<const GameObject*> todo;
    for (const GameObject* root : world.Roots()) todo.push_back(root);
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        // An inactive object is dropped together with everything below it, because its children
        // are pushed further down.
        if (!o->activeInHierarchy()) continue;
        if (o->GetComponent<Button>() != nullptr)
            if (const GameObject* label = o->FindChild("Text"))
                if (const Text* t = label->GetComponent<Text>(); t != nullptr && label->activeInHierarchy() &&
                                                                 t->text.find(text) != std::string::npos)
                    return true;
        for (const GameObject* child : o->children()) todo.push_back(child);
    }
    return false;
}

// Without a controller the story counts as not running, so `advance until end` is then met at
// once.
bool StoryRunning() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    return ctrl != nullptr && ctrl->RunningAction() != nullptr;
}

// How `advance` reads its arguments: the condition in `text` ("choice",
// "wait", "end", "line", or "" for the first of choice, wait and end), the
// line's text in `argument`, the seconds it may take in `number`.
constexpr double kAdvanceSeconds = 60;

// Reads from both ends: the optional `max SECONDS` is cut off the tail first, then the condition
// is read from what remains. "until line Good day max 5" has six words; `end` drops to 4, the text
// becomes "Good day" and the limit 5. It follows that a line's text cannot have "max" as its last
// word but one.
std::string ParseAdvance(const std::vector<std::string>& args, ScriptCommand& c) {
    const std::string usage = "advance takes [until choice|wait|end|line TEXT] [max SECONDS]";
    // Set before the arguments are read, so it stands whenever no `max` is given.
    c.number = kAdvanceSeconds;
    size_t end = args.size();
    if (end >= 2 && args[end - 2] == "max") {
        if (!ParseNumber(args[end - 1], c.number) || c.number <= 0 || c.number > kMaxScriptSeconds)
            return "advance's max takes a number of seconds above 0 and at most " + std::to_string(kMaxScriptSeconds);
        end -= 2;
    }
    // Nothing left, as after a bare `advance` or `advance max 5`: `text` stays empty, which
    // RunAdvance takes as the first of choice, wait and end.
    if (end == 0) return {};
    // The test of `end` keeps args[1] from being read as a condition when it belongs to the cut
    // tail: in `until max 5` only "until" remains.
    if (args[0] != "until" || end < 2) return usage;
    c.text = args[1];
    if (c.text == "line") {
        if (end < 3) return "advance until line takes the text to wait for";
        c.argument = Joined(std::vector<std::string>(args.begin(), args.begin() + static_cast<long>(end)), 2);
        return {};
    }
    // These conditions take no further words, so anything between them and `max` is refused
    // instead of ignored.
    if ((c.text != "choice" && c.text != "wait" && c.text != "end") || end != 2) return usage;
    return {};
}

// Looks at the state, then steps one frame, until the condition holds or the time is used up. A
// condition that holds already costs no frame.
void RunAdvance(ScriptRun& run, const ScriptCommand& c) {
    const auto holds = [&](const Shown& shown) {
        if (c.text == "choice") return shown.ChoiceShown();
        if (c.text == "wait") return WaitsForPlayer(shown);
        if (c.text == "end") return !StoryRunning();
        // ParseAdvance fills `argument` whenever the condition is "line", so it can be
        // dereferenced here. A part of the line is enough for a match.
        if (c.text == "line") return shown.Line().find(*c.argument) != std::string::npos;
        return WaitsForPlayer(shown) || !StoryRunning();
    };
    // Rounds up so that the frames cover the time: 1.1 seconds at a step of 0.25 is 4.4, so 5
    // frames. The small subtraction keeps a quotient that rounding left a hair above a whole
    // number, such as 4.0000000001, from costing an extra frame.
    const auto frames = static_cast<std::int64_t>(std::ceil(c.number / run.dt - 1e-6));
    // `i` is the number of frames already run. The state after the last allowed frame is still
    // tested before the command gives up, so a limit of 4 frames allows 5 looks.
    for (std::int64_t i = 0;; ++i) {
        const Shown shown = Shown::Now(run.session.world());
        if (holds(shown)) return;
        // Once a quit is requested ScriptRun::Frames steps nothing, so waiting longer could not
        // bring the condition about.
        if (i >= frames || run.session.quitRequested()) {
            const std::string what = c.text.empty()        ? "choice, wait or end"
                                     : c.text == "line"   ? "line with \"" + *c.argument + "\""
                                     : c.text == "end"    ? "end of the story"
                                                          : c.text;
            run.Fail("advance: reached no " + what + " within " + numfmt::General(c.number) +
                     (c.number == 1 ? " second" : " seconds") + "; shown: " + shown.Describe());
            return;
        }
        // A line passes by a press of space, each page in its own frame.
        if (shown.LineShown()) run.input.keysReleased.insert("space");
        // A single frame per pass, so that a condition which holds for just one frame is not
        // stepped over.
        run.Frames(1);
    }
}

// Collects the buttons of the choice and their captions side by side, picks an index by number or
// caption, and clicks that button through the pointer as a player would, rather than setting the
// choice directly.
void RunChoose(ScriptRun& run, const ScriptCommand& c) {
    const Shown shown = Shown::Now(run.session.world());
    const TaleonGUI* gui = TaleonGUI::Instance;
    // The visible buttons in order, as the dump lists their captions.
    std::vector<const Button*> buttons;
    // Entry i has to be the caption of buttons[i]. Without scrolling the captions come from the
    // dump and the loop below adds only buttons.
    std::vector<std::string> captions = shown.Captions();
    // A choice that scrolls: every button of it, the ones scrolled away too.
    const bool scrolls = gui != nullptr && shown.ChoiceShown() && gui->ChoiceScrolls();
    // The dump's captions are discarded here because the loop gathers a caption with each button
    // instead; keeping them would shift the pairs.
    if (scrolls) captions.clear();
    if (gui != nullptr && shown.ChoiceShown())
        for (size_t i = 0; i < gui->responseButtons.size(); ++i) {
            const Button* button = gui->responseButtons[i].Get();
            if (button == nullptr) continue;
            // Buttons past the number of definitions are left out of a scrolling choice. Being
            // active is not asked for, as it is below, since a button scrolled out of view can
            // still be chosen.
            if (scrolls && i < gui->buttonsDefs->size()) {
                const GameObject* label = button->gameObject().FindChild("Text");
                const Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr;
                buttons.push_back(button);
                captions.push_back(text != nullptr ? text->text : "");
            } else if (!scrolls && button->gameObject().activeSelf()) {
                buttons.push_back(button);
            }
        }
    // An index equal to the size means that nothing is picked.
    size_t pick = buttons.size();
    const bool byNumber = c.text.empty();
    if (byNumber) {
        // The script counts from 1: "2" picks index 1. 0, or a number above the count, leaves
        // nothing picked and fails further down.
        if (c.number >= 1 && c.number <= static_cast<double>(buttons.size())) pick = static_cast<size_t>(c.number) - 1;
    } else {
        // The caption itself, else the one caption that holds the text.
        size_t holding = 0;
        // An exact caption wins over a partial one, so "Yes" picks the button "Yes" even when
        // another says "Yes, please".
        for (size_t i = 0; i < buttons.size() && i < captions.size(); ++i)
            if (captions[i] == c.text) {
                pick = i;
                break;
            }
        if (pick == buttons.size())
            for (size_t i = 0; i < buttons.size() && i < captions.size(); ++i)
                if (captions[i].find(c.text) != std::string::npos) {
                    // The first match is remembered while the others are still counted, so that
                    // the failure can say how many captions hold the text.
                    if (holding++ == 0) pick = i;
                }
        // More than one partial match is refused rather than settled by order, since a guess could
        // send the script down the wrong branch.
        if (holding > 1) {
            run.Fail("choose: " + std::to_string(holding) + " choices hold \"" + c.text + "\"; shown: " +
                     shown.Describe());
            return;
        }
    }
    // Also covers no GUI and no shown choice: the list is then empty, and `pick` equals its size
    // of 0.
    if (pick >= buttons.size()) {
        run.Fail("choose: no choice " + (byNumber ? numfmt::General(c.number) : "\"" + c.text + "\"") +
                 " is shown; shown: " + shown.Describe());
        return;
    }
    // Must come before the click point is asked for, because scrolling moves the buttons. The
    // instance is not null here, as `scrolls` is true only when it was found.
    if (scrolls) TaleonGUI::Instance->ScrollChoiceTo(pick);
    std::string problem;
    const auto point = ClickPointOf(run.session.world(), buttons[pick]->gameObject().Path(), problem);
    if (!point) {
        run.Fail("choose: " + problem);
        return;
    }
    run.ClickAt(*point);
    run.Frames(1);  // the choice is made when the command returns
}

// One entry per command: its name, the function that reads its arguments, and the one that runs
// it. The two functions of an entry share an unwritten agreement on what `text`, `number`,
// `argument` and `point` mean, so change them together. Parsing reports a problem by its return
// value, running by ScriptRun::Fail.
constexpr RunScriptCommand kCommands[] = {
    {"frames",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         std::string problem = OneNumber(args, c, "frames");
         // 2.5 is refused here; the conversion to an integer at run time would otherwise quietly
         // drop the half.
         if (problem.empty() && c.number != std::floor(c.number)) problem = "frames takes a whole number";
         if (problem.empty() && c.number > kMaxScriptFrames)
             problem = "frames takes at most " + std::to_string(kMaxScriptFrames) + " frames";
         return problem;
     },
     [](ScriptRun& run, const ScriptCommand& c) { run.Frames(static_cast<std::int64_t>(c.number)); }},
    {"seconds",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         std::string problem = OneNumber(args, c, "seconds");
         // Limits the time alone, because the step is not known while the script is read; the
         // resulting number of frames is checked by CheckRunScript.
         if (problem.empty() && c.number > kMaxScriptSeconds)
             problem = "seconds takes at most " + std::to_string(kMaxScriptSeconds) + " seconds";
         return problem;
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         // As many frames as cover the time; a step so small that this is
         // past the frame limit was refused with the script (CheckRunScript).
         const double frames = std::ceil(c.number / run.dt - 1e-6);
         // The cap is applied while the value is still a double, since converting one beyond the
         // integer's range is undefined.
         run.Frames(static_cast<std::int64_t>(std::min(frames, static_cast<double>(kMaxScriptFrames))));
     }},
    {"pointer",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         // The count is tested before ReadPoint, which reads both arguments without looking.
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
         // The path is resolved when the command runs, so it is matched against the world as the
         // last frame left it.
         if (auto point = ClickPointOf(run.session.world(), c.text, problem)) run.ClickAt(*point);
         else run.Fail("click-on: " + problem);
     }},
    {"drag",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         // Unlike OneNumber this accepts a negative value, as a slider's range may include one.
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
             run.Fail("drag: " + problem);
             return;
         }
         // The press needs a frame of its own. If the release were set in the same frame, the
         // pointer could not be seen at both places. The release stays in the input after the
         // command, so a command that steps a frame has to follow.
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
         if (!TypeInto(run.session.world(), c.text, *c.argument, problem)) run.Fail("type: " + problem);
     }},
    {"key", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "key"); },
     [](ScriptRun& run, const ScriptCommand& c) { run.input.keysReleased.insert(c.text); }},
    {"wheel",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         // The sign is kept and gives the direction. Notches add up until a frame takes them:
         // `wheel 2` and then `wheel 1` give 3.
         return args.size() == 1 && ParseNumber(args[0], c.number) ? std::string()
                                                                   : std::string("wheel takes one number of notches");
     },
     [](ScriptRun& run, const ScriptCommand& c) { run.input.scrollDelta.y += static_cast<float>(c.number); }},
    {"hold", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "hold"); },
     [](ScriptRun& run, const ScriptCommand& c) { run.input.keysHeld.insert(c.text); }},
    {"release", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "release"); },
     [](ScriptRun& run, const ScriptCommand& c) {
         // Both sets are changed so that the next frame finds the key no longer held and just let
         // go. For a key that was not held this amounts to the same as `key`.
         run.input.keysHeld.erase(c.text);
         run.input.keysReleased.insert(c.text);
     }},
    {"call",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.empty() || args.size() > 2) return std::string("call takes an operation and at most one argument");
         c.text = args[0];
         if (args.size() == 2) c.argument = args[1];
         std::string problem;
         // Its answer is left in `problem`, so an unknown operation or a bad argument is refused
         // while the script is read, not halfway through the run.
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
             // An indent of -1 writes the JSON without line breaks, so a dump takes one line of
             // the output.
             run.out << "state: "
                     << run.session.Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
             return;
         }
         // One object subtree, found active or not.
         const GameObject* o = run.session.world().FindIncludingInactive(c.text);
         if (o == nullptr) {
             // Logged, not passed to Fail: the script goes on, and the error affects the exit code
             // only in a strict run.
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
             // The cast is needed because isalnum is undefined for negative values, which a plain
             // char may hold for bytes outside ASCII.
             return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
         });
         // The name is a word split from the line and so has at least one character for front() to
         // read.
         if (!plain || c.text.front() == '.')
             return std::string("a shot name may hold only letters, digits, '-', '_' and '.', and not begin with '.'");
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         // The callback is optional; without one the command does nothing.
         if (run.shot) run.shot(run.session.world(), c.text);
     }},
    {"advance", &ParseAdvance, &RunAdvance},
    {"choose",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.empty()) return std::string("choose takes the number of a choice or its caption");
         // A whole number is the choice's number (from 1, in `number`), any
         // other text its caption (in `text`).
         const std::string& first = args[0];
         // "2" is a number, while "2 apples", "-1" and "1.5" are captions. `text` stays empty for
         // a number, which is how RunChoose tells the two apart.
         if (args.size() == 1 && std::all_of(first.begin(), first.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
             ParseNumber(first, c.number))
             return std::string();
         c.text = Joined(args);
         return std::string();
     },
     &RunChoose},
    {"expect",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.empty()) return std::string("expect takes the text to find in the line or a caption");
         c.text = Joined(args);
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         // Runs no frame of its own, so it sees the state after the last one. A click or key still
         // waiting in the input has had no effect yet.
         const Shown shown = Shown::Now(run.session.world());
         if (shown.Line().find(c.text) != std::string::npos) return;
         for (const std::string& caption : shown.Captions())
             if (caption.find(c.text) != std::string::npos) return;
         if (VisibleButtonHolds(run.session.world(), c.text)) return;
         run.Fail("expect: \"" + c.text + "\" is not shown; shown: " + shown.Describe());
     }},
    {"expect-var",
     [](const std::vector<std::string>& args, ScriptCommand& c) {
         if (args.size() < 2) return std::string("expect-var takes a variable's name and its value");
         c.text = args[0];
         c.argument = Joined(args, 1);
         return std::string();
     },
     [](ScriptRun& run, const ScriptCommand& c) {
         const TaleonSceneController* ctrl = TaleonSceneController::Instance;
         std::string value;
         // A variable without a value fails with a message of its own, so it is not confused with
         // one that holds an empty text.
         if (ctrl == nullptr || !ctrl->TryGetVariableValue(c.text, value)) {
             run.Fail("expect-var: the variable \"" + c.text + "\" holds no value");
             return;
         }
         // Compared as text, not as numbers: "1" does not match "1.0".
         if (value != *c.argument)
             run.Fail("expect-var: the variable \"" + c.text + "\" holds \"" + value + "\", not \"" + *c.argument +
                      "\"");
     }},
    {"expect-panel", [](const std::vector<std::string>& args, ScriptCommand& c) { return OneName(args, c, "expect-panel"); },
     [](ScriptRun& run, const ScriptCommand& c) {
         const Shown shown = Shown::Now(run.session.world());
         // Tells an unknown name from a panel that is merely hidden, and has to come before the
         // lookup below, which requires the key to exist.
         if (!shown.panels.is_object() || !shown.panels["visible"].contains(c.text)) {
             run.Fail("expect-panel: the GUI has no panel named \"" + c.text + "\"");
             return;
         }
         if (shown.panels["visible"][c.text] != true)
             run.Fail("expect-panel: the panel \"" + c.text + "\" is not shown; shown: " + shown.Describe());
     }},
    {"quit", [](const std::vector<std::string>& args, ScriptCommand&) { return NoArgument(args, "quit"); },
     [](ScriptRun& run, const ScriptCommand&) { run.session.world().RequestQuit(); }},
};

}  // namespace

// Empty for a command that was not matched to an entry of the table.
std::string_view ScriptCommand::name() const { return command != nullptr ? command->name : std::string_view(); }

std::span<const RunScriptCommand> RunScriptCommands() { return kCommands; }

// The input is ended after each step, so what the commands gathered meets the first of these
// frames. With 0 frames nothing is stepped and the input stays as it is for a later command.
void ScriptRun::Frames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames && !session.quitRequested(); ++i) {
        session.Step(dt, input);
        input.EndFrame();
    }
}

// Press and release fall in the same frame. No frame is run here, so the click waits in the input
// until one is.
void ScriptRun::ClickAt(Vector2 point) {
    input.pointer = point;
    input.primaryPressed = true;
    input.primaryReleased = true;
}

// Stops at the first bad line, with `error` in the form file:line: reason. Good commands are
// appended as they are read, so after a failure `commands` still holds those before the bad line.
bool ParseRunScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& commands,
                    std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto words = Words(line);
        // A '#' makes a comment only as the first character of the first word; further along it
        // belongs to the arguments.
        if (words.empty() || words[0][0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptCommand c;
        c.line = number;
        // The stored pointer leads into the static table, so it stays valid however the commands
        // are moved or copied.
        for (const RunScriptCommand& command : kCommands)
            if (command.name == words[0]) c.command = &command;
        if (c.command == nullptr) return fail("unknown command '" + words[0] + "'");
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (std::string problem = c.command->parse(args, c); !problem.empty()) return fail(problem);
        commands.push_back(std::move(c));
    }
    return true;
}

// Separate from parsing because it needs the step: 100 seconds is 400 frames at a step of 0.25,
// but 100000 at 0.001. `frames` needs no check here, as its own limit is applied when it is
// parsed.
bool CheckRunScript(const std::vector<ScriptCommand>& commands, const std::string& fileName, float dt,
                    std::string& error) {
    for (const ScriptCommand& c : commands) {
        if (c.name() != "seconds") continue;
        // The same formula as in the `seconds` command. They have to stay alike, or a script
        // accepted here could be cut short by the cap there.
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

// Returns 0 for success, 1 if the game does not open or a strict run logged errors or warnings, 2
// if a command failed, and 3 if the final flush failed.
int HeadlessRunner::Run(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands,
                        const RunOptions& options) {
    // Every log line goes out in order, with its level.
    size_t errors = 0, warnings = 0;
    // Declared after the counters it refers to and before the session. Locals are destroyed in
    // reverse order, so messages logged while the session closes are still captured and the
    // counters are still there.
    const LogCapture lines([&](LogLevel level, std::string_view message) {
        out_ << Log::Prefix(level) << message << '\n';
        if (level == LogLevel::Error) ++errors;
        if (level == LogLevel::Warning) ++warnings;
    });

    // Saves and settings live in the session's store for the whole run; an
    // orderly end (the script's end, quit, a command that fails) flushes it.
    GameSession session;
    if (!OpenSession(session, game, options.ForSession(), err_)) return 1;
    if (options.opened) options.opened(session.world());
    ScriptRun run{session, out_, options.dt, {}, options.shot};
    for (const ScriptCommand& c : commands) {
        // A quit is an orderly end: the remaining commands are skipped, and the flush and the
        // strict check below still take place.
        if (session.quitRequested()) break;
        c.command->run(run, c);
        if (!run.failure.empty()) {
            // Flushed before the error is written, so that the output leading up to it comes first
            // when both streams go to the same place.
            out_.flush();
            err_ << "error: " << options.scriptName << ":" << c.line << ": " << run.failure << '\n';
            // The result is not looked at: the failed command already decides the exit code.
            session.FlushStore();
            return 2;
        }
    }
    out_.flush();
    // A save or a setting that did not reach the disk fails the run, though
    // the script ran to its end: the log has said what went wrong.
    if (!session.FlushStore()) return 3;
    // Comes after the flush, so problems logged while saving count too, and a strict failure does
    // not keep the saves from being written.
    if (options.strict && errors + warnings > 0) {
        // Gives "1 error", but "0 errors" and "2 errors".
        const auto counted = [](size_t n, const char* word) {
            return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
        };
        err_ << "error: the game logged " << counted(errors, "error") << " and " << counted(warnings, "warning")
             << " (--strict)\n";
        return 1;
    }
    return 0;
}

}  // namespace taleon
