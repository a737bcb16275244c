// Save slots, the store file and languages as a run script reaches them, and
// the round trip of translatable texts through gettext files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>

#include <sqlite3.h>

#include "common/languages/PoFile.h"
#include "content/StringsExport.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

// Returns what the command printed and puts its exit status into the reference. The status
// variable is reused from call to call, so a check on it has to stand before the next Capture.
std::string Capture(const std::string& arguments, int& status) {
    auto r = testing::RunTaleon(arguments);
    status = r.status;
    return r.output;
}

// Reads in binary mode, so two files compare equal only when their bytes do. A file that cannot be
// opened gives an empty string, not an error.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Four translatable texts: a speaker, a line and two captions. "Wait" already has id 40 while the
// others have none, which lets the tests see new ids handed out beside one that must stay. The
// text ends with the object's closing brace, and the store test relies on that to insert a key.
const char* kGame = R"({ "story": { "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Dialogue", "characterName": "Keeper", "text": "The lamp is lit." },
    { "type": "TA_Buttons", "buttons": [ { "text": "Climb" }, { "text": "Wait", "langId_text": 40 } ] } ] } ] },
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";

TEST(RunScriptSaves, ASavedSlotSurvivesTheNextRun) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    // Slot 5 is loaded while the store is still empty, and the dump right after it shows whether
    // the game stayed in its menu. The second dump follows the save and must list slot 2.
    dir.Write("save.script", "call LoadGameFromSlot 5\ndump\ncall StartNewGame\ncall SaveGameToSlot 2\ndump\n");
    dir.Write("look.script", "dump\n");
    const std::string common = (dir.path() / "game").string() + " --store " + (dir.path() / "s.sqlite").string();
    int status = 0;
    const std::string first = Capture("run " + common + " --script " + (dir.path() / "save.script").string(), status);
    EXPECT_EQ(status, 0);
    // Loading an empty slot through the GUI does nothing and says nothing.
    EXPECT_EQ(first.find("slot: 5"), std::string::npos) << first;
    EXPECT_NE(first.find("\"active\":\"MainMenu\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"slots\":[2]"), std::string::npos) << first;
    // This run does nothing but dump, so the slot it lists can only have come from the store file
    // that the first run left.
    const std::string second = Capture("run " + common + " --script " + (dir.path() / "look.script").string(), status);
    EXPECT_NE(second.find("\"slots\":[2]"), std::string::npos) << second;

    // A file that is not a store is reported and left alone.
    dir.Write("bad.sqlite", "not a database at all, just text");
    const std::string bad = Capture("run " + (dir.path() / "game").string() + " --store " +
                                        (dir.path() / "bad.sqlite").string() + " --script " +
                                        (dir.path() / "look.script").string(),
                                    status);
    // The text is too short and has the wrong header for a database. The run must end with an
    // error that names the file, and the bytes must be the same afterwards.
    EXPECT_EQ(status, 1);
    EXPECT_NE(bad.find("bad.sqlite"), std::string::npos) << bad;
    EXPECT_EQ(Read(dir.path() / "bad.sqlite"), "not a database at all, just text");
}

