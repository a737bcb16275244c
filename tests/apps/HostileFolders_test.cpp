// Game folders from strangers: links planted to make a command write or read
// outside the folder, and numbers no reader can hold. Every command reports
// them and exits; none writes outside the game, none aborts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

// A game with two translatable texts, the speaker's name and the line, and an id on neither. An
// export therefore has ids to assign and must rewrite game.json, so there is a real write for the
// tests to watch.
const char* kGame = R"({ "story": { "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Dialogue", "characterName": "Keeper", "text": "The lamp is lit." } ] } ] },
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";

using testing::ReadFile;

// GoogleTest builds a new fixture for each test, so the folder, the links and the store of one
// test do not reach the next. The game sits one level down in the temporary folder; what lies
// beside it counts as outside the game.
struct HostileFolder : ::testing::Test {
    testing::TempDir dir;
    fs::path game;
    // The victim file is the witness for stray writes. In fr.po the reference id:1 ties "Gardien"
    // to string 1, the id that an export gives to "Keeper". A test that needs other input writes
    // over these files before it runs a command.
    void SetUp() override {
        game = dir / "game";
        dir.Write("game/game.json", kGame);
        dir.Write("victim", "precious");
        dir.Write("fr.po", "#: id:1\nmsgid \"Keeper\"\nmsgstr \"Gardien\"\n");
        dir.Write("lang.script", "call SetLanguage fr\ndump\n");
    }
    // Turns a short command name into a full command line. A run takes its steps from lang.script
    // and keeps its store in the temporary folder. The arguments count for export and import
    // alone; for import they are the language, placed before the .po file: ("import", "fr") gives
    // "strings import <game> fr <dir>/fr.po". A name that is none of the first three falls through
    // to import.
    testing::CommandResult Taleon(const std::string& command, const std::string& arguments = "") {
        if (command == "run")
            return testing::RunTaleon("run " + game.string() + " --store " + (dir / "s.sqlite").string() +
                                      " --script " + (dir / "lang.script").string());
        if (command == "check") return testing::RunTaleon("check " + game.string());
        if (command == "export") return testing::RunTaleon("strings export " + game.string() + " " + arguments);
        return testing::RunTaleon("strings import " + game.string() + " " + arguments + " " + (dir / "fr.po").string());
    }
};

// Export comes first because it writes the ids into game.json; the translation for id 1 then has a
// text to belong to.
TEST_F(HostileFolder, PlantedTemporaryLinksDoNotRedirectTheWrites) {
    fs::create_directories(game / "Resources/Languages/fr");
    // These are names of files the commands write, with .tmp added. An ordinary open for writing
    // follows a symbolic link, so a command that opened one of these paths that way would
    // overwrite the victim.
    for (const char* name : {"strings.pot.tmp", "game.json.tmp", "Resources/Languages/languages.json.tmp",
                             "Resources/Languages/fr/strings.json.tmp"})
        fs::create_symlink(dir / "victim", game / name);
    auto exported = Taleon("export");
    EXPECT_EQ(exported.status, 0) << exported.output;
    auto imported = Taleon("import", "fr");
    EXPECT_EQ(imported.status, 0) << imported.output;
    // The unchanged victim alone would also fit commands that wrote nothing. The two checks after
    // it show that the real files did get the new id and the translation.
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
    EXPECT_NE(ReadFile(game / "game.json").find("\"langId_characterName\": 1"), std::string::npos);
    EXPECT_NE(ReadFile(game / "Resources/Languages/fr/strings.json").find("Gardien"), std::string::npos);
}

// The files outside are well formed and complete, so a refusal can come from their place alone and
// not from their content.
TEST_F(HostileFolder, AResourcesFolderThatLeadsOutIsNeitherReadNorWritten) {
    // A complete, valid translation outside the game, reached by a link.
    dir.Write("outside/Languages/languages.json", R"({ "languages": ["fr"], "nextStringId": 2 })");
    dir.Write("outside/Languages/fr/strings.json", R"({ "strings": [ { "id": 1, "str": "Dehors" } ] })");
    const std::string before = ReadFile(dir / "outside/Languages/languages.json");
    fs::create_symlink(dir / "outside", game / "Resources");

    auto run = Taleon("run");
    EXPECT_NE(run.output.find("error: Failed to load asset for Language: [fr]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Dehors"), std::string::npos) << run.output;
    for (const char* command : {"export", "import"}) {
        SCOPED_TRACE(command);
        // Import asks for "de", which the outside folder does not have. A write through the link
        // would leave a new de folder there, and that is looked for below.
        auto r = Taleon(command, std::string(command) == "import" ? "de" : "");
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("error: "), std::string::npos) << r.output;
    }
    EXPECT_EQ(ReadFile(dir / "outside/Languages/languages.json"), before);
    EXPECT_FALSE(fs::exists(dir / "outside/Languages/de"));
    auto check = Taleon("check");
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("leads out of the game folder"), std::string::npos) << check.output;
}

