/*
 * Finds the places with a small scanner of its own, which counts lines as it steps over each byte.
 * LocateJsonPaths strips the notes from every asked path, groups the request indexes by the
 * resulting path and gives that map to a Walker, which recurses through the text once and fills
 * the result slots. The scanner tests the structure it passes but not the spelling of numbers and
 * words. A structural failure discards all places found up to then.
 */
#include "content/JsonPlaces.h"

#include <unordered_map>
#include <unordered_set>

namespace taleon {

namespace {

// "story.scenes[0].actions[2] (TA_Goto).labelName" without its notes.
std::string Canonical(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        // A note runs from " (" to the next ")". The index lands on the ")" and the loop's
        // increment steps past it, so "actions[2] (TA_Goto).labelName" gives
        // "actions[2].labelName". A note that is never closed cuts the path off before it.
        if (path[i] == ' ' && i + 1 < path.size() && path[i + 1] == '(') {
            const size_t close = path.find(')', i);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        out += path[i];
    }
    return out;
}

// A walk over the text that keeps the path it is at and the line and
// column of each position, and notes where the wanted paths start. It
// descends only into values on the way to a wanted path.
class Walker {
public:
    Walker(std::string_view text, const std::unordered_map<std::string, std::vector<size_t>>& wanted,
           std::vector<std::optional<JsonTextPlace>>& found)
        : s_(text), wanted_(wanted), found_(found) {
        // Holds each wanted path and everything it passes through: "a.b[0]" adds "a", "a.b" and
        // "a.b[0]". Value looks up its own path here to decide whether the keys below it are worth
        // building.
        prefixes_.insert(std::string());  // the document itself
        for (const auto& [path, _] : wanted) {
            for (size_t i = 0; i < path.size(); ++i)
                if (path[i] == '.' || path[i] == '[') prefixes_.insert(path.substr(0, i));
            prefixes_.insert(path);
        }
    }

    bool Walk() {
        Space();
        // Only the first value is walked; text after it is not looked at.
        return Value(0);
    }

private:
    std::string_view s_;
    const std::unordered_map<std::string, std::vector<size_t>>& wanted_;
    std::vector<std::optional<JsonTextPlace>>& found_;
    std::unordered_set<std::string> prefixes_;
    std::string path_;
    size_t i_ = 0, line_ = 1, lineStart_ = 0;

    // The value at the path now walked starts at `at` (of the line now walked).
    void Note(size_t at) {
        // One path may have been asked for several times, so each of its indexes gets the place. A
        // value starting at offset 12 on a line starting at offset 10 is in column 3. A key
        // repeated in the text leaves its last place.
        const auto it = wanted_.find(path_);
        if (it == wanted_.end()) return;
        for (size_t k : it->second) found_[k] = JsonTextPlace{line_, at - lineStart_ + 1};
    }
    void Space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
            if (s_[i_] == '\n') {
                // Only the line feed counts, so "\r\n" is one line break.
                ++line_;
                lineStart_ = i_ + 1;
            }
            ++i_;
        }
    }
    // A string; its text (simple escapes decoded) into `out` when given.
    bool String(std::string* out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            if (s_[i_] == '\\') {
                if (i_ + 1 >= s_.size()) return false;
                // The byte after the backslash is taken as it stands, which is enough for an
                // escaped quote, slash or backslash. Taking two bytes at once keeps an escaped
                // quote from ending the string.
                if (out != nullptr) *out += s_[i_ + 1];
                i_ += 2;
                continue;
            }
            // Lines are counted in Space alone, so a raw line break inside a string must end the
            // walk or later places would be off.
            if (s_[i_] == '\n') return false;
            if (out != nullptr) *out += s_[i_];
            ++i_;
        }
        if (i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    bool Value(int depth) {
        if (depth > 1024 || i_ >= s_.size()) return false;
        // Below an unwanted path nothing is appended to path_, so every nested value finds the
        // same unwanted path and does not descend either.
        const bool descend = prefixes_.contains(path_);
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            Space();
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            for (;;) {
                const size_t keep = path_.size();
                std::string key;
                const size_t at = i_;  // a string holds no line break
                if (!String(descend ? &key : nullptr)) return false;
                if (descend) {
                    if (!path_.empty()) path_ += '.';
                    path_ += key;
                    Note(at);
                }
                Space();
                if (i_ >= s_.size() || s_[i_] != ':') return false;
                ++i_;
                Space();
                if (!Value(depth + 1)) return false;
                path_.resize(keep);
                Space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    Space();
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            ++i_;
            Space();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            for (size_t n = 0;; ++n) {
                const size_t keep = path_.size();
                if (descend) {
                    path_ += '[' + std::to_string(n) + ']';
                    Note(i_);
                }
                if (!Value(depth + 1)) return false;
                path_.resize(keep);
                Space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    Space();
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
                return false;
            }
        }
        if (c == '"') return String(nullptr);
        // A number, true, false or null: up to the next delimiter.
        const size_t start = i_;
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != ' ' && s_[i_] != '\n' &&
               s_[i_] != '\r' && s_[i_] != '\t')
            ++i_;
        // An empty run means a delimiter stands where a value should, such as the "]" after a
        // trailing comma.
        return i_ > start;
    }
};

}  // namespace

std::vector<std::optional<JsonTextPlace>> LocateJsonPaths(std::string_view text, const std::vector<std::string>& paths) {
    std::vector<std::optional<JsonTextPlace>> found(paths.size());
    std::unordered_map<std::string, std::vector<size_t>> wanted;
    // Two spellings of one place share an entry, and the index k leads each result back to its
    // position in `paths`.
    for (size_t k = 0; k < paths.size(); ++k) wanted[Canonical(paths[k])].push_back(k);
    Walker walker(text, wanted, found);
    // A fresh list is returned because `found` may already hold places from before the failure.
    if (!walker.Walk()) return std::vector<std::optional<JsonTextPlace>>(paths.size());
    return found;
}

}  // namespace taleon