// Without --store a game plays on its own store in the user's data folder,
// named by the game's id wherever the file has it, else by its folder. The
// story is left to the system when the command ends; what was saved is on
// the disk all the same.
TEST(RunScriptSaves, TheDefaultStoreIsNamedByTheGamesId) {
    // One game file and the folder its store is expected in, below the data folder.
    struct Case {
        const char* name;
        std::string json;
        const char* storeFolder;  // none: the game does not load, and no store is made
    };
    std::string withId = kGame;
    // Puts the id just before the last closing brace, so it comes after the whole story in the
    // file. A reader that stopped at the story would miss it and fall back to the folder's name.
    withId.insert(withId.rfind('}'), R"(, "id": "lighthouse" )");
    // Without an id the store is named after the folder "game". The malformed text is the valid
    // one with a comma after its end, so the error comes at the very last character.
    const std::vector<Case> cases = {
        {"the id after the story", withId, "lighthouse"},
        {"no id", kGame, "game"},
        {"malformed", std::string(kGame) + ",", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        dir.Write("game/game.json", c.json);
        dir.Write("save.script", "call StartNewGame\ncall SaveGameToSlot 2\n");
        dir.Write("look.script", "dump\n");
        const std::string data = (dir.path() / "data").string();
        // Points XDG_DATA_HOME at the temporary folder for one pass of the loop; the commands
        // started meanwhile inherit it. The destructor puts the old value back, also when the pass
        // ends through continue or an exception.
        struct DataHome {
            std::optional<std::string> old;
            explicit DataHome(const std::string& path) {
                // The value is copied into a string because the pointer from getenv may no longer
                // hold after setenv. An empty optional means the variable was not set at all,
                // which differs from set to nothing, and leads to unsetenv at the end.
                if (const char* v = std::getenv("XDG_DATA_HOME")) old = v;
                setenv("XDG_DATA_HOME", path.c_str(), 1);
            }
            ~DataHome() { old ? setenv("XDG_DATA_HOME", old->c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
        } home(data);
        const std::string game = (dir.path() / "game").string();
        int status = 0;
        const std::string saved = Capture("run " + game + " --script " + (dir.path() / "save.script").string(), status);
        if (c.storeFolder == nullptr) {
            EXPECT_EQ(status, 1) << saved;
            EXPECT_NE(saved.find("malformed JSON"), std::string::npos) << saved;
            // The data folder itself must be missing: a game that does not load leaves nothing
            // behind in the user's data.
            EXPECT_FALSE(std::filesystem::exists(data)) << saved;
            continue;
        }
        EXPECT_EQ(status, 0) << saved;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / c.storeFolder / "prefs.sqlite")) << saved;
        // A second run, again without --store, has to arrive at the same file by the same naming
        // rule in order to see slot 2.
        const std::string look = Capture("run " + game + " --script " + (dir.path() / "look.script").string(), status);
        EXPECT_NE(look.find("\"slots\":[2]"), std::string::npos) << look;
    }
}

TEST(RunScriptLanguages, SetLanguageLoadsTheStringsOfTheGame) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"], "nextStringId": 3 })");
    dir.Write("game/Resources/Languages/fr/strings.json", R"({ "strings": [ { "id": 1, "str": "Le phare" } ] })");
    // The dump stands between the two calls, so it shows the language after the good name and
    // before the bad one. "../fr" would climb out of the Languages folder.
    dir.Write("lang.script", "call SetLanguage fr\ndump\ncall SetLanguage ../fr\n");
    int status = 0;
    const std::string out = Capture("run " + (dir.path() / "game").string() + " --store " +
                                        (dir.path() / "s.sqlite").string() + " --script " +
                                        (dir.path() / "lang.script").string(),
                                    status);
    // A language that cannot be loaded is an error line in the output, not a failure of the run.
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\"language\":\"fr\""), std::string::npos) << out;
    EXPECT_NE(out.find("error: Failed to load asset for Language: [../fr]"), std::string::npos) << out;
}

