// Writing into a folder that someone else prepared: links planted at the
// temporary name, at a folder on the way, or at the folder itself.
#include "platform/files/FolderFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

// Reads through links, so a matching text doesn't prove that the path itself is a regular file. A
// file that can't be opened reads as an empty string, which fails against the non-empty texts
// expected here.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FolderFiles, APlantedTemporaryLinkIsNeverWrittenThrough) {
    testing::TempDir dir;
    dir.Write("victim", "precious");
    dir.Write("game/data.json", "old");
    // Every name an earlier version or a careless tool would have used.
    for (const char* name : {"data.json.tmp", ".data.json.tmp", "data.json~"})
        fs::create_symlink(dir / "victim", dir.path() / "game" / name);
    std::string error;
    ASSERT_TRUE(WriteFileInside(dir / "game", dir / "game/data.json", "new", error)) << error;
    EXPECT_EQ(Read(dir / "game/data.json"), "new");
    EXPECT_EQ(Read(dir / "victim"), "precious");
    // No temporary is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "game")) ++entries;
    // Four are data.json and the three planted links, which the write must leave alone; a fifth
    // would be a leftover temporary.
    EXPECT_EQ(entries, 4u);
}

TEST(FolderFiles, AFileOrFolderLinkAtTheTargetIsReplacedNotFollowed) {
    testing::TempDir dir;
    dir.Write("victim", "precious");
    fs::create_directories(dir / "game");
    fs::create_symlink(dir / "victim", dir / "game/data.json");
    std::string error;
    ASSERT_TRUE(WriteFileInside(dir / "game", dir / "game/data.json", "new", error)) << error;
    // Read follows links, so "new" would also come back if the write had gone through to the
    // victim. This check and the one on the victim tell the two outcomes apart.
    EXPECT_FALSE(fs::is_symlink(dir / "game/data.json"));
    EXPECT_EQ(Read(dir / "game/data.json"), "new");
    EXPECT_EQ(Read(dir / "victim"), "precious");
}

TEST(FolderFiles, WritesThatLeadOutOfTheFolderAreRefused) {
    struct Case {
        const char* what;
        const char* link;    // made in the game folder, pointing at ../outside
        const char* target;  // the file written, relative to the game folder
    };
    for (const Case& c : std::vector<Case>{
             {"the resources folder", "Resources", "Resources/Languages/languages.json"},
             {"a language folder", "Resources/Languages/fr", "Resources/Languages/fr/strings.json"},
             {"a folder on the way", "Resources/Languages", "Resources/Languages/de/strings.json"},
         }) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        fs::create_directories(dir / "outside");
        // Makes only the real folders above the link. For "Resources/Languages/fr" that is
        // game/Resources/Languages, and for "Resources" just game.
        fs::create_directories((dir.path() / "game" / c.link).parent_path());
        fs::create_symlink(dir / "outside", dir.path() / "game" / c.link);
        std::string error;
        EXPECT_FALSE(WriteFileInside(dir / "game", dir.path() / "game" / c.target, "x", error));
        // The wording is checked too, so that a write failing for another reason, such as a
        // missing Languages folder, doesn't pass as a refusal.
        EXPECT_NE(error.find("leads out of the folder"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_empty(dir / "outside"));  // not even a folder made there
    }
}

TEST(FolderFiles, LinksThatStayInsideAndMissingFoldersAreFine) {
    testing::TempDir dir;
    fs::create_directories(dir / "game/shared");
    // A relative link target counts from the folder that holds the link, so game/Resources leads
    // to game/shared. Languages/fr doesn't exist there yet, and the write has to create it.
    fs::create_symlink("shared", dir / "game/Resources");
    std::string error;
    ASSERT_TRUE(WriteFileInside(dir / "game", dir / "game/Resources/Languages/fr/strings.json", "ok", error)) << error;
    EXPECT_EQ(Read(dir / "game/shared/Languages/fr/strings.json"), "ok");
}

TEST(FolderFiles, AReplacedFileKeepsItsPermissions) {
    testing::TempDir dir;
    dir.Write("game.json", "old");
    // With the common umask of 022 a new file gets 0644, so 0640 shows that the mode was taken
    // over from the old file.
    fs::permissions(dir / "game.json", fs::perms(0640));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "game.json", "new", error)) << error;
    EXPECT_EQ(fs::status(dir / "game.json").permissions() & fs::perms::all, fs::perms(0640));
}

TEST(FolderFiles, ResolvesInsideFollowsLinksAndRefusesLoops) {
    testing::TempDir dir;
    fs::create_directories(dir / "game/a");
    fs::create_symlink(dir / "game/a", dir / "game/in");
    fs::create_symlink("..", dir / "game/up");
    fs::create_symlink("loop", dir / "game/loop");
    // The path may go on past what exists: "in" leads to game/a, and x/y below it is still
    // missing.
    EXPECT_TRUE(ResolvesInside(dir / "game", dir / "game/in/x/y"));
    EXPECT_TRUE(ResolvesInside(dir / "game", dir / "game"));
    EXPECT_FALSE(ResolvesInside(dir / "game", dir / "game/up/x"));
    // Here "in" becomes game/a, the first ".." gives game and the second the folder above it, so x
    // lies outside.
    EXPECT_FALSE(ResolvesInside(dir / "game", dir / "game/in/../../x"));
    EXPECT_FALSE(ResolvesInside(dir / "game", dir / "game/loop/x"));
    // The name shares its first letters with "game", so comparing the paths as plain text prefixes
    // would wrongly accept it.
    EXPECT_FALSE(ResolvesInside(dir / "game", dir / "game-other/x"));
}

}  // namespace
}  // namespace taleon
