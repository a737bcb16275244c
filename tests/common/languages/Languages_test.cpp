/*
 * Checks how a game's texts are looked up by id in JSON tables, one per language, how a change of
 * language reaches listeners and on-screen texts, and how the same texts travel to and from PO
 * files for translators. The language tests build a small game folder on disk, point the Languages
 * singleton at it, choose a language and compare the texts, log lines and listener calls that
 * follow. The singleton outlives a single test, so whoever sets its game folder also resets it and
 * clears the folder at the end. The PO tests work mostly on strings in memory, and the last one
 * carries a PO file through to a table that the singleton loads.
 */
#include "common/languages/Languages.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/languages/Languages_Behaviour.h"
#include "common/languages/PoFile.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

// Parent folders are created first because an ofstream does not make them. Binary mode keeps line
// ends as given, and the temporary stream closes at the end of its statement, so the file is
// complete when this returns.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A game folder with a default, a French and a German table; "Fr" (another
// case) exists too, to show that names keep their letters.
struct LanguagesTest : ::testing::Test {
    taleon::testing::TempDir game;
    void SetUp() override {
        Write(game / "Resources/Languages/languages.json", R"j({"languages": ["fr", "de"], "nextStringId": 9})j");
        Write(game / "Resources/Languages/strings.json", R"j({"strings": [{"id": 1, "str": "Hello (default)"}]})j");
        // Id 2 appears twice on purpose, so that a lookup has to settle on one of the two entries.
        Write(game / "Resources/Languages/fr/strings.json",
              R"j({"strings": [{"id": 1, "str": "Bonjour", "context": "Dialogue Text"},
                              {"id": 2, "str": "Oui"}, {"id": 2, "str": "Second"}]})j");
        // This needs a file system that tells upper and lower case apart; elsewhere the write
        // would replace the "fr" table above.
        Write(game / "Resources/Languages/Fr/strings.json", R"j({"strings": [{"id": 1, "str": "Salut"}]})j");
        Write(game / "Resources/Languages/de/strings.json", R"j({"strings": [{"id": 1, "str": "Hallo"}]})j");
        // A well-formed table outside the Languages folder: if "../secret" were followed as a
        // path, the choice would succeed and the test of refused names would notice.
        Write(game / "Resources/secret/strings.json", R"j({"strings": [{"id": 1, "str": "outside"}]})j");
        Write(game / "game.json", R"j({"strings": [{"id": 1, "str": "game file"}]})j");
        Languages::SetGameFolder(game.path());
        Languages::Reset();
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the singleton lets go of
        // the folder while it still exists.
        Languages::Reset();
        Languages::SetGameFolder({});
    }
};

// Having chosen nothing differs from having chosen the default table: here GetString hands back
// the caller's own "Hello", although strings.json holds "Hello (default)" for id 1.
TEST_F(LanguagesTest, BeforeAnyChoiceEveryTextIsTheDefault) {
    Languages& l = Languages::Instance();
    EXPECT_TRUE(l.ActiveLanguageIsDefault());
    EXPECT_TRUE(l.HasLanguagesDefined());
    EXPECT_EQ(l.DefinedLanguages(), (std::vector<std::string>{"fr", "de"}));
    EXPECT_EQ(l.langAsset->nextStringId, 9);
    EXPECT_EQ(l.GetString(1, "Hello"), "Hello");
    EXPECT_EQ(&Languages::Instance(), &l);
}

