/*
 * Steps through UTF-8 text to count, cut, check, decode and repair it. Two readers hold the same
 * byte-range rules separately: SequenceLength, on which the counting, cutting and checking
 * functions step, and Decode, which Sanitize and EscapeIllFormed loop over once IsValid has
 * failed. They agree on well-formed sequences but not on broken ones: for E2 82 41 SequenceLength
 * steps three times, Decode twice. A change to the accepted ranges has to be made in both.
 */
#include "platform/text/Utf8.h"

namespace taleon::utf8 {

size_t SequenceLength(std::string_view s, size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n;
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
    else return 1;
    // Has to come before the loop, which reads up to s[i + n - 1].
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
        // A length of 1 means either ASCII or an invalid byte; the high bit tells them apart.
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += n;
    }
    return true;
}

char32_t Decode(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t n;
    char32_t cp;
    // Narrowing this range rejects overlong forms, surrogates and values past U+10FFFF at the
    // second byte. ED A0 80 fails at A0, so only ED is consumed, and the three bytes give three
    // replacements.
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    size_t k = 1;
    for (; k < n; ++k) {
        if (i + k >= s.size()) break;
        const unsigned b = byte(i + k);
        if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu)) break;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // k counts the accepted bytes and is at least 1, so callers' loops advance; the byte that
    // broke the sequence is left for the next call.
    i += k;
    return k == n ? cp : kReplacement;
}

void Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Sanitize(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) Append(out, Decode(s, i));
    return out;
}

std::string EscapeIllFormed(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 16);
    for (size_t i = 0; i < s.size();) {
        const size_t from = i;
        const std::string_view replacement = "\xEF\xBF\xBD";
        // Decode also returns kReplacement for a genuine U+FFFD in the text, so the source bytes
        // decide: EF BF BD is copied, anything else is escaped.
        if (Decode(s, i) != kReplacement || s.substr(from, i - from) == replacement) {
            out.append(s, from, i - from);
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (size_t k = from; k < i; ++k) {
            const auto byte = static_cast<unsigned char>(s[k]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace taleon::utf8
