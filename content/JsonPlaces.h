#pragma once
// Lines and columns of the places a problem names by its JSON path, for the
// tools that show problems in the text (an editor goes to the line).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taleon {

struct JsonTextPlace {
    size_t line = 1;    // from 1
    size_t column = 1;  // from 1, in bytes
};

// Where the value at each path starts in `text` (its first character; for a
// member, its key), in one pass over the text. A path is written as the
// loader writes places: keys joined by ".", indexes in brackets, notes in
// parentheses after a segment passed over ("story.scenes[0].actions[2]
// (TA_Goto).labelName"). None for a path that is not in the text (another
// form of place, a value the text does not have) and for every path when
// the text is not JSON where it is walked.
std::vector<std::optional<JsonTextPlace>> LocateJsonPaths(std::string_view text, const std::vector<std::string>& paths);

}  // namespace taleon
