/*
 * Works on variants and run-time types: finds types by name, compares and converts values, makes
 * defaults, and searches or extends game objects. FindType feeds several spellings of a name to
 * Resolve, which looks in the built-in tables and then in the shared component registry;
 * AddComponent builds on that result. IsEqual converts through Convert, which handles engine value
 * types itself and leaves the rest to ChangeType, while Compare and TryGetBool call ChangeType
 * directly. Compare and Convert throw on none, whereas FindType and TryGetBool turn any exception
 * into a plain failure result.
 */
#include "common/values/zelUtil.h"

#include <array>
#include <cmath>
#include <typeindex>

#include "common/values/Conversion.h"
#include "common/values/Errors.h"
#include "common/values/detail/WordChars.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// Strips spaces only, not tabs or line feeds. The result is a view into the caller's text and must
// not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Built-in types by full name: the language's (no module) and the engine's.
RuntimeType BuiltIn(std::string_view fullName, bool engineModule) {
    static constexpr TypeCode kLanguage[] = {
        TypeCode::Void,   TypeCode::Object, TypeCode::Bool,    TypeCode::Char,   TypeCode::Byte,
        TypeCode::SByte,  TypeCode::Int16,  TypeCode::UInt16,  TypeCode::Int32,  TypeCode::UInt32,
        TypeCode::Int64,  TypeCode::UInt64, TypeCode::Single,  TypeCode::Double, TypeCode::Decimal,
        TypeCode::String, TypeCode::IntArray};
    static constexpr TypeCode kEngine[] = {
        TypeCode::Vector2, TypeCode::Vector3,      TypeCode::Vector4,    TypeCode::Quaternion, TypeCode::Rect,
        TypeCode::Color,   TypeCode::Color32,      TypeCode::EngineObject, TypeCode::GameObject,
        TypeCode::Component};
    // Only one table is searched, so an engine type asked for without its module is not found
    // here. Names come from RuntimeType itself, which leaves the tables with codes alone to
    // maintain.
    if (engineModule) {
        for (TypeCode c : kEngine)
            if (RuntimeType(c).FullName() == fullName) return c;
    } else {
        for (TypeCode c : kLanguage)
            if (RuntimeType(c).FullName() == fullName) return c;
    }
    return {};
}

// A null kind becomes the none type, so a failed registry lookup can be passed straight through.
RuntimeType FromKind(const ComponentKind* kind) {
    return kind ? RuntimeType::ObjectClass(TypeCode::Component, kind->type) : RuntimeType();
}

// Resolves "Full.Name" or "Full.Name, Module" (anything after a second
// comma, such as a version, is ignored). A name without a module is looked
// for among the language's types and the game's own kinds.
RuntimeType Resolve(std::string_view name) {
    // With no comma, substr(0, npos) takes the whole name. "A.B, M, x" splits into the full name
    // "A.B" and the module "M".
    const size_t comma = name.find(',');
    const std::string_view full = Trim(name.substr(0, comma));
    if (full.empty()) return {};
    if (comma == std::string_view::npos) {
        // Language types are tried first, so a game kind with the same full name cannot hide one.
        if (RuntimeType t = BuiltIn(full, false); !t.IsNone()) return t;
        return FromKind(ComponentRegistry::Instance().Find(full, kGameModule));
    }
    std::string_view module = name.substr(comma + 1);
    module = Trim(module.substr(0, module.find(',')));
    // A comma with nothing after it gives none; it does not fall back to the lookup without a
    // module.
    if (module.empty()) return {};
    // An engine name missing from the built-in table still goes on to the registry under the same
    // module.
    if (module == kEngineModule)
        if (RuntimeType t = BuiltIn(full, true); !t.IsNone()) return t;
    return FromKind(ComponentRegistry::Instance().Find(full, module));
}

// The order of a value against another of the same kind.
int Order(const Variant& a, const Variant& b) {
    // Reduces the different comparison results of <=> to -1, 0 or 1.
    const auto sign = [](auto ordering) { return ordering < 0 ? -1 : (ordering > 0 ? 1 : 0); };
    return std::visit(
        [&](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            // Both variants must hold the same kind: As gives nullptr otherwise, and it is
            // dereferenced unchecked. Compare meets this by converting b to a's type first.
            const T& y = *b.As<T>();
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                // NaN orders first and equals itself.
                if (std::isnan(x) || std::isnan(y)) return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
                return x < y ? -1 : (x > y ? 1 : 0);
            } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Decimal> ||
                                 std::is_same_v<T, std::string>) {
                // Strings compare byte by byte with no regard to language, so "B" comes before
                // "a"; false comes before true.
                return sign(x <=> y);
            } else if constexpr (std::is_same_v<T, EnumValue>) {
                // Only the numbers are compared; the enumeration types play no part.
                return sign(x.value <=> y.value);
            } else {
                throw ArgumentError("Values of type [" + a.GetType().FullName() + "] have no ordering");
            }
        },
        a.storage());
}