TEST_F(LanguagesTest, ChoosesTablesByName) {
    Languages& l = Languages::Instance();
    LogCapture log;
    struct Case {
        std::optional<std::string> name;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, "Hello (default)"},
                                           {"DeFaUlT", "Hello (default)"},
                                           {"fr", "Bonjour"},
                                           {"Fr", "Salut"},
                                           {"de", "Hallo"}}) {
        EXPECT_TRUE(l.SetActiveLanguage(c.name)) << c.name.value_or("(none)j");
        // False even for no name and for "DeFaUlT": those load strings.json as a table like the
        // others, and the flag is true only while no table is in use.
        EXPECT_FALSE(l.ActiveLanguageIsDefault());
        EXPECT_EQ(l.GetString(1, "Hello"), c.text);
    }
    EXPECT_TRUE(log.Lines().empty());
    l.SetActiveLanguage("fr");
    EXPECT_EQ(l.GetString(2, "Yes"), "Oui");  // the first of two entries wins
    // Id 3 is in no French entry, and 0 and -1 are no ids of a text; in each case the caller's
    // fallback comes back unchanged.
    EXPECT_EQ(l.GetString(3, "Maybe"), "Maybe");
    EXPECT_EQ(l.GetString(0, "None"), "None");
    EXPECT_EQ(l.GetString(-1, "None"), "None");
}

TEST_F(LanguagesTest, AMissingOrRefusedTableFallsBackAndSaysSo) {
    Languages& l = Languages::Instance();
    int calls = 0;
    l.RegisterLanguageChangeListener(LanguageChangeListener::FromClosure([&](Languages&) { ++calls; }));
    // Starting from a loaded French table makes the first failing name prove that a failure drops
    // the active table instead of keeping it.
    l.SetActiveLanguage("fr");
    LogCapture log;
    // "../secret" would name a real file once normalised; it is refused
    // like a missing table, as is anything leaving the resources folder.
    for (const std::string name : {"es", "../secret", "../../Resources/Languages/fr", "", "fr/../de", "/tmp"}) {
        SCOPED_TRACE(name);
        log.Clear();
        EXPECT_FALSE(l.SetActiveLanguage(name));
        EXPECT_TRUE(l.ActiveLanguageIsDefault());
        EXPECT_EQ(l.GetString(1, "Hello"), "Hello");
        // Exactly one line per failure, and the same wording for a refused name as for a missing
        // table. The log is cleared on each pass, so earlier names cannot add to the comparison.
        EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Error, "Failed to load asset for Language: [" + name + "]"}}));
    }
    // One call for the successful "fr" plus one for each of the six failing names makes 7.
    EXPECT_EQ(calls, 7);  // listeners hear failed changes too
    // With its table gone the default fails as well. Its message is worded differently and says
    // "Default" however the caller spelled it.
    fs::remove(game / "Resources/Languages/strings.json");
    log.Clear();
    EXPECT_FALSE(l.SetActiveLanguage("default"));
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Error, "Failed to load asset for language : [Default]"}}));
}

// Unlike a missing table, a broken one adds details after the name: the path relative to the game
// folder and, for a wrong value, its place in the JSON. In the Italian table "/strings/0/id" is
// the id of the first entry, a string where a number belongs.
TEST_F(LanguagesTest, AnInvalidTableIsOneErrorThatNamesItsFileAndPlace) {
    Write(game / "Resources/Languages/it/strings.json", R"j({"strings": [{"id": "one"}]})j");
    Write(game / "Resources/Languages/strings.json", R"j({"strings": 3})j");
    LogCapture log;
    EXPECT_FALSE(Languages::Instance().SetActiveLanguage("it"));
    EXPECT_FALSE(Languages::Instance().SetActiveLanguage("Default"));
    EXPECT_TRUE(Languages::Instance().ActiveLanguageIsDefault());
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].message, "Failed to load asset for Language: [it]: Resources/Languages/it/strings.json: "
                                "/strings/0/id: expected a 32-bit integer");
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // wording of the parse error open.
    EXPECT_EQ(lines[1].message.rfind("Failed to load asset for language : [Default]: Resources/Languages/strings.json: ", 0),
              0u)
        << lines[1].message;
}

