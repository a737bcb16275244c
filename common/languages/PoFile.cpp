/*
 * Turns translatable texts into gettext text and back. Export merges the strings into one entry
 * per context and text, fills in known translations, pairs leftover translations with the most
 * similar new texts, and prints the result. Import parses line by line into an entry that is
 * committed when the next one begins, then stores the result beside the translations the file did
 * not mention. Writer and reader share the entry type and must agree on escapes and on the "id:"
 * and "key:" references, since these references alone tie a translation to its strings.
 */
#include "common/languages/PoFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/text/Utf8.h"

namespace taleon {
namespace {

// The loop variable is unsigned so that bytes of 0x80 and above pass the control-character test
// and are copied as they are, which keeps UTF-8 sequences whole.
std::string Escape(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    // Three octal digits are written even for small values, so a digit that
                    // follows in the text cannot be read as part of the escape: byte 0x1B followed
                    // by "9" becomes \0339, which Unquote reads as \033 and then 9.
                    const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                          static_cast<char>('0' + (c & 7))};
                    out.append(octal, 4);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

// keyword "text", or keyword "" and one quoted line per line of a text with
// line breaks inside, as PO editors write them.
// A field, its text on lines of their own where it holds line breaks. The
// continuation lines of a commented field ("#| msgid", "#~ msgid") carry
// its comment mark too: bare, a reader takes them for the lines of the
// field above.
void WriteField(std::ostringstream& out, std::string_view keyword, std::string_view text) {
    const size_t br = text.find('\n');
    // A break that is only the last character does not split the text: "Hi\n" stays on one line,
    // while "a\nb" takes the long form below.
    if (br == std::string_view::npos || br + 1 == text.size()) {
        out << keyword << " \"" << Escape(text) << "\"\n";
        return;
    }
    // Everything up to and including the last space of the keyword: "#| msgid" gives "#| ", and a
    // plain "msgid" gives an empty mark.
    const std::string_view mark =
        keyword.starts_with('#') ? keyword.substr(0, keyword.rfind(' ') + 1) : std::string_view();
    out << keyword << " \"\"\n";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Each piece keeps its own line break, so joining the quoted lines restores the text
        // exactly: "a\nb" is written as "a\n" and "b". A piece is at least one character long,
        // which makes the loop end.
        const size_t take = end == std::string_view::npos ? text.size() : end + 1;
        out << mark << '"' << Escape(text.substr(0, take)) << "\"\n";
        text.remove_prefix(take);
    }
}

// Shared by reader and writer. TemplateEntries fills it by position, so a field that is added or
// moved here must be changed there too.
struct Entry {
    std::string context, msgid, msgstr;
    std::vector<std::int32_t> ids;
    bool fuzzy = false, obsolete = false, hasMsgid = false;
    std::vector<std::string> keys;  // derived ids ("key:" references)
    std::string previous;           // a fuzzy entry's old msgid ("#|")
};

// Good for one Read: the line counter is not reset. It keeps only a view of the text, which has to
// outlive the reader, but its own copy of the file name.
class PoReader {
public:
    PoReader(std::string_view text, std::string_view fileName) : text_(text), file_(fileName) {}