// The export is called in this process, the import runs as a command. What passes between them is
// therefore what is on the disk: the ids in game.json, the .po file and the language's strings.
TEST(StringsRoundTrip, ExportTranslateImport) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    const auto game = dir.path() / "game";
    StringsExportResult result;
    std::string error;
    ASSERT_TRUE(ExportStrings(game, dir.path() / "game.pot", result, error)) << error;
    // Speaker, line, and the caption without an id get 1, 2, 3; the one with 40 keeps it.
    ASSERT_EQ(result.strings.size(), 4u);
    EXPECT_EQ(result.strings[0], (LanguageString{1, "Keeper", "One: Character Name"}));
    EXPECT_EQ(result.strings[1], (LanguageString{2, "The lamp is lit.", "One: Dialogue Text"}));
    EXPECT_EQ(result.strings[2], (LanguageString{3, "Climb", "One: Button 1"}));
    EXPECT_EQ(result.strings[3], (LanguageString{40, "Wait", "One: Button 2"}));
    // Three and not four, since the caption with id 40 brought its own.
    EXPECT_EQ(result.idsAssigned, 3);

    // The ids are in the project now: a second export assigns none.
    const std::string project = Read(game / "game.json");
    EXPECT_NE(project.find("\"langId_text\": 2"), std::string::npos) << project;
    StringsExportResult again;
    ASSERT_TRUE(ExportStrings(game, dir.path() / "again.pot", again, error)) << error;
    EXPECT_EQ(again.idsAssigned, 0);
    // The first export assigned ids while it wrote, the second read them from the project. Equal
    // files show that both ways give the same template.
    EXPECT_EQ(Read(dir.path() / "again.pot"), Read(dir.path() / "game.pot"));

    // A translator fills the template in.
    std::string po = Read(dir.path() / "game.pot");
    // An untranslated entry as the template has it, with an empty msgstr directly below its msgid.
    // The assertion on it also guards the replace further down, which would throw if find returned
    // npos.
    const std::string line = "msgid \"The lamp is lit.\"\nmsgstr \"\"";
    ASSERT_NE(po.find(line), std::string::npos) << po;
    EXPECT_NE(po.find("msgctxt \"One: Dialogue Text\""), std::string::npos);
    po.replace(po.find(line), line.size(), "msgid \"The lamp is lit.\"\nmsgstr \"La lampe est allumée.\"");
    dir.Write("fr.po", po);
    int status = 0;
    const std::string out = Capture("strings import " + game.string() + " fr " + (dir.path() / "fr.po").string(), status);
    EXPECT_EQ(status, 0) << out;

    // Languages is one instance shared by the whole process, so it is reset before use and again
    // at the end, to keep French out of later tests. The game folder is set before the language,
    // because the strings are looked up there.
    Languages::Reset();
    Languages::SetGameFolder(game);
    Languages::Instance().SetActiveLanguage(std::string("fr"));
    EXPECT_EQ(Languages::Instance().GetString(2, "The lamp is lit."), "La lampe est allumée.");
    EXPECT_EQ(Languages::Instance().GetString(3, "Climb"), "Climb");  // untranslated: the authored text
    EXPECT_EQ(Languages::Instance().DefinedLanguages(), std::vector<std::string>{"fr"});
    Languages::Reset();
}

TEST(StringsRoundTrip, AnEmptyTextGetsNoIdSoAGameWithEveryIdIsLeftAsItIs) {
    // The narrator speaks without a name, a caption and a UI text are
    // empty; every text that has words has its id.
    testing::TempDir dir;
    // Three texts have no words: the speaker that the dialogue leaves out, the first caption and
    // the title. If one of them were given an id, it would be number 3, and both the project and
    // the language list would change.
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Dialogue", "text": "The tide comes in.", "langId_text": 1 },
    { "type": "TA_Buttons", "buttons": [ { "text": "" }, { "text": "Wait", "langId_text": 2 } ] } ] } ] },
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
    { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Title", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "" },
                                         { "type": "Languages_UIText" } ] } ] } ] })");
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": [], "nextStringId": 3 })");
    const auto game = dir.path() / "game";
    // Both files are kept as they were, because an assigned id would show in either: in the
    // project as a new langId, in the list as a higher nextStringId.
    const std::string project = Read(game / "game.json"), languages = Read(game / "Resources/Languages/languages.json");
    StringsExportResult result;
    std::string error;
    ASSERT_TRUE(ExportStrings(game, dir.path() / "game.pot", result, error)) << error;
    EXPECT_EQ(result.idsAssigned, 0);
    EXPECT_EQ(result.strings, (std::vector<LanguageString>{{1, "The tide comes in.", "One: Dialogue Text"},
                                                           {2, "Wait", "One: Button 2"}}));
    EXPECT_EQ(Read(game / "game.json"), project);
    EXPECT_EQ(Read(game / "Resources/Languages/languages.json"), languages);

    // The demo: its narrator's lines have no speaker to translate.
    testing::TempDir demo;
    // An export may write into the project it reads, so it works on a copy and the demo in the
    // source tree stays untouched.
    std::filesystem::copy(std::filesystem::path(TALEON_SOURCE_DIR) / "examples/demo", demo.path() / "demo",
                          std::filesystem::copy_options::recursive);
    const std::string demoProject = Read(demo.path() / "demo/game.json");
    StringsExportResult demoResult;
    ASSERT_TRUE(ExportStrings(demo.path() / "demo", demo.path() / "demo.pot", demoResult, error)) << error;
    EXPECT_EQ(demoResult.idsAssigned, 0);
    // Compared inside EXPECT_TRUE, so a failure does not print two whole project files.
    EXPECT_TRUE(Read(demo.path() / "demo/game.json") == demoProject);
}

