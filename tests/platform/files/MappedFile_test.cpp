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
    // With padding: the bytes, then zeros that can be read, for a file that
    // ends anywhere in a page (mid page, a byte short of its end, on it).
    for (const size_t size : {size_t{0}, size_t{100}, size_t{4095}, size_t{4096}, size_t{8192}}) {
        dir.Write("sized.json", std::string(size, 'y'));
        MappedFile padded;
        ASSERT_TRUE(padded.Open(dir / "sized.json", {.padding = 64, .readWhole = true})) << size;
        ASSERT_EQ(padded.bytes(), std::string(size, 'y')) << size;
        const char* past = padded.bytes().data() + size;
        EXPECT_EQ(std::string(past, 64), std::string(64, '\0')) << size;
    }
    for (const char* bad : {"missing.json", "folder"}) {
        MappedFile f;
        EXPECT_FALSE(f.Open(dir / bad)) << bad;
        EXPECT_FALSE(f.Open(dir / bad, {.padding = 64})) << bad;
        EXPECT_TRUE(f.bytes().empty()) << bad;
    }
}

}  // namespace
}  // namespace taleon
