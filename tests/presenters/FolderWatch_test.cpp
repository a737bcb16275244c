// What the players' live reload watches in a game folder.
#include <gtest/gtest.h>

#include "presenters/common/FolderWatch.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

TEST(FolderWatch, TellsAChangeToTheGamesFilesAndNothingElse) {
    testing::TempDir dir;
    dir.Write("game.json", "{}");
    dir.Write("story/a.tale", "scene A\n");
    FolderWatch watch(dir.path());
    EXPECT_FALSE(watch.Changed());
    struct Case {
        std::string name, file, text;
        bool changed;
    };
    // Each edit changes the file's size, so that no clock's grain hides it.
    const std::vector<Case> cases = {
        {"a script edited", "story/a.tale", "scene A\n  log \"x\"\n", true},
        {"a script added", "story/b.tale", "scene B\n", true},
        {"a picture added", "images/x.png", "png", true},
        {"a translation added", "Resources/Languages/fr/strings.json", "{}", true},
        {"a store written", "store.sqlite", "sqlite", false},
        {"a template written", "strings.pot", "msgid", false},
        {"a file in a hidden folder", ".git/index.json", "{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write(c.file, c.text);
        EXPECT_EQ(watch.Changed(), c.changed);
        EXPECT_FALSE(watch.Changed());  // the look it told is the new last one
    }
    std::filesystem::remove(dir.path() / "story/b.tale");
    EXPECT_TRUE(watch.Changed());
}

}  // namespace
}  // namespace taleon
