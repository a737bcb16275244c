// The document's strings given back behind the reading of a long story.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "content/detail/SpentStrings.h"

namespace taleon {
namespace {

// Whole pages behind the string reached go, but never the four bytes of
// length that come before that string, however it falls on the pages; the
// store's first page and what lies ahead stay.
TEST(SpentStrings, GivesBackPassedPagesButNotTheLengthBeforeTheStringReached) {
    simdjson::dom::document document;
    ASSERT_EQ(document.allocate(size_t{3} << 20), simdjson::SUCCESS);  // a store of 5 MB
    char* store = reinterpret_cast<char*>(document.string_buf.get());
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::memset(store, 'x', 5 * document.capacity() / 3);

    detail::SpentStrings spent(document);
    spent.Reached(store + 2 * page + 8);
    // Two bytes past a page boundary, well past a step: the length of that
    // string starts on the page before.
    char* boundary = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(store) + (size_t{3} << 20)) / page * page);
    spent.Reached(boundary + 2);

    EXPECT_EQ(std::string(boundary - 2, 4), "xxxx") << "the length before the string reached";
    EXPECT_EQ(store[4 * page], '\0') << "a page passed";
    EXPECT_EQ(store[0], 'x') << "the store's first page";
    EXPECT_EQ(boundary[4 * page], 'x') << "a page ahead";
}

}  // namespace
}  // namespace taleon
