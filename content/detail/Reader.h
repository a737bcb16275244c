#pragma once
// Reading helpers of the game-project loader: typed reads from game.json
// with the JSON path of every problem. The objects, templates and GUI are
// read from a parsed document (Element); the story, the bulk of a long
// game, is read on demand straight from the text (Value), with no parse
// tree between the text and the story. Every read takes either.
#include <simdjson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/GameProject.h"
#include "content/detail/Resolver.h"
#include "engine/story/StoryTypes.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/World.h"
#include "platform/files/MappedFile.h"

namespace taleon::detail {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;
// A value read on demand: forward only, each once, in document order.
using Value = simdjson::ondemand::value;
using ValueObject = simdjson::ondemand::object;

// What a value is, as a message names it; Broken for text that is not JSON
// (met only on demand: a parsed document has none).
enum class JsonKind : uint8_t { Object, Array, Integer, Number, String, Bool, Null, Broken };
JsonKind KindOf(Element e);
JsonKind KindOf(Value e);
// The key of a member read on demand: a view into the file when it has no
// escapes, else unescaped into the parser's own store; false when it is
// not a well-formed string.
bool OnDemandKey(simdjson::ondemand::field& m, std::string_view& out);
// The member `key` of an object read on demand, by its key as it reads
// (the parser's own look-up compares the file's text, escapes and all):
// NO_SUCH_FIELD when there is none, another error for text that is not
// JSON. The object is read from its start again after (reset()).
simdjson::error_code FindMember(ValueObject& obj, std::string_view key, Value& out);
// Past the closing quote of the string whose text starts at `text` (after
// its opening quote), in a file checked for a closing quote of every string.
const char* QuotedEnd(const char* text);

// A place in the document, kept on the C++ stack while it is read; the
// text of a path is built only when a problem is reported.
struct PathFrame {
    const PathFrame* parent = nullptr;
    std::string_view key;  // object member, or empty for an array element
    int64_t index = -1;
    std::string_view note;  // shown after the segment, e.g. the action type
    PathFrame(const PathFrame* parent_, std::string_view key_, int64_t index_, std::string_view note_ = {})
        : parent(parent_), key(key_), index(index_), note(note_) {}
};
std::string PathText(const PathFrame* frame);

// What every read of game.json needs: where problems go, the game folder's
// assets and the world the objects live in (what the names it holds stand
// for is the resolver's to say).
struct Reader {
    std::string file;  // shown in messages, e.g. "game.json"
    std::vector<LoadProblem>* problems = nullptr;
    AssetStore* assets = nullptr;
    World* world = nullptr;
    bool reportUnknownFields = false;  // unknown fields are warnings, for check only
    bool identities = true;            // LoadOptions::identities
    // Steps run once every object has all its components (references to a
    // component on another object are resolved there).
    std::vector<std::function<void()>>* deferred = nullptr;
    // Set when a read on demand meets text that is not JSON: the load then
    // reports the syntax error alone, as a parse of the whole file would.
    mutable bool malformed = false;
    // Repeated keys met on demand, kept apart: the loader puts them where
    // the walk over the parsed part reports its own, before any other
    // problem (kMaxProblems applies to them there).
    mutable std::vector<LoadProblem> repeatedKeys;
    mutable int insideRepeat = 0;  // > 0 while the value of a repeated key is read
    // The file the story is read from on demand, and the on-demand
    // parser's index of its structure (the place of every brace, bracket,
    // colon, comma and scalar, in file order): the pages of both behind the
    // reading go as it passes them (Passed).
    MappedFile* text = nullptr;
    const simdjson::ondemand::parser* onDemand = nullptr;
    mutable size_t released = 0;  // the file's bytes before this have gone
    // The reading has got to `at` in `text` (the start of an action) and
    // goes back at most a little way (within the action, to find its type):
    // the pages well behind it go, in large steps. Read again, a page of the
    // file comes back from the file; the index's are never read again (the
    // reading does not go back to the start of the document from here on).
    void Passed(const char* at) const;
    // The GUI root and its panel names, found by the first deferred check of
    // a panel name (the whole tree is there then) and kept for the others: a
    // walk over every object for each check made 100,000 buttons that show a
    // panel take seconds to load.
    mutable std::shared_ptr<struct GuiPanelIndex> guiPanels;

