#pragma once
#include "content/detail/Reader.h"

namespace taleon::detail {

// Reports every key that appears twice in one object of the document, with
// its JSON path. Readers disagree on which of the two counts (the loader
// took the first of some and the last of others, and a rewrite of the file
// keeps only one), so a project with one is refused rather than guessed at.
// With `storyAt`, it is set to the number of problems there are when the
// walk gets to the top level's first "story" (where the repeated keys of a
// story read apart go).
void ReportDuplicateKeys(const Reader& r, Element root, size_t* storyAt = nullptr);

}  // namespace taleon::detail
