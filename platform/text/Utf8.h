#pragma once
// UTF-8 helpers. Every count or cut "in characters" counts Unicode code points
// and never cuts inside one. Invalid bytes count as one character each.
#include <cstddef>
#include <string>
#include <string_view>

namespace taleon::utf8 {

// Length in bytes of the sequence starting at s[i] (1 for an invalid byte).
size_t SequenceLength(std::string_view s, size_t i);
// Number of characters.
size_t Length(std::string_view s);
// The first `count` characters (all of them when there are fewer).
std::string_view Prefix(std::string_view s, size_t count);
// Byte offset of character number `index` (s.size() past the end).
size_t ByteOffset(std::string_view s, size_t index);
// Whether the text is well-formed UTF-8.
bool IsValid(std::string_view s);

}  // namespace taleon::utf8
