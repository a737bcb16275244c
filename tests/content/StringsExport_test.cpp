// strings export writes the ids it gives into the author's game.json as
// members added to the text: every other byte of the file stays as written.
#include "content/StringsExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace taleon {
namespace {

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A hand-formatted project in which «text» is what the export adds and
// «new|old» a value it replaces: the file before the export has neither the
// added text nor the new values, the file after it has both.
const char* kProject = R"({
  "story": {
    "sc\u0065nes": [
      {
        "name": "Dock \"B\"",
        "actions": [
          {
            "type": "TA_Dialogue",
            "characterName": "Keeper",
            "text": "Mind \"the\" gap \\ {not: [an object]} caf\u00e9",
            "balance": 0.50«,
            "langId_characterName": 10,
            "langId_text": 11»
          },
          { "type": "TA_Dialogue", "text": "Again.", "langId_text": «12|0» },
          {"type":"TA_Buttons","buttons":[{"text":"Yes"«,"langId_text":13»}, {"text": ""}, {"text": "No", "langId_text": 3}]}
        ]
      }
    ]
  },
  "objects": [
    { "name": "_CustomScripts_" }, { "name": "_GameObjects_" },
    {
      "name": "Canvas",
      "components": [ { "type": "Canvas" } ],
      "child\u0072en": [
        {
          "name": "Title",
          "components": [
            { "type": "Text", "text": "Start" },
            {
              "type": "Languages_UIText"«,
              "langId_text": 14»
            }
          ]
        }
      ]
    }
  ]
}
)";

// The project as it is before (`after` false) or after the export.
std::string Version(std::string_view marked, bool after) {
    std::string out;
    for (size_t i = 0; i < marked.size();) {
        const size_t open = marked.find("«", i);
        out.append(marked.substr(i, open - i));
        if (open == std::string_view::npos) break;
        const size_t start = open + std::string_view("«").size();
        const size_t close = marked.find("»", start);
        const std::string_view inside = marked.substr(start, close - start);
        const size_t bar = inside.find('|');
        if (bar == std::string_view::npos) out.append(after ? inside : std::string_view());
        else out.append(after ? inside.substr(0, bar) : inside.substr(bar + 1));
        i = close + std::string_view("»").size();
    }
    return out;
}

// The same project laid out with other line ends and indentation.
std::string WithLayout(std::string text, const std::string& newline, const std::string& indent) {
    std::string out;
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lineStart && text.compare(i, 2, "  ") == 0) {
            out += indent;
            ++i;
            continue;
        }
        lineStart = text[i] == '\n';
        out += lineStart ? newline : std::string(1, text[i]);
    }
    return out;
}

TEST(StringsExport, NewIdsAreAddedToTheAuthorsTextAndNothingElseChanges) {
    struct Layout {
        const char* what;
        const char* newline;
        const char* indent;
    };
    for (const Layout& layout : {Layout{"LF, spaces", "\n", "  "}, Layout{"CRLF, tabs", "\r\n", "\t"}}) {
        SCOPED_TRACE(layout.what);
        testing::TempDir dir;
        const auto game = dir.path() / "game";
        dir.Write("game/game.json", WithLayout(Version(kProject, false), layout.newline, layout.indent));
        dir.Write("game/Resources/Languages/languages.json", R"({ "languages": [], "nextStringId": 10 })");
        StringsExportResult result;
        std::string error;
        ASSERT_TRUE(ExportStrings(game, dir.path() / "game.pot", result, error)) << error;
        EXPECT_EQ(result.idsAssigned, 5);
        EXPECT_EQ(Read(game / "game.json"), WithLayout(Version(kProject, true), layout.newline, layout.indent));

        // Once every text has its id, the file is left byte for byte.
        const std::string exported = Read(game / "game.json");
        ASSERT_TRUE(ExportStrings(game, dir.path() / "game.pot", result, error)) << error;
        EXPECT_EQ(Read(game / "game.json"), exported);
    }
}

}  // namespace
}  // namespace taleon
