#pragma once
// Translatable texts of a game project, for translators: collected into a
// gettext template, and translations brought back as a language's strings.
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "common/languages/LanguageAssets.h"
#include "common/languages/PoFile.h"

namespace taleon {

struct StringsExportResult {
    std::vector<LanguageString> strings;  // every text with its id (or derived id) and context, in story order
    int idsAssigned = 0;                  // texts that had no id and got one
    // Per language of the game: its translations of texts that are gone (an
    // edited text of a story script has a new derived id), with the text
    // that took each one's place, if any.
    std::vector<std::pair<std::string, std::vector<StaleTranslation>>> stale;
};

// Collects every translatable text of the story (dialogue speakers and
// lines, button captions, UI texts), gives the texts without an id the next
// ids of the game's language list, writes those ids back into game.json and
// the list's next id into Resources/Languages/languages.json, and writes the
// template to `potFile`. The ids go into the author's game.json as members
// added to its text (an id member that held 0 gets the new value): every
// other byte stays as written, and a game whose texts all have ids is not
// written at all. False and `error` (naming the file and the problem) when the
// game does not load or a file cannot be written; game.json is then left as
// it was.
//
// A game whose story is in scripts has its story's texts listed by their
// derived ids (StoryIdentity.h) unless a text names its id: the scripts are
// never written; game.json gets ids only for the UI texts of its objects.
// A speaker's name is one text: every line of a speaker has the same id for
// it (the first one a line of hers has, else a new one).
//
// With `language`, `potFile` is that language's .po instead (WritePo: its
// translations filled in, those of edited texts offered as fuzzy).
// `result.stale` lists, for every language of the game, the translations
// of texts that are gone.
bool ExportStrings(const std::filesystem::path& gameFolder, const std::filesystem::path& potFile,
                   StringsExportResult& result, std::string& error,
                   const std::optional<std::string>& language = std::nullopt);

// Imports `poFile` as ImportPoFile does, and lists in `gone` the ids
// ("id:17") and derived ids ("key:...") it translates that the game's texts
// no longer have (their translations are kept all the same).
bool ImportStrings(const std::filesystem::path& gameFolder, const std::string& language,
                   const std::filesystem::path& poFile, std::vector<std::string>& gone, std::string& error);

}  // namespace taleon
