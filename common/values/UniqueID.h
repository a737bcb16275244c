#pragma once
// UniqueID: a persistent identifier wrapping a 128-bit UUID. Only the text
// form `savedIdent` is persisted: 32 lowercase hexadecimal digits in the
// standard UUID text order. The parsed value is made from it on first use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/values/Variant.h"

namespace taleon {

class UniqueID final : public Object {
public:
    using Uuid = std::array<std::uint8_t, 16>;  // in text order

    // The stored form. Authored data may hold any common UUID text form
    // here; the factories always write the 32-digit form. Filled in lazily
    // by Value, GetHashCode and ToString when empty.
    mutable std::string savedIdent;

    UniqueID() = default;

    // The UUID: parsed from savedIdent on first use (the all-zero UUID
    // when it is empty). Throws FormatError when savedIdent is not a UUID.
    const Uuid& Value() const;
    bool IsEmpty() const;

    static UniqueID CreateEmpty();
    // A new random (version 4) UUID, never the all-zero one.
    static UniqueID Create();
    static UniqueID Create(const UniqueID& fromId);
    // Throws FormatError for text that is not a UUID.
    static UniqueID Create(std::string_view fromId);
    // Create of this identifier's savedIdent (a never-set identifier copies
    // as empty). Throws FormatError when savedIdent is not a UUID.
    UniqueID Copy() const;

    // Equal when they are the same instance or their UUIDs are equal; a
    // none side (nullptr) is equal only to another none.
    static bool AreEqual(const UniqueID* a, const UniqueID* b);
    friend bool operator==(const UniqueID& a, const UniqueID& b) { return AreEqual(&a, &b); }
    // False for none and for anything but a UniqueID.
    bool Equals(const Variant& obj) const;
    bool Equals(const UniqueID* guid) const { return guid && Value() == guid->Value(); }

    // Equal identifiers hash alike: the hash of the 32-digit text of the
    // UUID (of savedIdent as it stands when that is not a UUID).
    std::size_t GetHashCode() const;
    // savedIdent (the 32-digit text of the UUID when empty).
    std::string ToString() const override;

    // Whether some element has the UUID of `id` (searched in list order).
    static bool ListContains(const std::vector<UniqueID>& list, const UniqueID& id);

    // Reads 32 hexadecimal digits, optionally hyphenated 8-4-4-4-12, and
    // the hyphenated form in braces or parentheses; any letter case,
    // surrounding white space allowed. nullopt for anything else.
    static std::optional<Uuid> Parse(std::string_view text);
    // 32 lowercase hexadecimal digits.
    static std::string Format(const Uuid& id);

    RuntimeType GetType() const override { return RuntimeType::Custom(kTypeInfo); }
    bool Equals(const Object& other) const override;
    static inline const CustomTypeInfo kTypeInfo{"UniqueID", "Game-Scripts", {}};

private:
    mutable Uuid _ident{};
    mutable bool _inited = false;
};

}  // namespace taleon

template <>
struct std::hash<taleon::UniqueID> {
    std::size_t operator()(const taleon::UniqueID& id) const { return id.GetHashCode(); }
};
