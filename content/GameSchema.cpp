// The JSON Schema of game.json. The enumerations, the actions (the list of
// action types, the fields of every action and each type's own) and the
// components come from their member names, field lists and readers; the
// value records and the objects, which the readers read field by field, are
// written out here once.
#include "content/GameSchema.h"

#include <cmath>
#include <optional>
#include <type_traits>

#include "content/GuiSchema.h"
#include "content/detail/ComponentFields.h"
#include "engine/story/Actions.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/tween/Ease.h"

namespace taleon {

namespace {

using Json = nlohmann::ordered_json;

// The document without its "$defs".
constexpr const char* kTop = R"json({
 "$schema": "https://json-schema.org/draft/2020-12/schema",
 "$id": "https://taleon.invalid/game.schema.json",
 "title": "Taleon game project (game.json)",
 "type": "object",
 "additionalProperties": false,
 "properties": {
  "$schema": {
   "type": "string"
  },
  "id": {
   "type": "string",
   "description": "names the game's data folder; the folder name when absent"
  },
  "title": {
   "type": "string",
   "description": "the game's title, the name its window shows; the id when absent"
  },
  "story": {
   "$ref": "#/$defs/story"
  },
  "storyScripts": {
   "type": "array",
   "description": "the story's script files (docs/story-scripts.md), read in this order; every story/*.tale when absent",
   "items": {
    "type": "string"
   }
  },
  "objects": {
   "type": "array",
   "items": {
    "$ref": "#/$defs/object"
   }
  },
  "templates": {
   "type": "array",
   "items": {
    "$ref": "#/$defs/object"
   }
  }
 }
})json";

// The value records and definitions that come before the actions.
constexpr const char* kRecords = R"json({
 "image": {
  "description": "an image file of the game folder",
  "oneOf": [
   {
    "type": "null"
   },
   {
    "type": "string"
   },
   {
    "type": "object",
    "required": [
     "path"
    ],
    "additionalProperties": false,
    "properties": {
     "path": {
      "type": "string"
     },
     "pixelsPerUnit": {
      "type": "number",
      "default": 100
     },
     "pivot": {
      "$ref": "#/$defs/vector"
     }
    }
   }
  ]
 },
 "audioClip": {
  "description": "an audio file of the game folder (WAV, Ogg Vorbis, Opus, FLAC)",
  "oneOf": [
   {
    "type": "null"
   },
   {
    "type": "string"
   }
  ]
 },
 "objectPath": {
  "description": "a scene object by its path from a root, e.g. \"_GameObjects_/Door\"",
  "oneOf": [
   {
    "type": "null"
   },
   {
    "type": "string"
   }
  ]
 },
 "templateName": {
  "description": "an object template by its name",
  "oneOf": [
   {
    "type": "null"
   },
   {
    "type": "string"
   }
  ]
 },
 "vector": {
  "oneOf": [
   {
    "type": "array",
    "items": {
     "type": "number"
    },
    "minItems": 2,
    "maxItems": 3
   },
   {
    "type": "object",
    "additionalProperties": false,
    "properties": {
     "x": {
      "type": "number"
     },
     "y": {
      "type": "number"
     },
     "z": {
      "type": "number"
     }
    }
   }
  ]
 },
 "rect": {
  "oneOf": [
   {
    "type": "array",
    "items": {
     "type": "number"
    },
    "minItems": 4,
    "maxItems": 4
   },
   {
    "type": "object",
    "additionalProperties": false,
    "properties": {
     "x": {
      "type": "number"
     },
     "y": {
      "type": "number"
     },
     "width": {
      "type": "number"
     },
     "height": {
      "type": "number"
     }
    }
   }
  ]
 },
 "color": {
  "type": "array",
  "items": {
   "type": "number",
   "minimum": 0,
   "maximum": 1
  },
  "minItems": 3,
  "maxItems": 4
 },
 "zelEasing": {
  "type": "object",
  "additionalProperties": false,
  "properties": {
   "time": {
    "type": "number",
    "default": 1,
    "description": "seconds; 0 or less means at once"
   },
   "ease": {
    "description": "ease curve: a member name, or its number (0 Unset ... 7 InOutQuad ... 35 InOutFlash)",
    "default": 7,
    "oneOf": [
     {
      "enum": [
       "Unset",
       "Linear",
       "InSine",
       "OutSine",
       "InOutSine",
       "InQuad",
       "OutQuad",
       "InOutQuad",
       "InCubic",
       "OutCubic",
       "InOutCubic",
       "InQuart",
       "OutQuart",
       "InOutQuart",
       "InQuint",
       "OutQuint",
       "InOutQuint",
       "InExpo",
       "OutExpo",
       "InOutExpo",
       "InCirc",
       "OutCirc",
       "InOutCirc",
       "InElastic",
       "OutElastic",
       "InOutElastic",
       "InBack",
       "OutBack",
       "InOutBack",
       "InBounce",
       "OutBounce",
       "InOutBounce",
       "Flash",
       "InFlash",
       "OutFlash",
       "InOutFlash"
      ]
     },
     {
      "type": "integer",
      "minimum": 0,
      "maximum": 35
     }
    ]
   }
  }
 },
 "Vector2Optional": {
  "description": "a used point as a vector, or {isUsed, value}",
  "oneOf": [
   {
    "$ref": "#/$defs/vector"
   },
   {
    "type": "object",
    "additionalProperties": false,
    "properties": {
     "isUsed": {
      "type": "boolean"
     },
     "value": {
      "$ref": "#/$defs/vector"
     }
    }
   }
  ]
 }
})json";