// Flattens an engine value into four floats, with 0 for components it lacks. The value must be one
// of the seven kinds handled here, since the last step dereferences Color32 without a check.
std::array<float, 4> Components(const Variant& v) {
    if (const auto* p = v.As<Vector2>()) return {p->x, p->y, 0, 0};
    if (const auto* p = v.As<Vector3>()) return {p->x, p->y, p->z, 0};
    if (const auto* p = v.As<Vector4>()) return {p->x, p->y, p->z, p->w};
    if (const auto* p = v.As<Quaternion>()) return {p->x, p->y, p->z, p->w};
    if (const auto* p = v.As<Rect>()) return {p->x, p->y, p->width, p->height};
    if (const auto* p = v.As<::taleon::Color>()) return {p->r, p->g, p->b, p->a};
    const ::taleon::Color c = ToColor(*v.As<Color32>());
    return {c.r, c.g, c.b, c.a};
}

// Rebuilds a value from the first components and drops the others: a Vector4 (1, 2, 3, 4) becomes
// the Vector3 (1, 2, 3). Going up, a Vector2 (1, 2) becomes a Color with blue and alpha 0. Color32
// is the default case, so the caller must pass only engine value types.
Variant FromComponents(TypeCode target, const std::array<float, 4>& c) {
    switch (target) {
        case TypeCode::Vector2: return Vector2{c[0], c[1]};
        case TypeCode::Vector3: return Vector3{c[0], c[1], c[2]};
        case TypeCode::Vector4: return Vector4{c[0], c[1], c[2], c[3]};
        case TypeCode::Quaternion: return Quaternion{c[0], c[1], c[2], c[3]};
        case TypeCode::Rect: return Rect{c[0], c[1], c[2], c[3]};
        case TypeCode::Color: return ::taleon::Color{c[0], c[1], c[2], c[3]};
        default: return ToColor32(::taleon::Color{c[0], c[1], c[2], c[3]});
    }
}

// Asks the parent first, then finishes each child's whole subtree before starting the next child.
// A deep match under the first child therefore wins over a shallower one under the second. `found`
// is overwritten at every level and ends as nullptr when nothing matches.
void SearchChildren(const GameObject& parent, std::string_view name, GameObject*& found) {
    if ((found = parent.FindChild(name))) return;
    for (GameObject* child : parent.children()) {
        SearchChildren(*child, name, found);
        if (found) return;
    }
}

}  // namespace

bool zelUtil::IsValidName(std::string_view str) {
    if (str.empty()) return false;
    // "$" also matches before one final line feed.
    if (str.back() == '\n') str.remove_suffix(1);
    // A lone line feed is empty by now, and str[0] below needs a character. Just one line feed is
    // removed, so "a\n" passes and "a\n\n" fails.
    if (str.empty()) return false;
    const char first = str[0];
    // The first character must be an ASCII letter, so "a_1" is valid and "_a" is not. It is then
    // exactly one byte, which lets decoding start at index 1.
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
    for (size_t i = 1; i < str.size();) {
        // Ill-formed bytes decode as U+FFFD, which is no word character.
        if (!detail::IsWordChar(utf8::Decode(str, i))) return false;
    }
    return true;
}

bool zelUtil::IsEqual(const Variant& a, const Variant& b, bool tryConverted) {
    // None equals only none. Settling it here also keeps none away from Convert, which throws on
    // it.
    if (a.IsNone() || b.IsNone()) return a.IsNone() && b.IsNone();
    if (a.Equals(b)) return true;
    const auto* ra = a.As<ObjectRef>();
    const auto* rb = b.As<ObjectRef>();
    const EngineObject* oa = ra ? ra->Get() : nullptr;
    const EngineObject* ob = rb ? rb->Get() : nullptr;
    // The engine's equality: the same object, or both none or destroyed.
    if ((oa || ob) && oa == ob) return true;
    // Only b is converted, so argument order matters. Vector2 (1, 2) against Vector3 (1, 2, 3)
    // compares (1, 2) with (1, 2) and is equal; swapped, (1, 2, 3) meets (1, 2, 0) and is not.
    // Exceptions from the conversion reach the caller.
    if (tryConverted) return a.Equals(Convert(b, a.GetType()));
    return false;
}

int zelUtil::Compare(const Variant& a, const Variant& b) {
    if (a.IsNone() || b.IsNone()) throw ValueError("One or both values are null and can't be compared in this manner.");
    // The type of a decides how both are compared, and the conversion gives Order the matching
    // kinds it relies on.
    const Variant converted = ChangeType(b, a.GetType());
    return Order(a, converted);
}

GameObject* zelUtil::FindFirstChildRecursive(const GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    GameObject* found = nullptr;
    SearchChildren(*parent, name, found);
    return found;
}

