// The floor of reading a game.json: maps the file as the loader does and
// reads every value of it on demand, as the loader's reading of a story
// does, building nothing. `bare_parse FILE` prints how many values it read;
// status 1 when the file cannot be mapped or is not JSON.
#include <simdjson.h>

#include <cstdint>
#include <cstdio>

#include "platform/files/MappedFile.h"

namespace {

namespace ondemand = simdjson::ondemand;

// Every value under `v`, each read once: strings as their text in the file,
// numbers parsed, keys compared as the file writes them.
bool Walk(ondemand::value v, uint64_t& values) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    taleon::MappedFile file;
    if (!file.Open(argv[1], {.padding = simdjson::SIMDJSON_PADDING, .readWhole = true})) {
        std::fprintf(stderr, "error: %s: cannot map it\n", argv[1]);
        return 1;
    }
    ondemand::parser parser;
    ondemand::document doc;
    const auto bytes = file.bytes();
    uint64_t values = 0;
    ondemand::value root;
    if (parser.iterate(bytes.data(), bytes.size(), bytes.size() + simdjson::SIMDJSON_PADDING).get(doc) !=
            simdjson::SUCCESS ||
        doc.get_value().get(root) != simdjson::SUCCESS || !Walk(root, values)) {
        std::fprintf(stderr, "error: %s: not JSON\n", argv[1]);
        return 1;
    }
    std::printf("%llu values\n", static_cast<unsigned long long>(values));
    return 0;
}
