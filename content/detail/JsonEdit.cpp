#include "content/detail/JsonEdit.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/text/Utf8.h"

namespace taleon::detail {

namespace {

// The sets below one place of the document: a tree of the paths, so that
// one walk of the text reaches every object to change and passes over the
// rest by its brackets and quotes alone.
struct PathNode {
    std::map<std::string, PathNode, std::less<>> keys;
    std::map<size_t, PathNode> items;
    std::vector<const JsonMemberSet*> sets;
};

struct Edit {
    size_t at;           // where the bytes change
    size_t removed;      // how many bytes go
    std::string insert;  // what comes in their place
};

// The JSON path of a member, as the loader's messages write it.
std::string Member(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

class Walker {
public:
    Walker(std::string_view text, std::vector<Edit>& edits) : s_(text), edits_(edits) {}

    // Walks the value at `p` for `node`; the end of the value, or none (with
    // `error`) when the text is not what the node needs.
    std::optional<size_t> Value(size_t p, const PathNode& node, const std::string& where) {
        p = Space(p);
        if (node.keys.empty() && node.items.empty() && node.sets.empty()) return Skip(p);
        if (p < s_.size() && s_[p] == '{') return Object(p, node, where);
        if (p < s_.size() && s_[p] == '[' && node.sets.empty() && node.keys.empty()) return Array(p, node, where);
        error = (where.empty() ? "the top level" : where) + ": expected " + (node.items.empty() ? "an object" : "an array");
        return std::nullopt;
    }

    std::string error;

private:
    size_t Space(size_t p) const {
        while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t' || s_[p] == '\n' || s_[p] == '\r')) ++p;
        return p;
    }

    // The end of the string that starts at `p` (its opening quote).
    std::optional<size_t> StringEnd(size_t p) const {
        for (size_t i = p + 1; i < s_.size(); ++i) {
            if (s_[i] == '\\') ++i;
            else if (s_[i] == '"') return i + 1;
        }
        return std::nullopt;
    }

    // The end of any value at `p`, found without reading it. The nesting
    // is counted, not recursed into, so a deep value needs no stack.
    std::optional<size_t> Skip(size_t p) const {
        if (p >= s_.size()) return std::nullopt;
        if (s_[p] == '"') return StringEnd(p);
        if (s_[p] != '{' && s_[p] != '[') {
            size_t e = p;
            while (e < s_.size() && std::string_view(",}] \t\r\n").find(s_[e]) == std::string_view::npos) ++e;
            return e > p ? std::optional<size_t>(e) : std::nullopt;
        }
        size_t depth = 0;
        for (size_t i = p; i < s_.size(); ++i) {
            const char c = s_[i];
            if (c == '"') {
                const auto e = StringEnd(i);
                if (!e) return std::nullopt;
                i = *e - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return std::nullopt;
    }

    // The key that the string token [p, end) stands for.
    static std::string Key(std::string_view token) {
        const std::string_view raw = token.substr(1, token.size() - 2);
        if (raw.find('\\') == std::string_view::npos) return std::string(raw);
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 >= raw.size()) {
                out += raw[i];
                continue;
            }
            const char e = raw[++i];
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    auto hex = [&](size_t at) -> std::optional<char32_t> {
                        if (at + 4 > raw.size()) return std::nullopt;
                        char32_t v = 0;
                        for (size_t k = at; k < at + 4; ++k) {
                            const char h = raw[k];
                            v = v * 16 + static_cast<char32_t>(h >= '0' && h <= '9'   ? h - '0'
                                                               : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                               : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                                      : 0);
                        }
                        return v;
                    };
                    auto unit = hex(i + 1);
                    if (!unit) return out;
                    i += 4;
                    char32_t cp = *unit;
                    if (cp >= 0xD800 && cp < 0xDC00 && i + 2 < raw.size() && raw[i + 1] == '\\' && raw[i + 2] == 'u') {
                        if (auto low = hex(i + 3); low && *low >= 0xDC00 && *low < 0xE000) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                            i += 6;
                        }
                    }
                    utf8::Append(out, cp);
                    break;
                }
                default: out += e;  // '"', '\\', '/'
            }
        }
        return out;
    }

