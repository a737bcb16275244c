// The taleon command: run a game headless under a script, check a game
// project.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <iostream>
#include <sstream>

#include "common/languages/LanguageAssets.h"
#include "common/languages/PoFile.h"
#include "content/GameProject.h"
#include "content/ScriptTable.h"
#include "content/Convert.h"
#include "content/GameSchema.h"
#include "content/GuiExport.h"
#include "content/StoryCheck.h"
#include "content/StoryPlaces.h"
#include "content/NewGame.h"
#include "content/StringsExport.h"
#include "content/JsonPlaces.h"
#include "common/loadsave/LoadSaveController.h"
#include "common/loadsave/LoadSaveProvider.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/SavedGame.h"
#include "presenters/common/GameSession.h"
#include "presenters/common/StoryExplorer.h"
#include "content/PoseCheck.h"
#include "engine/story/TaleonAction.h"
#include "presenters/headless/HeadlessRunner.h"
#include "presenters/headless/ScriptTests.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"
#include "content/TextCheck.h"
#include "engine/story/StoryLoops.h"
#include "presenters/players/Players.h"
#include "presenters/sdl/WindowPlayer.h"
#include "presenters/terminal/TerminalPlayer.h"

namespace {

// Exit status of a command that stopped on a failure it could not go past
// (out of memory, a save that did not reach the disk); 1 is a game that
// does not load, 2 a malformed run script.
constexpr int kFailed = 3;

// Reads, parses and checks a run script for frames of `dt` seconds; false
// after printing the problem.
bool ReadScript(const std::string& scriptPath, float dt, std::vector<taleon::ScriptCommand>& commands) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        std::cerr << "error: " << scriptPath << ": cannot read the run script\n";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // Parsing runs first and the check only sees commands that parsed. Both steps report through
    // the same `error`, so at most one message is printed. Only the check needs `dt`, as the
    // parser works from the text alone.
    if (!taleon::ParseRunScript(text.str(), scriptPath, commands, error) ||
        !taleon::CheckRunScript(commands, scriptPath, dt, error)) {
        std::cerr << "error: " << error << '\n';
        return false;
    }
    return true;
}

// The options shared by run, render and play. An empty `store` stands for "--store not given" and
// leaves `options.store` as it was constructed, so the choice of the default file is not made
// here.
taleon::RunOptions MakeRunOptions(float dt, const std::string& store, std::uint32_t seed) {
    taleon::RunOptions options;
    options.dt = dt;
    if (!store.empty()) options.store = store;
    options.seed = seed;
    options.endsProcess = true;
    return options;
}

// A script that cannot be read, parsed or checked ends the command with 2 before a runner exists,
// so nothing of the game has started by then. After that the exit status is whatever the runner
// returns. `scriptPath` is also passed on as `scriptName`, beside the parsed commands.
int RunCommand(const std::string& game, const std::string& scriptPath, float dt, const std::string& store,
               std::uint32_t seed, bool strict) {
    std::vector<taleon::ScriptCommand> commands;
    if (!ReadScript(scriptPath, dt, commands)) return 2;
    taleon::HeadlessRunner runner(std::cout, std::cerr);
    taleon::RunOptions options = MakeRunOptions(dt, store, seed);
    options.strict = strict;
    options.scriptName = scriptPath;
    return runner.Run(game, commands, options);
}

// The players module (window, terminal, PNG frames), loaded beside this
// program the first time a command needs it; nullptr, with `why` it cannot
// be loaded, when it cannot.
const taleon::Players* LoadPlayers(std::string& why) {
    // Both statics are set up on the first call and kept, so the module is looked for once per
    // process and a failure is remembered just like a success. `reason` must be declared before
    // `players`, because the lambda that initialises `players` writes to it.
    static std::string reason;
    static const taleon::Players* const players = []() -> const taleon::Players* {
        std::error_code ec;
        // On Linux this link names the running executable, so the module is found beside the
        // program whatever the current directory or PATH. If the link cannot be read, the
        // directory part is empty and dlopen gets the module's name alone.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path module = (ec ? std::filesystem::path() : self.parent_path()) / taleon::kPlayersModule;
        // RTLD_NOW resolves every symbol at once, so a module that does not fit fails here with a
        // reason and not in the middle of a game. RTLD_LOCAL keeps its symbols from serving
        // libraries loaded later. The handle is not closed, so the module's code stays mapped
        // until the process ends.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        // dlerror gives the text of the latest failure and clears it, so it is read straight after
        // the call that failed: once for dlopen, once for dlsym. This inner `why` is a separate
        // variable from the function's parameter.
        const char* why = nullptr;
        if (handle == nullptr) why = dlerror();
        using Entry = const taleon::Players* (*)();
        const auto entry = handle != nullptr ? reinterpret_cast<Entry>(dlsym(handle, taleon::kPlayersEntry)) : nullptr;
        if (handle != nullptr && entry == nullptr) why = dlerror();
        if (entry == nullptr) {
            // dlerror may return null, and building a string from null is not allowed, so the
            // module's path stands in as the reason.
            reason = why ? why : module.string();
            return nullptr;
        }
        return entry();
    }();
    // The reason is copied out on each call, not only on the first, so a later caller also learns
    // why the load failed.
    why = reason;
    return players;
}

// As above, saying why it cannot be loaded as an error.
const taleon::Players* LoadPlayers() {
    // This overload takes no argument and prints the error itself, for commands that cannot go on
    // without the players. CheckCommand uses the other one, since there a missing module is just
    // one more line of the report.
    std::string why;
    const taleon::Players* players = LoadPlayers(why);
    if (players == nullptr) std::cerr << "error: cannot load the window, terminal and picture players: " << why << '\n';
    return players;
}

// The script is read before the module is loaded, so a malformed script gives 2 even on a machine
// where the players cannot be loaded, which gives 1. The module draws and writes the pictures, and
// its return value becomes the exit status.
int RenderCommand(const std::string& game, const std::string& scriptPath, const std::string& outDir, float dt,
                  const std::string& store, std::uint32_t seed) {
    std::vector<taleon::ScriptCommand> commands;
    if (!ReadScript(scriptPath, dt, commands)) return 2;
    const taleon::Players* players = LoadPlayers();
    if (players == nullptr) return 1;
    taleon::RunOptions options = MakeRunOptions(dt, store, seed);
    options.scriptName = scriptPath;
    return players->renderShots(game, commands, options, outDir, std::cout, std::cerr);
}

