#pragma once
// The floor of reading a game.json: the file mapped as the loader maps it
// and every value of it read once on demand, as the loader's reading of a
// story does, building nothing (strings as their text in the file, numbers
// parsed). The load benchmarks and the bare_parse program set the loads
// against it.
#include <simdjson.h>

#include <cstdint>
#include <filesystem>

#include "platform/files/MappedFile.h"

namespace taleon::bench {

namespace bare {
namespace ondemand = simdjson::ondemand;

// Every value under `v`, each read once: strings as their text in the file,
// numbers parsed, keys compared as the file writes them.
inline bool Walk(ondemand::value v, uint64_t& values) {
    ++values;
    ondemand::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS) return false;
    switch (type) {
        case ondemand::json_type::object: {
            ondemand::object obj;
            if (v.get_object().get(obj) != simdjson::SUCCESS) return false;
            for (auto member : obj) {
                ondemand::field m;
                if (std::move(member).get(m) != simdjson::SUCCESS || !Walk(m.value(), values)) return false;
            }
            return true;
        }
        case ondemand::json_type::array: {
            ondemand::array arr;
            if (v.get_array().get(arr) != simdjson::SUCCESS) return false;
            for (auto item : arr) {
                ondemand::value x;
                if (std::move(item).get(x) != simdjson::SUCCESS || !Walk(x, values)) return false;
            }
            return true;
        }
        case ondemand::json_type::string: {
            ondemand::raw_json_string s;
            return v.get_raw_json_string().get(s) == simdjson::SUCCESS;
        }
        case ondemand::json_type::number: {
            double d;
            return v.get_double().get(d) == simdjson::SUCCESS;
        }
        case ondemand::json_type::boolean: {
            bool b;
            return v.get_bool().get(b) == simdjson::SUCCESS;
        }
        case ondemand::json_type::null: return true;
    }
    return false;
}

}  // namespace bare

// Maps `file` and reads every value of it; how many, or -1 when it cannot
// be mapped or is not JSON.
inline int64_t BareParse(const std::filesystem::path& file) {
    namespace ondemand = simdjson::ondemand;
    MappedFile text;
    if (!text.Open(file, {.padding = simdjson::SIMDJSON_PADDING, .readWhole = true})) return -1;
    ondemand::parser parser;
    ondemand::document doc;
    ondemand::value root;
    const auto bytes = text.bytes();
    uint64_t values = 0;
    if (parser.iterate(bytes.data(), bytes.size(), bytes.size() + simdjson::SIMDJSON_PADDING).get(doc) !=
            simdjson::SUCCESS ||
        doc.get_value().get(root) != simdjson::SUCCESS || !bare::Walk(root, values))
        return -1;
    return static_cast<int64_t>(values);
}

}  // namespace taleon::bench