    std::optional<StringsAsset> Read(std::string& error) {
        StringsAsset asset;
        Entry entry;
        // Points into the current entry or at ignored_, and is null between entries, so a quoted
        // line right after a blank line is an error rather than an addition to a finished entry.
        std::string* field = nullptr;  // the string continuation lines extend
        bool afterMsgstr = false;
        auto finish = [&]() {
            // The header has an empty msgid and is dropped here along with untranslated, fuzzy and
            // obsolete entries. An entry that carries no reference passes the test but adds
            // nothing.
            if (entry.hasMsgid && !entry.obsolete && !entry.fuzzy && !entry.msgid.empty() && !entry.msgstr.empty())
            {
                // A translation is repeated for each reference: an entry with id:3 and id:17
                // yields two strings with the same text.
                for (std::int32_t id : entry.ids) asset.strings.push_back({id, entry.msgstr, entry.context});
                for (const std::string& key : entry.keys)
                    asset.strings.push_back({0, entry.msgstr, entry.context, key, entry.msgid});
            }
            entry = Entry{};
            field = nullptr;
            afterMsgstr = false;
        };
        size_t pos = 0;
        // The comparison includes the end, so a text that ends in a line break gets one last empty
        // line. The loop still stops, because pos then moves to one past the size.
        while (pos <= text_.size()) {
            const size_t end = std::min(text_.find('\n', pos), text_.size());
            std::string_view line = text_.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            // Left in place, a UTF-8 byte order mark would hide the '#' or become part of the
            // first keyword.
            if (lineNo_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
            if (line.empty()) {
                finish();
                continue;
            }
            if (line[0] == '#') {
                // A comment after a msgstr belongs to the next entry even without a blank line
                // between them. Were the old entry not closed first, it would take over the new
                // entry's references and flags.
                if (afterMsgstr) finish();
                // Just the flag is set and the rest of the line is skipped, so the fields of an
                // obsolete entry are not parsed at all.
                if (line.substr(0, 2) == "#~") entry.obsolete = true;
                else if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) entry.fuzzy = true;
                else if (line.substr(0, 2) == "#:" && !ReadReferences(line.substr(2), entry, error)) return std::nullopt;
                continue;
            }
            if (line[0] == '"') {
                if (!field) return Fail(error, "a quoted line that continues no field");
                std::string more;
                if (!Unquote(line, more, error)) return std::nullopt;
                *field += more;
                continue;
            }
            const size_t space = line.find_first_of(" \t");
            const std::string_view keyword = line.substr(0, space);
            std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            // Entries may follow each other without a blank line. A msgid that comes after its own
            // msgctxt does not close anything, because no msgstr has been seen yet.
            if ((keyword == "msgctxt" || keyword == "msgid") && afterMsgstr) finish();
            std::string value;
            // The value is unquoted before the keyword is looked at, so a line of stray words is
            // reported as a missing quoted string, not as an unknown keyword.
            if (!Unquote(rest, value, error)) return std::nullopt;
            if (keyword == "msgctxt") {
                entry.context = std::move(value);
                field = &entry.context;
            } else if (keyword == "msgid") {
                entry.msgid = std::move(value);
                entry.hasMsgid = true;
                field = &entry.msgid;
            } else if (keyword == "msgid_plural") {
                // The plural text is not used, but it needs a place to go: otherwise its
                // continuation lines would be added to the msgid.
                ignored_ = std::move(value);
                field = &ignored_;
            } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
                // Tests the flag and not the text, because the header has a msgid that is present
                // but empty.
                if (!entry.hasMsgid) return Fail(error, "msgstr without msgid");
                entry.msgstr = std::move(value);
                field = &entry.msgstr;
                afterMsgstr = true;
            } else if (keyword.substr(0, 7) == "msgstr[") {
                ignored_ = std::move(value);  // plural forms beyond the first: the runtime has none
                field = &ignored_;
                afterMsgstr = true;
            } else {
                return Fail(error, "unknown keyword '" + std::string(keyword) + "'");
            }
        }
        // Commits the last entry when the text ends without a line break or blank line after it.
        finish();
        return asset;
    }

private:
    // Returns nullopt so that Read can report and leave in one statement; the helpers that return
    // bool ignore the result. The counter is raised before a line is handled, so line numbers
    // start at 1.
    std::nullopt_t Fail(std::string& error, const std::string& problem) const {
        error = file_ + ":" + std::to_string(lineNo_) + ": " + problem;
        return std::nullopt;
    }

