#include "content/detail/DuplicateKeys.h"

#include <unordered_map>

namespace taleon::detail {

namespace {

// Objects up to this many keys are searched for a repeated key by comparing
// each key with those before it, which needs no memory; a larger one keeps
// its keys in a table. Almost every object of a game is small (an action
// has a handful of fields), so the walk allocates almost nothing.
constexpr size_t kLinearKeys = 16;

// Recursion is bounded by the parser's nesting limit (1024 levels).
void Walk(const Reader& r, Element e, const PathFrame* at) {
    Object object;
    if (e.get_object().get(object) == simdjson::SUCCESS) {
        const size_t n = object.size();
        std::unordered_map<std::string_view, int> counts;
        if (n > kLinearKeys) counts.reserve(n);
        std::string_view keys[kLinearKeys];
        size_t i = 0;
        for (auto [key, value] : object) {
            PathFrame f{at, key, -1};
            // How often the key came before this one: the second time is
            // reported, every later one is passed over in silence.
            int before = 0;
            if (n <= kLinearKeys) {
                for (size_t k = 0; k < i; ++k) before += keys[k] == key ? 1 : 0;
                keys[i++] = key;
            } else {
                before = counts[key]++;
            }
            if (before > 0) {
                if (before == 1) r.Problem(&f, "the key \"" + std::string(key) + "\" appears more than once in this object");
                continue;
            }
            Walk(r, value, &f);
        }
        return;
    }
    Array array;
    if (e.get_array().get(array) == simdjson::SUCCESS) {
        int64_t i = 0;
        for (Element item : array) {
            PathFrame f{at, {}, i++};
            Walk(r, item, &f);
        }
    }
}

}  // namespace

void ReportDuplicateKeys(const Reader& r, Element root) { Walk(r, root, nullptr); }

}  // namespace taleon::detail
