#include "content/detail/SpentStrings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace taleon::detail {

namespace {

// Pages are given back once this much has been passed: a few calls for a
// long story, none for a short one.
constexpr size_t kStep = size_t{1} << 20;

}  // namespace

SpentStrings::SpentStrings(const simdjson::dom::document& document)
    : begin_(reinterpret_cast<const char*>(document.string_buf.get())),
      // The store holds at most this much (the parser's own bound).
      end_(begin_ + 5 * document.capacity() / 3),
      page_(static_cast<size_t>(::sysconf(_SC_PAGESIZE))) {}

void SpentStrings::Reached(const char* at) {
    if (begin_ == nullptr || at < begin_ || at >= end_) return;  // not the store's
    if (from_ == nullptr) {
        // Whole pages only, and never the store's first: the allocator keeps
        // its own records just before the store's start.
        from_ = std::max(at, begin_ + page_);
        given_ = from_;
        return;
    }
    if (at < given_ + kStep) return;
    const auto roundUp = [&](const char* p) {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + page_ - 1) / page_ * page_);
    };
    const auto roundDown = [&](const char* p) {
        return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) / page_ * page_);
    };
    char* first = roundUp(given_);
    char* last = roundDown(at);
    // Pages given back read as zero if touched again; none is, and the
    // memory is the document's until it is freed as a whole.
    if (last > first) ::madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED);
    given_ = at;
}

}  // namespace taleon::detail
