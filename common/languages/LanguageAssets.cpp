/*
 * Turns the language list and the string tables into JSON and back, and maps asset paths to files
 * in a game folder. Reading goes from AssetStore text through ParseJson to a parser that checks
 * each known field before storing it; writing goes from ToJson to WriteFileInside.
 * StringsAssetPath and ResourceFile build paths from names alone, and the file calls deal with
 * links on disk. CheckLanguageFiles runs the same parsers over a whole game but collects problems
 * instead of stopping at the first bad file. Failures come back as an empty result or false,
 * mostly with a message in the caller's error string.
 */
#include "common/languages/LanguageAssets.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetStore.h"
#include "platform/files/FolderFiles.h"
#include "platform/text/Utf8.h"

namespace taleon {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Turns the parser's exceptions into an empty result and a message, so the callers need no try
// block of their own. `error` is written only on failure.
std::optional<json> ParseJson(std::string_view text, std::string_view fileName, std::string& error) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // A syntax error names the line and column; a number beyond what a
        // double holds ("1e400") is an out_of_range that names the number.
        error = std::string(fileName) + ": " + e.what();
        return std::nullopt;
    }
}

}  // namespace

// With nextStringId at 12, a currentId of 0 returns 12 and leaves 13, while a currentId of 5
// returns 5 and leaves the counter alone. The counter moves only in memory: the asset has to be
// written afterwards, or the next load hands out the same id again.
std::int32_t LanguagesAsset::GetStringId(std::int32_t currentId) {
    if (currentId > 0) return currentId;
    return nextStringId++;
}

std::int32_t LanguagesAsset::GetStringIdFor(std::string_view text, std::int32_t currentId) {
    return text.empty() ? currentId : GetStringId(currentId);
}

// Both fields are optional and unknown ones are ignored, so "{}" gives an empty list with
// nextStringId 1. The first wrong field rejects the whole file.
std::optional<LanguagesAsset> ParseLanguagesAsset(std::string_view text, std::string_view fileName,
                                                  std::string& error) {
    auto doc = ParseJson(text, fileName, error);
    if (!doc) return std::nullopt;
    const std::string file(fileName);
    if (!doc->is_object()) {
        error = file + ": expected an object with \"languages\" and \"nextStringId\"";
        return std::nullopt;
    }
    LanguagesAsset asset;
    if (auto it = doc->find("languages"); it != doc->end()) {
        if (!it->is_array()) {
            error = file + ": /languages: expected a list of language names";
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_string()) {
                error = file + ": /languages/" + std::to_string(i) + ": expected a language name (a string)";
                return std::nullopt;
            }
            asset.languages.push_back((*it)[i].get<std::string>());
        }
    }
    if (auto it = doc->find("nextStringId"); it != doc->end()) {
        // The type is tested before the value is taken, because get would quietly cut 12.5 down to
        // 12.
        if (!it->is_number_integer() || *it > INT32_MAX || *it < INT32_MIN) {
            error = file + ": /nextStringId: expected a 32-bit integer";
            return std::nullopt;
        }
        asset.nextStringId = it->get<std::int32_t>();
    }
    return asset;
}

