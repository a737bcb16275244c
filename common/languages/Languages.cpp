#include "common/languages/Languages.h"

#include <algorithm>

#include "platform/assets/AssetStore.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

std::unique_ptr<Languages>& InstanceSlot() {
    static std::unique_ptr<Languages> instance;
    return instance;
}

std::optional<std::filesystem::path>& GameFolder() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

}  // namespace

Languages& Languages::Instance() {
    if (!InstanceSlot()) Init();
    return *InstanceSlot();
}

void Languages::SetGameFolder(std::filesystem::path gameFolder) { GameFolder() = std::move(gameFolder); }

void Languages::Reset() { InstanceSlot().reset(); }

void Languages::Init() {
    InstanceSlot().reset(new Languages());
    if (auto text = ReadResource("Languages/languages")) {
        std::string error;
        InstanceSlot()->langAsset = ParseLanguagesAsset(*text, "Resources/Languages/languages.json", error);
        if (!InstanceSlot()->langAsset) Log::Error(error);
    }
}

std::optional<std::string> Languages::ReadResource(const std::string& assetPath) {
    if (!GameFolder()) return std::nullopt;
    // ResourceFile refuses the paths that step out by name; the asset store
    // then confines the read to the game folder, links included.
    if (!ResourceFile(*GameFolder(), assetPath)) return std::nullopt;
    AssetStore resources(*GameFolder() / "Resources", *GameFolder());
    return resources.ReadText(assetPath + ".json");
}

void Languages::RegisterLanguageChangeListener(LanguageChangeListener listener) {
    if (!listener) return;
    std::erase_if(languageChangeListeners, [&](const LanguageChangeListener& l) { return l == listener || !l.IsAlive(); });
    languageChangeListeners.push_back(std::move(listener));
}

bool Languages::SetActiveLanguage(const std::optional<std::string>& language) {
    const std::string assetPath = StringsAssetPath(language);
    stringsAsset.reset();
    stringIndex_.clear();
    keyIndex_.clear();
    indexedCount_ = 0;
    // A name that is not one folder name ("fr/x", a line break) selects
    // nothing, like a missing language.
    const bool named = !language || IsLanguageName(*language);
    std::string error;
    if (auto text = named ? ReadResource(assetPath) : std::nullopt)
        stringsAsset = ParseStringsAsset(*text, "Resources/" + assetPath + ".json", error);
    const bool loaded = stringsAsset.has_value();
    activeLanguage_ = loaded && assetPath != "Languages/strings" ? language : std::nullopt;
    if (!loaded) {
        // One line: the failure, then, for a table that is there but not
        // valid, the file, place and problem that the author has to fix.
        std::string message = assetPath == "Languages/strings"
                                  ? "Failed to load asset for language : [Default]"
                                  : "Failed to load asset for Language: [" + language.value_or("") + "]";
        if (!error.empty()) message += ": " + error;
        Log::Error(message);
    }
    // Listeners may register others while they run; they are called as the
    // list stood when the change happened. Dead ones are dropped.
    std::erase_if(languageChangeListeners, [](const LanguageChangeListener& l) { return !l.IsAlive(); });
    InvokeEach(languageChangeListeners, *this);
    return loaded;
}

const std::vector<std::string>& Languages::DefinedLanguages() const {
    static const std::vector<std::string> kNone;
    return langAsset ? langAsset->languages : kNone;
}

std::string Languages::GetString(std::int32_t stringId, const std::string& defaultValue) const {
    const std::string* found = FindString(stringId);
    return found != nullptr ? *found : defaultValue;
}

const std::string* Languages::FindString(std::int32_t stringId) const {
    if (stringId <= 0 || !stringsAsset) return nullptr;
    const auto& strings = stringsAsset->strings;
    if (indexedCount_ != strings.size()) {
        stringIndex_.clear();
        stringIndex_.reserve(strings.size());
        keyIndex_.clear();
        for (size_t i = 0; i < strings.size(); ++i) {
            if (strings[i].id > 0) stringIndex_.emplace(strings[i].id, i);
            if (!strings[i].key.empty()) keyIndex_.emplace(strings[i].key, i);
        }
        indexedCount_ = strings.size();
    }
    const auto it = stringIndex_.find(stringId);
    return it != stringIndex_.end() ? &strings[it->second].str : nullptr;
}

const std::string* Languages::FindString(std::int32_t stringId, std::string_view key) const {
    if (stringId > 0 || key.empty()) return FindString(stringId);
    if (!stringsAsset) return nullptr;
    FindString(1);  // makes the indexes when the strings changed
    const auto it = keyIndex_.find(std::string(key));
    return it != keyIndex_.end() ? &stringsAsset->strings[it->second].str : nullptr;
}

std::string Languages::GetString(std::int32_t stringId, std::string_view key, const std::string& defaultValue) const {
    const std::string* found = FindString(stringId, key);
    return found != nullptr ? *found : defaultValue;
}

}  // namespace taleon
