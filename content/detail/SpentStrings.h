#pragma once
// The pages of a parsed document's string store that the reading has gone
// past, given back to the system while a long story is read. The texts of
// the actions are copied into them one after the other, and the document's
// copies are never read again: without this the story and every string of
// the document are held at once, the largest part of a load's memory.
#include <simdjson.h>

#include <cstddef>

namespace taleon::detail {

class SpentStrings {
public:
    explicit SpentStrings(const simdjson::dom::document& document);
    SpentStrings(const SpentStrings&) = delete;
    SpentStrings& operator=(const SpentStrings&) = delete;

    // The reading has reached the string at `at` (the bytes of a key or a
    // value of the document, as the document gives them) and will not read
    // strings before it again, back to the first
    // string it was told of: strings before that one (the top-level "id",
    // read at the end) stay. Pages go in large steps, not one a call.
    void Reached(const char* at);

private:
    const char* begin_;  // the store; its first page is the allocator's too
    const char* end_;
    const char* from_ = nullptr;  // the first string told of
    const char* given_ = nullptr;  // the pages up to here have gone
    size_t page_;
};

}  // namespace taleon::detail