// A speaker is one text: her lines without ids all get the id the first
// of them has (here none has one: a new id, the same on each line).
TEST(StringsRoundTrip, ASpeakersNameIsOneString) {
    testing::TempDir dir;
    // Ann's second line has no id for her name but her first has 9, so 9 is taken over. Keeper has
    // none on either line, so one new id, 1, serves both.
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "One", "actions": [
    { "type": "TA_Dialogue", "characterName": "Keeper", "text": "The lamp is lit." },
    { "type": "TA_Dialogue", "characterName": "Ann", "text": "Is it?", "langId_characterName": 9 },
    { "type": "TA_Dialogue", "characterName": "Keeper", "text": "It is." },
    { "type": "TA_Dialogue", "characterName": "Ann", "text": "Good." } ] } ] },
  "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    StringsExportResult result;
    std::string error;
    ASSERT_TRUE(ExportStrings(dir.path() / "game", dir.path() / "game.pot", result, error)) << error;
    // The result lists a speaker once for each line spoken, in story order, which is why the same
    // ids come back: 1, 9, 1, 9.
    std::vector<int32_t> names;
    for (const auto& s : result.strings)
        if (s.context == "One: Character Name") names.push_back(s.id);
    EXPECT_EQ(names, (std::vector<int32_t>{1, 9, 1, 9}));
    // Ann's reused 9 is not counted, and Keeper's id counts once although it goes to two lines: 1
    // + 4 = 5.
    EXPECT_EQ(result.idsAssigned, 5);  // Keeper's name and the four lines
    // In the template the two uses of the name become one entry, with a reference for each use. A
    // translator fills it in once.
    EXPECT_NE(Read(dir.path() / "game.pot").find("#: id:1 id:1\nmsgctxt \"One: Character Name\"\nmsgid \"Keeper\""),
              std::string::npos)
        << Read(dir.path() / "game.pot");
}