std::optional<StringsAsset> ParseStringsAsset(std::string_view text, std::string_view fileName, std::string& error) {
    auto doc = ParseJson(text, fileName, error);
    if (!doc) return std::nullopt;
    const std::string file(fileName);
    if (!doc->is_object()) {
        error = file + ": expected an object with \"strings\"";
        return std::nullopt;
    }
    StringsAsset asset;
    auto list = doc->find("strings");
    // An object without "strings" is a valid, empty table, not an error.
    if (list == doc->end()) return asset;
    if (!list->is_array()) {
        error = file + ": /strings: expected a list of strings";
        return std::nullopt;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        // Names the entry by its zero-based position, so a bad id in the third entry is reported
        // at /strings/2/id.
        const std::string where = file + ": /strings/" + std::to_string(i);
        if (!entry.is_object()) {
            error = where + ": expected an object with \"id\", \"str\" and \"context\"";
            return std::nullopt;
        }
        LanguageString s;
        if (auto it = entry.find("id"); it != entry.end()) {
            if (!it->is_number_integer() || *it > INT32_MAX || *it < INT32_MIN) {
                error = where + "/id: expected a 32-bit integer";
                return std::nullopt;
            }
            s.id = it->get<std::int32_t>();
        }
        // Each JSON name is paired with a pointer to the member it fills, so the four texts share
        // one check. An absent field leaves its member empty.
        for (auto [name, field] : {std::pair{"str", &s.str}, std::pair{"context", &s.context}, std::pair{"key", &s.key},
                                   std::pair{"source", &s.source}}) {
            if (auto it = entry.find(name); it != entry.end()) {
                if (!it->is_string()) {
                    error = where + "/" + name + ": expected a string";
                    return std::nullopt;
                }
                *field = it->get<std::string>();
            }
        }
        asset.strings.push_back(std::move(s));
    }
    return asset;
}

// dump in its default mode throws on text that is not valid UTF-8, so the names should have passed
// IsLanguageName before they get here.
std::string ToJson(const LanguagesAsset& asset) {
    json doc = {{"languages", asset.languages}, {"nextStringId", asset.nextStringId}};
    return doc.dump(2) + "\n";
}

