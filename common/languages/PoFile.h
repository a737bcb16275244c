#pragma once
// Translatable texts as gettext files, for translators' usual PO editors.
//
// A template (.pot) has one entry per distinct (context, text): msgctxt is
// the context (left out when empty), msgid the authored text, and a
// reference comment lists the string ids that use it ("#: id:3 id:17"), and
// the derived ids of texts without one ("key:" and 16 hexadecimal digits).
// Translators fill msgstr; reading the .po back gives every listed id the
// translation. Entries that are untranslated (empty msgstr), marked fuzzy or
// obsolete are left out, so those texts fall back to the authored ones.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/languages/LanguageAssets.h"

namespace taleon {

// The .pot text for `strings` in their order. Entries without an id (id <= 0)
// or with an empty text are skipped: they have nothing to translate.
std::string WritePot(const std::vector<LanguageString>& strings);

// A translation whose text is gone from the game (an edited text has a new
// derived id): the translation as the strings file holds it, and the text
// that took its place (its derived id and wording), or none.
struct StaleTranslation {
    LanguageString translation;
    std::string nowKey, nowText;  // empty: no text took its place
};

// A .po file of one language for `strings`: each text with its translation
// in `translation` (by id, else by derived id); a text without one that
// took the place of a gone text (the same context, the most alike wording)
// gets that text's translation marked fuzzy, with the old wording as its
// previous msgid ("#|"); the translations of the other gone texts end the
// file as obsolete entries ("#~"). Every gone text is added to `stale`, so
// no translation is lost.
std::string WritePo(const std::vector<LanguageString>& strings, const StringsAsset& translation,
                    std::vector<StaleTranslation>& stale);

// Reads a .po text into a strings asset (entries in file order, one per id).
// None and `error` ("<fileName>:<line>: <problem>") when the text is not a
// well-formed PO file.
std::optional<StringsAsset> ReadPo(std::string_view text, std::string_view fileName, std::string& error);

// Reads the .po file at `poFile` and writes it as the strings asset of
// `language` in the game folder (Resources/Languages/<language>/strings.json,
// or Resources/Languages/strings.json for "default"), adding the language to
// the game's language list when it is not "default" and not listed yet.
// False and `error` on failure: a .po file that does not read, or a
// language name that cannot name a folder, writes nothing.
bool ImportPoFile(const std::filesystem::path& gameFolder, const std::string& language,
                  const std::filesystem::path& poFile, std::string& error);

}  // namespace taleon
