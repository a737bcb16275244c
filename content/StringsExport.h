#pragma once
// Translatable texts of a game project, for translators: collected into a
// gettext template, and translations brought back as a language's strings.
#include <filesystem>
#include <string>
#include <vector>

#include "common/languages/LanguageAssets.h"

namespace taleon {

struct StringsExportResult {
    std::vector<LanguageString> strings;  // every text with its id and context, in story order
    int idsAssigned = 0;                  // texts that had no id and got one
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
bool ExportStrings(const std::filesystem::path& gameFolder, const std::filesystem::path& potFile,
                   StringsExportResult& result, std::string& error);

}  // namespace taleon
