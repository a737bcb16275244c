#pragma once
// Changes to a JSON text that an author wrote by hand, made in the text
// itself: every byte outside the members set stays as it was (layout, key
// order, number forms, escapes, line ends), so a tool that adds a field to
// a project file shows up in a diff as that field and nothing else.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace taleon::detail {

// A place in a document from its top: a key of an object or an index of an
// array at each step.
using JsonPath = std::vector<std::variant<std::string, size_t>>;

// The member `key` of the object at `object` is to hold `value` (JSON text).
struct JsonMemberSet {
    JsonPath object;
    std::string key;
    std::string value;
};

// `text` with every member set: an existing member's value text is
// replaced; a missing member is added after the object's last member, laid
// out as that member is (the same white space before it, so the same line
// ends and indentation, and the same spacing around its colon). Keys are
// compared as the strings they stand for (escapes decoded). False and
// `error` (saying which path) when a path does not lead to an object or the
// text is not JSON where it is walked; `text` is then unchanged.
bool SetJsonMembers(std::string& text, const std::vector<JsonMemberSet>& sets, std::string& error);

// The member `key` of the object at `object` is to go, with the comma that
// joins it to the member before it (to the one after it when it is the
// first); a missing member is no error.
struct JsonMemberRemove {
    JsonPath object;
    std::string key;
};

// `text` with every member removed and every member set (as
// SetJsonMembers sets them, after the members that stay). False and
// `error` as for SetJsonMembers; `text` is then unchanged.
bool EditJsonMembers(std::string& text, const std::vector<JsonMemberRemove>& removes,
                     const std::vector<JsonMemberSet>& sets, std::string& error);

// The array at `array` is to end with `item` (JSON text laid out from the
// first column, as a file of its own would be).
struct JsonItemAppend {
    JsonPath array;
    std::string item;
};

// `text` with every item appended: after the array's last item, with the
// same white space before it as that item has, each line of the item moved
// in to that item's indentation and given the text's line ends; into an
// empty array, on lines of their own one step (two spaces) in from the line
// of its bracket. False and `error` as for SetJsonMembers.
bool AppendJsonItems(std::string& text, const std::vector<JsonItemAppend>& appends, std::string& error);

}  // namespace taleon::detail
