#pragma once
// The language list, the strings of the active language and translated
// look-ups with the authored text as fallback. Listeners hear every change.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "common/languages/LanguageAssets.h"
#include "platform/core/Delegate.h"

namespace taleon {

class Languages;
using LanguageChangeListener = Delegate<Languages&>;

class Languages {
public:
    // The singleton; the first access creates it and loads the language list
    // ("Languages/languages") from the resources folder.
    static Languages& Instance();

    // The game folder whose Resources/ assets by path come from. Set before
    // the first Instance() access; without one no asset is found.
    static void SetGameFolder(std::filesystem::path gameFolder);
    // Drops the singleton (the next Instance() makes a fresh one). For tests
    // and for starting another game in the same process.
    static void Reset();

    // Registers `listener` once: an equal listener already there is removed
    // first, so the new one ends the list. Listeners whose owner object has
    // been destroyed are dropped.
    void RegisterLanguageChangeListener(LanguageChangeListener listener);

    // Loads the strings of `language`: a missing name or "default" in any case
    // loads "Languages/strings", any other name "Languages/<name>/strings" as
    // it stands. A failed load logs its error, leaves no strings loaded and
    // returns false. Every listener is called either way, in order.
    bool SetActiveLanguage(const std::optional<std::string>& language);

    // The language SetActiveLanguage loaded last by the name it was given;
    // none for the default language and after a failed load.
    const std::optional<std::string>& ActiveLanguage() const { return activeLanguage_; }
    // True exactly when no strings asset is loaded.
    bool ActiveLanguageIsDefault() const { return !stringsAsset; }
    bool HasLanguagesDefined() const { return langAsset && !langAsset->languages.empty(); }
    // The defined language names; an empty list when there is no language
    // list (ask HasLanguagesDefined first).
    const std::vector<std::string>& DefinedLanguages() const;

    // The active language's text for `stringId`: the first entry with that
    // id; `defaultValue` when the id is not positive, no strings are loaded
    // or the strings lack the id.
    std::string GetString(std::int32_t stringId, const std::string& defaultValue) const;
    // The same for a text that may have no id: by `stringId` when it is
    // positive, else by `key` (a derived id, LanguageString::key) when it is
    // not empty; `defaultValue` when neither finds a translation.
    std::string GetString(std::int32_t stringId, std::string_view key, const std::string& defaultValue) const;
    // That text in place, none where it gives `defaultValue` (as FindString).
    const std::string* FindString(std::int32_t stringId, std::string_view key) const;
    // GetString's text in place, none where GetString gives `defaultValue`.
    // Valid until the active language changes or its strings are changed.
    const std::string* FindString(std::int32_t stringId) const;

    std::optional<LanguagesAsset> langAsset;
    std::optional<StringsAsset> stringsAsset;

private:
    Languages() = default;
    static void Init();
    // The asset at `assetPath` in the resources folder; none when it is
    // missing, refused or invalid (an invalid file also logs why).
    static std::optional<std::string> ReadResource(const std::string& assetPath);

    std::vector<LanguageChangeListener> languageChangeListeners;
    std::optional<std::string> activeLanguage_;
    // Where each id's first entry is in `stringsAsset`, made when the strings
    // load (and again if the list has changed length since): a story looks
    // a string up for every line it shows or checks.
    mutable std::unordered_map<std::int32_t, size_t> stringIndex_;
    mutable std::unordered_map<std::string, size_t> keyIndex_;
    mutable size_t indexedCount_ = 0;
};

}  // namespace taleon