TEST_F(LanguagesTest, WithoutALanguageListNothingIsDefined) {
    fs::remove(game / "Resources/Languages/languages.json");
    Languages::Reset();
    Languages& l = Languages::Instance();
    EXPECT_FALSE(l.HasLanguagesDefined());
    EXPECT_TRUE(l.DefinedLanguages().empty());
    // The list only tells which languages are offered. A table is found by its folder name, so
    // French still loads without being listed.
    EXPECT_TRUE(l.SetActiveLanguage("fr"));
}

TEST_F(LanguagesTest, ListenersAreCalledOnceEachInOrderAndDroppedWithTheirOwner) {
    World world;
    Languages& l = Languages::Instance();
    std::vector<std::string> order;
    auto a = LanguageChangeListener::FromClosure([&](Languages&) { order.push_back("a"); });
    GameObject& owner = world.CreateObject("owner");
    // The owner's id ties b to the game object, while a has no owner. Once the object is
    // destroyed, the change to German reaches a alone.
    auto b = LanguageChangeListener::FromClosure([&](Languages&) { order.push_back("b"); }, owner.Id());
    l.RegisterLanguageChangeListener(a);
    l.RegisterLanguageChangeListener(b);
    l.RegisterLanguageChangeListener(a);  // moves a to the end, still once
    l.SetActiveLanguage("fr");
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    world.DestroyImmediate(owner);
    order.clear();
    l.SetActiveLanguage("de");
    EXPECT_EQ(order, std::vector<std::string>{"a"});
}

TEST_F(LanguagesTest, UITextsFollowTheLanguageAndKeepTheirLastText) {
    World world;
    Write(game / "Resources/Languages/es/strings.json", R"j({"strings": [{"id": 5, "str": "Otro"}]})j");
    Languages::Instance().SetActiveLanguage("fr");
    GameObject& object = world.CreateObject("Title");
    auto& text = object.AddComponent<Text>();
    text.text = "Yes, sir";  // no text of the built-in GUI
    // The object is inactive while the component is added, so that langId_text can be set before
    // the component is created; otherwise it would start without its id.
    object.SetActive(false);
    auto& ui = object.AddComponent<Languages_UIText>();
    ui.Reset();
    ui.langId_text = 2;
    object.SetActive(true);  // created: registers and shows the active language at once
    EXPECT_EQ(text.text, "Oui");
    Languages::Instance().SetActiveLanguage("es");  // lacks id 2: keeps "Oui"
    EXPECT_EQ(text.text, "Oui");
    Languages::Instance().SetActiveLanguage("xx");  // missing table: keeps it too
    EXPECT_EQ(text.text, "Oui");
    // The default table holds only id 1, so id 2 is missing here too and the last text found
    // stays.
    Languages::Instance().SetActiveLanguage("default");
    EXPECT_EQ(text.text, "Oui");

    LanguagesAsset asset;
    // The exported string is what the Text shows now, "Oui", not the "Yes, sir" it began with. An
    // id already given is kept, so the asset's counter stays at 1.
    EXPECT_EQ(ui.GetStrings(asset), (std::vector<LanguageString>{{2, "Oui", "UI Text"}}));
    EXPECT_EQ(asset.nextStringId, 1);
    // With id 0 the component takes a fresh one from the asset and stores it: it gets 1, and the
    // counter moves to 2. Exporting again would then reuse that id.
    ui.langId_text = 0;
    EXPECT_EQ(ui.GetStrings(asset), (std::vector<LanguageString>{{1, "Oui", "UI Text"}}));
    EXPECT_EQ(ui.langId_text, 1);
    EXPECT_EQ(asset.nextStringId, 2);
    // Without a target there is no text to export, and the result is empty rather than an entry
    // with an empty string.
    ui.target = Handle<Text>();
    EXPECT_TRUE(ui.GetStrings(asset).empty());

    world.DestroyImmediate(object);
    Languages::Instance().SetActiveLanguage("fr");  // the dead component's listener is skipped
}

