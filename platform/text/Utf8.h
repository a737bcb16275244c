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

inline constexpr char32_t kReplacement = 0xFFFD;
// Decodes the character at s[i] and moves i past it. An ill-formed sequence
// gives U+FFFD and moves past its maximal well-formed prefix (at least one
// byte), so "E2 82 41" reads as U+FFFD, "A". i must be below s.size().
char32_t Decode(std::string_view s, size_t& i);
// Appends the UTF-8 form of a code point; surrogates and values beyond
// U+10FFFF are written as U+FFFD.
void Append(std::string& out, char32_t codePoint);
// The text with every ill-formed sequence replaced by U+FFFD as Decode
// reads it; well-formed text comes back unchanged.
std::string Sanitize(std::string_view s);
// The text with each byte of every ill-formed sequence written as \xHH (two
// upper-case hex digits), to show bytes that are not text for what they
// are; well-formed text comes back unchanged.
std::string EscapeIllFormed(std::string_view s);

}  // namespace taleon::utf8
