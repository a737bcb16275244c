#pragma once
// Where a JSON text goes wrong, for the message of a project file that does
// not parse. The fast parser says only what kind of error it met; this one
// pass over the text finds the first place that is not JSON, in constant
// memory, so a huge file with an error at its end is reported quickly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace taleon::detail {

struct JsonSyntaxError {
    size_t line = 1;    // 1-based
    size_t column = 1;  // 1-based, in bytes
    std::string reason;  // "expected ':' after an object key"
};

// The first problem in `text` as strict JSON (RFC 8259, UTF-8 without a
// byte order mark, nesting at most `maxDepth` deep), also numbers that no
// 64-bit integer or double holds; none when the text is well-formed.
std::optional<JsonSyntaxError> FindJsonSyntaxError(std::string_view text, size_t maxDepth = 1024);

// The string value of the member `key` of the top-level object (the last
// one when the key is there twice), found without building the document:
// every other value is passed over by its brackets and quotes alone, so a
// long story costs one quick pass. None when the text is not an object, the
// member is missing or not a string, or the walk meets something that is
// not JSON. Values passed over are not checked: a file that is wrong inside
// them may still give its member (the load that follows reports the file).
std::optional<std::string> TopLevelString(std::string_view text, std::string_view key);

}  // namespace taleon::detail