TEST_F(HostileFolder, UnreadableLanguageFilesAreReportedByEveryCommand) {
    // The message is looked for in what check prints. The commands in the failing list need only
    // print some error line, as their wording may differ from check's.
    struct Case {
        const char* what;
        const char* file;  // under Resources/Languages; empty: Resources is a link to itself
        const char* text;
        const char* message;  // in what check prints
        std::vector<const char*> failing;  // the commands that read the file and must report it
    };
    // A double ends near 1.8e308, so 1e400 is valid JSON text that the parser still cannot hold,
    // and it throws. Import is missing from the second case because it replaces that table instead
    // of reading it.
    for (const Case& c : std::vector<Case>{
             {"a list id beyond a double", "languages.json", R"({ "languages": ["fr"], "nextStringId": 1e400 })",
              "languages.json: [json.exception.out_of_range.406] number overflow parsing '1e400'",
              {"run", "export", "import"}},
             // Importing replaces the broken table, which is how it is mended.
             {"a string id beyond a double", "fr/strings.json", R"({ "strings": [ { "id": 1e400, "str": "x" } ] })",
              "strings.json: [json.exception.out_of_range.406] number overflow parsing '1e400'", {"run"}},
             {"a link loop", "", "", "Too many levels of symbolic links", {"run", "export", "import"}},
         }) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left behind. Creating a link throws when the name is taken,
        // and remove_all deletes a link itself without following it, so a looping one goes too.
        fs::remove_all(game / "Resources");
        // An empty file name picks the link case. Otherwise two good files are written first and
        // the case's text then replaces one of them, so a single file is broken and the error can
        // be pinned on it.
        if (*c.file) {
            dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"], "nextStringId": 2 })");
            dir.Write("game/Resources/Languages/fr/strings.json", R"({ "strings": [] })");
            dir.Write(std::string("game/Resources/Languages/") + c.file, c.text);
        } else {
            // A relative target is resolved from the folder that holds the link, so "Resources"
            // leads back to the link itself.
            fs::create_symlink("Resources", game / "Resources");
        }
        const std::string list = ReadFile(game / "Resources/Languages/languages.json");
        auto check = Taleon("check");
        EXPECT_EQ(check.status, 1) << check.output;
        EXPECT_NE(check.output.find(c.message), std::string::npos) << check.output;
        for (const char* command : c.failing) {
            SCOPED_TRACE(command);
            auto r = Taleon(command, std::string(command) == "import" ? "fr" : "");
            // The status is not required to be nonzero: a run reports a language it cannot load
            // and may still end with 0.
            EXPECT_GE(r.status, 0) << r.output;  // exited, no signal
            EXPECT_NE(r.output.find("error: "), std::string::npos) << r.output;
        }
        // More than one failing command marks the cases in which the language list itself cannot
        // be read.
        if (c.failing.size() > 1) {  // nothing rewritten over a list that does not read
            EXPECT_EQ(ReadFile(game / "Resources/Languages/languages.json"), list);
        }
    }
}

TEST_F(HostileFolder, LanguageNamesThatAreNotOneFolderNameAreRefused) {
    // The file for fr/x exists and is valid, so the load below fails because of the name and not
    // because nothing is there.
    dir.Write("game/Resources/Languages/fr/x/strings.json", R"({ "strings": [ { "id": 1, "str": "Nested" } ] })");
    dir.Write("lang.script", "call SetLanguage fr/x\ndump\n");
    auto run = Taleon("run");
    EXPECT_NE(run.output.find("error: Failed to load asset for Language: [fr/x]"), std::string::npos) << run.output;
    // A name that is not UTF-8 could not go into the language list.
    for (const char* name : {"fr/y", "'fr\nx'", "'fr\xFF'"}) {
        // The single quotes keep the newline and the raw byte inside one shell argument.
        SCOPED_TRACE(name);
        auto r = Taleon("import", name);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("cannot name a language folder"), std::string::npos) << r.output;
    }
    // The doubled backslash in the literal means that the message holds the four characters \xFF
    // in place of the raw byte, so the output stays readable text.
    EXPECT_NE(Taleon("import", "'fr\xFF'").output.find("The language name 'fr\\xFF' cannot"), std::string::npos);
    // A refused import leaves no trace, neither a folder nor a language list. The list is written
    // by hand only after these checks, because they need it to be absent.
    EXPECT_FALSE(fs::exists(game / "Resources/Languages/fr/y"));
    EXPECT_FALSE(fs::exists(game / "Resources/Languages/fr\xFF"));
    EXPECT_FALSE(fs::exists(game / "Resources/Languages/languages.json"));
    dir.Write("game/Resources/Languages/languages.json", "{ \"languages\": [\"de\\n\", \"a/b\"] }");
    auto check = Taleon("check");
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("the language name 'a/b' cannot name a language folder"), std::string::npos)
        << check.output;
}

