#include "content/detail/DuplicateKeys.h"

#include <algorithm>
#include <unordered_set>

namespace taleon::detail {

namespace {

// Recursion is bounded by the parser's nesting limit (1024 levels).
void Walk(const Reader& r, Element e, const PathFrame* at) {
    Object object;
    if (e.get_object().get(object) == simdjson::SUCCESS) {
        std::unordered_set<std::string_view> seen, reported;
        for (auto [key, value] : object) {
            PathFrame f{at, key, -1};
            if (!seen.insert(key).second) {
                if (reported.insert(key).second)
                    r.Problem(&f, "the key \"" + std::string(key) + "\" appears more than once in this object");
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