// The objects: the loader's own shape of the scene tree.
constexpr const char* kStructure = R"json({
 "object": {
  "type": "object",
  "required": [
   "name"
  ],
  "additionalProperties": false,
  "properties": {
   "name": {
    "type": "string",
    "pattern": "^[^/]*$"
   },
   "active": {
    "type": "boolean",
    "default": true
   },
   "position": {
    "$ref": "#/$defs/vector"
   },
   "scale": {
    "$ref": "#/$defs/vector"
   },
   "components": {
    "type": "array",
    "items": {
     "$ref": "#/$defs/component"
    }
   },
   "children": {
    "type": "array",
    "items": {
     "$ref": "#/$defs/object"
    }
   }
  }
 }
})json";

// Defines the enumeration once under its type name. FieldSchema points at that name with a "$ref",
// so a field of an enumeration type needs this call too, which AddRecord and AddAction make
// through AddEnumOf right after the field.
template <class E>
void AddEnum(Json& defs) {
    // A JSON array built in the order of kNames. An enumeration of three members gives three names
    // here, and a number from 0 to 2 below.
    Json names = Json::array();
    for (auto n : EnumNames<E>::kNames) names.push_back(std::string(n));
    const std::string type(EnumNames<E>::kTypeName);
    // The number of a member, no other: the loader takes others too but
    // check warns about them.
    const Json number = {{"type", "integer"}, {"minimum", 0}, {"maximum", EnumCount<E>() - 1}};
    // Assigning by key makes repeated calls harmless: a second field of the same type writes the
    // same value over the first, and the ordered JSON keeps the key where it was first added. A
    // value is either a string or an integer, so no value can match both choices of the "oneOf".
    defs[type] = {{"description", type + ": a member name, or its number"},
                  {"oneOf", Json::array({Json{{"enum", names}}, number})}};
}

// The definition of the enumeration of a field, when it is one: the
// schema lists exactly the enumerations the field lists use.
template <class M>
void AddEnumOf(Json& defs, const M&) {
    // The test is made at compile time, so AddEnum, and with it EnumNames, is not instantiated for
    // a field that is no enumeration. The value serves just to deduce M.
    if constexpr (std::is_enum_v<M>) AddEnum<M>(defs);
}

// A number as the schema writes it: whole numbers without a fraction.
Json Number(double value) {
    // 100.0 becomes 100, while 0.5 stays as it is. The bound of 1e15 keeps the cast well inside
    // the range of int64 and also turns infinity away, which equals its own floor; a NaN fails the
    // first comparison. Both are returned as the double they were.
    if (value == std::floor(value) && std::abs(value) < 1e15) return static_cast<std::int64_t>(value);
    return value;
}

// The baseline for easing fields: FieldSchema writes a default for one when its time or its ease
// differs from this value-initialised easing.
const zelEasing kSharedEasing{};

