#include "content/detail/DuplicateKeys.h"

#include <unordered_map>

namespace taleon::detail {

namespace {

// Objects up to this many keys are searched for a repeated key by comparing
// each key with those before it, which needs no memory; a larger one keeps
// its keys in a table. Almost every object of a game is small (an action
// has a handful of fields), so the walk allocates almost nothing.
constexpr size_t kLinearKeys = 16;

void Walk(const Reader& r, Element e, const PathFrame* at, size_t* storyAt = nullptr);

void ReportRepeat(const Reader& r, const PathFrame* f, std::string_view key) {
    r.Problem(f, "the key \"" + std::string(key) + "\" appears more than once in this object");
}

// Each key is checked against those before it: the second time a key comes
// is reported, every later one is passed over in silence, and the value of
// a repeated key is not walked. `before(key)` counts the earlier ones.
template <class Before>
void WalkMembers(const Reader& r, Object object, const PathFrame* at, Before&& before, size_t* storyAt) {
    bool storySeen = false;
    for (auto [key, value] : object) {
        PathFrame f{at, key, -1};
        if (storyAt != nullptr && !storySeen && key == "story") {
            storySeen = true;
            *storyAt = r.problems->size();
        }
        if (const int n = before(key); n > 0) {
            if (n == 1) ReportRepeat(r, &f, key);
            continue;
        }
        if (value.is_object() || value.is_array()) Walk(r, value, &f);
    }
}

// Recursion is bounded by the parser's nesting limit (1024 levels).
void Walk(const Reader& r, Element e, const PathFrame* at, size_t* storyAt) {
    Object object;
    if (e.get_object().get(object) == simdjson::SUCCESS) {
        if (object.size() <= kLinearKeys) {
            // Left uninitialised on purpose: this runs for every object of
            // the document, and only the first `seen` entries are read.
            struct Key {
                const char* data;
                size_t size;
            };
            Key keys[kLinearKeys];
            size_t seen = 0;
            WalkMembers(r, object, at, [&](std::string_view key) {
                int n = 0;
                for (size_t k = 0; k < seen; ++k) n += std::string_view(keys[k].data, keys[k].size) == key ? 1 : 0;
                if (seen < kLinearKeys) keys[seen++] = {key.data(), key.size()};
                return n;
            }, storyAt);
        } else {
            std::unordered_map<std::string_view, int> counts;
            counts.reserve(object.size());
            WalkMembers(r, object, at, [&](std::string_view key) { return counts[key]++; }, storyAt);
        }
        return;
    }
    Array array;
    if (e.get_array().get(array) == simdjson::SUCCESS) {
        int64_t i = 0;
        for (Element item : array) {
            PathFrame f{at, {}, i++};
            if (item.is_object() || item.is_array()) Walk(r, item, &f);
        }
    }
}

}  // namespace

void ReportDuplicateKeys(const Reader& r, Element root, size_t* storyAt) { Walk(r, root, nullptr, storyAt); }

}  // namespace taleon::detail