// A GUI text the game does not translate reads in the runtime's own
// translation of it, in each language the runtime ships, by code or name;
// the game's own translation comes first, and a text the story changed is
// left alone.
TEST_F(LanguagesTest, UITextsOfTheBuiltInGuiReadInTheRuntimesTranslation) {
    const struct {
        const char* language;
        const char* settings;
        const char* slot;
    } cases[] = {
        {"fr", "Paramètres", "Emplacement 3"}, {"de", "Einstellungen", "Platz 3"}, {"es", "Ajustes", "Ranura 3"},
        {"ja", "設定", "スロット 3"},          {"zh-CN", "设置", "存档 3"},       {"ko", "설정", "슬롯 3"},
        {"Russian", "Настройки", "Слот 3"},    {"xx", "Settings", "Slot 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The game needs a table for each language or the choice would fail; for "fr" and "de"
        // this replaces the fixture's. It holds only id 1, so the captions without an id can only
        // get their wording from the runtime. "xx" has a game table but no runtime translation, so
        // its captions stay English.
        Write(game / "Resources/Languages" / c.language / "strings.json", R"j({"strings": [{"id": 1, "str": "x"}]})j");
        World world;
        // Builds a caption with its text in place before the language component is created. The
        // returned reference belongs to an object of this pass's world and must not outlive it.
        auto caption = [&](const char* text) -> Text& {
            GameObject& object = world.CreateObject(text);
            auto& t = object.AddComponent<Text>();
            t.text = text;
            object.SetActive(false);
            object.AddComponent<Languages_UIText>().Reset();
            object.SetActive(true);
            return t;
        };
        Text& settings = caption("Settings");
        Text& slot = caption("Slot 3");
        Text& own = caption("Back");
        // Set after the component was created, so it takes effect at the next change of language:
        // "Back" then reads "x" from the game's table.
        own.gameObject().GetComponent<Languages_UIText>()->langId_text = 1;
        Languages::Instance().SetActiveLanguage(c.language);
        EXPECT_EQ(settings.text, c.settings);
        EXPECT_EQ(slot.text, c.slot);
        EXPECT_EQ(own.text, "x");
        slot.text = "Chapter 2";  // the story's text
        Languages::Instance().SetActiveLanguage("default");
        // The caption must find its way back to the English wording even though the Text holds a
        // translation by now, such as "Paramètres".
        EXPECT_EQ(settings.text, "Settings");
        EXPECT_EQ(slot.text, "Chapter 2");
    }
}

// Ids of zero or below ask for a new one, taken from nextStringId, which then moves on: 0 gives 1
// and -4 gives 2. A positive id is returned as it is and leaves the counter alone, so it stays at
// 3 after 7.
TEST(LanguagesAsset, GetStringIdHandsOutFreshIds) {
    LanguagesAsset asset;
    EXPECT_EQ(asset.GetStringId(0), 1);
    EXPECT_EQ(asset.nextStringId, 2);
    EXPECT_EQ(asset.GetStringId(-4), 2);
    EXPECT_EQ(asset.GetStringId(7), 7);
    EXPECT_EQ(asset.nextStringId, 3);
}

TEST(PoFile, TemplateAndTranslationRoundTrip) {
    const std::vector<LanguageString> strings = {
        {1, "Hello", "Dialogue Text"},
        {2, "Ann", "Dialogue Name"},
        {3, "Hello", "Dialogue Text"},  // same text and context: one entry, two ids
        {4, "Hello", "Button"},
        {5, "Line one\nline \"two\"\t\x1F", ""},
        {0, "no id yet", "UI Text"},
        {6, "", "UI Text"},
    };
    const std::string pot = WritePot(strings);
    // Entries merge only when both text and context agree: ids 1 and 3 share one entry, while id 4
    // has the same text under "Button" and stays apart.
    EXPECT_NE(pot.find("#: id:1 id:3\nmsgctxt \"Dialogue Text\"\nmsgid \"Hello\"\nmsgstr \"\"\n"), std::string::npos)
        << pot;
    // A text with a line break starts with an empty msgid and continues with one quoted piece per
    // line. The control character 0x1F is written as octal \037, and an empty context leaves out
    // the msgctxt line.
    EXPECT_NE(pot.find("#: id:5\nmsgid \"\"\n\"Line one\\n\"\n\"line \\\"two\\\"\\t\\037\"\nmsgstr \"\"\n"),
              std::string::npos)
        << pot;
    // An entry with id 0 and no key has nothing a translation could be tied to, so it is left out.
    EXPECT_EQ(pot.find("no id yet"), std::string::npos);

    // The template read back as it stands has nothing translated.
    std::string error;
    auto untranslated = ReadPo(pot, "fr.po", error);
    ASSERT_TRUE(untranslated) << error;
    EXPECT_TRUE(untranslated->strings.empty());

    // A translator's file: CRLF lines, a fuzzy entry, an obsolete one, a
    // translation over two lines, another tool's reference and a comment.
    const std::string po =
        "# French\r\nmsgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\r\n\r\n"
        "#: id:1 id:3 src/x.cpp:4\n#. translator note\nmsgctxt \"Dialogue Text\"\nmsgid \"Hello\"\nmsgstr \"Bon\"\n\"jour\"\n\n"
        "#: id:2\n#, fuzzy\nmsgctxt \"Dialogue Name\"\nmsgid \"Ann\"\nmsgstr \"Anne\"\n\n"
        "#: id:4\nmsgctxt \"Button\"\nmsgid \"Hello\"\nmsgstr \"Salut\"\n"
        "#: id:5\nmsgid \"\"\n\"Line one\\n\"\nmsgstr \"Ligne \\\"un\\\"\\n\\x41\\101\"\n\n"
        "#~ msgid \"Old\"\n#~ msgstr \"Vieux\"\n";
    auto translated = ReadPo(po, "fr.po", error);
    ASSERT_TRUE(translated) << error;
    // One entry yields a string for each id it refers to, so ids 1 and 3 both get "Bon" joined
    // with "jour", and the source reference beside them is ignored. The fuzzy id 2 is dropped. In
    // id 5, \x41 is hexadecimal and \101 octal, both the letter A, hence "AA". That entry also
    // follows id 4 without a blank line, so a new reference line is enough to end an entry.
    EXPECT_EQ(translated->strings, (std::vector<LanguageString>{{1, "Bonjour", "Dialogue Text"},
                                                                {3, "Bonjour", "Dialogue Text"},
                                                                {4, "Salut", "Button"},
                                                                {5, "Ligne \"un\"\nAA", ""}}));
}

TEST(PoFile, MalformedFilesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"msgid \"a\"\nmsgstr \"b\n", "x.po:2: expected a quoted string"},
             {"msgid \"a\"\nmsgstr \"b\\q\"\n", "x.po:2: unknown escape \\q"},
             {"msgstr \"b\"\n", "x.po:1: msgstr without msgid"},
             {"\"orphan\"\n", "x.po:1: a quoted line that continues no field"},
             {"msgid \"a\"\nmsgtext \"b\"\n", "x.po:2: unknown keyword 'msgtext'"},
             {"#: id:x\nmsgid \"a\"\nmsgstr \"b\"\n", "x.po:1: the reference 'id:x' names no string id"},
         }) {
        std::string error;
        EXPECT_FALSE(ReadPo(c.text, "x.po", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// A translation whose text was edited is offered as fuzzy with its old
// wording ("#|"), and one whose text is gone stays as obsolete ("#~"):
// wordings of several lines keep the comment mark on each of their lines,
// so that the file reads back and no line joins the entry above it.
TEST(PoFile, AStaleWordingOfSeveralLinesIsCommentedOnEachOfItsLines) {
    const std::string place = "Shore: Dialogue Text";
    const std::string lamp = "00000000000000aa", now = "00000000000000bb";
    // These strings have id 0 and are told apart by their keys instead.
    const std::vector<LanguageString> strings = {{0, "The lamp.", place, lamp}, {0, "First part,\nthen more.", place, now}};
    StringsAsset fr;
    // The first translation has the key of a current string and stays valid. The second has
    // another key but shares its place with "First part,\nthen more.", so it becomes fuzzy. The
    // third matches neither key nor place and becomes obsolete.
    fr.strings = {{0, "La lampe.", place, lamp, "The lamp."},
                  {0, "D'abord,\nensuite moins.", place, "00000000000000b0", "First part,\nthen less."},
                  {0, "Parti.", "Tower: Dialogue Text", "00000000000000c0", "Gone\nfor good."}};
    std::vector<StaleTranslation> stale;
    const std::string po = WritePo(strings, fr, stale);
    // Ending the search at "msgctxt" shows that no uncommented piece of the old wording stands
    // between the comment and the entry.
    EXPECT_NE(po.find("#, fuzzy\n#| msgid \"\"\n#| \"First part,\\n\"\n#| \"then less.\"\nmsgctxt"), std::string::npos)
        << po;
    EXPECT_NE(po.find("#~ msgid \"\"\n#~ \"Gone\\n\"\n#~ \"for good.\"\n"), std::string::npos) << po;
    // The fuzzy and the obsolete translation are both reported as stale; the lamp is not.
    EXPECT_EQ(stale.size(), 2u);
    std::string error;
    const std::optional<StringsAsset> read = ReadPo(po, "fr.po", error);
    ASSERT_TRUE(read) << error;
    // The fuzzy and the obsolete entries are left out; the other reads as written.
    ASSERT_EQ(read->strings.size(), 1u) << po;
    // The key survives the trip through the file, which matters because the id is 0 and could not
    // identify the text.
    EXPECT_EQ(read->strings[0].key, lamp);
    EXPECT_EQ(read->strings[0].str, "La lampe.");
}

TEST(PoFile, ImportWritesTheLanguageTableAndListsTheLanguage) {
    taleon::testing::TempDir game;
    Write(game / "Resources/Languages/languages.json", R"j({"languages": ["de"], "nextStringId": 4})j");
    Write(game / "fr.po", "#: id:1\nmsgid \"Hello\"\nmsgstr \"Bonjour\"\n");
    std::string error;
    ASSERT_TRUE(ImportPoFile(game.path(), "fr", game / "fr.po", error)) << error;
    ASSERT_TRUE(ImportPoFile(game.path(), "fr", game / "fr.po", error)) << error;  // listed once
    auto list = ReadLanguagesAsset(game.path(), error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->languages, (std::vector<std::string>{"de", "fr"}));
    // Importing adds a language but hands out no ids, so the counter in the list is carried over
    // unchanged.
    EXPECT_EQ(list->nextStringId, 4);

    // This test does not use the fixture, so it sets up the singleton itself and undoes it before
    // its own folder is removed.
    Languages::SetGameFolder(game.path());
    Languages::Reset();
    EXPECT_TRUE(Languages::Instance().SetActiveLanguage("fr"));
    EXPECT_EQ(Languages::Instance().GetString(1, "Hello"), "Bonjour");
    Languages::Reset();
    Languages::SetGameFolder({});

    // Taken from Resources/Languages, "../x" would land in Resources/x, so the import must fail
    // and also leave no such folder behind.
    EXPECT_FALSE(ImportPoFile(game.path(), "../x", game / "fr.po", error));
    EXPECT_FALSE(fs::exists(game / "Resources/x"));
    EXPECT_FALSE(ImportPoFile(game.path(), "it", game / "missing.po", error));
    EXPECT_NE(error.find("missing.po"), std::string::npos);
}

}  // namespace
}  // namespace taleon