    std::optional<size_t> Object(size_t open, const PathNode& node, const std::string& where) {
        // The last member as written: the white space before its key, the
        // text between its key and its value, and where its value ends.
        std::string_view before, colon;
        size_t lastEnd = open + 1;
        bool empty = true;
        std::vector<bool> found(node.sets.size(), false);
        std::vector<const std::string*> walked;  // keys of node.keys met
        size_t p = open + 1;
        for (;;) {
            const size_t keyStart = Space(p);
            if (keyStart >= s_.size()) break;
            if (s_[keyStart] == '}') {
                for (const auto& entry : node.keys)
                    if (std::find(walked.begin(), walked.end(), &entry.first) == walked.end()) {
                        error = Member(where, entry.first) + ": no such member";
                        return std::nullopt;
                    }
                // The members the object lacks, each after the one before.
                for (size_t k = 0; k < node.sets.size(); ++k) {
                    if (found[k]) continue;
                    const JsonMemberSet& set = *node.sets[k];
                    std::string member = "\"" + set.key + "\"" + std::string(empty ? ": " : colon) + set.value;
                    edits_.push_back({lastEnd, 0, (empty ? "" : "," + std::string(before)) + member});
                    if (empty) {
                        before = " ";
                        colon = ": ";
                        empty = false;
                    }
                }
                return keyStart + 1;
            }
            if (s_[keyStart] != '"') break;
            const auto keyEnd = StringEnd(keyStart);
            if (!keyEnd) break;
            const size_t colonAt = Space(*keyEnd);
            if (colonAt >= s_.size() || s_[colonAt] != ':') break;
            const size_t valueStart = Space(colonAt + 1);
            const std::string key = Key(s_.substr(keyStart, *keyEnd - keyStart));
            std::optional<size_t> valueEnd;
            if (auto child = node.keys.find(key); child != node.keys.end()) {
                valueEnd = Value(valueStart, child->second, Member(where, key));
                walked.push_back(&child->first);
            } else
                valueEnd = Skip(valueStart);
            if (!valueEnd) {
                if (error.empty()) error = Member(where, key) + ": not JSON";
                return std::nullopt;
            }
            for (size_t k = 0; k < node.sets.size(); ++k)
                if (!found[k] && node.sets[k]->key == key) {
                    found[k] = true;
                    edits_.push_back({valueStart, *valueEnd - valueStart, node.sets[k]->value});
                }
            before = s_.substr(p, keyStart - p);
            colon = s_.substr(*keyEnd, valueStart - *keyEnd);
            lastEnd = *valueEnd;
            empty = false;
            p = Space(*valueEnd);
            if (p < s_.size() && s_[p] == ',') ++p;
            else if (p >= s_.size() || s_[p] != '}') break;
        }
        error = (where.empty() ? "the top level" : where) + ": not JSON";
        return std::nullopt;
    }

    std::optional<size_t> Array(size_t open, const PathNode& node, const std::string& where) {
        size_t p = Space(open + 1);
        if (p < s_.size() && s_[p] == ']') {
            error = where + "[" + std::to_string(node.items.begin()->first) + "]: no such item";
            return std::nullopt;
        }
        for (size_t index = 0;; ++index) {
            std::optional<size_t> end;
            if (auto child = node.items.find(index); child != node.items.end())
                end = Value(p, child->second, where + "[" + std::to_string(index) + "]");
            else
                end = Skip(Space(p));
            if (!end) {
                if (error.empty()) error = where + "[" + std::to_string(index) + "]: not JSON";
                return std::nullopt;
            }
            p = Space(*end);
            if (p < s_.size() && s_[p] == ']') {
                if (!node.items.empty() && node.items.rbegin()->first > index) {
                    error = where + "[" + std::to_string(node.items.rbegin()->first) + "]: no such item";
                    return std::nullopt;
                }
                return p + 1;
            }
            if (p >= s_.size() || s_[p] != ',') break;
            ++p;
        }
        error = where + ": not JSON";
        return std::nullopt;
    }

    std::string_view s_;
    std::vector<Edit>& edits_;
};

}  // namespace

bool SetJsonMembers(std::string& text, const std::vector<JsonMemberSet>& sets, std::string& error) {
    PathNode root;
    for (const JsonMemberSet& set : sets) {
        PathNode* node = &root;
        for (const auto& step : set.object) {
            if (const auto* key = std::get_if<std::string>(&step)) node = &node->keys[*key];
            else node = &node->items[std::get<size_t>(step)];
        }
        node->sets.push_back(&set);
    }
    std::vector<Edit> edits;
    Walker walker(text, edits);
    if (!walker.Value(0, root, "")) {
        error = walker.error;
        return false;
    }
    // Edits at one place keep the order they were made in: members added to
    // one object follow each other as their sets did.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    std::string out;
    out.reserve(text.size() + 64 * edits.size());
    size_t copied = 0;
    for (const Edit& e : edits) {
        out.append(text, copied, e.at - copied);
        out += e.insert;
        copied = e.at + e.removed;
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return true;
}

}  // namespace taleon::detail
