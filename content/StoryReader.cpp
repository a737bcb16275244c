// Reads the story of a game from game.json's "story": scenes, actions,
// hotspot overlays and the presentation options, each record by its field
// list and each action by the reader its type's name finds in the list of
// action types.
#include "content/detail/StoryReader.h"
#include "engine/story/StoryIdentity.h"

#include "content/detail/StoryForms.h"

#include <cmath>
#include <unordered_map>

#include "engine/story/Actions.h"

namespace taleon::detail {

namespace {

using Key = std::string_view;

// The pose-name cache of the character actions (kept, never read at run time).
template <class J>
bool ReadPoseNames(const Reader& r, J v, const PathFrame* f, std::optional<std::vector<std::string>>& out) {
    std::vector<std::string> names;
    if (r.Read(v, f, names)) out = std::move(names);
    return true;
}

// A list of records that name their fields (`Fields()`).
template <class M>
struct RecordList : std::false_type {};
template <class R>
    requires requires { R::Fields(); }
struct RecordList<std::vector<R>> : std::true_type {};
template <class M>
inline constexpr bool kIsRecordList = RecordList<M>::value;

template <class T, class J>
bool ReadListedField(const Reader& r, const auto& fields, T& a, Key key, J v, const PathFrame* f);
template <class R, class J>
bool ReadByFieldList(const Reader& r, J e, const PathFrame* at, R& out);

constexpr std::string_view kOptDefIsNoAction =
    "an entry of a button's, hotspot's or clickable's actions is not an action (it has no \"type\"): "
    "a jump is {\"act\": \"Goto\", \"goOpt\": \"Label\", \"s_opt2\": \"LABEL\"} (or \"goOpt\": "
    "\"Scene\" with the scene in \"s_opt1\"), a change of a variable {\"act\": \"Variable\", "
    "\"s_opt1\": \"NAME\", \"s_opt2\": \"VALUE\", \"varOpt\": \"Set\"}";

// One entry of the action list of a button, a hotspot or a clickable
// object. An entry written as an action (with a "type") is an error that
// says what an entry looks like, not a list of unknown fields.
void ReadOptDef(const Reader& r, Element e, const PathFrame* at, TaleonActionOptDef& out) {
    if (Object obj; e.get_object().get(obj) == simdjson::SUCCESS && obj["type"].error() == simdjson::SUCCESS) {
        r.Problem(at, std::string(kOptDefIsNoAction));
        return;
    }
    ReadByFieldList(r, e, at, out);
}
// On demand the entry's object is opened once: "type" is looked for, then
// the members are read from the start.
void ReadOptDef(const Reader& r, Value e, const PathFrame* at, TaleonActionOptDef& out) {
    if (r.Kind(e) != JsonKind::Object) {
        ReadByFieldList(r, e, at, out);  // says what it found
        return;
    }
    ValueObject obj;
    Value type;
    if (e.get_object().get(obj) != simdjson::SUCCESS) {
        r.malformed = true;
        return;
    }
    const auto found = FindMember(obj, "type", type);
    if ((found != simdjson::SUCCESS && found != simdjson::NO_SUCH_FIELD) || obj.reset().error() != simdjson::SUCCESS) {
        r.malformed = true;
        return;
    }
    if (found == simdjson::SUCCESS) {
        r.Problem(at, std::string(kOptDefIsNoAction));
        r.ForEachMember(obj, at, [&](Key, Value& v, const PathFrame*) { return r.Skip(v), true; });
        return;
    }
    r.ForEachMember(obj, at, [&](Key key, Value& v, const PathFrame* f) {
        return ReadListedField(r, TaleonActionOptDef::Fields(), out, key, v, f);
    });
}
std::unique_ptr<TaleonScene> ReadScene(const Reader& r, Value e, const PathFrame* at);
std::unique_ptr<TaleonAction> ReadAction(const Reader& r, Value e, const PathFrame* at);

// Reads a record by its field list; unknown keys are reported.
template <class R, class J>
bool ReadByFieldList(const Reader& r, J e, const PathFrame* at, R& out) {
    return r.ForEachField(e, at, [&](Key key, auto&& v, const PathFrame* f) {
        return ReadListedField(r, R::Fields(), out, key, v, f);
    });
}

// Reads one listed field of an action, by its member's type and the form
// the list gives. A problem is reported and the member left as it was; the
// key is known either way.
template <class M, class J>
void ReadField(const Reader& r, J v, const PathFrame* f, M& out, FieldForm form) {
    if constexpr (std::is_enum_v<M>) {
        r.ReadEnum(v, f, out);
    } else if constexpr (std::is_same_v<M, Handle<GameObject>>) {
        if (form == FieldForm::Template) r.ReadTemplate(v, f, out);
        else r.ReadObject(v, f, out);
    } else if constexpr (std::is_same_v<M, std::optional<std::vector<std::string>>>) {
        ReadPoseNames(r, v, f, out);
    } else if constexpr (std::is_same_v<M, std::vector<std::unique_ptr<TaleonAction>>>) {
        // A scene's actions, each read by the reader of its type.
        r.ForEachItem(v, f, [&](auto x, const PathFrame* af) {
            if constexpr (std::is_same_v<J, Value>) r.Passed(x.raw_json_token().data());
            if (auto action = ReadAction(r, x, af)) out.push_back(std::move(action));
        });
    } else if constexpr (std::is_same_v<M, std::vector<std::unique_ptr<TaleonScene>>>) {
        r.ForEachItem(v, f, [&](auto x, const PathFrame* sf) { out.push_back(ReadScene(r, x, sf)); });
    } else if constexpr (kIsRecordList<M>) {
        // Branches, their conditions, buttons, their options, hotspots: each
        // item read through its record's own field list.
        r.ForEachItem(v, f, [&](auto x, const PathFrame* xf) {
            typename M::value_type item;
            if constexpr (std::is_same_v<typename M::value_type, TaleonActionOptDef>) ReadOptDef(r, x, xf, item);
            else ReadByFieldList(r, x, xf, item);
            out.push_back(std::move(item));
        });
    } else if constexpr (std::is_same_v<M, std::optional<std::vector<_SpriteCacheEntry>>>) {
        // Only ever Ignored: the runtime builds no sprite cache from files.
    } else if constexpr (std::is_same_v<J, Value> && !requires { r.Read(v, f, out); }) {
        // A type only a reader of parsed documents knows: its value is
        // parsed apart and read by that reader.
        r.ThroughDocument(v, [&](Element x) { return r.Read(x, f, out); });
    } else {
        r.Read(v, f, out);
    }
}

// Reads the member of `a` that the field list `fields` names `key`; false
// for a key the list does not have.
template <class T, class J>
bool ReadListedField(const Reader& r, const auto& fields, T& a, Key key, J v, const PathFrame* f) {
    bool known = false;
    ForEachField(fields, [&](const auto& field) {
        if (known || field.name != key) return;
        known = true;
        if (field.form != FieldForm::Ignored) ReadField(r, v, f, a.*field.member, field.form);
        else if constexpr (std::is_same_v<J, Value>) r.Skip(v);  // still checked to be JSON
        // A whole number outside its range is refused: the runtime works
        // with it (a sort order times 10) and would overflow. A ranged float
        // (a stereo balance) is clamped where it is used instead.
        using M = std::remove_cvref_t<decltype(a.*field.member)>;
        if constexpr (std::is_same_v<M, int32_t>) {
            const int32_t n = a.*field.member;
            if (field.hasRange && (n < field.minimum || n > field.maximum)) {
                r.Problem(f, "must be from " + std::to_string(static_cast<int64_t>(field.minimum)) + " to " +
                                 std::to_string(static_cast<int64_t>(field.maximum)));
            }
        }
    });
    return known;
}

// A new action of class T with the fields of `obj` (its own, then those of
// every action), read from its first member; `at` is its place.
template <class T>
std::unique_ptr<TaleonAction> ReadActionOf(const Reader& r, ValueObject& obj, const PathFrame* at) {
    // Default-initialised, not value-initialised (make_unique would zero the
    // object before its constructor runs): every member of an action has an
    // initialiser or a constructor of its own, so the result is the same,
    // without a second pass over each of the many actions of a long story.
    std::unique_ptr<T> action(new T);
    T& a = *action;
    const PathFrame typed{at->parent, at->key, at->index, T::kTypeName};
    r.ForEachMember(obj, &typed, [&](Key key, Value& v, const PathFrame* f) {
        return key == "type" || ReadListedField(r, T::Fields(), a, key, v, f) ||
               ReadListedField(r, TaleonAction::BaseFields(), a, key, v, f);
    });
    return action;
}

using ActionReader = std::unique_ptr<TaleonAction> (*)(const Reader&, ValueObject&, const PathFrame*);

// The reader of every action class by its type name.
ActionReader ActionReaderFor(Key type) {
    static const std::unordered_map<Key, ActionReader> readers = [] {
        std::unordered_map<Key, ActionReader> table;
        ActionTypes::ForEach([&]<class T>() { table.emplace(T::kTypeName, &ReadActionOf<T>); });
        return table;
    }();
    // A story runs long stretches of one type (line after line of
    // dialogue): the last type found is tried before the table. Its name is
    // the table's own, which lives as long as the program.
    thread_local const std::pair<const Key, ActionReader>* last = nullptr;
    if (last != nullptr && last->first == type) return last->second;
    auto it = readers.find(type);
    if (it == readers.end()) return nullptr;
    last = &*it;
    return it->second;
}

std::unique_ptr<TaleonAction> ReadAction(const Reader& r, Value e, const PathFrame* at) {
    ValueObject obj;
    if (r.Kind(e) != JsonKind::Object) {
        r.WrongType(at, "an action object", e);
        return nullptr;
    }
    if (e.get_object().get(obj) != simdjson::SUCCESS) {
        r.malformed = true;
        return nullptr;
    }
    // The members of an action not read (it has no type, or not one that
    // is known) are still gone over, to find text that is not JSON.
    const auto passOver = [&] {
        if (obj.reset().error() != simdjson::SUCCESS) r.malformed = true;
        else r.ForEachMember(obj, at, [&](Key, Value& v, const PathFrame*) { return r.Skip(v), true; });
        return nullptr;
    };
    std::string_view type;
    Value typeElement;
    if (const auto error = FindMember(obj, "type", typeElement); error != simdjson::SUCCESS) {
        if (error != simdjson::NO_SUCH_FIELD) {
            r.malformed = true;
            return nullptr;
        }
        r.Problem(at, "an action needs a \"type\" (for example \"TA_Dialogue\")");
        return passOver();
    }
    PathFrame typeFrame{at, "type", -1};
    if (!r.GetString(typeElement, type)) {
        r.WrongType(&typeFrame, "an action type name", typeElement);
        return passOver();
    }
    ActionReader read = ActionReaderFor(type);
    if (read == nullptr) {
        r.Problem(&typeFrame, "unknown action type \"" + std::string(type) + "\"");
        return passOver();
    }
    if (obj.reset().error() != simdjson::SUCCESS) {
        r.malformed = true;
        return nullptr;
    }
    return read(r, obj, at);
}

std::unique_ptr<TaleonScene> ReadScene(const Reader& r, Value e, const PathFrame* at) {
    auto scene = std::make_unique<TaleonScene>();
    ReadByFieldList(r, e, at, *scene);
    scene->LinkActions();
    // While the scene's texts are still in the cache (the load's later walk
    // over every action would read them all again from memory).
    if (r.identities) AssignIdentities(*scene);
    return scene;
}

}  // namespace

void ReadStory(const Reader& r, Value e, const PathFrame* at, TaleonDataAsset& a) {
    ReadByFieldList(r, e, at, a);
    // The stage's scale is worked out from these: a size or a scale of 0 or
    // less would leave the camera with no view (a division by zero).
    const auto positive = [&](std::string_view key, double value) {
        if (value > 0 && std::isfinite(value)) return;
        const PathFrame f{at, key, -1};
        r.Problem(&f, "must be greater than 0");
    };
    positive("designWidth", a.designWidth);
    positive("designHeight", a.designHeight);
    positive("pixelsPerUnit", a.pixelsPerUnit);
}

bool ReadOptDefs(const Reader& r, Element e, const PathFrame* at, std::vector<TaleonActionOptDef>& out) {
    return r.ForEachItem(e, at, [&](Element x, const PathFrame* f) {
        TaleonActionOptDef d;
        ReadOptDef(r, x, f, d);
        out.push_back(d);
    });
}

namespace {

bool FindsJsonStory(const StorySource& source) { return source.gameJson["story"].error() == simdjson::SUCCESS; }

// Read on demand from the file: the first "story" of its top level, as
// the parsed part's first "story" is the one found.
void ReadJsonStory(const StorySource& source, TaleonDataAsset& asset) {
    const Reader& r = source.project;
    if (source.document == nullptr) return;
    source.document->rewind();
    ValueObject top;
    if (source.document->get_object().get(top) != simdjson::SUCCESS) {
        r.malformed = true;
        return;
    }
    // By the key as it reads, escapes and all ("st\u006fry" is "story").
    for (auto member : top) {
        simdjson::ondemand::field m;
        std::string_view key;
        if (std::move(member).get(m) != simdjson::SUCCESS || !OnDemandKey(m, key)) break;
        if (key != "story") continue;
        const PathFrame at{nullptr, "story", -1};
        ReadStory(r, m.value(), &at, asset);
        return;
    }
    r.malformed = true;
}

}  // namespace

const StoryForm kJsonStoryForm{"game.json (\"story\")", &FindsJsonStory, &ReadJsonStory};

}  // namespace taleon::detail