    bool ReadReferences(std::string_view refs, Entry& entry, std::string& error) {
        std::vector<std::int32_t>& ids = entry.ids;
        std::istringstream in{std::string(refs)};
        for (std::string token; in >> token;) {
            if (token.rfind("key:", 0) == 0) {
                const std::string key = token.substr(4);
                // Uppercase digits are refused: keys are compared as plain strings, so another
                // spelling would not match.
                if (key.size() != 16 || key.find_first_not_of("0123456789abcdef") != std::string::npos) {
                    Fail(error, "the reference '" + token + "' names no derived id (16 hexadecimal digits)");
                    return false;
                }
                entry.keys.push_back(key);
                continue;
            }
            if (token.rfind("id:", 0) != 0) continue;  // another tool's reference
            const std::string digits = token.substr(3);
            // At most nine digits keep std::stoi in range: 999999999 fits a 32-bit int, while ten
            // digits may not, and std::stoi would throw.
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
                Fail(error, "the reference '" + token + "' names no string id");
                return false;
            }
            ids.push_back(std::stoi(digits));
        }
        return true;
    }

    // Appends the decoded text to `out`. After a failure `out` may hold the part decoded so far,
    // so callers pass a fresh string and drop it when the result is false.
    bool Unquote(std::string_view s, std::string& out, std::string& error) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        // The length test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
            Fail(error, "expected a quoted string");
            return false;
        }
        s = s.substr(1, s.size() - 2);
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                Fail(error, "a quote inside a string must be written \\\"");
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // Steps on to the escaped character. In "abc\" the backslash is the last character
            // between the outer quotes, so there is nothing left to escape.
            if (++i == s.size()) {
                Fail(error, "a string ends in a lone backslash");
                return false;
            }
            const char e = s[i];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'a': out += '\a'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'v': out += '\v'; break;
                case '\\': case '"': case '\'': case '?': out += e; break;
                case 'x': {
                    int value = 0, digits = 0;
                    // Takes two digits at most, so \x41B is the letter A followed by a plain B.
                    while (digits < 2 && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                        const char h = s[++i];
                        // Setting bit 0x20 turns an uppercase hex letter into lowercase: for \x4F
                        // the F counts as 15, and 4 * 16 + 15 gives 79, the letter O.
                        value = value * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
                        ++digits;
                    }
                    if (digits == 0) {
                        Fail(error, "\\x without hex digits");
                        return false;
                    }
                    out += static_cast<char>(value);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        int value = e - '0', digits = 1;
                        while (digits < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
                            value = value * 8 + (s[++i] - '0');
                            ++digits;
                        }
                        // Three octal digits can reach 511, more than a byte holds. The low eight
                        // bits are kept, so \777 gives 255.
                        out += static_cast<char>(value & 0xFF);
                    } else {
                        Fail(error, std::string("unknown escape \\") + e);
                        return false;
                    }
            }
        }
        return true;
    }

    std::string_view text_;
    std::string file_;
    int lineNo_ = 0;
    std::string ignored_;
};

}  // namespace

namespace {

// The entries of a template: one per (context, text), with every id and
// derived id that uses it, in the order the texts come.
std::vector<Entry> TemplateEntries(const std::vector<LanguageString>& strings) {
    std::vector<Entry> entries;
    // Maps to positions and not to pointers, because `entries` may move its elements as it grows.
    std::map<std::pair<std::string, std::string>, size_t> index;
    for (const auto& s : strings) {
        // A text with a derived key is kept although its id is 0 or below; one with neither could
        // not be matched again on import.
        if ((s.id <= 0 && s.key.empty()) || s.str.empty()) continue;
        // The size is taken before the push below, so it is the position the new entry will get.
        // For a known pair, try_emplace leaves the old position alone.
        auto [it, added] = index.try_emplace({s.context, s.str}, entries.size());
        if (added) entries.push_back(Entry{s.context, s.str, "", {}, false, false, true, {}, {}});
        Entry& e = entries[it->second];
        // A string with an id is listed by that id even when it has a key too. A repeated key is
        // listed once.
        if (s.id > 0) e.ids.push_back(s.id);
        else if (std::find(e.keys.begin(), e.keys.end(), s.key) == e.keys.end()) e.keys.push_back(s.key);
    }
    return entries;
}

void WriteEntries(std::ostringstream& out, const std::vector<Entry>& entries) {
    // The header entry, with its empty msgid. It declares UTF-8, which fits the unescaped high
    // bytes that Escape lets through.
    out << "msgid \"\"\nmsgstr \"\"\n"
           "\"MIME-Version: 1.0\\n\"\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    for (const auto& e : entries) {
        // The line break in front leaves a blank line, which ends the entry before this one.
        out << "\n#:";
        for (std::int32_t id : e.ids) out << " id:" << id;
        for (const std::string& key : e.keys) out << " key:" << key;
        out << "\n";
        // PoReader drops entries with this flag, so a guessed translation stays out of the game
        // until a translator clears it.
        if (e.fuzzy) {
            out << "#, fuzzy\n";
            if (!e.previous.empty()) WriteField(out, "#| msgid", e.previous);
        }
        if (!e.context.empty()) WriteField(out, "msgctxt", e.context);
        WriteField(out, "msgid", e.msgid);
        WriteField(out, "msgstr", e.msgstr);
    }
}

