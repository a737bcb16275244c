/*
 * Keeps named callbacks in a key-sorted vector and runs them in that order to assemble one JSON
 * object.
 */
#include "presenters/common/StateDump.h"

#include <algorithm>
#include <cassert>

namespace taleon {

void StateDump::Add(std::string key, Section section) {
    // Finds the first key not less than the new one: either its duplicate or the place where
    // inserting keeps the order.
    auto it = std::lower_bound(sections_.begin(), sections_.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    if (it != sections_.end() && it->first == key) {
        assert(!"a state dump key is made by one section");
        it->second = std::move(section);
        return;
    }
    sections_.emplace(it, std::move(key), std::move(section));
}

bool StateDump::Has(std::string_view key) const {
    return std::any_of(sections_.begin(), sections_.end(), [&](const auto& entry) { return entry.first == key; });
}

nlohmann::ordered_json StateDump::Build(World& world) const {
    // ordered_json keeps insertion order, so the output follows the order of sections_.
    nlohmann::ordered_json dump = nlohmann::ordered_json::object();
    for (const auto& [key, section] : sections_)
        if (nlohmann::ordered_json value = section(world); !value.is_discarded()) dump[key] = std::move(value);
    return dump;
}

}  // namespace taleon