std::string ToJson(const StringsAsset& asset) {
    json list = json::array();
    for (const auto& s : asset.strings) {
        json entry = {{"id", s.id}, {"str", s.str}, {"context", s.context}};
        // Left out when empty; the parser gives an absent field the same empty value, so nothing
        // is lost on reading back.
        if (!s.key.empty()) entry["key"] = s.key;
        if (!s.source.empty()) entry["source"] = s.source;
        list.push_back(std::move(entry));
    }
    return json{{"strings", list}}.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<fs::path> ResourceFile(const fs::path& gameFolder, std::string_view assetPath) {
    // Checked step by step before any normalisation: "Languages/../x" must not
    // quietly become "x".
    if (assetPath.empty() || assetPath.front() == '/') return std::nullopt;
    size_t start = 0;
    for (;;) {
        const size_t slash = assetPath.find('/', start);
        // At the last step slash is npos, and the huge length that results is clipped by substr to
        // the rest of the path. A trailing "/" leaves an empty last step, which is refused below.
        const std::string_view step = assetPath.substr(start, slash - start);
        if (step.empty() || step == "." || step == "..") return std::nullopt;
        // A backslash separates folders on Windows, and a zero byte would end the name early in
        // system calls that take C strings.
        if (step.find('\\') != std::string_view::npos || step.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // The extension is appended to the text, not set through the path class, so a dot in the last
    // step survives: "a.b" becomes "a.b.json".
    return gameFolder / "Resources" / (std::string(assetPath) + ".json");
}

bool IsLanguageName(std::string_view name) {
    // The name is written into the language list, which is JSON: text only.
    if (name.empty() || name == "." || name == ".." || !utf8::IsValid(name)) return false;
    // The bytes are read as unsigned: with a signed char the bytes of non-ASCII letters would be
    // negative, count as below 0x20 and be refused.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Only the comparison uses lower case; the returned path keeps the name as given, so "FR" leads to
// "Languages/FR/strings". The name is not checked here.
std::string StringsAssetPath(const std::optional<std::string>& language) {
    if (!language) return "Languages/strings";
    std::string lower = *language;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "default") return "Languages/strings";
    return "Languages/" + *language + "/strings";
}

// A missing file leaves `error` untouched, so pass in an empty string to tell that case from a
// failure.
std::optional<LanguagesAsset> ReadLanguagesAsset(const fs::path& gameFolder, std::string& error) {
    AssetStore resources(gameFolder / "Resources", gameFolder);
    auto text = resources.ReadText("Languages/languages.json");
    if (!text) {
        // Missing is an ordinary answer; a file that is there but refused (a
        // link out of the game, a loop, no permission) is an error, so that
        // no caller replaces it with a fresh list.
        const fs::path file = gameFolder / "Resources/Languages/languages.json";
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // there and is reported.
        const auto status = fs::symlink_status(file, ec);
        if ((ec && ec != std::errc::no_such_file_or_directory) || fs::exists(status))
            error = file.string() + ": cannot be read (it leads out of the game folder or is not readable)";
        return std::nullopt;
    }
    return ParseLanguagesAsset(*text, (gameFolder / "Resources/Languages/languages.json").string(), error);
}

bool WriteLanguagesAsset(const fs::path& gameFolder, const LanguagesAsset& asset, std::string& error) {
    return WriteFileInside(gameFolder, gameFolder / "Resources" / "Languages" / "languages.json", ToJson(asset), error);
}

bool WriteStringsAsset(const fs::path& gameFolder, const std::optional<std::string>& language,
                       const StringsAsset& asset, std::string& error) {
    auto file = ResourceFile(gameFolder, StringsAssetPath(language));
    // Both checks are needed: "fr/x" makes a path that ResourceFile accepts, but it is not a
    // single folder name.
    if (!file || (language && !IsLanguageName(*language))) {
        error = "The language name '" + utf8::EscapeIllFormed(language.value_or("")) +
                "' cannot name a language folder";
        return false;
    }
    return WriteFileInside(gameFolder, *file, ToJson(asset), error);
}

std::vector<std::string> CheckLanguageFiles(const fs::path& gameFolder) {
    std::vector<std::string> problems;
    const fs::path resources = gameFolder / "Resources";
    // A file the run would read but that is not usable: a link out of the
    // game, a folder that cannot be searched, a link loop.
    auto reachable = [&](const std::string& assetPath) {
        const fs::path file = resources / (assetPath + ".json");
        std::error_code ec;
        const auto status = fs::symlink_status(file, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            problems.push_back(file.string() + ": cannot be read: " + ec.message());
            return false;
        }
        // A missing file is no problem and adds no message.
        if (!fs::exists(status)) return false;
        if (!ResolvesInside(gameFolder, file)) {
            problems.push_back(file.string() + ": leads out of the game folder or cannot be resolved");
            return false;
        }
        return true;
    };
    AssetStore store(resources, gameFolder);
    auto read = [&](const std::string& assetPath) -> std::optional<std::string> {
        if (!reachable(assetPath)) return std::nullopt;
        auto text = store.ReadText(assetPath + ".json");
        // Reached only for a file that passed the checks above, so a file gets one message here,
        // not two.
        if (!text) problems.push_back((resources / (assetPath + ".json")).string() + ": cannot be read");
        return text;
    };
    std::string error;
    std::optional<LanguagesAsset> list;
    if (auto text = read("Languages/languages")) {
        list = ParseLanguagesAsset(*text, (resources / "Languages/languages.json").string(), error);
        if (!list) problems.push_back(error);
    }
    // The empty entry stands for the default strings, which are therefore checked even when the
    // list is missing or invalid.
    std::vector<std::optional<std::string>> languages{std::nullopt};
    if (list)
        for (const auto& name : list->languages) {
            if (!IsLanguageName(name)) {
                problems.push_back((resources / "Languages/languages.json").string() + ": the language name '" + name +
                                   "' cannot name a language folder");
                // A bad name is skipped after its message, so no path is built from it and the
                // remaining names are still checked.
                continue;
            }
            languages.push_back(name);
        }
    for (const auto& language : languages) {
        const std::string assetPath = StringsAssetPath(language);
        // A listed language without a strings file passes silently, as read reports only files
        // that are there. `error` is reused between rounds, which works because a failed parse
        // overwrites it.
        if (auto text = read(assetPath))
            if (!ParseStringsAsset(*text, (resources / (assetPath + ".json")).string(), error)) problems.push_back(error);
    }
    return problems;
}

}  // namespace taleon
