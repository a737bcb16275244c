// A file's bytes mapped into memory, and what cannot be mapped.
#include <gtest/gtest.h>

#include "platform/files/MappedFile.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

TEST(MappedFile, GivesTheFileBytesUntilItGoesOrIsMoved) {
    testing::TempDir dir;
    std::string text(100'000, 'x');
    text[0] = '{';
    text[99'999] = '}';
    dir.Write("big.json", text);
    dir.Write("empty.json", "");
    std::filesystem::create_directories(dir / "folder");

    MappedFile file;
    ASSERT_TRUE(file.Open(dir / "big.json"));
    EXPECT_EQ(file.bytes(), text);
    MappedFile moved = std::move(file);
    EXPECT_TRUE(file.bytes().empty());
    EXPECT_EQ(moved.bytes(), text);

    EXPECT_TRUE(moved.Open(dir / "empty.json"));
    EXPECT_TRUE(moved.bytes().empty());
    for (const char* bad : {"missing.json", "folder"}) {
        MappedFile f;
        EXPECT_FALSE(f.Open(dir / bad)) << bad;
        EXPECT_TRUE(f.bytes().empty()) << bad;
    }
}

}  // namespace
}  // namespace taleon
