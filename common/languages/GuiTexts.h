#pragma once
// The built-in GUI's own texts in the languages the runtime ships: English
// (the texts as the GUI is written), French, German, Spanish, Japanese,
// Chinese, Korean and Russian. A game's own translation of a text (its
// strings table) comes first; these stand in where the game has none, so
// that the default GUI reads in the game's language without the game
// translating it.
#include <optional>
#include <string>
#include <string_view>

namespace taleon {

// The built-in translation of the GUI text `english` into `language`, a
// language name as a game's language list gives it: a code ("fr", "zh-CN",
// "pt_BR": the part before "-" or "_" counts, in any case) or the English
// name of the language ("French"). A text that ends in a space and a number
// ("Slot 3") is translated without its number, which is kept. None for a
// language or a text the runtime does not know.
std::optional<std::string> BuiltInGuiText(std::string_view language, std::string_view english);

// The code of a language as a game's language list names it: the part of
// a code before "-" or "_" ("zh-CN": "zh"), or the code of the English name
// of a language the runtime ships ("French": "fr", "English": "en"), in
// lower case.
std::string LanguageCode(std::string_view language);

// Whether `text` is `english` or one of its built-in translations.
bool IsBuiltInGuiTextOf(std::string_view english, std::string_view text);

}  // namespace taleon