// A story in scripts: the export writes no script; its texts go by derived
// ids. After an edit, a line that moved keeps its translation, an edited
// one shows its authored text and its old translation is offered as fuzzy;
// importing the old .po says which of its texts are gone.
TEST(StringsRoundTrip, AScriptGamesTranslationsSurviveEditsAndAnEditedLineIsStale) {
    testing::TempDir dir;
    const auto game = dir.path() / "game";
    // The project holds no story of its own and names the script instead, so there is no action in
    // it that could take a langId.
    dir.Write("game/game.json", R"({ "storyScripts": ["story/s.tale"],
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    const std::string script = "character eli \"Eli\"\nscene Shore\n  eli: The lamp is lit.\n  eli: Climb with me.\n";
    dir.Write("game/story/s.tale", script);
    int status = 0;
    Capture("strings export " + game.string() + " -o " + (dir.path() / "s.pot").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Read(game / "story/s.tale"), script);
    // Derived ids need no counter, so the export makes no language list to keep the next number
    // in.
    EXPECT_FALSE(std::filesystem::exists(game / "Resources/Languages/languages.json"));
    std::string po = Read(dir.path() / "s.pot");
    EXPECT_NE(po.find("msgctxt \"Character Name\"\nmsgid \"Eli\""), std::string::npos) << po;
    // Both lines are translated, so that after the edit one can show what happens to a moved text
    // and the other what happens to a changed one.
    for (auto [from, to] : {std::pair<std::string, std::string>{"The lamp is lit.", "La lampe est allumée."},
                            {"Climb with me.", "Monte avec moi."}}) {
        const std::string entry = "msgid \"" + from + "\"\nmsgstr \"\"";
        ASSERT_NE(po.find(entry), std::string::npos) << po;
        po.replace(po.find(entry), entry.size(), "msgid \"" + from + "\"\nmsgstr \"" + to + "\"");
    }
    dir.Write("fr.po", po);
    ASSERT_EQ(testing::RunTaleon("strings import " + game.string() + " fr " + (dir.path() / "fr.po").string()).status, 0);

    // A line inserted above both, and the second one edited.
    dir.Write("game/story/s.tale", "character eli \"Eli\"\nscene Shore\n  eli: A new first line.\n"
                                   "  eli: The lamp is lit.\n  eli: Climb up with me.\n");
    // With --lang fr the export writes a .po file filled with the French texts already known, not
    // an empty template, and reports the ones that no longer fit.
    const std::string exported =
        Capture("strings export " + game.string() + " --lang fr -o " + (dir.path() / "fr2.po").string(), status);
    EXPECT_EQ(status, 0) << exported;
    EXPECT_NE(exported.find("fr: the translation of \"Climb with me.\" (key:"), std::string::npos) << exported;
    EXPECT_NE(exported.find("is stale: its text is now \"Climb up with me.\""), std::string::npos) << exported;
    const std::string fr2 = Read(dir.path() / "fr2.po");
    // The gettext form for a doubtful match: the fuzzy flag, the earlier msgid after #|, and the
    // old French text as a proposal. A translator can compare the two and confirm or correct it.
    EXPECT_NE(fr2.find("#, fuzzy\n#| msgid \"Climb with me.\"\nmsgctxt \"Shore: Dialogue Text\"\n"
                       "msgid \"Climb up with me.\"\nmsgstr \"Monte avec moi.\""),
              std::string::npos)
        << fr2;
    EXPECT_NE(fr2.find("msgid \"The lamp is lit.\"\nmsgstr \"La lampe est allumée.\""), std::string::npos) << fr2;

    // The first space leaves the inserted line, so the first dump is taken on the moved line,
    // which must be in French. The second space leads to the edited line, which must show its
    // authored text and not the fuzzy proposal.
    dir.Write("fr.script", "call SetLanguage fr\ncall StartNewGame\nseconds 3\nkey space\nseconds 3\ndump\n"
                           "key space\nseconds 3\ndump\n");
    const std::string played = Capture("run " + game.string() + " --script " + (dir.path() / "fr.script").string(), status);
    EXPECT_NE(played.find("\"text\":\"La lampe est allumée.\""), std::string::npos) << played;
    EXPECT_NE(played.find("\"text\":\"Climb up with me.\""), std::string::npos) << played;

    // The old file still holds "Climb with me.", which the script no longer contains. That is
    // reported as one text, but the import succeeds and keeps its translation, as the next export
    // shows.
    const std::string imported =
        Capture("strings import " + game.string() + " fr " + (dir.path() / "fr.po").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(imported.find("fr.po: 1 translated text is no longer in the game (kept in the language's strings): key:"),
              std::string::npos)
        << imported;
    // Kept: a later export still offers it.
    EXPECT_NE(Capture("strings export " + game.string() + " -o " + (dir.path() / "s2.pot").string(), status)
                  .find("is stale: its text is now \"Climb up with me.\""),
              std::string::npos);
}

// Without -o the template goes to strings.pot inside the game folder. The second project is cut
// off after its opening brace and must give status 1.
TEST(StringsRoundTrip, TheCommandReportsWhatItWrote) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    int status = 0;
    const std::string out = Capture("strings export " + (dir.path() / "game").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("wrote 4 texts to"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "game/strings.pot"));
    dir.Write("broken/game.json", "{");
    Capture("strings export " + (dir.path() / "broken").string(), status);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

TEST(SavesCommand, ListsTheSlotsAndShowsOneDecoded) {
    testing::TempDir dir;
    // The first action sets a variable that the save must hold, and the second waits forever. The
    // story is thus sure to stand at action 1 when the slot is saved.
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "Shore", "actions": [
        { "type": "TA_Variable", "varName": "gold", "opt": "Set", "value": "10" },
        { "type": "TA_Wait", "opt": "Forever" } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    dir.Write("save.script", "call StartNewGame\ncall SaveGameToSlot 3\n");
    const std::string game = (dir.path() / "game").string();
    const std::string store = " --store " + (dir.path() / "s.sqlite").string();
    int status = 0;
    Capture("run " + game + store + " --script " + (dir.path() / "save.script").string(), status);
    ASSERT_EQ(status, 0);

    const std::string list = Capture("saves " + game + store, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(list.find("slot 3  "), std::string::npos) << list;
    EXPECT_NE(list.find("scene 0 \"Shore\", action 1 \"Wait Forever\"  same story"), std::string::npos) << list;

    const std::string shown = Capture("saves " + game + store + " --show 3", status);
    EXPECT_EQ(status, 0);
    // Parsing the whole output shows that --show prints JSON and nothing around it; parse throws
    // otherwise.
    const auto json = nlohmann::json::parse(shown);
    EXPECT_EQ(json["variables"]["gold"], "10");
    EXPECT_EQ(json["resume"]["label"], "Wait Forever");
    EXPECT_EQ(json["story"], "same story");

    // Slot 4 was never saved, so asking for it fails, while the listing above does not mind empty
    // slots.
    Capture("saves " + game + store + " --show 4", status);
    EXPECT_EQ(status, 1);

    // Bytes that are not UTF-8 in a slot (a name a player typed in another
    // encoding) are shown escaped, in names and values.
    {
        // The store is open only inside this block. A store held open counts as in use by another
        // game, so it has to be closed before the next command reads it.
        std::string error;
        auto held = PreferenceStore::Open(dir.path() / "s.sqlite", error);
        ASSERT_TRUE(held) << error;
        const std::string vars = held->GetString("3.vars", "");
        // Adds one variable to the stored text: \x1E sets it off from those before, \x1F stands
        // between its name and its value. The literals are split where a hex digit follows an
        // escape; joined, "\xA9" and "e" would be read as one longer escape.
        held->SetString("3.vars", vars + "\x1E" + "caf\xE9\x1F" + "Ren\xC3\xA9" "e \xFF");
        ASSERT_TRUE(held->Save(error)) << error;
    }
    const std::string escaped = Capture("saves " + game + store + " --show 3", status);
    EXPECT_EQ(status, 0) << escaped;
    const auto shownEscaped = nlohmann::json::parse(escaped);
    EXPECT_EQ(shownEscaped["variables"]["gold"], "10");
    // The valid two-byte é is kept as a letter, while the lone bytes E9 and FF come out as a
    // backslash, an x and two digits. Escaping works byte by byte and does not spoil the rest of
    // the text.
    EXPECT_EQ(shownEscaped["variables"]["caf\\xE9"], "Ren\u00e9e \\xFF") << escaped;
    // A store that is not there holds no saved game, and listing makes
    // neither it nor its folders: one named by --store, or the game's own.
    const std::string data = (dir.path() / "data").string();
    // The old value is copied before setenv can invalidate the pointer, and is put back after the
    // loop, since the environment outlives this test.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The first pass names a store two folders deep that does not exist, the second falls back to
    // the default place. Looking for the topmost folder is enough to see whether anything was
    // made.
    for (const std::string& where : {" --store " + (dir.path() / "new/sub/s.sqlite").string(), std::string()}) {
        SCOPED_TRACE(where);
        EXPECT_EQ(Capture("saves " + game + where, status), "no saved games\n");
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "new"));
        EXPECT_FALSE(std::filesystem::exists(data));
    }
    kept ? setenv("XDG_DATA_HOME", kept->c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

// A line said in a story that is edited later: two actions inserted above
// it (a line and a wait, another kind than any the slot stores). The slot
// finds its line again by its identity; the load and the listing say what
// moved.
TEST(SavesCommand, ASaveResumesOnItsLineAfterTwoLinesAreInsertedAbove) {
    testing::TempDir dir;
    // The actions and the end of the project, without the beginning. The head is kept apart so
    // that the later version can put two actions between them and leave the four lines exactly as
    // they were.
    const std::string lines = R"(
        { "type": "TA_Dialogue", "characterName": "Eli", "text": "Line one." },
        { "type": "TA_Dialogue", "characterName": "Eli", "text": "Line two." },
        { "type": "TA_Dialogue", "characterName": "Eli", "text": "Line three." },
        { "type": "TA_Dialogue", "characterName": "Eli", "text": "Line four." } ] } ] },
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
    const std::string head = R"({ "story": { "scenes": [ { "name": "Shore", "actions": [)";
    dir.Write("game/game.json", head + lines);
    // Two spaces pass the first two lines, so the slot is saved on "Line three.", which is action
    // 2 counted from 0.
    dir.Write("save.script", "call StartNewGame\nseconds 2\nkey space\nseconds 2\nkey space\nseconds 2\n"
                             "call SaveGameToSlot 1\n");
    dir.Write("load.script", "call LoadGameFromSlot 1\nseconds 1\ndump\n");
    const std::string game = (dir.path() / "game").string();
    const std::string store = " --store " + (dir.path() / "s.sqlite").string();
    int status = 0;
    Capture("run " + game + store + " --script " + (dir.path() / "save.script").string(), status);
    ASSERT_EQ(status, 0);
    dir.Write("game/game.json", head + R"(
        { "type": "TA_Dialogue", "characterName": "Eli", "text": "A new first line." },
        { "type": "TA_Wait", "opt": "Seconds", "waitTime": 0.5 },)" + lines);

    const std::string loaded = Capture("run " + game + store + " --script " + (dir.path() / "load.script").string(), status);
    EXPECT_EQ(status, 0);
    // Two actions were inserted, so action 2 is now action 4. Three lines had been shown by the
    // time of the save, and all three are recognised. Going by the stored number alone, the game
    // would resume on "Line one."
    EXPECT_NE(loaded.find("warning: Slot 1 was saved with another version of the story: found again by identity: the "
                          "resume position (scene 0, action 2 -> action 4); seen lines: 3 found again, 0 lost."),
              std::string::npos)
        << loaded;
    EXPECT_NE(loaded.find("\"text\":\"Line three.\""), std::string::npos) << loaded;

    // The listing does the same search without playing the game. It still calls the slot an older
    // version, so the load before it did not rewrite what was saved.
    const std::string list = Capture("saves " + game + store, status);
    EXPECT_NE(list.find("action 4 \":: Line three.\"  older version, found again by identity\n  found again by "
                        "identity: the resume position (scene 0, action 2 -> action 4)"),
              std::string::npos)
        << list;
}

