#include "content/TextCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace taleon