    // At most this many problems are kept with their text; the rest are only
    // counted (a broken generator can make millions), and the load ends with
    // one line saying how many more there were.
    static constexpr size_t kMaxProblems = 100;
    mutable size_t moreErrors = 0, moreWarnings = 0;

    Resolver resolver() const { return {world, assets}; }

    // Keeps `problem` (of any file of the game, at any form of place), or
    // only counts it past kMaxProblems.
    void Report(LoadProblem problem) const;
    // A problem of this file at the path `at`.
    void Problem(const PathFrame* at, std::string message, bool warning = false) const;
    // The line about the problems past kMaxProblems, when there were any.
    void ReportHowManyMore() const;
    // "expected X but found Y" at `at`. A value read on demand that is
    // not what was expected is gone over to the end, so that text that is
    // not JSON in it is still found.
    template <class J>
    void WrongType(const PathFrame* at, std::string_view expected, J found) const;
    // Goes over a value read on demand that nothing reads (an unknown or an
    // ignored field), only to find text that is not JSON in it.
    void Skip(Value e) const;
    // What `e` is; Broken (and `malformed` set) for text that is not JSON.
    template <class J>
    JsonKind Kind(J e) const {
        const JsonKind k = KindOf(e);
        if (k == JsonKind::Broken) malformed = true;
        return k;
    }
    // The text of a string value (a view into the document or the file,
    // which lives as long as the load), or false when it is not a string.
    bool GetString(Element e, std::string_view& out) const;
    bool GetString(Value e, std::string_view& out) const;

    // Typed reads: each returns whether the value was read; on failure the
    // problem is reported and `out` is left as it was.
    template <class J> bool Read(J e, const PathFrame* at, std::string& out) const;
    template <class J> bool Read(J e, const PathFrame* at, bool& out) const;
    template <class J> bool Read(J e, const PathFrame* at, int32_t& out) const;
    template <class J> bool Read(J e, const PathFrame* at, float& out) const;
    template <class J> bool Read(J e, const PathFrame* at, Vector2& out) const;
    template <class J> bool Read(J e, const PathFrame* at, Vector3& out) const;
    template <class J> bool Read(J e, const PathFrame* at, Rect& out) const;
    template <class J> bool Read(J e, const PathFrame* at, Color& out) const;
    template <class J> bool Read(J e, const PathFrame* at, Vector2Optional& out) const;
    template <class J> bool Read(J e, const PathFrame* at, zelEasingRef& out) const;
    // An ease curve by member name ("InOutQuad") or by number.
    template <class J> bool ReadEase(J e, const PathFrame* at, int32_t& out) const;
    template <class J> bool Read(J e, const PathFrame* at, SpriteRef& out) const;
    template <class J> bool Read(J e, const PathFrame* at, AudioClipRef& out) const;
    template <class J> bool Read(J e, const PathFrame* at, std::vector<std::string>& out) const;
    // A scene object by its path from a root ("_GameObjects_/Door").
    template <class J> bool ReadObject(J e, const PathFrame* at, Handle<GameObject>& out) const;
    // An object template by its name.
    template <class J> bool ReadTemplate(J e, const PathFrame* at, Handle<GameObject>& out) const;

    // A member of E by its name or its number.
    template <class E, class J>
    bool ReadEnum(J e, const PathFrame* at, E& out) const {
        std::string problem;
        if (std::string_view name; GetString(e, name)) {
            if (Resolver::Enum(name, out, problem)) return true;
            Problem(at, std::move(problem));
            return false;
        }
        if (Kind(e) == JsonKind::Integer) {
            int32_t number = 0;
            if (!Read(e, at, number)) return false;
            Resolver::Enum(number, out, problem);
            if (!problem.empty()) Problem(at, std::move(problem), true);
            return true;
        }
        WrongType(at, "a name of " + std::string(EnumNames<E>::kTypeName) + " or its number", e);
        return false;
    }

