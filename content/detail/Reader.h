#pragma once
// Reading helpers of the game-project loader: typed reads from the parsed
// JSON with the JSON path of every problem.
#include <simdjson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/GameProject.h"
#include "content/detail/Resolver.h"
#include "content/detail/SpentStrings.h"
#include "engine/story/StoryTypes.h"
#include "platform/assets/AssetStore.h"
#include "platform/core/World.h"

namespace taleon::detail {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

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
    // Told where the reading of the story's actions has got to, when the
    // document's strings may go as they are passed (the loader's own read).
    SpentStrings* spent = nullptr;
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
    // "expected X but found Y" at `at`.
    void WrongType(const PathFrame* at, std::string_view expected, Element found) const;

    // Typed reads: each returns whether the value was read; on failure the
    // problem is reported and `out` is left as it was.
    bool Read(Element e, const PathFrame* at, std::string& out) const;
    bool Read(Element e, const PathFrame* at, bool& out) const;
    bool Read(Element e, const PathFrame* at, int32_t& out) const;
    bool Read(Element e, const PathFrame* at, float& out) const;
    bool Read(Element e, const PathFrame* at, Vector2& out) const;
    bool Read(Element e, const PathFrame* at, Vector3& out) const;
    bool Read(Element e, const PathFrame* at, Rect& out) const;
    bool Read(Element e, const PathFrame* at, Color& out) const;
    bool Read(Element e, const PathFrame* at, Vector2Optional& out) const;
    bool Read(Element e, const PathFrame* at, zelEasingRef& out) const;
    // An ease curve by member name ("InOutQuad") or by number.
    bool ReadEase(Element e, const PathFrame* at, int32_t& out) const;
    bool Read(Element e, const PathFrame* at, SpriteRef& out) const;
    bool Read(Element e, const PathFrame* at, AudioClipRef& out) const;
    bool Read(Element e, const PathFrame* at, std::vector<std::string>& out) const;
    // A scene object by its path from a root ("_GameObjects_/Door").
    bool ReadObject(Element e, const PathFrame* at, Handle<GameObject>& out) const;
    // An object template by its name.
    bool ReadTemplate(Element e, const PathFrame* at, Handle<GameObject>& out) const;

    // A member of E by its name or its number.
    template <class E>
    bool ReadEnum(Element e, const PathFrame* at, E& out) const {
        std::string problem;
        if (std::string_view name; e.get_string().get(name) == simdjson::SUCCESS) {
            if (Resolver::Enum(name, out, problem)) return true;
            Problem(at, std::move(problem));
            return false;
        }
        if (e.is_int64() || e.is_uint64()) {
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
};

}  // namespace taleon::detail
