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
    std::vector<const JsonItemAppend*> appends;
    std::vector<const JsonMemberRemove*> removes;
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
        const bool inArray = !node.items.empty() || !node.appends.empty();
        const bool inObject = !node.keys.empty() || !node.sets.empty() || !node.removes.empty();
        if (!inArray && !inObject) return Skip(p);
        if (p < s_.size() && s_[p] == '{' && !inArray) return Object(p, node, where);
        if (p < s_.size() && s_[p] == '[' && !inObject) return Array(p, node, where);
        error = (where.empty() ? "the top level" : where) + ": expected " + (inArray ? "an array" : "an object");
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
        // Where the last member walked ends (kept or removed), and the start
        // of a removed first member whose end is the next member's key.
        size_t cut = open + 1;
        std::optional<size_t> removedFirst;
        size_t p = open + 1;
        for (;;) {
            const size_t keyStart = Space(p);
            if (keyStart >= s_.size()) break;
            if (removedFirst && s_[keyStart] != '}') {
                edits_.push_back({*removedFirst, keyStart - *removedFirst, ""});
                removedFirst.reset();
            }
            if (s_[keyStart] == '}') {
                if (removedFirst) edits_.push_back({*removedFirst, cut - *removedFirst, ""});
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
            const bool removed = std::any_of(node.removes.begin(), node.removes.end(),
                                             [&](const JsonMemberRemove* r) { return r->key == key; });
            if (removed) {
                if (empty) removedFirst = keyStart;
                else edits_.push_back({cut, *valueEnd - cut, ""});
                cut = *valueEnd;
                p = Space(*valueEnd);
                if (p < s_.size() && s_[p] == ',') ++p;
                else if (p >= s_.size() || s_[p] != '}') break;
                continue;
            }
            for (size_t k = 0; k < node.sets.size(); ++k)
                if (!found[k] && node.sets[k]->key == key) {
                    found[k] = true;
                    edits_.push_back({valueStart, *valueEnd - valueStart, node.sets[k]->value});
                }
            before = s_.substr(p, keyStart - p);
            colon = s_.substr(*keyEnd, valueStart - *keyEnd);
            lastEnd = cut = *valueEnd;
            empty = false;
            p = Space(*valueEnd);
            if (p < s_.size() && s_[p] == ',') ++p;
            else if (p >= s_.size() || s_[p] != '}') break;
        }
        error = (where.empty() ? "the top level" : where) + ": not JSON";
        return std::nullopt;
    }

    std::optional<size_t> Array(size_t open, const PathNode& node, const std::string& where) {
        size_t p = open + 1;
        if (const size_t first = Space(p); first < s_.size() && s_[first] == ']') {
            if (!node.items.empty()) {
                error = where + "[" + std::to_string(node.items.begin()->first) + "]: no such item";
                return std::nullopt;
            }
            // An empty array: the items go on lines of their own, one step
            // in from the line of its bracket.
            if (!node.appends.empty()) {
                const std::string indent = LineIndent(open), nl = Newline({});
                const std::string step = indent.find('\t') != std::string::npos ? "\t" : "  ";
                std::string items;
                for (const JsonItemAppend* append : node.appends)
                    items += (items.empty() ? "" : ",") + nl + indent + step +
                             Reindent(append->item, nl, indent + step, step);
                edits_.push_back({open + 1, first - (open + 1), items + nl + indent});
            }
            return first + 1;
        }
        for (size_t index = 0;; ++index) {
            const size_t itemStart = Space(p);
            std::optional<size_t> end;
            if (auto child = node.items.find(index); child != node.items.end())
                end = Value(p, child->second, where + "[" + std::to_string(index) + "]");
            else
                end = Skip(itemStart);
            if (!end) {
                if (error.empty()) error = where + "[" + std::to_string(index) + "]: not JSON";
                return std::nullopt;
            }
            const std::string_view before = s_.substr(p, itemStart - p);
            p = Space(*end);
            if (p < s_.size() && s_[p] == ']') {
                if (!node.items.empty() && node.items.rbegin()->first > index) {
                    error = where + "[" + std::to_string(node.items.rbegin()->first) + "]: no such item";
                    return std::nullopt;
                }
                // New items after the last, laid out as it is; their own
                // levels step in as the items do from the array's line.
                const std::string indent = LineIndent(itemStart), outer = LineIndent(open), nl = Newline(before);
                std::string step = indent.size() > outer.size() && indent.compare(0, outer.size(), outer) == 0
                                       ? indent.substr(outer.size())
                                       : "  ";
                for (const JsonItemAppend* append : node.appends)
                    edits_.push_back({*end, 0, "," + std::string(before) + Reindent(append->item, nl, indent, step)});
                return p + 1;
            }
            if (p >= s_.size() || s_[p] != ',') break;
            ++p;
        }
        error = where + ": not JSON";
        return std::nullopt;
    }

    // The spaces and tabs that begin the line holding s_[p].
    std::string LineIndent(size_t p) const {
        const size_t start = s_.rfind('\n', p) == std::string_view::npos ? 0 : s_.rfind('\n', p) + 1;
        size_t e = start;
        while (e < s_.size() && (s_[e] == ' ' || s_[e] == '\t')) ++e;
        return std::string(s_.substr(start, e - start));
    }

    // The line end `space` uses, else the one the text uses.
    std::string Newline(std::string_view space) const {
        if (const size_t n = space.find('\n'); n != std::string_view::npos)
            return n > 0 && space[n - 1] == '\r' ? "\r\n" : "\n";
        return s_.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    }

    // `text` (JSON laid out from the first column, two spaces a level)
    // with its line ends made `nl`, each level of indentation made `step`
    // and each line after its first moved in by `indent`.
    static std::string Reindent(std::string_view text, const std::string& nl, const std::string& indent,
                                const std::string& step) {
        while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
            text.remove_suffix(1);
        std::string out;
        bool lineStart = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            if (text[i] == '\n') {
                out += nl + indent;
                lineStart = true;
            } else if (lineStart && text.compare(i, 2, "  ") == 0) {
                out += step;
                ++i;
            } else {
                out += text[i];
                lineStart = false;
            }
        }
        return out;
    }

    std::string_view s_;
    std::vector<Edit>& edits_;
};

}  // namespace