// Picks the player. With --window the window is tried without asking whether there is one; with
// --terminal it is skipped; with neither, `windowAvailable()` decides. The command line refuses
// both flags together, so the two are not true at once here.
int PlayCommand(const std::string& game, bool window, bool terminal, const std::string& store, std::uint32_t seed) {
    // play has no --dt option, so its step is fixed at a sixtieth of a second, the same value run
    // and render start from.
    const taleon::RunOptions options = MakeRunOptions(1.0f / 60.0f, store, seed);
    const taleon::Players* players = LoadPlayers();
    if (players == nullptr) return 1;
    if (window || (!terminal && players->windowAvailable())) {
        taleon::WindowOptions w;
        w.run = options;
        // kNoWindow is an internal signal and not an exit status. When a window was asked for it
        // becomes 1, and any other status is returned as it is. Only kNoWindow without --window
        // goes on to the terminal below.
        const int status = players->playInWindow(game, w, std::cerr);
        // Without a window (and none was asked for) the terminal is next.
        if (status != taleon::kNoWindow || window) return status == taleon::kNoWindow ? 1 : status;
        std::cerr << "note: playing in the terminal instead\n";
    }
    return players->playInTerminal(game, options, std::cerr);
}

// One line of the check's report: a problem of the load or of the checks
// after it, a text problem, or a language file that does not read.
struct CheckLine {
    // Errors fail the check, warnings fail it only with --strict, and Info lines (the notes) are
    // counted but have no part in the verdict.
    enum class Severity { Error, Warning, Info };
    Severity severity = Severity::Error;
    // Empty when the problem names no file, as for the language files; the JSON report then has
    // null here.
    std::string file;
    // Holds a line and column, or a path inside game.json. A line of 0 means no line is known, and
    // CheckCommand then tries to work one out from the path.
    taleon::ProblemPlace place;
    std::string text;          // as printed after the severity
    std::string message;       // the problem alone
    nlohmann::json more;       // the text problems' own fields
};

// The views point at string literals, so they stay valid after the call. The return after the
// switch covers a value outside the enumeration.
std::string_view SeverityName(CheckLine::Severity s) {
    switch (s) {
        case CheckLine::Severity::Error: return "error";
        case CheckLine::Severity::Warning: return "warning";
        case CheckLine::Severity::Info: return "info";
    }
    return "error";
}

// "file:line:column: " of the action of a text problem in a script game;
// nothing in a JSON game (the problem names its scene and action).
std::string TextPlace(const taleon::StoryPlaces& places, const taleon::TextProblem& p) {
    const auto place = places.ActionPlace(static_cast<size_t>(p.sceneIndex), static_cast<size_t>(p.actionIndex));
    // An action without a known place, or one whose file index is past the end of `files`, gives
    // an empty prefix, so the caller can put the result in front of any message unconditionally.
    if (!place || place->file >= places.files.size()) return {};
    return places.files[place->file] + ":" + std::to_string(place->line) + ":" + std::to_string(place->column) + ": ";
}

