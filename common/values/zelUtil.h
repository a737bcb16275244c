#pragma once
// zelUtil: name validation, equality and ordering across types, the child
// search of the scene hierarchy, type lookup by name, component access,
// default values, boolean coercion, conversion between the engine value
// types, and a colour shortcut.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/values/Variant.h"

namespace taleon {

class zelUtil {
public:
    // What callers show when IsValidName fails.
    static inline const std::string IsValidNameNotice =
        "The name should start with an alpha character and may only contain alphanumeric and the underscore "
        "characters.";

    // An ASCII letter, then word characters of any script (letters,
    // combining marks, decimal digits, connector punctuation such as "_");
    // one line feed at the very end is accepted too. Empty text and
    // ill-formed UTF-8 are not valid.
    static bool IsValidName(std::string_view str);

    // True when both are none; when the values are equal by their own
    // equality; when either is a live engine object and both are the same
    // object. With tryConverted, finally whether a equals b converted to
    // the type of a (Convert's errors propagate).
    static bool IsEqual(const Variant& a, const Variant& b) { return IsEqual(a, b, false); }
    static bool IsEqual(const Variant& a, const Variant& b, bool tryConverted);

    // Negative, zero or positive: b is converted to the type of a by the
    // general conversion (its errors propagate), then the two are ordered
    // (numbers by value with NaN first, text by code point). Throws
    // ValueError "One or both values are null and can't be compared in this
    // manner." when either is none, and ArgumentError for kinds without an
    // ordering.
    static int Compare(const Variant& a, const Variant& b);

    // The child `name` (or slash path) of parent; failing that, the same
    // search in each child in index order, depth first. So every direct
    // child is tried before any grandchild. nullptr when nothing matches
    // or parent is nullptr. The result is owned by the world.
    static GameObject* FindFirstChildRecursive(const GameObject* parent, std::string_view name);

    // Tries, in order: the name as given ("Full.Name" or "Full.Name,
    // Module"); qualified with the game's module; qualified with the
    // engine module; with ", TesselEngine"; "TesselEngine." + name with the
    // engine module; "TesselEngine." + name + ", TesselEngine". A full name
    // without a module finds the language's types and the game's. The none
    // type when nothing resolves; never throws.
    static RuntimeType FindType(std::string_view name);
    // The full name, then ", " and the module when the type has one.
    static std::string QualifiedName(const RuntimeType& t);
    // A new component of the kind FindType finds, or nullptr (also for a
    // type that is not a creatable component kind, or no object).
    static Component* AddComponent(GameObject* toGameObject, std::string_view componentName);
    // t, or the root object type for none and void.
    static RuntimeType GetTypeOrSysObjectType(const RuntimeType& t);
    // The zero value of a value type (all components 0, also for colours and
    // the quaternion), the empty string for string, none otherwise.
    static Variant GetDefaultValue(const RuntimeType& t);

    // obj when it is a live T; for a scene object its T; for a component
    // the T on the same scene object; else nullptr.
    template <class T>
    static T* GetComponent(const Variant& obj) {
        const auto* ref = obj.As<ObjectRef>();
        EngineObject* o = ref ? ref->Get() : nullptr;
        if (!o) return nullptr;
        if (auto* t = dynamic_cast<T*>(o)) return t;
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().GetComponent<T>();
        return nullptr;
    }

    // The general conversion to bool (non-zero numbers, the words True and
    // False in any case). False with b false on any failure; never throws.
    static bool TryGetBool(const Variant& a, bool& b);

    // val as targetType: unchanged when it has that type; between the
    // engine value types component by component (missing ones 0, a Color32
    // read as bytes / 255, into Color32 by the engine rounding); an engine
    // value type to its text form; anything else by the general conversion
    // (ChangeType), whose errors propagate. Throws ValueError "Can't convert
    // the value to target type." for a none value or a none or void target.
    static Variant Convert(const Variant& val, const RuntimeType& targetType);

    // (r/255, g/255, b/255, 1).
    static ::taleon::Color Color(std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

}  // namespace taleon