// Another program holds the store's write lock (longer than the 2 s the
// store waits for it) while a run saves: the save is not on disk, and the
// run says so in its log, its dump and its exit status.
TEST(RunScriptSaves, ASaveThatDoesNotReachTheDiskIsNotReportedAsSaved) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    dir.Write("save.script", "call SaveGameToSlot 2\ndump\n");
    dir.Write("look.script", "dump\n");
    const auto storeFile = dir.path() / "s.sqlite";
    const std::string common = "run " + (dir.path() / "game").string() + " --store " + storeFile.string() + " --script ";
    int status = 0;
    // A plain run first, so that the file is a complete store when the second connection opens it
    // and the save is the one thing left to fail.
    Capture(common + (dir.path() / "look.script").string(), status);  // makes the store
    ASSERT_EQ(status, 0);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without waiting for a first write. It stays held for
    // the whole run below. The run can still open the store, so this differs from a store that
    // another game has in use.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string failed = Capture(common + (dir.path() / "save.script").string(), status);
    // The lock is given up before the results are looked at, so a failing check cannot leave it in
    // the way of the last run.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(status, 3) << failed;
    EXPECT_NE(failed.find("could not be saved: database is locked"), std::string::npos) << failed;
    // The dump must not list slot 2, although the call to save it was made just before.
    EXPECT_NE(failed.find("\"slots\":[]"), std::string::npos) << failed;

    // With the lock gone the store reads normally and is still empty, so the failed save was not
    // written later either.
    const std::string after = Capture(common + (dir.path() / "look.script").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(after.find("\"slots\":[]"), std::string::npos) << after;
}