RuntimeType zelUtil::FindType(std::string_view name) {
    try {
        const std::string n(name);
        const std::string engine(kEngineModule), game(kGameModule);
        // The engine's core module and its namespace share the name
        // "TesselEngine", so forms 3 and 4, and 5 and 6, read alike.
        const std::string forms[] = {
            n,
            n + ", " + game,
            n + ", " + engine,
            n + ", TesselEngine",
            engine + "." + n + ", " + engine,
            "TesselEngine." + n + ", TesselEngine",
        };
        // The first form that resolves wins, so the name as given has priority. If it already
        // carries a module, forms 2 to 4 repeat form 1, because Resolve ignores what follows the
        // second comma.
        for (const auto& form : forms)
            if (RuntimeType t = Resolve(form); !t.IsNone()) return t;
    } catch (...) {
    }
    return {};
}

// Writes the "Full.Name, Module" form that Resolve splits again, or the bare name for a type
// without a module.
std::string zelUtil::QualifiedName(const RuntimeType& t) {
    const std::string module = t.Module();
    return module.empty() ? t.FullName() : t.FullName() + ", " + module;
}

Component* zelUtil::AddComponent(GameObject* toGameObject, std::string_view componentName) {
    if (!toGameObject) return nullptr;
    const RuntimeType t = FindType(componentName);
    // The name may resolve to something other than a component, or to a type with no class to look
    // up in the registry.
    if (!t.hasClass() || t.code() != TypeCode::Component) return nullptr;
    const ComponentKind* kind = ComponentRegistry::Instance().Find(t.cppType());
    if (!kind || !kind->create) return nullptr;
    // The component is created only after every check has passed, so a failed lookup leaves the
    // game object unchanged.
    return &toGameObject->AttachComponent(kind->create());
}

RuntimeType zelUtil::GetTypeOrSysObjectType(const RuntimeType& t) {
    return t.IsNone() || t.code() == TypeCode::Void ? RuntimeType(TypeCode::Object) : t;
}

Variant zelUtil::GetDefaultValue(const RuntimeType& t) {
    // Each zero is typed because its type selects the kind the variant holds; a plain 0 would give
    // an int32 everywhere.
    switch (t.code()) {
        case TypeCode::Bool: return false;
        case TypeCode::Char: return char16_t{0};
        case TypeCode::Byte: return std::uint8_t{0};
        case TypeCode::SByte: return std::int8_t{0};
        case TypeCode::Int16: return std::int16_t{0};
        case TypeCode::UInt16: return std::uint16_t{0};
        case TypeCode::Int32: return std::int32_t{0};
        case TypeCode::UInt32: return std::uint32_t{0};
        case TypeCode::Int64: return std::int64_t{0};
        case TypeCode::UInt64: return std::uint64_t{0};
        case TypeCode::Single: return 0.0f;
        case TypeCode::Double: return 0.0;
        case TypeCode::Decimal: return Decimal();
        // A string defaults to the empty string, which is a held value and not none.
        case TypeCode::String: return std::string();
        case TypeCode::Vector2: return Vector2{};
        case TypeCode::Vector3: return Vector3{};
        case TypeCode::Vector4: return Vector4{};
        // All four components are 0, which is not the identity rotation.
        case TypeCode::Quaternion: return Quaternion{0, 0, 0, 0};
        case TypeCode::Rect: return Rect{};
        case TypeCode::Color: return ::taleon::Color{0, 0, 0, 0};
        case TypeCode::Color32: return Color32{0, 0, 0, 0};
        // Zero is used even when the enumeration has no member with that number.
        case TypeCode::Enum: return EnumValue{t.custom(), 0};
        default: return Variant();
    }
}

bool zelUtil::TryGetBool(const Variant& a, bool& b) {
    // b is set on every path, so the caller can read it after a failure. The return value alone
    // tells a converted false from a value that could not be converted.
    b = false;
    try {
        if (a.IsNone()) return false;
        const Variant v = ChangeType(a, TypeCode::Bool);
        b = *v.As<bool>();
        return true;
    } catch (...) {
        b = false;
        return false;
    }
}

Variant zelUtil::Convert(const Variant& val, const RuntimeType& targetType) {
    if (val.IsNone() || targetType.IsNone() || targetType.code() == TypeCode::Void)
        throw ValueError("Can't convert the value to target type.");
    const RuntimeType source = val.GetType();
    // An equal type returns a copy before any conversion is tried, so the value comes back
    // unaltered.
    if (source == targetType) return val;
    // Goes component by component in order: a Vector4 (1, 2, 3, 4) becomes a Rect at x 1, y 2 with
    // width 3 and height 4.
    if (source.IsEngineValueType() && targetType.IsEngineValueType())
        return FromComponents(targetType.code(), Components(val));
    if (source.IsEngineValueType() && targetType.code() == TypeCode::String) return val.ToString();
    return ChangeType(val, targetType);
}

::taleon::Color zelUtil::Color(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The float divisor matters: integer division would give 0 for every channel below 255. A
    // channel of 51 becomes 0.2, and alpha is always 1.
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

}  // namespace taleon