namespace {

bool Apply(std::string& text, const std::vector<JsonMemberSet>& sets, const std::vector<JsonItemAppend>& appends,
           const std::vector<JsonMemberRemove>& removes, std::string& error) {
    PathNode root;
    auto place = [&](const JsonPath& path) {
        PathNode* node = &root;
        for (const auto& step : path) {
            if (const auto* key = std::get_if<std::string>(&step)) node = &node->keys[*key];
            else node = &node->items[std::get<size_t>(step)];
        }
        return node;
    };
    for (const JsonMemberSet& set : sets) place(set.object)->sets.push_back(&set);
    for (const JsonItemAppend& append : appends) place(append.array)->appends.push_back(&append);
    for (const JsonMemberRemove& remove : removes) place(remove.object)->removes.push_back(&remove);
    std::vector<Edit> edits;
    Walker walker(text, edits);
    if (!walker.Value(0, root, "")) {
        error = walker.error;
        return false;
    }
    // Edits at one place keep the order they were made in: members added to
    // one object follow each other as their sets did; an insertion goes
    // before a removal that starts where it does.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.at < b.at || (a.at == b.at && a.removed == 0 && b.removed != 0);
    });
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

}  // namespace

bool SetJsonMembers(std::string& text, const std::vector<JsonMemberSet>& sets, std::string& error) {
    return Apply(text, sets, {}, {}, error);
}

bool EditJsonMembers(std::string& text, const std::vector<JsonMemberRemove>& removes,
                     const std::vector<JsonMemberSet>& sets, std::string& error) {
    return Apply(text, sets, {}, removes, error);
}

bool AppendJsonItems(std::string& text, const std::vector<JsonItemAppend>& appends, std::string& error) {
    return Apply(text, {}, appends, {}, error);
}

}  // namespace taleon::detail