TEST(RunScriptSaves, AStoreInUseByAnotherGameIsRefused) {
    testing::TempDir dir;
    dir.Write("game/game.json", kGame);
    dir.Write("save.script", "call SaveGameToSlot 1\n");
    const auto storeFile = dir.path() / "s.sqlite";
    std::string error;
    // The handle stays open while the command runs, which is what makes the store count as in use.
    // Unlike the bare database lock in the test above, this stops the run at its start, with
    // status 1.
    auto held = PreferenceStore::Open(storeFile, error);  // this process plays the other game
    ASSERT_TRUE(held) << error;
    // A key of the holder's own, saved before the run. It must be the only one there at the end.
    held->SetString("0.savedate", "mine");
    ASSERT_TRUE(held->Save(error)) << error;
    int status = 0;
    const std::string out = Capture("run " + (dir.path() / "game").string() + " --store " + storeFile.string() +
                                        " --script " + (dir.path() / "save.script").string(),
                                    status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("is in use by another running game"), std::string::npos) << out;
    // Lets go of the store, then opens it anew, so that the keys are read from the file and not
    // from what the first handle remembered. No key of slot 1 among them means the refused run
    // wrote nothing.
    held.reset();
    auto reopened = PreferenceStore::Open(storeFile, error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(reopened->Keys(), std::vector<std::string>{"0.savedate"});
}

// A choice's own question in a story script is exported by its derived id,
// and shows translated by it.
TEST(StringsCommand, AChoicesQuestionInAScriptIsTranslatedByItsDerivedId) {
    testing::TempDir dir;
    // The project does not name its script; the file in the story folder is picked up all the
    // same.
    dir.Write("game/game.json", R"({ "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    dir.Write("game/story/s.tale", "scene S\n  choice \"Where to?\"\n    \"North\"\n");
    int status = 0;
    Capture("strings export " + (dir.path() / "game").string() + " -o " + (dir.path() / "s.pot").string(), status);
    ASSERT_EQ(status, 0);
    const std::string pot = Read(dir.path() / "s.pot");
    const size_t at = pot.find("msgctxt \"S: Caption\"\nmsgid \"Where to?\"");
    ASSERT_NE(at, std::string::npos) << pot;
    // The reference stands above msgctxt in an entry, so the search goes backwards from the entry
    // to the nearest one before it. A forward search from the start could find the key of another
    // text.
    const size_t key = pot.rfind("#: key:", at);
    ASSERT_NE(key, std::string::npos) << pot;
    // "#: key:" has 7 characters, and the 16 after it are the id. It is read from the export and
    // not written out here, so the test does not depend on how the id is derived.
    const std::string id = pot.substr(key + 7, 16);
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"] })");
    // A table entry for a derived id uses "key" where a numbered text has "id".
    dir.Write("game/Resources/Languages/fr/strings.json",
              R"({ "strings": [ { "key": ")" + id + R"(", "str": "Où aller ?" } ] })");
    dir.Write("run.script", "call SetLanguage fr\ncall StartNewGame\nframes 2\ndump\n");
    const std::string out = Capture("run " + (dir.path() / "game").string() + " --script " +
                                        (dir.path() / "run.script").string() + " --store " +
                                        (dir.path() / "store.sqlite").string(),
                                    status);
    EXPECT_EQ(status, 0) << out;
    // The question must be both translated and visible, so one match covers the text and its being
    // on screen.
    EXPECT_NE(out.find(R"("text":"Où aller ?","visible":true)"), std::string::npos) << out;
}

}  // namespace
}  // namespace taleon
