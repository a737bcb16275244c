#pragma once
// Line break opportunities of a text by the Unicode line breaking rules, as
// libunibreak finds them, with a quicker path for the text most stories are
// written in (printable ASCII with tabs and line ends): the library looks
// each character's class up in a long table, which was most of the cost of
// laying out a line of dialogue.
#include <span>

namespace taleon {

// Writes one of LINEBREAK_MUSTBREAK, LINEBREAK_ALLOWBREAK and
// LINEBREAK_NOBREAK (linebreak.h) for each character of `text` into
// `breaks` (as many as `text` has): whether a line may or must end after
// it. The last character always ends a line, as set_linebreaks_utf32 says;
// every answer is the library's. U+FFFF (which the library takes for the
// end of the text) breaks like U+FFFD; the regional indicators U+1F1E6 to
// U+1F1FF (which stop the library) break like an ideograph, except that no
// line ends between the two letters of a flag.
void FindLineBreaks(std::span<const char32_t> text, char* breaks);

}  // namespace taleon
