#pragma once
#include "content/detail/Reader.h"

namespace taleon::detail {

// Reports every key that appears twice in one object of the document, with
// its JSON path. Readers disagree on which of the two counts (the loader
// took the first of some and the last of others, and a rewrite of the file
// keeps only one), so a project with one is refused rather than guessed at.
void ReportDuplicateKeys(const Reader& r, Element root);

}  // namespace taleon::detail