// The definition that lists of a record refer to.
template <class T>
constexpr const char* kRecordName = nullptr;
// Each specialisation ties a list type to the key its items have under "$defs". A name given here
// must also be added there by GameSchema, or the "$ref" points at nothing; a list type left
// without one stops the build at the static_assert in FieldSchema.
template <>
constexpr const char* kRecordName<std::vector<TaleonActionOptDef>> = "TaleonActionOptDef";
template <>
constexpr const char* kRecordName<std::vector<TaleonButtonDef>> = "TaleonButtonDef";
template <>
constexpr const char* kRecordName<std::vector<TaleonConditionDef>> = "TaleonConditionDef";
template <>
constexpr const char* kRecordName<std::vector<TaleonBranchDef>> = "TaleonBranchDef";
template <>
constexpr const char* kRecordName<std::vector<TaleonHotspot>> = "TaleonHotspot";
template <>
constexpr const char* kRecordName<std::vector<TaleonHotspotsOverlay>> = "TaleonHotspotsOverlay";
template <>
constexpr const char* kRecordName<std::vector<TaleonTextStyle>> = "TaleonTextStyle";
template <>
constexpr const char* kRecordName<std::vector<TaleonSpeakerStyle>> = "TaleonSpeakerStyle";
// The last two lists hold pointers, and their items go by the schema's own names "scene" and
// "action" instead of the C++ type names. "action" is the choice among all action types that
// GameSchema puts together, not a single record.
template <>
constexpr const char* kRecordName<std::vector<std::unique_ptr<TaleonScene>>> = "scene";
template <>
constexpr const char* kRecordName<std::vector<std::unique_ptr<TaleonAction>>> = "action";

// The schema of one field, its default (when not the zero value) taken from
// a new action of the class.
template <class Field, class M>
Json FieldSchema(const Field& field, const M& initial) {
    // This is a run-time test before the compile-time ones, so an ignored field still needs a type
    // that one of the branches below accepts. The key stays in the schema without a type: any
    // value passes, whereas leaving it out would make "additionalProperties": false reject files
    // that have it.
    if (field.form == FieldForm::Ignored) return {{"description", "authoring cache, not read"}};
    if constexpr (std::is_enum_v<M>) {
        Json s = {{"$ref", "#/$defs/" + std::string(EnumNames<M>::kTypeName)}};
        // A member with the number 0 gets no default, like the zero values of the other types; any
        // other is written by name, which is one of the forms the definition takes.
        if (static_cast<int>(initial) != 0) s["default"] = std::string(EnumName(initial));
        return s;
    } else if constexpr (std::is_same_v<M, bool>) {
        Json s = {{"type", "boolean"}};
        if (initial) s["default"] = true;
        return s;
    } else if constexpr (std::is_same_v<M, std::int32_t>) {
        Json s = {{"type", "integer"}};
        if (initial != 0) s["default"] = initial;
        // The limits are cast to whole numbers so that an integer field does not show a fraction
        // in its range. A field without a range gets neither key.
        if (field.hasRange) {
            s["minimum"] = static_cast<int64_t>(field.minimum);
            s["maximum"] = static_cast<int64_t>(field.maximum);
        }
        return s;
    } else if constexpr (std::is_same_v<M, float>) {
        Json s = {{"type", "number"}};
        if (initial != 0) s["default"] = Number(initial);
        if (field.hasRange) {
            s["minimum"] = Number(field.minimum);
            s["maximum"] = Number(field.maximum);
        }
        return s;
    } else if constexpr (std::is_same_v<M, std::string>) {
        Json s = {{"type", "string"}};
        if (!initial.empty()) s["default"] = initial;
        return s;
    } else if constexpr (std::is_same_v<M, Handle<GameObject>>) {
        // The member type is the same for a scene object and a template; just the form in the
        // field list tells which of the two definitions the string follows.
        return {{"$ref", field.form == FieldForm::Template ? "#/$defs/templateName" : "#/$defs/objectPath"}};
    } else if constexpr (std::is_same_v<M, SpriteRef>) {
        return {{"$ref", "#/$defs/image"}};
    } else if constexpr (std::is_same_v<M, AudioClipRef>) {
        return {{"$ref", "#/$defs/audioClip"}};
    } else if constexpr (std::is_same_v<M, zelEasingRef>) {
        Json s = {{"$ref", "#/$defs/zelEasing"}};
        // One difference is enough to write both values: an easing with another time and the
        // baseline curve still lists its "ease". The curve goes through EaseFromId to its name,
        // the same way GameSchema builds the list of allowed names.
        if (initial->time != kSharedEasing.time || initial->ease != kSharedEasing.ease)
            s["default"] = {{"time", Number(initial->time)}, {"ease", std::string(EaseName(EaseFromId(initial->ease)))}};
        return s;
    } else if constexpr (std::is_same_v<M, Vector2Optional>) {
        return {{"$ref", "#/$defs/Vector2Optional"}};
    } else if constexpr (std::is_same_v<M, Rect>) {
        return {{"$ref", "#/$defs/rect"}};
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        return {{"type", "array"}, {"items", {{"type", "string"}}}};
    } else if constexpr (kRecordName<M> != nullptr) {
        // Reached for the list types that have a kRecordName. The items are a reference and not a
        // copy of the record, which lets definitions refer to each other, and to themselves,
        // without end.
        return {{"type", "array"}, {"items", {{"$ref", std::string("#/$defs/") + kRecordName<M>}}}};
    } else if constexpr (std::is_same_v<M, std::optional<std::vector<std::string>>>) {
        // The optional does not show in the schema: absent or present, the key is described like a
        // plain list of strings, and no default is written.
        return {{"type", "array"}, {"items", {{"type", "string"}}}};
    } else if constexpr (std::is_same_v<M, std::optional<std::vector<_SpriteCacheEntry>>>) {
        return {{"description", "authoring cache, not read"}};  // only ever Ignored
    } else {
        // The condition depends on M, so it fires just when a field list brings in a type that no
        // branch above handles. Such a field needs a new branch before the program builds again.
        static_assert(!sizeof(M), "a field type the schema does not describe yet");
    }
}