// How alike two texts are, from 0 to 1: the share of their pairs of
// neighbouring characters they have in common (Dice's coefficient).
double Likeness(std::string_view a, std::string_view b) {
    // A text of fewer than two bytes has no pairs, and two one-byte texts would make the divisor
    // below zero.
    if (a.size() < 2 || b.size() < 2) return a == b ? 1 : 0;
    std::map<std::string_view, int> pairs;
    // Counts byte pairs, so a character of several bytes contributes several. The keys are views
    // into `a`, which outlives the map.
    for (size_t i = 0; i + 1 < a.size(); ++i) ++pairs[a.substr(i, 2)];
    int common = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (auto it = pairs.find(b.substr(i, 2)); it != pairs.end() && it->second > 0) {
            // Uses the pair up, so repeats count only as often as both texts have them: "aaa" and
            // "aaaaa" share two pairs, not four.
            --it->second;
            ++common;
        }
    // The divisor is the number of pairs in both texts together. "Open door" has 8 and "Open
    // doors" has 9, with 8 in common: 16 / 17, about 0.94.
    return 2.0 * common / static_cast<double>(a.size() + b.size() - 2);
}

}  // namespace

std::string WritePot(const std::vector<LanguageString>& strings) {
    // One entry per (context, text): a PO file may not hold the same pair
    // twice, and the translator translates it once for every id.
    std::ostringstream out;
    WriteEntries(out, TemplateEntries(strings));
    return out.str();
}

std::string WritePo(const std::vector<LanguageString>& strings, const StringsAsset& translation,
                    std::vector<StaleTranslation>& stale) {
    std::vector<Entry> entries = TemplateEntries(strings);
    // Both maps point into `translation`, and emplace keeps the first of several strings with the
    // same id or key.
    std::map<std::int32_t, const LanguageString*> byId;
    std::map<std::string, const LanguageString*> byKey;
    for (const auto& t : translation.strings) {
        if (t.id > 0) byId.emplace(t.id, &t);
        else if (!t.key.empty()) byKey.emplace(t.key, &t);
    }
    std::map<std::string, bool> current;
    for (const auto& s : strings)
        if (!s.key.empty()) current[s.key] = true;
    // The translations of texts that are gone (an edited text has a new id).
    std::vector<const LanguageString*> gone;
    // Only keyed translations can count as gone. They come in key order, so the same input gives
    // the same matches and the same file.
    for (const auto& [key, t] : byKey)
        if (!current.count(key) && !t->str.empty()) gone.push_back(t);
    // A gone translation is offered to one new text at most. Entries choose in template order, so
    // an earlier one can take a translation that would suit a later one better.
    std::vector<bool> used(gone.size(), false);
    for (Entry& e : entries) {
        const LanguageString* found = nullptr;
        // Ids are tried before keys, and the first one with a stored string settles the entry for
        // all its references.
        for (std::int32_t id : e.ids)
            if (!found && byId.count(id)) found = byId[id];
        for (const std::string& key : e.keys)
            if (!found && byKey.count(key)) found = byKey[key];
        if (found) {
            e.msgstr = found->str;
            continue;
        }
        // An entry known only by ids stays untranslated and gets no guess. This also makes
        // keys.front() below valid.
        if (e.keys.empty()) continue;
        // An untranslated text takes, as fuzzy, the translation of the gone
        // text most like it in the same place (its context).
        size_t best = gone.size();
        // A match has to score above 0.3, and a later candidate has to beat the best so far, so
        // the first one in key order wins a tie.
        double bestLikeness = 0.3;
        for (size_t i = 0; i < gone.size(); ++i) {
            if (used[i] || gone[i]->context != e.context) continue;
            const double l = Likeness(gone[i]->source, e.msgid);
            if (l > bestLikeness) {
                bestLikeness = l;
                best = i;
            }
        }
        if (best == gone.size()) continue;
        used[best] = true;
        e.msgstr = gone[best]->str;
        e.fuzzy = true;
        e.previous = gone[best]->source;
        // An entry that merges several keys is reported under its first one only.
        stale.push_back({*gone[best], e.keys.front(), e.msgid});
    }
    std::ostringstream out;
    WriteEntries(out, entries);
    // The others stay in the file as obsolete entries, for the translator.
    for (size_t i = 0; i < gone.size(); ++i) {
        if (used[i]) continue;
        stale.push_back({*gone[i], "", ""});
        // The key is kept for people and tools that read the file; ReadPo skips the line because
        // it starts with "#~".
        out << "\n#~ #: key:" << gone[i]->key << "\n";
        if (!gone[i]->context.empty()) WriteField(out, "#~ msgctxt", gone[i]->context);
        // Without a stored source wording the translation stands in, since an empty msgid is the
        // mark of the header.
        WriteField(out, "#~ msgid", gone[i]->source.empty() ? gone[i]->str : gone[i]->source);
        WriteField(out, "#~ msgstr", gone[i]->str);
    }
    return out.str();
}