// Loads the game without running it and lists what is wrong; then lays out
// every dialogue line and button caption in every language it ships (text
// problems are warnings). Errors fail it, and with `strict` warnings too
// (notes never do). With `json`, one JSON document with every problem.
int CheckCommand(const std::string& game, bool json, bool strict, std::optional<int32_t> maxPages) {
    taleon::World world;
    std::vector<taleon::LoadProblem> problems;
    taleon::LoadOptions options;
    options.reportUnknownFields = true;
    std::unique_ptr<taleon::TaleonDataAsset> story;
    taleon::StoryPlaces places;
    // The loader receives a pointer to `places`, and the checks further down use it to turn scene
    // and action indexes into places. It therefore has to be set before LoadStory and stay alive
    // for the whole function.
    options.placesOut = &places;
    bool ok = taleon::GameProject::LoadStory(game, world, problems, story, options);
    // From here the two flags part. `ok` drops when a later check finds an error, while `loaded`
    // keeps the result of the load alone and decides whether the texts can be laid out.
    const bool loaded = ok;
    if (ok) {
        // What loads but would never end once started.
        if (story)
            for (const auto& loop : taleon::FindLoopsWithoutWait(*story))
                problems.push_back(places.Action(
                    loop.sceneIdx, loop.actionIdx, "these actions loop without a wait: " + loop.description, true, {},
                    " (" + std::string(story->scenes[loop.sceneIdx]->actions[loop.actionIdx]->TypeName()) + ")"));
        // These cycles are searched for in the world's objects and not in the story, so this runs
        // even when `story` is null, unlike the story checks around it.
        for (const auto& cycle : taleon::FindSendCycles(world))
            problems.push_back({"game.json", "objects", "script operations send to each other in a cycle: " + cycle,
                                true});
        // The pixels of every image: a damaged one would only be a warning
        // once it is shown. They are decoded by the players' decoder.
        if (taleon::AssetStore* assets = taleon::GameProject::Assets()) {
            std::string why;
            // The variant that hands back the reason is used so that a missing module does not
            // stop the check: the rest still runs, and the report says that the images were not
            // decoded and why.
            if (const taleon::Players* players = LoadPlayers(why)) {
                // The decoder has to be installed before CheckImageFiles, which needs it to decode
                // the pixels. It comes from the players module, which stays loaded, so the store
                // can keep using it after this block.
                assets->SetImageDecoder(players->imageDecoder());
                for (std::string& problem : assets->CheckImageFiles())
                    problems.push_back({"game.json", "", std::move(problem)});
            } else {
                problems.push_back({"game.json", "", "the images were not decoded: " + why, true});
            }
        }
        // This check and the two after it append to the same `problems` list, so the pass that
        // works out `ok` has to stay behind them.
        if (story) taleon::CheckPoses(*story, places, problems);
        // What the story would only log when it reaches it; these are errors.
        if (story) taleon::CheckStory(*story, places, problems);
        // Every name a jump, a read or a widget uses.
        if (story) taleon::CheckStoryNames(*story, world, places, problems);
        // One entry that is not marked as a warning is enough to make `ok` false, and a later
        // warning cannot raise it again. The test looks at `warning` alone, so a note must carry
        // that mark as well to leave `ok` true.
        for (const auto& p : problems) ok = ok && p.warning;
    }
    // The texts of a story that loaded are checked also when a check after
    // the load found errors (a broken jump): they are problems of their own.
    std::vector<taleon::TextProblem> texts;
    if (loaded && story) {
        taleon::TextCheckOptions textOptions;
        // Stays empty when --max-pages was not given, so the text check can tell "no limit asked
        // for" from a number.
        textOptions.maxPages = maxPages;
        texts = taleon::CheckTexts(game, world, *story, textOptions);
    }
    size_t errors = 0, warnings = 0, notes = 0;
    std::vector<CheckLine> lines;
    using Severity = CheckLine::Severity;
    for (const auto& p : problems) {
        // Such an entry stands for several problems, so its own counts are added and not 1. With
        // moreErrors 12 and moreWarnings 3 the totals grow by 12 and 3 while the list grows by one
        // line, so the totals can be larger than the number of lines listed.
        if (p.moreErrors + p.moreWarnings > 0) {  // the count of the problems left unlisted
            errors += p.moreErrors;
            warnings += p.moreWarnings;
        } else {
            (p.info ? notes : p.warning ? warnings : errors) += 1;
        }
        // `info` is tested before `warning`, in the same order as in the count above, so a problem
        // marked as both is a note in the list and in the totals. The last field is null because
        // only text problems have extra fields.
        lines.push_back({p.info ? Severity::Info : p.warning ? Severity::Warning : Severity::Error, p.file,
                         p.location, p.ToString(), p.message, nullptr});
    }
    for (const auto& p : texts) {
        // Text problems are counted but leave `ok` alone, so they fail the check only through
        // --strict.
        ++warnings;
        // The action's place (a script's line, or its path in game.json), for an editor to go to.
        const taleon::LoadProblem at =
            places.Action(static_cast<size_t>(p.sceneIndex), static_cast<size_t>(p.actionIndex), {}, true);
        // The printed text gets the "file:line:column: " prefix, while `message` stays without it,
        // since the JSON report gives the place in fields of its own.
        lines.push_back({Severity::Warning, at.file, at.location, TextPlace(places, p) + p.ToString(), p.message,
                         nlohmann::json{{"kind", taleon::TextProblem::KindName(p.kind)},
                                        {"scene", p.scene},
                                        {"sceneIndex", p.sceneIndex},
                                        {"action", p.actionIndex},
                                        {"language", p.language},
                                        {"stringId", p.stringId}}});
    }
    // The language files a run reads when the player picks a language.
    for (const auto& problem : taleon::CheckLanguageFiles(game)) {
        // `ok` is cleared by hand because the pass that derives it from `problems` has already
        // run, and these go straight into `lines`. They come as plain strings, so text and message
        // are the same and the file and place stay empty.
        ++errors;
        ok = false;
        lines.push_back({Severity::Error, "", {}, problem, problem, nullptr});
    }
    // With two warnings and no errors the check passes normally and fails under --strict. Notes
    // are left out of the test altogether.
    const bool passed = ok && !(strict && warnings > 0);
    if (json) {
        // Places in game.json as lines and columns, where the text has them.
        std::vector<std::string> paths;
        // Collects only the lines that have a path in game.json but no line number. The loop that
        // writes the list repeats this exact condition, and the two must stay the same, because
        // the results are matched by position only.
        for (const CheckLine& l : lines)
            if (l.file == "game.json" && l.place.line == 0 && !l.place.path.empty()) paths.push_back(l.place.path);
        std::vector<std::optional<taleon::JsonTextPlace>> found;
        // game.json is read again only when there is something to locate in it, and all paths are
        // looked up in one call.
        if (!paths.empty()) {
            std::ifstream in(std::filesystem::path(game) / "game.json", std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            found = taleon::LocateJsonPaths(text.str(), paths);
        }
        // ordered_json keeps the keys in the order they are set, so each problem reads severity,
        // file, line and so on, where the plain json type would sort them by name.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        // Counts the looked-up places used so far. If the first and third lines needed a lookup,
        // found[0] belongs to the first and found[1] to the third, and the second line leaves `k`
        // where it is.
        size_t k = 0;
        for (const CheckLine& l : lines) {
            nlohmann::ordered_json j;
            j["severity"] = SeverityName(l.severity);
            j["file"] = l.file.empty() ? nullptr : nlohmann::ordered_json(l.file);
            int64_t line = l.place.line, column = l.place.column;
            if (l.file == "game.json" && l.place.line == 0 && !l.place.path.empty()) {
                // `k` moves on even when the path was not found, so the later results stay in
                // step. In that case the line remains 0 and is written as null.
                if (const auto& at = found[k++]) {
                    line = static_cast<int64_t>(at->line);
                    column = static_cast<int64_t>(at->column);
                }
            }
            j["line"] = line > 0 ? nlohmann::ordered_json(line) : nullptr;
            // The test is on `line` and not on `column`, so both are numbers or both are null.
            j["column"] = line > 0 ? nlohmann::ordered_json(column) : nullptr;
            j["path"] = l.place.path.empty() ? nullptr : nlohmann::ordered_json(l.place.path);
            j["message"] = l.message;
            // Adds the text problems' own fields (kind, scene, language and the others) beside the
            // common ones. None of their names matches a key set above, so nothing is overwritten;
            // a new field has to keep to that.
            if (l.more.is_object())
                for (const auto& [key, value] : l.more.items()) j[key] = value;
            list.push_back(std::move(j));
        }
        nlohmann::ordered_json doc;
        doc["game"] = game;
        doc["ok"] = passed;
        doc["errors"] = errors;
        doc["warnings"] = warnings;
        doc["notes"] = notes;
        doc["problems"] = std::move(list);
        // Bytes that are not UTF-8 (in a name the game gives) are written as U+FFFD.
        std::cout << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        // Returning here keeps the plain lines and the summary off standard output, which then
        // holds a single JSON document for a tool to parse.
        return passed ? 0 : 1;
    }
    for (const CheckLine& l : lines) std::cout << SeverityName(l.severity) << ": " << l.text << '\n';
    // Gives "1 error", but "0 errors" and "2 errors".
    const auto counted = [](size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    const std::string noted = notes > 0 ? ", " + counted(notes, "note") : std::string();
    // One of three closing lines. For a game "g" they look like "g: 2 errors", "g: 1 warning
    // (--strict)" and "g: ok (0 warnings, 1 note)". The first gives the errors alone, and the
    // notes are named only when there are some.
    if (!ok) std::cout << game << ": " << counted(errors, "error") << '\n';
    else if (!passed) std::cout << game << ": " << counted(warnings, "warning") << " (--strict)" << noted << '\n';
    else std::cout << game << ": ok (" << counted(warnings, "warning") << noted << ")\n";
    return passed ? 0 : 1;
}

// Runs this program with `args` and gives its exit status and what it
// printed on both outputs, in order (as a shell's 2>&1 would).
taleon::ScriptRunResult RunSelf(const std::vector<std::string>& args) {
    taleon::ScriptRunResult result;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    int pipeEnds[2];
    // The pipe is made only when the program's own path could be read, so this early return has no
    // pipe ends to close. The caller gets the message as the output of the run.
    if (ec || pipe(pipeEnds) != 0) {
        result.output = "error: cannot start taleon for the test\n";
        return result;
    }
    // `argv` owns the strings and `cargs` only points into them, so all arguments are added before
    // the first pointer is taken: growing the vector afterwards could move the strings. execv
    // needs the null pointer that is put at the end.
    std::vector<std::string> argv{self.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    // Pushes out what has been printed so far, so it is visible while the child runs, and the
    // child does not start with a copy of unwritten text in its buffer.
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        // Both outputs become the same pipe end, which is what keeps their text in the order it
        // was written. The two original descriptors are then closed, as descriptors 1 and 2 are
        // all the new program needs.
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(cargs[0], cargs.data());
        // Reached only when execv failed. 127 is the status a shell gives for a command it cannot
        // find. _exit leaves without running the exit handlers and stream flushes copied from the
        // parent.
        _exit(127);
    }
    // The parent has to give up its own write end, or the read loop below would wait forever: a
    // pipe reports its end only once every write end is closed.
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        result.output = "error: cannot start taleon for the test\n";
        return result;
    }
    char buffer[4096];
    // Reads until the pipe's end (0), and only then is the child waited for. The other order could
    // hang, since a child that fills the pipe blocks until someone reads. A read interrupted by a
    // signal is tried again, and any other error ends the loop with the output so far.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Collects the child, so that no zombie process is left behind, and tries again when a signal
    // interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its status, 0 to 255. A child ended by a signal gives -1, which no
    // normal exit can produce, so a crash is not mistaken for an expected status.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Plays the game's test scripts, each as `taleon run` plays it, and
// compares what each prints with its recorded output.
int TestCommand(const std::string& game, const std::vector<std::string>& scripts, bool update) {
    std::vector<std::vector<taleon::ScriptTest>> groups;
    std::string error;
    // A failure to collect the tests, like finding none at all, returns 2 before any script is
    // run.
    if (!taleon::CollectScriptTests(game, scripts, groups, error)) {
        std::cerr << "error: " << error << '\n';
        return 2;
    }
    if (groups.empty()) {
        std::cerr << "error: " << game << ": no test scripts (*.script in tests/ or beside game.json)\n";
        return 2;
    }
    return taleon::RunScriptTests(
        groups,
        [&](const std::filesystem::path& script, const std::filesystem::path& store) {
            // Each test is a process of its own with a store path given to it, so tests share no
            // memory and do not use the player's default store. No --dt or --seed is passed, so
            // recorded outputs depend on run's defaults: a sixtieth of a second and seed 0.
            return RunSelf({"run", game, "--script", script.string(), "--store", store.string()});
        },
        update, std::cout);
}

// Walks every path of the story (StoryExplorer.h) and prints what it found.
// Saves the story makes on the way stay in memory: the player's store is
// never opened. A progress line goes to standard error on long walks.
int ExploreCommand(const std::string& game, bool json, size_t maxStates, std::optional<int32_t> depth,
                   std::uint32_t seed, int32_t randomTries) {
    taleon::GameSession session;
    taleon::SessionOptions options;
    options.keepInstalledStore = true;
    options.seed = seed;
    options.endsProcess = true;
    if (!taleon::OpenSession(session, game, options, std::cerr)) return 1;
    taleon::ExploreOptions explore;
    // The seed goes both to the session and to the walk, so the two start from the same number.
    explore.seed = seed;
    explore.maxStates = maxStates;
    explore.depth = depth;
    explore.randomTries = randomTries;
    // The steady clock does not jump when the system time is changed. Starting `shown` at `start`
    // means that a walk of less than a second prints no progress at all.
    const auto start = std::chrono::steady_clock::now();
    auto shown = start;
    bool progressShown = false;
    // May be called very often, and all but one call a second return at once. The "\r" goes back
    // to the start of the line so that each report overwrites the last, and the flush is needed
    // because no newline follows.
    explore.progress = [&](size_t states, size_t pending) {
        const auto now = std::chrono::steady_clock::now();
        if (now - shown < std::chrono::seconds(1)) return;
        shown = now;
        progressShown = true;
        std::cerr << "\rexplore: " << states << " states, " << pending << " options to take" << std::flush;
    };
    const taleon::ExploreReport report = taleon::ExploreStory(session, explore);
    // Ends the progress line, which has no newline of its own, so that the next message starts on
    // a fresh line.
    if (progressShown) std::cerr << '\n';
    if (!report.started) {
        std::cerr << "error: " << game << ": " << report.why << '\n';
        return 1;
    }
    taleon::WriteExploreReport(report, std::cout, json);
    // The status says that the walk was made, not what it found: dead ends or unreached scenes in
    // the report still give 0.
    return 0;
}

int ExportCommand(const std::string& game, std::string pot, const std::string& lang) {
    // The default name depends on the language: without one it is GAME/strings.pot, and with "fr"
    // it is GAME/fr.po. A path given with -o is used as it is.
    if (pot.empty()) pot = (std::filesystem::path(game) / (lang.empty() ? "strings.pot" : lang + ".po")).string();
    taleon::StringsExportResult result;
    std::string error;
    if (!taleon::ExportStrings(game, pot, result, error,
                               lang.empty() ? std::nullopt : std::optional<std::string>(lang))) {
        std::cerr << "error: " << error << '\n';
        return 1;
    }
    // One entry a text: a speaker's name is one text however many lines
    // she says.
    std::set<std::pair<int32_t, std::string>> entries;
    // The set drops repeats of the same id and key. Four uses of two texts give 2 entries against
    // 4 strings, printed as "wrote 2 texts to ... (used in 4 places)".
    for (const auto& s : result.strings) entries.emplace(s.id, s.key);
    std::cout << "wrote " << entries.size() << " texts to " << pot;
    if (entries.size() != result.strings.size()) std::cout << " (used in " << result.strings.size() << " places)";
    if (result.idsAssigned > 0) std::cout << " (" << result.idsAssigned << " new string ids written to game.json)";
    std::cout << '\n';
    // Translations of edited texts: kept, and offered again (fuzzy) in the
    // language's .po.
    for (const auto& [language, stale] : result.stale)
        for (const auto& s : stale) {
            std::cout << language << ": the translation of \"" << s.translation.source << "\" (key:" << s.translation.key
                      << ") is stale: ";
            // An empty `nowKey` means that no current text took the place of the translated one.
            // Otherwise the new text and its key are shown, so the translator can find the entry.
            if (s.nowKey.empty()) std::cout << "its text is no longer in the game (obsolete in its .po)\n";
            else std::cout << "its text is now \"" << s.nowText << "\" (key:" << s.nowKey << "; fuzzy in its .po)\n";
        }
    return 0;
}

int ImportCommand(const std::string& game, const std::string& language, const std::string& po) {
    std::string error;
    std::vector<std::string> gone;
    if (!taleon::ImportStrings(game, language, po, gone, error)) {
        std::cerr << "error: " << error << '\n';
        return 1;
    }
    std::cout << "imported " << po << " as the language " << language << '\n';
    // Translations without a text in the game are reported but are not a failure: the import has
    // been made by then, and the command still returns 0.
    if (!gone.empty()) {
        std::cout << po << ": " << gone.size() << " translated text" << (gone.size() == 1 ? " is" : "s are")
                  << " no longer in the game (kept in the language's strings):";
        for (const std::string& id : gone) std::cout << ' ' << id;
        std::cout << '\n';
    }
    return 0;
}

// The last resort for an exception that cannot be caught where it is (one
// thrown while another unwinds, from a destructor that frees a store or a
// world on the way out): an error line instead of an abort. It allocates
// nothing, since running out of memory is the likely cause.
[[noreturn]] void OnTerminate() {
    // std::_Exit below does not flush streams, so output still in the buffer would be lost without
    // this. It also puts that output ahead of the error line.
    std::cout.flush();
    const char* message = "error: the command stopped on an unexpected failure\n";
    // The pointer is null when terminate was called without an active exception, and the general
    // message then stands. Otherwise the exception is thrown again here, as that is how its type
    // can be told. The catch-all keeps it from leaving the handler.
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            message = "error: out of memory\n";
        } catch (...) {
        }
    }
    // Writes to the descriptor directly, with no stream in between. The result is kept only to
    // satisfy the compiler, as nothing is left to report a failed write to.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, std::strlen(message));
    // Ends the process without running static destructors or exit handlers, which might throw
    // again.
    std::_Exit(kFailed);
}