// A record with a field list, its defaults taken from a new one.
template <class T>
void AddRecord(Json& defs, const std::string& name) {
    // Defaults are read from this instance, so a changed member initialiser changes the schema
    // with no edit here.
    const T initial{};
    Json properties = Json::object();
    ForEachActionField<T>([&](const auto& field) {
        properties[std::string(field.name)] = FieldSchema(field, initial.*field.member);
        // The enumerations go into the definitions while the fields are visited, so one that is
        // new stands before the record that uses it.
        AddEnumOf(defs, initial.*field.member);
    });
    // Nothing is listed as required, so an empty object is valid, while a key outside the field
    // list is not.
    defs[name] = {{"type", "object"}, {"additionalProperties", false}, {"properties", std::move(properties)}};
}

// An action: its type, the fields of every action, then its own.
template <class T>
void AddAction(Json& defs, Json& choices) {
    const T initial;
    const std::string type(T::kTypeName);
    // The constant is what tells the action types apart in the "oneOf" of "action": an object with
    // a different "type" fails this definition.
    Json properties = {{"type", {{"const", type}}}};
    const auto add = [&](const auto& field) {
        properties[std::string(field.name)] = FieldSchema(field, initial.*field.member);
        AddEnumOf(defs, initial.*field.member);
    };
    // The common fields come first in the text. Should a type list a field under the name of a
    // common one, its own description takes the place of the first.
    ForEachField(TaleonAction::BaseFields(), add);
    ForEachField(T::Fields(), add);
    // "type" has to be required: without that, an object with no type but with a key that a single
    // action knows would match that action and pass.
    defs[type] = {{"type", "object"},
                  {"required", Json::array({"type"})},
                  {"additionalProperties", false},
                  {"properties", std::move(properties)}};
    choices.push_back({{"$ref", "#/$defs/" + type}});
}

