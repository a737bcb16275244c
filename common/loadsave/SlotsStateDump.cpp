/*
 * Finds saved slots by scanning the store's saved keys for the date suffix and parsing the text
 * before it.
 */
#include "common/loadsave/SlotsStateDump.h"

#include <algorithm>
#include <vector>

#include "platform/store/PreferenceStore.h"
#include "platform/text/NumberFormat.h"

namespace taleon {

nlohmann::json SlotsStateDump(World&) {
    static constexpr std::string_view kDateKey = ".savedate";
    std::vector<int32_t> found;
    for (const std::string& key : PreferenceStore::Current().SavedKeys()) {
        // "3.savedate" leaves "3" to parse; the bare suffix leaves nothing and is skipped.
        if (key.size() <= kDateKey.size() || !key.ends_with(kDateKey)) continue;
        if (auto slot = numfmt::ParseInt32(std::string_view(key).substr(0, key.size() - kDateKey.size())))
            found.push_back(*slot);
    }
    std::sort(found.begin(), found.end());
    // An explicit array, so no slots gives [] and not null.
    nlohmann::json slots = nlohmann::json::array();
    for (int32_t s : found) slots.push_back(s);
    return slots;
}

}  // namespace taleon
