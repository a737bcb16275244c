#pragma once
// The language assets and their files. In a game folder they live under
// Resources/ as JSON:
//   Resources/Languages/languages.json      {"languages": ["fr", "de"], "nextStringId": 12}
//   Resources/Languages/strings.json        strings of the language "default"
//   Resources/Languages/<name>/strings.json strings of the language <name>
// A strings file is {"strings": [{"id": 3, "str": "Bonjour", "context": "Dialogue Text"}, ...]};
// an entry of a text without an id has "key" (its derived id) instead of
// "id", and may have "source" (the authored text it translates).
// Missing fields take the defaults of a new asset or entry.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace taleon {

// One translatable text. Ids are positive; 0 (or less) means none assigned.
struct LanguageString {
    std::int32_t id = 0;
    std::string str;
    std::string context;  // where the text is used, for translators
    // A text without a string id (a story script's): its derived id, the
    // identity of the line, caption or name it is (16 hexadecimal digits),
    // which an edit of the text changes. Empty for a text with an id.
    std::string key;
    // In a language's strings: the authored text the translation was made
    // from (a .po file's msgid), by which an edited text finds the
    // translation of its old wording. Empty when not known.
    std::string source;
    LanguageString() = default;
    LanguageString(std::int32_t id_, std::string str_, std::string context_, std::string key_ = {},
                   std::string source_ = {})
        : id(id_), str(std::move(str_)), context(std::move(context_)), key(std::move(key_)), source(std::move(source_)) {}
    bool operator==(const LanguageString&) const = default;
};

struct LanguagesAsset {
    std::vector<std::string> languages;
    std::int32_t nextStringId = 1;

    // `currentId` when it is positive; otherwise hands out nextStringId and
    // moves it on by one.
    std::int32_t GetStringId(std::int32_t currentId);
    // The id of a translatable text: as GetStringId, except that an empty
    // text, which has nothing to translate, gets no new id (`currentId` is
    // returned as it is).
    std::int32_t GetStringIdFor(std::string_view text, std::int32_t currentId);
};

struct StringsAsset {
    std::vector<LanguageString> strings;
};

// Reads the JSON forms above; none and `error` (naming `fileName`, the place
// and the problem) when the text is not such a file.
std::optional<LanguagesAsset> ParseLanguagesAsset(std::string_view json, std::string_view fileName, std::string& error);
std::optional<StringsAsset> ParseStringsAsset(std::string_view json, std::string_view fileName, std::string& error);
std::string ToJson(const LanguagesAsset& asset);
std::string ToJson(const StringsAsset& asset);

// The file of an asset loaded by path ("Languages/fr/strings") in a game
// folder: <game>/Resources/Languages/fr/strings.json. None when the path
// has an empty, "." or ".." step, a backslash or a root: such a path would
// leave the resources folder and is treated as a missing asset.
std::optional<std::filesystem::path> ResourceFile(const std::filesystem::path& gameFolder, std::string_view assetPath);

// True when `name` can name a language: one folder name of UTF-8 text, not
// empty, not "." or "..", without '/', '\\' or control characters (a line
// break would go into the folder name and break the language list). Any
// case of "default" is a language name: the base strings.
bool IsLanguageName(std::string_view name);

// The asset path of a language's strings: "Languages/strings" for a missing
// name or any case of "default", else "Languages/" + name + "/strings".
std::string StringsAssetPath(const std::optional<std::string>& language);

// Reads the language list of a game (none when the game has no
// languages.json; none with `error` when the file is unreadable or invalid).
// The file is read only when it resolves inside the game folder.
std::optional<LanguagesAsset> ReadLanguagesAsset(const std::filesystem::path& gameFolder, std::string& error);
// Writes the language list of a game (creating Resources/Languages/). Every
// write replaces its file through a fresh temporary and stays inside the game
// folder: a link that leads out (Resources/, a language folder) is refused.
bool WriteLanguagesAsset(const std::filesystem::path& gameFolder, const LanguagesAsset& asset, std::string& error);
// Writes a language's strings asset (creating its folder); false and `error`
// when the name cannot name a language folder or the file cannot be written.
bool WriteStringsAsset(const std::filesystem::path& gameFolder, const std::optional<std::string>& language,
                       const StringsAsset& asset, std::string& error);

// Reads every language file a run can load: languages.json, the default
// strings and the strings of each listed language. One message (naming the
// file and the problem) per file that is there but does not read, and per
// listed name that cannot name a language; empty when all is well.
std::vector<std::string> CheckLanguageFiles(const std::filesystem::path& gameFolder);

}  // namespace taleon