// Every kind a game project may name, in the registry's order: its reader,
// run to describe, gives its fields.
void AddComponents(Json& defs) {
    // Comes before the loop over the kinds, which passes over a kind that has no reader.
    detail::RegisterComponentReaders();
    // The parser owns the memory that the parsed element points into, so it has to live as long as
    // the readers use `empty`.
    simdjson::dom::parser parser;
    const detail::Element empty = parser.parse(simdjson::padded_string(std::string_view("{}")));
    // The problems and the deferred calls are collected in locals to satisfy the reader; nothing
    // here looks at the first or runs the second, and both end with the function.
    std::vector<LoadProblem> problems;
    std::vector<std::function<void()>> deferred;
    World world;
    detail::Reader r;
    r.file = "game.json";
    r.problems = &problems;
    r.deferred = &deferred;
    r.world = &world;
    // Inactive: the components only lend their fields, they never wake.
    GameObject& scratch = world.CreateObject("schema");
    scratch.SetActive(false);
    const detail::PathFrame at{nullptr, "components", -1};
    Json choices = Json::array();
    for (const ComponentKind& kind : ComponentRegistry::Instance().Kinds()) {
        // A kind without a reader gets no choice, so an object naming it in "type" does not pass
        // the schema.
        if (kind.read == nullptr) continue;
        // A new one for each kind, or the fields of one component would show up in the next. The
        // definitions are shared instead, so what a reader adds to them lands beside the rest.
        ComponentSchema schema;
        schema.defs = &defs;
        ComponentSource source{r, empty, &at, &schema};
        kind.read(source, scratch);
        Json properties = {{"type", {{"const", kind.name}}}};
        // Copied after "type", so the constant that selects the kind stands first in the text. A
        // reader must not describe a field named "type", as it would replace that constant.
        for (auto& [key, value] : schema.properties.items()) properties[key] = value;
        Json choice = {{"type", "object"}, {"required", Json::array({"type"})}, {"additionalProperties", false}};
        // Set before the properties because the ordered JSON writes keys in the order they were
        // added.
        if (!schema.description.empty()) choice["description"] = schema.description;
        choice["properties"] = std::move(properties);
        choices.push_back(std::move(choice));
    }
    defs["component"] = {{"oneOf", std::move(choices)}};
}

}  // namespace

// Builds the whole document anew on each call. References are resolved by name, so the order of
// the steps decides where a definition stands in the text and not what it means.
nlohmann::ordered_json GameSchema() {
    // The literals are parsed at run time, and a slip in their JSON throws here on the call
    // instead of failing the build.
    Json doc = Json::parse(kTop);
    Json defs = Json::object();
    const Json records = Json::parse(kRecords);
    for (const auto& [key, value] : records.items()) defs[key] = value;
    // The ease curves by name, from the tween layer's own list.
    Json curves = Json::array();
    for (std::int32_t id = 0; id < kEaseCount; ++id) curves.push_back(std::string(EaseName(EaseFromId(id))));
    // Index 0 is the choice of names in kRecords, index 1 the choice of numbers, so the two must
    // keep their order. Just the names are replaced: the 0 to 35 of the number choice and the
    // numbers in the description are fixed text, to be changed by hand along with the curves.
    defs["zelEasing"]["properties"]["ease"]["oneOf"][0]["enum"] = curves;
    AddRecord<TaleonActionOptDef>(defs, "TaleonActionOptDef");
    AddRecord<TaleonButtonDef>(defs, "TaleonButtonDef");
    AddRecord<TaleonConditionDef>(defs, "TaleonConditionDef");
    AddRecord<TaleonBranchDef>(defs, "TaleonBranchDef");

    Json choices = Json::array();
    // One pass over the type list fills both: each type adds its own definition to `defs` and a
    // reference to `choices`. A type added to ActionTypes appears in the schema with no change
    // here.
    ActionTypes::ForEach([&]<class T>() { AddAction<T>(defs, choices); });
    defs["action"] = {{"description", "one story action, chosen by its \"type\""}, {"oneOf", std::move(choices)}};
    const Json structure = Json::parse(kStructure);
    for (const auto& [key, value] : structure.items()) {
        // The definitions that depend on the C++ types are put in just ahead of "object", which
        // refers to "component". They hang on this key: if kStructure lost or renamed it, "story",
        // "scene" and the components would be missing from the result.
        if (key == "object") {
            AddRecord<TaleonScene>(defs, "scene");
            AddRecord<TaleonHotspot>(defs, "TaleonHotspot");
            AddRecord<TaleonHotspotsOverlay>(defs, "TaleonHotspotsOverlay");
            AddRecord<TaleonTextStyle>(defs, "TaleonTextStyle");
            AddRecord<TaleonSpeakerStyle>(defs, "TaleonSpeakerStyle");
            AddRecord<TaleonDataAsset>(defs, "story");
            AddComponents(defs);
        }
        defs[key] = value;
    }
    AddGuiSchema(defs);
    // The definitions are moved out, so everything that adds to `defs` has to run before this. As
    // a new key of the ordered document, "$defs" comes last in the text.
    doc["$defs"] = std::move(defs);
    return doc;
}

// Indents by one space and leaves characters outside ASCII as they are instead of escaping them;
// the line break closes the last line, which dump does not do.
std::string GameSchemaText() { return GameSchema().dump(1, ' ', false) + "\n"; }

}  // namespace taleon