std::optional<StringsAsset> ReadPo(std::string_view text, std::string_view fileName, std::string& error) {
    return PoReader(text, fileName).Read(error);
}

bool ImportPoFile(const std::filesystem::path& gameFolder, const std::string& language,
                  const std::filesystem::path& poFile, std::string& error) {
    // Binary mode passes the bytes on unchanged; PoReader removes the carriage returns itself.
    std::ifstream in(poFile, std::ios::binary);
    if (!in) {
        error = "Cannot read '" + poFile.string() + "'";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto strings = ReadPo(text.str(), poFile.string(), error);
    if (!strings) return false;
    if (!ResourceFile(gameFolder, StringsAssetPath(language)) || !IsLanguageName(language)) {
        error = "The language name '" + utf8::EscapeIllFormed(language) + "' cannot name a language folder";
        return false;
    }
    const bool isDefault = StringsAssetPath(language) == "Languages/strings";
    std::optional<LanguagesAsset> list;
    if (!isDefault) {
        std::string readError;
        // Read before anything is written, so a broken list stops the import while the old strings
        // are still in place. No list and no error is taken as a game that has none yet.
        list = ReadLanguagesAsset(gameFolder, readError);
        if (!list && !readError.empty()) {
            error = readError;
            return false;
        }
        if (!list) list = LanguagesAsset{};
    }
    // The translations the file had of texts the .po does not name (a text
    // since edited, whose entry the translator has not taken up yet) are
    // kept: a later export offers them again.
    if (const auto file = ResourceFile(gameFolder, StringsAssetPath(language))) {
        std::ifstream old(*file, std::ios::binary);
        std::ostringstream oldText;
        oldText << old.rdbuf();
        std::string ignored;
        if (auto before = old ? ParseStringsAsset(oldText.str(), file->string(), ignored) : std::nullopt) {
            std::map<std::string, bool> named;
            for (const auto& s : strings->strings)
                if (!s.key.empty()) named[s.key] = true;
            // Keys the .po translates win over the old strings. ReadPo leaves out empty and fuzzy
            // entries, so their old translations are kept as well. Old strings without a key are
            // not carried over: for those the .po is the whole truth.
            for (auto& s : before->strings)
                if (!s.key.empty() && !named.count(s.key)) strings->strings.push_back(std::move(s));
        }
    }
    if (!WriteStringsAsset(gameFolder, language, *strings, error)) return false;
    // Comes after the strings are written, so a failed write does not leave the list naming a new
    // language without its strings. For the default language `list` is unset and this step is
    // skipped.
    if (list && std::find(list->languages.begin(), list->languages.end(), language) == list->languages.end()) {
        list->languages.push_back(language);
        return WriteLanguagesAsset(gameFolder, *list, error);
    }
    return true;
}

}  // namespace taleon
