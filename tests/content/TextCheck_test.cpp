#include "content/TextCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "content/GameProject.h"
#include "engine/story/StoryIdentity.h"
#include "engine/story/TaleonAction.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

// The result as lines that name everything a problem holds, in order.
std::vector<std::string> Described(const TextCheckResult& r) {
    std::vector<std::string> out;
    for (const TextProblem& p : r.problems)
        out.push_back(std::string(TextProblem::KindName(p.kind)) + " #" + std::to_string(p.sceneIndex) + " " +
                      p.ToString());
    return out;
}

// A story of many lines and choices with every kind of text problem, spread
// through it, in the authored texts and in two translations (one of them
// partial, with a string marked untranslated).
void WriteManyProblems(const testing::TempDir& dir, int lines) {
    std::string words;
    for (int w = 0; w < 120; ++w) words += "word ";
    const auto text = [&](int i, int variant) -> std::string {
        const std::string n = std::to_string(i);
        switch (variant % 8) {
            case 1: return "Line " + n + ": <u>bad</u> markup";
            case 2: return "Line " + n + ": odd \ue000 sign";
            case 3: return "Line " + n + ": " + words;
            case 4: return "Line " + n + ": <b>bold</b> and \u65E5\u672C\u8A9E";
            case 5: return "Line " + n + ": <u>\ue001</u> " + words;  // three problems in one line
            case 6: return "Line " + n + ": <color=red>" + words + "</color>\\n\\nand a second block";
            default: return "Line " + n + ": the lamp turns slowly.";
        }
    };
    std::string story = R"({ "story": { "scenes": [)";
    std::map<std::string, std::string> strings;  // language -> its entries
    int id = 0;
    for (int scene = 0, i = 0; scene < 3; ++scene) {
        story += std::string(scene > 0 ? "," : "") + R"({ "name": "Part )" + std::to_string(scene) +
                 R"(", "actions": [)";
        for (int k = 0; k < lines / 3; ++k, ++i) {
            if (k > 0) story += ",";
            ++id;
            if (i % 29 == 7) {
                story += R"({ "type": "TA_Buttons", "buttons": [ { "text": "Yes", "langId_text": )" +
                         std::to_string(id) + R"( }, { "text": ")" + std::string(150, 'x') +
                         R"(" }, { "text": "No \ue002" } ] })";
                strings["fr"] += R"(, { "id": )" + std::to_string(id) + R"(, "str": ")" + std::string(120, 'o') + R"(" })";
                continue;
            }
            story += R"({ "type": "TA_Dialogue", "characterName": "Ann", "text": ")" + text(i, i) +
                     R"(", "langId_text": )" + std::to_string(id) + " }";
            if (i % 5 != 0) strings["fr"] += R"(, { "id": )" + std::to_string(id) + R"(, "str": ")" + text(i, i + 3) + R"(" })";
            if (i % 3 == 0)
                strings["de"] += R"(, { "id": )" + std::to_string(id) + R"(, "str": ")" +
                                 (i % 9 == 0 ? std::string("\\u001f") : text(i, i + 1)) + R"(" })";
        }
        story += "] }";
    }
    story += R"(] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })";
    dir.Write("game/game.json", story);
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr", "de"] })");
    for (const auto& [language, entries] : strings)
        dir.Write("game/Resources/Languages/" + language + "/strings.json",
                  R"({ "strings": [)" + entries.substr(1) + "] }");
}