int GuiExportCommand(const std::string& game) {
    std::string error;
    if (!taleon::ExportDefaultGui(game, error)) {
        std::cerr << "error: " << error << '\n';
        return 1;
    }
    std::cout << "copied the default GUI into " << (std::filesystem::path(game) / "game.json").string()
              << " (the object \"GUI\")\n";
    return 0;
}

int SchemaCommand(const std::string& output) {
    const std::string text = taleon::GameSchemaText();
    if (output.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream out(output, std::ios::binary);
    out << text;
    // The file is closed before the stream is tested, because buffered text may reach the disk
    // only now, and a full disk would show up here. The one test also covers a file that could not
    // be opened, since the stream stays failed.
    out.close();
    if (!out) {
        std::cerr << "error: " << output << ": cannot write the schema\n";
        return 1;
    }
    return 0;
}

// Lists the save slots of a game's store, or prints one decoded as JSON.
int SavesCommand(const std::string& game, const std::string& store, std::optional<int32_t> show) {
    // Lives to the end of the function, so it covers opening the session as well as reading the
    // slots.
    taleon::LogCapture quiet;  // the game's own start-up lines are not part of the listing
    // Listing makes nothing: a store file that is not there holds no saved
    // game, and the game plays on a store in memory instead of one made
    // there (with its folders).
    std::string noPath;
    const std::optional<std::filesystem::path> path =
        store.empty() ? taleon::PreferenceStore::DefaultPath(taleon::GameProject::GameId(game), noPath)
                      : std::optional<std::filesystem::path>(store);
    // The order of these declarations matters, as locals are destroyed in reverse: the session
    // declared below goes first, then the scoped installation of the store, and last the store
    // itself, which is thus still alive while it is installed.
    taleon::PreferenceStore inMemory;
    std::optional<taleon::ScopedPreferenceStore> useInMemory;
    taleon::SessionOptions options;
    std::error_code ec;
    // `exists` runs first and sets `ec` when the lookup itself fails, for example for lack of
    // permission. Only a file known to be absent leads to the store in memory. After a failed
    // lookup the session opens the store as usual and can report the problem.
    if (path && !std::filesystem::exists(*path, ec) && !ec) {
        useInMemory.emplace(inMemory);
        options.keepInstalledStore = true;
    } else if (!store.empty()) {
        // Set only for a path given by the user. For the default file the option is left alone and
        // the session uses its own default.
        options.store = store;
    }
    taleon::GameSession session;
    // A store problem and the load problems are reported separately. Warnings among the latter are
    // left out, since they are not why the open failed.
    if (!session.Open(game, options)) {
        if (!session.storeError().empty()) std::cerr << "error: " << session.storeError() << '\n';
        for (const auto& p : session.problems())
            if (!p.warning) std::cerr << "error: " << p.ToString() << '\n';
        return 1;
    }
    // Read after the session is open. It may be null, and it is passed on to SlotToJson as it is.
    const taleon::TaleonDataAsset* story =
        taleon::TaleonGameGlobal::Instance != nullptr ? taleon::TaleonGameGlobal::Instance->asset() : nullptr;
    taleon::LoadSave_PlayerPrefs provider;
    if (show) {
        // A slot counts as used when its date key exists. The listing below goes by the same sign
        // when it looks for keys ending in ".savedate".
        if (!provider.HasKey(taleon::LoadSaveController::SlotDateKey(*show))) {
            std::cerr << "error: slot " << *show << " holds no saved game\n";
            return 1;
        }
        std::cout << taleon::savedgame::SlotToJson(provider, *show, story).dump(2) << '\n';
        return 0;
    }
    std::vector<int32_t> slots;
    const std::string suffix = ".savedate";
    // The slot number is what stands before the suffix: "3.savedate" has 10 characters and the
    // suffix 9, which leaves "3" and so slot 3. The size test skips a key that is the suffix
    // alone, and a key whose front part is not a number is ignored.
    for (const std::string& key : taleon::PreferenceStore::Current().Keys())
        if (key.size() > suffix.size() && key.ends_with(suffix))
            if (auto n = taleon::numfmt::ParseInt32(std::string_view(key).substr(0, key.size() - suffix.size())))
                slots.push_back(*n);
    // Sorted as numbers, so slot 10 comes after slot 2, whatever order the store gives its keys
    // in.
    std::sort(slots.begin(), slots.end());
    if (slots.empty()) std::cout << "no saved games\n";
    for (int32_t slot : slots) {
        const auto j = taleon::savedgame::SlotToJson(provider, slot, story);
        // A reference into `j`, valid for this turn of the loop. Of the fields printed, the scene
        // and action numbers and the date are taken as present, while the names, label, story and
        // relocation are tested first. A value of another type makes `get` throw, and main then
        // reports the failure and returns kFailed.
        const auto& at = j["resume"];
        std::cout << "slot " << slot << "  " << j["date"].get<std::string>() << "  scene " << at["scene"].get<int>();
        if (at.contains("sceneName")) std::cout << " \"" << at["sceneName"].get<std::string>() << '"';
        std::cout << ", action " << at["action"].get<int>();
        if (at.contains("label")) std::cout << " \"" << at["label"].get<std::string>() << '"';
        std::cout << "  " << (j.contains("story") ? j["story"].get<std::string>() : std::string("no story")) << '\n';
        if (j.contains("relocation")) std::cout << "  " << j["relocation"].get<std::string>() << '\n';
    }
    return 0;
}

int ConvertCommand(const std::string& game, const std::string& to, const std::string& out, bool force) {
    // Any value other than "json" means scripts. That is enough because the command line accepts
    // only "script" and "json".
    const taleon::StoryFormat format = to == "json" ? taleon::StoryFormat::Json : taleon::StoryFormat::Script;
    taleon::ConvertResult result;
    std::vector<std::string> problems;
    const bool ok = taleon::ConvertGame(game, format, out, force, result, problems);
    // Printed before `ok` is looked at, so the messages appear whether or not the conversion went
    // through.
    for (const std::string& p : problems) std::cerr << "error: " << p << '\n';
    if (!ok) return 1;
    std::cout << "wrote " << out << ": the story as ";
    if (format == taleon::StoryFormat::Json) {
        std::cout << "game.json's \"story\"";
    } else {
        // The first entry of `storyFiles` is not counted or listed as a script, so three entries
        // print "2 story scripts (b, c)" and two print "1 story script (b)". With a single entry
        // the count is 0 and the brackets are left out.
        std::cout << result.storyFiles.size() - 1 << " story script" << (result.storyFiles.size() == 2 ? "" : "s");
        for (size_t i = 1; i < result.storyFiles.size(); ++i) std::cout << (i == 1 ? " (" : ", ") << result.storyFiles[i];
        std::cout << (result.storyFiles.size() > 1 ? ")" : "");
    }
    std::cout << ", and " << result.filesCopied << " other file" << (result.filesCopied == 1 ? "" : "s")
              << " of the game copied\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before anything else, so it also covers failures while the options are set up and
    // parsed, which happens outside the try block below.
    std::set_terminate(OnTerminate);
    CLI::App app{"taleon: plays visual-novel games. A game is a folder: its story in story scripts\n"
                 "(story/*.tale), its stage in game.json, its pictures and sounds beside them"};
    // The two literals are joined at compile time, so TALEON_VERSION has to be defined as a quoted
    // string.
    app.set_version_flag("--version", "taleon " TALEON_VERSION);
    // Exactly one subcommand must be given, so just one of the top-level subcommands can be set in
    // the chain of tests after parsing.
    app.require_subcommand(1);

    // The options are bound to these variables by reference, and parsing writes into them, so they
    // have to live in main and not in an inner block. Each subcommand has its own set, so one
    // command's defaults cannot change another's.
    std::string game, script;
    float dt = 1.0f / 60.0f;
    CLI::App* run = app.add_subcommand("run", "Play a game headless under a script of input commands");
    run->add_option("game", game, "Game folder (holding game.json and story/*.tale)")->required()->check(CLI::ExistingDirectory);
    run->add_option("--script", script, "Run script: one command a line (frames, seconds, click, call, dump, ...)")
        ->required();
    // The check refuses zero and negative steps. `capture_default_str` takes the variable's value
    // at this moment for the help text, so the default has to be assigned before this line.
    run->add_option("--dt", dt, "Seconds per frame")->check(CLI::PositiveNumber)->capture_default_str();
    std::uint32_t seed = 0;
    run->add_option("--seed", seed, "Seed of the story's random numbers (runs with the same seed repeat)")
        ->capture_default_str();
    bool runStrict = false;
    run->add_flag("--strict", runStrict, "Fail (exit status 1) when the game logs an error or a warning");
    std::string store;
    run->add_option("--store", store,
                    "Preference store file (saves and settings); default: the game's file under "
                    "$XDG_DATA_HOME or ~/.local/share");

    std::string renderGame, renderScript, outDir;
    float renderDt = 1.0f / 60.0f;
    std::uint32_t renderSeed = 0;
    std::string renderStore;
    CLI::App* render = app.add_subcommand(
        "render", "Play a game headless under a run script and write a PNG of the frame at each 'shot NAME'");
    render->add_option("game", renderGame, "Game folder (holding game.json and story/*.tale)")->required()->check(CLI::ExistingDirectory);
    render->add_option("--script", renderScript, "Run script, as for run, with 'shot NAME' lines")->required();
    render->add_option("--out", outDir, "Folder for the pictures (NAME.png); made when missing")->required();
    render->add_option("--dt", renderDt, "Seconds per frame")->check(CLI::PositiveNumber)->capture_default_str();
    render->add_option("--seed", renderSeed, "Seed of the story's random numbers")->capture_default_str();
    render->add_option("--store", renderStore, "Preference store file (saves and settings)");

    std::string playGame, playStore;
    std::uint32_t playSeed = 0;
    bool playWindow = false, playTerminal = false;
    CLI::App* play = app.add_subcommand(
        "play", "Play a game: in a window when there is a display, else in the terminal");
    play->add_option("game", playGame, "Game folder (holding game.json and story/*.tale)")->required()->check(CLI::ExistingDirectory);
    auto* windowFlag = play->add_flag("--window", playWindow, "Play in a window (SDL2)");
    // Giving both flags is refused while parsing, which is why PlayCommand does not handle that
    // case.
    play->add_flag("--terminal", playTerminal, "Play in the terminal (text art)")->excludes(windowFlag);
    play->add_option("--store", playStore, "Preference store file (saves and settings)");
    play->add_option("--seed", playSeed, "Seed of the story's random numbers")->capture_default_str();
    play->footer(
        "Keys: a click, space, Enter or keypad Enter shows a line being typed whole, then the next line; Ctrl held\n"
        "skips lines read before, Tab turns skipping on or off (with buttons on screen: the next button); the wheel\n"
        "or Page Up steps back a line (up to 200), wheel down or Page Down forward again; Esc or a right click opens\n"
        "or closes the game menu; H or a middle click hides the interface; F11 or Alt+Enter: full screen; F5 or Q\n"
        "quick saves, F9 or L quick loads; 1-9 press a choice; the arrows and Tab move between buttons (and the\n"
        "stage's hotspots), Enter presses; V reads the game aloud (each new line with its speaker, and the button under\n"
        "the pointer) in the game's language where espeak-ng has a voice, V again stops it.\n"
        "Keys in the terminal: 1-9 the story's choices (also hotspots and clickable objects), 0 or Esc Back, a letter\n"
        "each other button, left and right step a slider chosen by its letter, s save, l load, q quit.");

    std::string testGame;
    std::vector<std::string> testScripts;
    bool testUpdate = false;
    CLI::App* test = app.add_subcommand(
        "test", "Run a game's test scripts (tests/*.script, else those beside game.json) and compare each output "
                "with its .expected");
    test->add_option("game", testGame, "Game folder (holding game.json)")->required()->check(CLI::ExistingDirectory);
    // Optional: when no name is given the vector stays empty and is passed on that way to
    // CollectScriptTests.
    test->add_option("scripts", testScripts, "Only these scripts (paths, or names in the tests' folder)");
    test->add_flag("--update", testUpdate, "Record each output as its script's .expected instead of comparing");

    std::string checkGame;
    CLI::App* check = app.add_subcommand("check", "Load and validate a game project without running it");
    check->add_option("game", checkGame, "Game folder (holding game.json and story/*.tale)")->required()->check(CLI::ExistingDirectory);
    bool checkJson = false;
    // An optional and not a number with a special value, so that "not given" stays distinct from
    // every page count.
    std::optional<int32_t> maxPages;
    check->add_flag("--json", checkJson,
                    "Print one JSON document: every problem with its file, line, column, severity and message "
                    "(for editors)");
    bool checkStrict = false;
    check->add_flag("--strict", checkStrict, "Fail on warnings too, not only on errors");
    check->add_option("--max-pages", maxPages, "Report dialogue lines that need more pages than this")
        ->check(CLI::PositiveNumber);

    std::string exploreGame;
    bool exploreJson = false;
    size_t exploreMaxStates = 250'000;
    std::optional<int32_t> exploreDepth;
    std::uint32_t exploreSeed = 0;
    // The default is read from ExploreOptions, so the help text and the walk agree if it is
    // changed there.
    int32_t exploreRandomTries = taleon::ExploreOptions().randomTries;
    CLI::App* explore = app.add_subcommand(
        "explore", "Walk every path of the story headless: endings, unreached scenes and labels, dead ends, values");
    explore->add_option("game", exploreGame, "Game folder (holding game.json)")->required()->check(CLI::ExistingDirectory);
    explore->add_flag("--json", exploreJson, "Print the report as one JSON object (for tools)");
    explore->add_option("--max-states", exploreMaxStates, "Stop after walking this many different states")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    // Zero is allowed here, unlike for --max-states, which must be positive. Left out, the depth
    // stays empty.
    explore->add_option("--depth", exploreDepth, "Walk no path on past this many choices")->check(CLI::NonNegativeNumber);
    explore->add_option("--seed", exploreSeed, "Seed of the story's random numbers (walks with the same seed repeat)")
        ->capture_default_str();
    explore->add_option("--random-tries", exploreRandomTries,
                        "Take a step that draws random numbers with this many fixed seeds (1: the seed's draws only)")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();

    CLI::App* strings = app.add_subcommand("strings", "Exchange translatable texts with translators (gettext files)");
    // `strings` only groups its subcommands and requires one of them. The dispatch below therefore
    // tests export and import, and `gui` works the same way.
    strings->require_subcommand(1);
    std::string exportGame, pot;
    CLI::App* exportCmd = strings->add_subcommand(
        "export", "Write every translatable text as a .pot template (new string ids go into game.json)");
    exportCmd->add_option("game", exportGame, "Game folder")->required()->check(CLI::ExistingDirectory);
    // Has no fixed default to show, because the file name depends on the game folder and on
    // --lang. ExportCommand fills it in when it is empty.
    exportCmd->add_option("-o,--output", pot, "Template file (default: GAME/strings.pot, or GAME/LANG.po)");
    std::string exportLang;
    exportCmd->add_option("--lang", exportLang,
                          "Write that language's .po instead: its translations filled in, those of edited texts fuzzy");
    std::string importGame, language, po;
    CLI::App* importCmd =
        strings->add_subcommand("import", "Write a translated .po file as a language's strings of the game");
    importCmd->add_option("game", importGame, "Game folder")->required()->check(CLI::ExistingDirectory);
    importCmd->add_option("language", language, "Language name, e.g. fr (\"default\" for the base strings)")
        ->required();
    importCmd->add_option("po", po, "Translated .po file")->required()->check(CLI::ExistingFile);

    CLI::App* gui = app.add_subcommand("gui", "Work with a game's user interface");
    gui->require_subcommand(1);
    std::string guiGame;
    CLI::App* guiExport =
        gui->add_subcommand("export", "Copy the built-in default GUI into game.json, to restyle it");
    guiExport->add_option("game", guiGame, "Game folder")->required()->check(CLI::ExistingDirectory);

    std::string convertGame, convertTo, convertOut;
    bool convertForce = false;
    CLI::App* convert = app.add_subcommand(
        "convert", "Write a game with its story as story scripts (story/*.tale) or as game.json's \"story\"");
    convert->add_option("game", convertGame, "Game folder")->required()->check(CLI::ExistingDirectory);
    convert->add_option("--to", convertTo, "The story's form: script (story/*.tale files) or json (game.json)")
        ->required()
        ->check(CLI::IsMember({"script", "json"}));
    convert->add_option("--out", convertOut, "Folder for the converted game (a whole game that plays); made when missing")
        ->required();
    convert->add_flag("--force", convertForce, "Write into a folder that is not empty (its files of the same names are replaced)");

    std::string schemaOut;
    CLI::App* schema = app.add_subcommand("schema", "Print the JSON Schema of game.json (for editors)");
    schema->add_option("-o,--output", schemaOut, "Write it to this file instead");

    std::string savesGame, savesStore;
    std::optional<int32_t> savesShow;
    CLI::App* saves = app.add_subcommand("saves", "List a game's save slots, or print one of them as JSON");
    saves->add_option("game", savesGame, "Game folder")->required()->check(CLI::ExistingDirectory);
    saves->add_option("--store", savesStore, "Preference store file; default: the game's file under "
                                             "$XDG_DATA_HOME or ~/.local/share");
    saves->add_option("--show", savesShow, "Print slot N decoded as JSON");
    std::string newFolder;
    CLI::App* newCmd = app.add_subcommand("new", "Make a new game that plays at once, to start a story from");
    // No check for an existing directory, unlike the game folders of the other commands, since
    // this folder may not be there yet.
    newCmd->add_option("folder", newFolder, "Folder to make it in (new, or empty)")->required();

    // The main help only: a subcommand's help keeps to its options.
    app.footer(
        "A story script (story/story.tale):\n"
        "  character eli \"Eli\" portrait images/eli.png template Eli\n"
        "  scene Shore\n"
        "    background images/shore.jpg fade 1\n"
        "    music audio/sea.ogg\n"
        "    enter eli calm from left\n"
        "    eli: The light has been out for three nights.\n"
        "    choice\n"
        "      \"Go up.\" -> scene Lighthouse\n"
        "      \"Wait.\":\n"
        "        set waited = yes\n"
        "The tutorial: docs/tutorial.md; every statement: docs/story-scripts.md;\n"
        "game.json and the actions: docs/game-projects.md.");
    // The macro returns from main by itself on a parse error, and also after --help or --version,
    // with the status CLI11 gives. What follows therefore runs only with complete options that
    // passed their checks.
    CLI11_PARSE(app, argc, argv);
    // Every reader of outside data reports its own failures; this is the
    // last stop for what none of them could foresee (memory running out,
    // a library that throws), so the command never ends in an abort.
    try {
        // A subcommand converts to true when it was given on the command line. Since only one can
        // be, the order of these tests has no effect on the result.
        if (*saves) return SavesCommand(savesGame, savesStore, savesShow);
        if (*newCmd) {
            std::vector<std::string> files;
            std::string error;
            if (!taleon::MakeNewGame(newFolder, files, error)) {
                std::cerr << "error: " << error << '\n';
                return 1;
            }
            for (const std::string& file : files) std::cout << "wrote " << (std::filesystem::path(newFolder) / file).string() << '\n';
            std::cout << "play it: taleon play " << newFolder << '\n';
            return 0;
        }
        if (*schema) return SchemaCommand(schemaOut);
        // Tests the inner command: `gui` would be true as well, but it does nothing on its own.
        if (*guiExport) return GuiExportCommand(guiGame);
        if (*convert) return ConvertCommand(convertGame, convertTo, convertOut, convertForce);
        if (*exportCmd) return ExportCommand(exportGame, pot, exportLang);
        if (*importCmd) return ImportCommand(importGame, language, po);
        if (*run) return RunCommand(game, script, dt, store, seed, runStrict);
        if (*render) return RenderCommand(renderGame, renderScript, outDir, renderDt, renderStore, renderSeed);
        if (*test) return TestCommand(testGame, testScripts, testUpdate);
        if (*check) return CheckCommand(checkGame, checkJson, checkStrict, maxPages);
        if (*explore) return ExploreCommand(exploreGame, exploreJson, exploreMaxStates, exploreDepth, exploreSeed,
                                              exploreRandomTries);
        if (*play) return PlayCommand(playGame, playWindow, playTerminal, playStore, playSeed);
    } catch (const std::bad_alloc&) {
        // Flushes the command's output first, so the error line comes after it when both go to the
        // same place. std::bad_alloc is itself a std::exception, so its handler has to stand
        // before the general one to give its own message.
        std::cout.flush();
        std::cerr << "error: out of memory\n";
        return kFailed;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "error: " << e.what() << '\n';
        return kFailed;
    }
    // Parsing requires a subcommand and each one is handled above, so this is only the status for
    // one that is added without a line in the chain.
    return 1;
}
