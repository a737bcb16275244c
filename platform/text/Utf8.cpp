#include "platform/text/Utf8.h"

namespace taleon::utf8 {

size_t SequenceLength(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
    else return 1;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (lead == 0xE0 && second < 0xA0) return 1;  // overlong
    if (lead == 0xED && second > 0x9F) return 1;  // surrogate
    if (lead == 0xF0 && second < 0x90) return 1;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 1;  // beyond U+10FFFF
    return n;
}

size_t Length(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++count;
    return count;
}

size_t ByteOffset(std::string_view s, size_t index) {
    size_t i = 0;
    for (size_t k = 0; k < index && i < s.size(); ++k) i += SequenceLength(s, i);
    return i;
}

std::string_view Prefix(std::string_view s, size_t count) { return s.substr(0, ByteOffset(s, count)); }

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = SequenceLength(s, i);
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace taleon::utf8