TEST_F(HostileFolder, CheckWarnsAboutWhatWouldNeverEnd) {
    // Two endless loops of different kinds: the Goto in action 1 jumps back to the label in action
    // 0 with no wait between, and the Ping operation sends Ping to its own object.
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [
        { "type": "TA_Label", "labelName": "L" }, { "type": "TA_Goto", "labelName": "L" } ] } ] },
      "objects": [ { "name": "_CustomScripts_", "components": [ { "type": "ScriptTable", "operations": {
        "Ping": [ { "send": { "object": "_CustomScripts_", "operation": "Ping" } } ] } } ] },
        { "name": "_GameObjects_" } ] })");
    auto check = Taleon("check");
    // Warnings do not fail the check, so the status stays 0. The count in the last line makes sure
    // that these two are all it found.
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("warning: game.json: story.scenes[0].actions[0] (TA_Label): these actions loop without a wait: "
                                "A[0] TA_Label 'L' -> A[1] TA_Goto -> A[0] TA_Label 'L'\n"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("warning: game.json: objects: script operations send to each other in a cycle: "
                                "_CustomScripts_/Ping -> _CustomScripts_/Ping\n"),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("ok (2 warnings)"), std::string::npos) << check.output;
}

TEST_F(HostileFolder, CheckWarnsAboutEnumerationNumbersPastTheMembers) {
    // One number above the range (1000, where 3 is the highest), one below it (-1), and one
    // exactly on its upper end (3), which must pass without a warning.
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [
        { "type": "TA_Goto", "gotoOpt": 1000 }, { "type": "TA_Console", "opt": -1 },
        { "type": "TA_Wait", "opt": 3 } ] } ] } })");
    auto check = Taleon("check");
    EXPECT_EQ(check.status, 0) << check.output;
    for (const char* warning :
         {"warning: game.json: story.scenes[0].actions[0] (TA_Goto).gotoOpt: TaleonGotoOption has no member numbered 1000 (0 to 3)",
          "warning: game.json: story.scenes[0].actions[1] (TA_Console).opt: ConsoleVarOpt has no member numbered -1 (0 to 2)"})
        EXPECT_NE(check.output.find(warning), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("ok (2 warnings)"), std::string::npos) << check.output;  // Forever (3) is a member
}

// Running out of memory ends the command with an error line and status 3,
// not an abort. (A sanitizer build reserves far more address space than any
// limit this test could set, so it runs in the plain build only.)
TEST_F(HostileFolder, RunningOutOfMemoryEndsWithAnErrorLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
    // 300000 actions of about 59 characters make roughly 17.7 MB of JSON, which takes far more
    // room once it is parsed into objects.
    std::string actions;
    for (int i = 0; i < 300000; ++i)
        actions += std::string(i ? "," : "") + R"({ "type": "TA_Console", "message": "a line of the story" })";
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "A", "actions": [)" + actions + "] } ] } }");
    dir.Write("start.script", "call StartNewGame\n");
    // The limit counts in KiB, so 150000 is about 146 MiB. It is set in the shell that popen
    // starts and does not touch the test's own process. The order of the redirections matters:
    // stderr is joined to the pipe first, then stdout is dropped, so the pipe carries error output
    // alone.
    const std::string command = "ulimit -v 150000; " + std::string(TALEON_BINARY) + " run " + game.string() +
                                " --store " + (dir / "s.sqlite").string() + " --script " +
                                (dir / "start.script").string() + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until the command closes its end. After that pclose waits for it and returns a wait
    // status, which the W macros take apart.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    // Where memory runs out decides which reader reports it: the project
    // loader (the game does not load) or the last-resort handler.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_TRUE(WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 3) << output;
    // The whole output is compared, not searched, so a second error line or a stray message would
    // fail the test too.
    EXPECT_TRUE(output == "error: out of memory\n" ||
                output == "error: " + (game / "game.json").string() + ": not enough memory to read it\n")
        << output;
}

// A key twice: readers disagree on which one counts, so neither check nor
// export goes on (export would rewrite the file with one of them).
TEST_F(HostileFolder, DuplicateKeysStopCheckAndExport) {
    // The two "objects" lists differ: the first lacks _GameObjects_. The dialogue has no id, so an
    // export that went on would have a reason to rewrite the file, and the last check would see
    // it.
    const std::string project = R"({ "objects": [ { "name": "_CustomScripts_" } ],
      "story": { "scenes": [ { "name": "A", "actions": [ { "type": "TA_Dialogue", "text": "Hi" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
    dir.Write("game/game.json", project);
    auto check = Taleon("check");
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("error: game.json: objects: the key \"objects\" appears more than once in this object"),
              std::string::npos)
        << check.output;
    auto exported = Taleon("export");
    EXPECT_EQ(exported.status, 1) << exported.output;
    EXPECT_EQ(ReadFile(game / "game.json"), project);
}

}  // namespace
}  // namespace taleon
