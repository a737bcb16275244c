/*
 * Implements typed storage on top of string reads and writes. The base class encodes each value as
 * text and passes it to the virtual SetString, while its getters fetch through GetString and
 * decode, falling back to the caller's default. The preference-store provider overrides the string
 * pair, so the inherited boolean, vector and rectangle methods reach the store without further
 * code. It also overrides the integer and float pairs, which bypass the text encodings altogether.
 */
#include "common/loadsave/LoadSaveProvider.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/store/PreferenceStore.h"
#include "platform/text/NumberFormat.h"

namespace taleon {
namespace {

// Three decimals are kept, so 1.23456 comes back as 1.235. The separator cannot be a comma,
// because this number form puts commas between thousands.
std::string JoinN3(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        if (!out.empty()) out += '|';
        out += numfmt::Number(v, 3);
    }
    return out;
}

// The first `count` numbers of a "|" separated text (extra pieces ignored),
// or none when there are fewer pieces or one of them does not parse.
std::optional<std::vector<float>> SplitFloats(const std::string& text, size_t count) {
    if (text.empty()) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view rest(text);
    for (;;) {
        const size_t bar = rest.find('|');
        pieces.push_back(rest.substr(0, bar));
        // The last piece has no bar after it; leaving here also keeps npos + 1 from being used as
        // a length.
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    // For a count of 2, "1|2|3" gives 1 and 2, while "5" gives none. A returned vector holds
    // exactly `count` numbers, which the getters rely on when they index it.
    if (pieces.size() < count) return std::nullopt;
    std::vector<float> values;
    for (size_t i = 0; i < count; ++i) {
        auto v = numfmt::ParseFloat(pieces[i]);
        if (!v) return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

}  // namespace

// With this answer a controller on the base provider treats each slot as empty, and LoadFromSlot
// calls no listener.
bool LoadSaveProviderBase::HasKey(const std::string&) { return false; }
void LoadSaveProviderBase::DeleteKey(const std::string&) {}
void LoadSaveProviderBase::DeleteAll() {}
void LoadSaveProviderBase::SetString(const std::string&, const std::string&) {}
std::string LoadSaveProviderBase::GetString(const std::string&, const std::string& defaultVal) { return defaultVal; }

void LoadSaveProviderBase::SetInt(const std::string& key, std::int32_t value) { SetString(key, std::to_string(value)); }
void LoadSaveProviderBase::SetFloat(const std::string& key, float value) { SetString(key, numfmt::General(value)); }
void LoadSaveProviderBase::SetBool(const std::string& key, bool value) { SetString(key, value ? "1" : "0"); }
void LoadSaveProviderBase::SetVector2(const std::string& key, Vector2 v) { SetString(key, JoinN3({v.x, v.y})); }
void LoadSaveProviderBase::SetVector3(const std::string& key, Vector3 v) { SetString(key, JoinN3({v.x, v.y, v.z})); }
void LoadSaveProviderBase::SetVector4(const std::string& key, Vector4 v) {
    SetString(key, JoinN3({v.x, v.y, v.z, v.w}));
}
// A rectangle has the same layout as a four-part vector, so GetVector4 on this key would read
// width and height as z and w. The order must stay in step with GetRect.
void LoadSaveProviderBase::SetRect(const std::string& key, Rect r) {
    SetString(key, JoinN3({r.x, r.y, r.width, r.height}));
}

std::int32_t LoadSaveProviderBase::GetInt(const std::string& key, std::int32_t defaultVal) {
    const std::string text = GetString(key, "");
    // A missing key and an empty text end here; text that is present but unreadable takes the
    // default on the next line.
    if (text.empty()) return defaultVal;
    return numfmt::ParseInt32(text).value_or(defaultVal);
}

float LoadSaveProviderBase::GetFloat(const std::string& key, float defaultVal) {
    const std::string text = GetString(key, "");
    if (text.empty()) return defaultVal;
    return numfmt::ParseFloat(text).value_or(defaultVal);
}

bool LoadSaveProviderBase::GetBool(const std::string& key, bool defaultVal) {
    // The default is turned into text first so that a missing key compares correctly. A stored
    // text other than "1", even "true", reads as false whatever the default is.
    return GetString(key, defaultVal ? "1" : "0") == "1";
}

Vector2 LoadSaveProviderBase::GetVector2(const std::string& key, Vector2 defaultVal) {
    auto v = SplitFloats(GetString(key, ""), 2);
    return v ? Vector2{(*v)[0], (*v)[1]} : defaultVal;
}

Vector3 LoadSaveProviderBase::GetVector3(const std::string& key, Vector3 defaultVal) {
    auto v = SplitFloats(GetString(key, ""), 3);
    return v ? Vector3{(*v)[0], (*v)[1], (*v)[2]} : defaultVal;
}

Vector4 LoadSaveProviderBase::GetVector4(const std::string& key, Vector4 defaultVal) {
    auto v = SplitFloats(GetString(key, ""), 4);
    return v ? Vector4{(*v)[0], (*v)[1], (*v)[2], (*v)[3]} : defaultVal;
}

Rect LoadSaveProviderBase::GetRect(const std::string& key, Rect defaultVal) {
    auto v = SplitFloats(GetString(key, ""), 4);
    return v ? Rect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]} : defaultVal;
}

// Load is not overridden, so the call made by LoadSaveController::Create does nothing for this
// provider.
bool LoadSave_PlayerPrefs::Save() { return PreferenceStore::Current().Save(); }
bool LoadSave_PlayerPrefs::HasKey(const std::string& key) { return PreferenceStore::Current().HasKey(key); }
void LoadSave_PlayerPrefs::DeleteKey(const std::string& key) { PreferenceStore::Current().DeleteKey(key); }
void LoadSave_PlayerPrefs::DeleteAll() { PreferenceStore::Current().DeleteAll(); }
void LoadSave_PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    PreferenceStore::Current().SetString(key, value);
}
std::string LoadSave_PlayerPrefs::GetString(const std::string& key, const std::string& defaultVal) {
    return PreferenceStore::Current().GetString(key, defaultVal);
}
// This must stay paired with GetInt below: overriding only one of them would write in one
// representation and read in the other.
void LoadSave_PlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
    PreferenceStore::Current().SetInt(key, value);
}
std::int32_t LoadSave_PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultVal) {
    return PreferenceStore::Current().GetInt(key, defaultVal);
}
void LoadSave_PlayerPrefs::SetFloat(const std::string& key, float value) {
    PreferenceStore::Current().SetFloat(key, value);
}
float LoadSave_PlayerPrefs::GetFloat(const std::string& key, float defaultVal) {
    return PreferenceStore::Current().GetFloat(key, defaultVal);
}

}  // namespace taleon
