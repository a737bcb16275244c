/*
 * Reads, writes, generates and compares 128-bit identifiers held both as text and as bytes.
 * Factories go through Parse and Format, so what they return has canonical text and a filled
 * cache. Comparisons go through Value, which parses the text once and then answers from the cache;
 * text assigned after that no longer changes the result. Const calls may therefore write to the
 * object.
 */
#include "common/values/UniqueID.h"

#include <random>

#include "common/values/Errors.h"
#include "platform/text/NumberFormat.h"

namespace taleon {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Going through text lets the parsing factory set the bytes, the flag and the saved text together.
UniqueID Made(const UniqueID::Uuid& id) {
    return UniqueID::Create(UniqueID::Format(id));
}

}  // namespace

std::optional<UniqueID::Uuid> UniqueID::Parse(std::string_view text) {
    while (!text.empty() && numfmt::IsNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && numfmt::IsNumberSpace(text.back())) text.remove_suffix(1);
    // 38 characters are the 36 of the hyphenated form plus a matching pair of brackets. Bracketed
    // digits without hyphens make 34 and fail the length test below.
    if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, 36);
    else if (text.size() == 38)
        return std::nullopt;
    const bool hyphenated = text.size() == 36;
    if (!hyphenated && text.size() != 32) return std::nullopt;
    Uuid id{};
    // Counts digits apart from i, which also steps over hyphens; both accepted lengths leave
    // exactly 32 digits for the 16 bytes.
    size_t digit = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = HexValue(text[i]);
        if (v < 0) return std::nullopt;
        // The first digit of a pair is the high half: "a7" stores 0xA0, then ORs in 7 to give
        // 0xA7.
        id[digit / 2] = static_cast<std::uint8_t>(id[digit / 2] | (digit % 2 == 0 ? v << 4 : v));
        ++digit;
    }
    return id;
}

std::string UniqueID::Format(const Uuid& id) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::uint8_t b : id) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

const UniqueID::Uuid& UniqueID::Value() const {
    if (_inited) return _ident;
    // Empty text becomes 32 zeros, so the parse below succeeds with the all-zero UUID.
    if (savedIdent.empty()) savedIdent = Format(Uuid{});
    const auto parsed = Parse(savedIdent);
    // The flag is still false here, so a later call parses again and can succeed once the text is
    // corrected.
    if (!parsed) throw FormatError("The text [" + savedIdent + "] is not a UUID");
    _ident = *parsed;
    _inited = true;
    return _ident;
}

bool UniqueID::IsEmpty() const { return Value() == Uuid{}; }

// Unlike a default-constructed identifier, this one already carries its 32 zeros as text.
UniqueID UniqueID::CreateEmpty() { return Made(Uuid{}); }

UniqueID UniqueID::Create() {
    static std::random_device device;
    static std::mt19937_64 engine(((static_cast<std::uint64_t>(device()) << 32) ^ device()));
    Uuid id{};
    do {
        for (size_t i = 0; i < id.size(); i += 8) {
            const std::uint64_t r = engine();
            // Each draw fills eight bytes, lowest first, so two draws fill the identifier.
            for (size_t k = 0; k < 8; ++k) id[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
        }
        id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);  // version 4
        id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
    } while (id == Uuid{});
    return Made(id);
}

UniqueID UniqueID::Create(const UniqueID& fromId) { return Made(fromId.Value()); }

UniqueID UniqueID::Create(std::string_view fromId) {
    const auto parsed = Parse(fromId);
    if (!parsed) throw FormatError("The text [" + std::string(fromId) + "] is not a UUID");
    UniqueID id;
    id._ident = *parsed;
    id._inited = true;
    id.savedIdent = Format(*parsed);
    return id;
}

// Works from the saved text, not the cached bytes; the copy's text is canonical even when the
// source's is hyphenated or upper case.
UniqueID UniqueID::Copy() const {
    // A never-set identifier is the empty one; parsing its empty text would
    // fail although it reads as empty everywhere else.
    if (savedIdent.empty()) return Made(_ident);
    return Create(savedIdent);
}

// The pointer test comes first, so an instance equals itself even when its text would make Value
// throw.
bool UniqueID::AreEqual(const UniqueID* a, const UniqueID* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Value() == b->Value();
}

bool UniqueID::Equals(const Variant& obj) const {
    const auto* o = obj.As<std::shared_ptr<const Object>>();
    const auto* id = o ? dynamic_cast<const UniqueID*>(o->get()) : nullptr;
    return id && Value() == id->Value();
}

bool UniqueID::Equals(const Object& other) const {
    const auto* id = dynamic_cast<const UniqueID*>(&other);
    return id && Value() == id->Value();
}

// Avoids Value so that text that is not a UUID still hashes instead of throwing.
std::size_t UniqueID::GetHashCode() const {
    if (savedIdent.empty()) savedIdent = Format(_ident);
    // Authored text may be in another form or letter case than the
    // factories write; hashing the canonical text keeps equal identifiers
    // hashing alike.
    const auto parsed = Parse(savedIdent);
    return std::hash<std::string>{}(parsed ? Format(*parsed) : savedIdent);
}

std::string UniqueID::ToString() const {
    if (savedIdent.empty()) savedIdent = Format(_ident);
    return savedIdent;
}

// Elements are parsed as they are reached, so malformed text throws FormatError only if no earlier
// element matched.
bool UniqueID::ListContains(const std::vector<UniqueID>& list, const UniqueID& id) {
    const Uuid& wanted = id.Value();
    for (const UniqueID& element : list)
        if (element.Value() == wanted) return true;
    return false;
}

}  // namespace taleon
