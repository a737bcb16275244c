#pragma once
// The state dump: one JSON object made of named sections, each supplied by
// the subsystem that owns that state. A presenter prints it (the headless
// runner as a `state: ` line); tests read it.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace taleon {

class World;

class StateDump {
public:
    // Makes the value of one top-level key from the running game. A section
    // returns plain `nlohmann::json` (its objects have sorted keys) unless
    // it must keep an order of its own, like the variables in table order.
    using Section = std::function<nlohmann::ordered_json(World& world)>;

    // Adds the section `key`. Each key is made by one section: adding a key
    // that is already there is a programming error (asserted) and replaces it.
    void Add(std::string key, Section section);
    bool Has(std::string_view key) const;

    // Every section's value under its key, keys in ascending order. A
    // section that returns a discarded value (value_t::discarded) is left
    // out: state that shows only while a game uses it (the call stack).
    nlohmann::ordered_json Build(World& world) const;

private:
    std::vector<std::pair<std::string, Section>> sections_;  // kept sorted by key
};

}  // namespace taleon
