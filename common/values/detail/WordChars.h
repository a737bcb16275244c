#pragma once
// Word characters of any script: letters, combining marks, decimal digits
// and connector punctuation such as the underscore.

namespace taleon::detail {

bool IsWordChar(char32_t c);

}  // namespace taleon::detail
