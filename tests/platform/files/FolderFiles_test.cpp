// Writing into a folder that someone else prepared: links planted at the
// temporary name, at a folder on the way, or at the folder itself.
#include "platform/files/FolderFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;

using testing::ReadFile;

TEST(FolderFiles, APlantedTemporaryLinkIsNeverWrittenThrough) {
    testing::TempDir dir;
    dir.Write("victim", "precious");
    dir.Write("game/data.json", "old");
    // Every name an earlier version or a careless tool would have used.
    for (const char* name : {"data.json.tmp", ".data.json.tmp", "data.json~"})
        fs::create_symlink(dir / "victim", dir.path() / "game" / name);
    std::string error;
    ASSERT_TRUE(WriteFileInside(dir / "game", dir / "game/data.json", "new", error)) << error;
    EXPECT_EQ(ReadFile(dir / "game/data.json"), "new");
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
    // No temporary is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "game")) ++entries;
    EXPECT_EQ(entries, 4u);
}

TEST(FolderFiles, AFileOrFolderLinkAtTheTargetIsReplacedNotFollowed) {
    testing::TempDir dir;
    dir.Write("victim", "precious");
    fs::create_directories(dir / "game");
    fs::create_symlink(dir / "victim", dir / "game/data.json");
    std::string error;
    ASSERT_TRUE(WriteFileInside(dir / "game", dir / "game/data.json", "new", error)) << error;
    EXPECT_FALSE(fs::is_symlink(dir / "game/data.json"));
    EXPECT_EQ(ReadFile(dir / "game/data.json"), "new");
    EXPECT_EQ(ReadFile(dir / "victim"), "precious");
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
    fs::create_symlink("shared", dir / "game/Resources");
    std::string error;
    ASSERT_TRUE(WriteFileInside(dir / "game", dir / "game/Resources/Languages/fr/strings.json", "ok", error)) << error;
    EXPECT_EQ(ReadFile(dir / "game/shared/Languages/fr/strings.json"), "ok");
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

// What a power loss can leave: the data is synced before the rename makes it
// the file, and the folder after it, so that the new name is on disk too. A
// failure at each step is reported, and before the rename leaves the old file.
struct RecordedCalls {
    static inline std::vector<std::string> made;
    static inline std::string failing;  // the step that fails with EIO
    static int Step(const std::string& name) {
        made.push_back(name);
        if (name != failing) return 0;
        errno = EIO;
        return -1;
    }
    static int Fsync(int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return Step(S_ISDIR(st.st_mode) ? "sync folder" : "sync data") == 0 ? ::fsync(fd) : -1;
    }
    static int Rename(const char* from, const char* to) { return Step("rename") == 0 ? ::rename(from, to) : -1; }
};

TEST(FolderFiles, DataIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    struct Case {
        const char* failing;
        const char* fileAfter;
        const char* error;  // in the message; empty when the write succeeds
    };
    detail::DurableWriteCalls& calls = detail::DurableWriteSystemCalls();
    const detail::DurableWriteCalls saved = calls;
    calls = {RecordedCalls::Fsync, RecordedCalls::Rename};
    for (const Case& c : std::vector<Case>{
             {"", "new", ""},
             {"sync data", "old", "cannot be written: Input/output error"},
             {"rename", "old", "cannot be written: Input/output error"},
             {"sync folder", "new", "its folder could not be synced"},
         }) {
        SCOPED_TRACE(c.failing);
        testing::TempDir dir;
        dir.Write("game/game.json", "old");
        RecordedCalls::made.clear();
        RecordedCalls::failing = c.failing;
        std::string error;
        const bool written = WriteFileAtomically(dir / "game/game.json", "new", error);
        EXPECT_EQ(written, std::string(c.error).empty()) << error;
        if (!written) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        EXPECT_EQ(ReadFile(dir / "game/game.json"), c.fileAfter);
        const std::vector<std::string> all{"sync data", "rename", "sync folder"};
        const auto upTo = c.failing[0] ? std::find(all.begin(), all.end(), c.failing) + 1 : all.end();
        EXPECT_EQ(RecordedCalls::made, std::vector<std::string>(all.begin(), upTo));
        size_t entries = 0;  // no temporary is left behind
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "game")) ++entries;
        EXPECT_EQ(entries, 1u);
    }
    calls = saved;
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