TEST(TextCheck, SeveralThreadsGiveExactlyTheProblemsOfOne) {
    // GIVEN a long story with problems of every kind in three languages
    testing::TempDir dir;
    WriteManyProblems(dir, 2'400);
    TextCheckOptions options;
    options.maxPages = 1;
    // WHEN it is checked on seven, three and two threads, then on one (the
    // threads go first, so that they meet texts that no face has shaped yet)
    std::vector<TextCheckResult> many;
    for (const size_t threads : {7u, 3u, 2u}) {
        options.threads = threads;
        many.push_back(CheckGameTexts(dir / "game", options));
    }
    options.threads = 1;
    const TextCheckResult one = CheckGameTexts(dir / "game", options);
    ASSERT_TRUE(one.loaded);
    const std::vector<std::string> expected = Described(one);
    // THEN the one thread found every kind, in every language, with the
    // pager's own message for bad markup
    std::map<std::string, int> kinds, languages;
    for (const TextProblem& p : one.problems) {
        ++kinds[std::string(TextProblem::KindName(p.kind))];
        ++languages[p.language];
    }
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_GT(kinds["bad-markup"], 100);
    EXPECT_GT(kinds["caption-overflow"], 100);
    EXPECT_EQ(languages.size(), 3u);
    EXPECT_NE(std::find(expected.begin(), expected.end(),
                        "bad-markup #0 scene \"Part 0\" action 1, language default, string 2: Text formating invalid "
                        "in line: Line 1: <u>bad</u> markup"),
              expected.end());
    EXPECT_GT(one.linesChecked, 4'000u);
    // AND the threads gave the same problems in the same order and counted
    // the same lines
    for (const TextCheckResult& r : many) {
        EXPECT_EQ(r.linesChecked, one.linesChecked);
        EXPECT_EQ(Described(r), expected);
    }
}

// A story script's translations go by the derived ids of its texts: they
// are checked as those with string ids are.
TEST(TextCheck, AScriptGamesTranslationsAreCheckedByTheirDerivedIds) {
    testing::TempDir dir;
    dir.Write("game/game.json", R"({ "storyScripts": ["story/s.tale"],
      "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    dir.Write("game/story/s.tale", "character eli \"Eli\"\nscene Shore\n  eli: The lamp is lit.\n");
    TextCheckOptions options;
    options.maxPages = 1;
    const TextCheckResult before = CheckGameTexts(dir / "game", options);
    ASSERT_TRUE(before.loaded);
    EXPECT_TRUE(before.problems.empty()) << Described(before).front();
    // The derived id the export gives the line, with a translation whose markup is bad.
    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    LoadOptions load;
    load.createHost = false;
    load.storyOut = &story;
    ASSERT_TRUE(GameProject::Load(dir / "game", world, problems, load));
    const std::string key = TextKey(story->ActionAt(0, 0)->identity);
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"] })");
    dir.Write("game/Resources/Languages/fr/strings.json",
              R"({ "strings": [ { "key": ")" + key + R"(", "str": "La lampe <u>est</u> allumée." } ] })");
    const TextCheckResult after = CheckGameTexts(dir / "game", options);
    const std::vector<std::string> found = Described(after);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("bad-markup"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("language fr"), std::string::npos) << found[0];
}

TEST(TextCheck, AMalformedPacingTagIsNamedAtItsPlaceAndATranslationKeepsThePauses) {
    // GIVEN lines with pacing tags and a French translation of them
    testing::TempDir dir;
    const auto line = [](const char* text, int id) {
        return R"({ "type": "TA_Dialogue", "characterName": "Ann", "text": ")" + std::string(text) +
               R"(", "langId_text": )" + std::to_string(id) + " }";
    };
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "Hall", "actions": [)" +
                                    line("Wait<w> for it.<nw>", 1) + "," + line("Soon<w=soon> now.", 2) + "," +
                                    line("Plain.", 3) + "," + line("A<w>B<cps=9>c</cps>", 4) +
                                    R"(] } ] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    dir.Write("game/Resources/Languages/languages.json", R"({ "languages": ["fr"] })");
    dir.Write("game/Resources/Languages/fr/strings.json", R"({ "strings": [
        { "id": 1, "str": "Attends<w> un peu." }, { "id": 3, "str": "Simple<w=2>." }, { "id": 4, "str": "X<w>Y" } ] })");
    // WHEN its texts are checked
    const TextCheckResult r = CheckGameTexts(dir / "game", {});
    ASSERT_TRUE(r.loaded);
    // THEN the bad tag is named where it stands, and the translations that
    // pause otherwise than their line are said (the speed is theirs to set)
    EXPECT_EQ(Described(r),
              (std::vector<std::string>{
                  "bad-markup #0 scene \"Hall\" action 1, language default, string 2: the tag <w=soon> at character 5: "
                  "a pause takes its seconds, a number of 0 or more (<w=1.5>), or none (<w>: until a press)",
                  "pause-tags #0 scene \"Hall\" action 0, language fr, string 1: the translation pauses with 1 <w> "
                  "where the line pauses with 1 <w>, 1 <nw>",
                  "pause-tags #0 scene \"Hall\" action 2, language fr, string 3: the translation pauses with 1 "
                  "<w=S> where the line pauses with no pause tag"}));
}

// A {word} inside a page names no speaker and is shown as written: a
// newcomer's try at a variable (which is _word_) is said; a speaker at the
// start of a page is not.
TEST(TextCheck, ABraceWordInsideAPageIsSaidToShowAsWritten) {
    testing::TempDir dir;
    const auto line = [](const char* text) {
        return R"({ "type": "TA_Dialogue", "characterName": "Ann", "text": ")" + std::string(text) + R"(" })";
    };
    dir.Write("game/game.json", R"({ "story": { "scenes": [ { "name": "Hall", "actions": [)" +
                                    line("I have {coins} coins.") + "," + line("{Guard} Halt!\\n\\n{Ann} Sorry.") + "," +
                                    line("Halt!\\n\\n  {Ann} Sorry, {sir}.") + "," + line("A {bad word} and {") +
                                    R"(] } ] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    const TextCheckResult r = CheckGameTexts(dir / "game", {});
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(Described(r),
              (std::vector<std::string>{
                  "bad-markup #0 scene \"Hall\" action 0, language default: {coins} inside a page is shown as written: "
                  "{Name} names the speaker only at the start of a page, and a variable's value is _coins_",
                  "bad-markup #0 scene \"Hall\" action 2, language default: {sir} inside a page is shown as written: "
                  "{Name} names the speaker only at the start of a page, and a variable's value is _sir_"}));
}

TEST(TextCheck, ALineIsLaidOutInItsSpeakersTextStyle) {
    // GIVEN the same line said by Ann, whose lines are large, and by Bo
    testing::TempDir dir;
    const std::string text = "The lamp turns slowly over the water, and the ships go by in the dark.";
    const auto line = [&](const char* speaker) {
        return R"({ "type": "TA_Dialogue", "characterName": ")" + std::string(speaker) + R"(", "text": ")" + text + R"(" })";
    };
    dir.Write("game/game.json", R"({ "story": { "styles": [ { "name": "large", "size": 90 } ],
        "speakerStyles": [ { "speaker": "Ann", "textStyle": "large" } ],
        "scenes": [ { "name": "Hall", "actions": [)" + line("Ann") + "," + line("Bo") +
                                    R"(] } ] }, "objects": [ { "name": "_CustomScripts_" }, { "name": "_GameObjects_" } ] })");
    TextCheckOptions options;
    options.maxPages = 1;
    // WHEN its texts are checked, THEN only Ann's line needs more than a page
    const TextCheckResult r = CheckGameTexts(dir / "game", options);
    ASSERT_TRUE(r.loaded);
    const std::vector<std::string> found = Described(r);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].substr(0, 44), "too-many-pages #0 scene \"Hall\" action 0, lan");
}

}  // namespace
}  // namespace taleon