    // Walks the members of an object: `field(key, value, frame)` returns
    // false for a key it does not know, which is then reported as unknown.
    template <class F>
    bool ForEachField(Element e, const PathFrame* at, F&& field) const {
        Object obj;
        if (e.get_object().get(obj) != simdjson::SUCCESS) {
            WrongType(at, "an object", e);
            return false;
        }
        for (auto [key, value] : obj) {
            PathFrame f{at, key, -1};
            if (!field(key, value, &f) && reportUnknownFields) Problem(&f, "unknown field", true);
        }
        return true;
    }
    // Calls `item(element, frame)` for each element of an array.
    template <class F>
    bool ForEachItem(Element e, const PathFrame* at, F&& item) const {
        Array arr;
        if (e.get_array().get(arr) != simdjson::SUCCESS) {
            WrongType(at, "an array", e);
            return false;
        }
        int64_t i = 0;
        for (Element x : arr) {
            PathFrame f{at, {}, i++};
            item(x, &f);
        }
        return true;
    }

    // The same walks on demand. A key that comes again in the same object
    // is reported (once, at its second place) as the walk over a parsed
    // document reports it, and its value is read again, as a parsed
    // document's member list gives it twice. Text that is not JSON ends the
    // walk (`malformed`).
    template <class F>
    bool ForEachField(Value e, const PathFrame* at, F&& field) const {
        ValueObject obj;
        if (const auto error = e.get_object().get(obj); error != simdjson::SUCCESS) {
            if (error == simdjson::INCORRECT_TYPE) WrongType(at, "an object", e);
            else malformed = true;
            return false;
        }
        return ForEachMember(obj, at, field);
    }
    template <class F>
    bool ForEachMember(ValueObject& obj, const PathFrame* at, F&& field) const {
        KeysSeen seen;
        for (auto member : obj) {
            simdjson::ondemand::field m;
            std::string_view key;
            if (std::move(member).get(m) != simdjson::SUCCESS || !OnDemandKey(m, key)) {
                malformed = true;
                return false;
            }
            PathFrame f{at, key, -1};
            const int before = seen.Count(key);
            if (before == 1 && insideRepeat == 0) RepeatedKey(&f, key);
            insideRepeat += before > 0 ? 1 : 0;
            Value& v = m.value();
            if (!field(key, v, &f)) {
                if (reportUnknownFields) Problem(&f, "unknown field", true);
                Skip(v);
            }
            insideRepeat -= before > 0 ? 1 : 0;
            if (malformed) return false;
        }
        return !malformed;
    }
    template <class F>
    bool ForEachItem(Value e, const PathFrame* at, F&& item) const {
        simdjson::ondemand::array arr;
        if (const auto error = e.get_array().get(arr); error != simdjson::SUCCESS) {
            if (error == simdjson::INCORRECT_TYPE) WrongType(at, "an array", e);
            else malformed = true;
            return false;
        }
        int64_t i = 0;
        for (auto x : arr) {
            Value v;
            if (std::move(x).get(v) != simdjson::SUCCESS) {
                malformed = true;
                return false;
            }
            PathFrame f{at, {}, i++};
            item(v, &f);
            if (malformed) return false;
        }
        return true;
    }
    // Reads a value met on demand with `read(Element)`, a reader written
    // for a parsed document: the value's text is parsed on its own and
    // given to it. The way a field type with no on-demand reading of its
    // own (one read with an Element overload of Read) is still read in a
    // story; text that is not JSON sets `malformed`. What `read` returns.
    template <class F>
    bool ThroughDocument(Value e, F&& read) const {
        std::string_view raw;
        if (!RawText(e, raw)) return false;
        simdjson::dom::parser parser;
        Element parsed;
        if (parser.parse(raw.data(), raw.size(), true).get(parsed) != simdjson::SUCCESS) {
            malformed = true;
            return false;
        }
        return read(parsed);
    }

private:
    // The text of a value read on demand, as the file writes it (a scalar
    // with the white space after it); false, with `malformed`, when it is
    // not a value.
    bool RawText(Value e, std::string_view& out) const;
    // The keys of one object so far: a few by comparison, which needs no
    // memory (an action has a handful), more in a table.
    struct KeysSeen {
        static constexpr size_t kLinear = 16;
        std::string_view keys[kLinear];
        size_t size = 0;
        std::unique_ptr<std::unordered_map<std::string_view, int>> more;
        // How many times `key` came before; notes it.
        int Count(std::string_view key);
    };
    void RepeatedKey(const PathFrame* at, std::string_view key) const;
};

}  // namespace taleon::detail
