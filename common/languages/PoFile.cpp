#include "common/languages/PoFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/text/Utf8.h"

namespace taleon {
namespace {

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
void WriteField(std::ostringstream& out, std::string_view keyword, std::string_view text) {
    const size_t br = text.find('\n');
    if (br == std::string_view::npos || br + 1 == text.size()) {
        out << keyword << " \"" << Escape(text) << "\"\n";
        return;
    }
    out << keyword << " \"\"\n";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t take = end == std::string_view::npos ? text.size() : end + 1;
        out << '"' << Escape(text.substr(0, take)) << "\"\n";
        text.remove_prefix(take);
    }
}

struct Entry {
    std::string context, msgid, msgstr;
    std::vector<std::int32_t> ids;
    bool fuzzy = false, obsolete = false, hasMsgid = false;
};

class PoReader {
public:
    PoReader(std::string_view text, std::string_view fileName) : text_(text), file_(fileName) {}

    std::optional<StringsAsset> Read(std::string& error) {
        StringsAsset asset;
        Entry entry;
        std::string* field = nullptr;  // the string continuation lines extend
        bool afterMsgstr = false;
        auto finish = [&]() {
            if (entry.hasMsgid && !entry.obsolete && !entry.fuzzy && !entry.msgid.empty() && !entry.msgstr.empty())
                for (std::int32_t id : entry.ids) asset.strings.push_back({id, entry.msgstr, entry.context});
            entry = Entry{};
            field = nullptr;
            afterMsgstr = false;
        };
        size_t pos = 0;
        while (pos <= text_.size()) {
            const size_t end = std::min(text_.find('\n', pos), text_.size());
            std::string_view line = text_.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo_;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            if (lineNo_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
            if (line.empty()) {
                finish();
                continue;
            }
            if (line[0] == '#') {
                if (afterMsgstr) finish();
                if (line.substr(0, 2) == "#~") entry.obsolete = true;
                else if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) entry.fuzzy = true;
                else if (line.substr(0, 2) == "#:" && !ReadReferences(line.substr(2), entry.ids, error)) return std::nullopt;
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
            if ((keyword == "msgctxt" || keyword == "msgid") && afterMsgstr) finish();
            std::string value;
            if (!Unquote(rest, value, error)) return std::nullopt;
            if (keyword == "msgctxt") {
                entry.context = std::move(value);
                field = &entry.context;
            } else if (keyword == "msgid") {
                entry.msgid = std::move(value);
                entry.hasMsgid = true;
                field = &entry.msgid;
            } else if (keyword == "msgid_plural") {
                ignored_ = std::move(value);
                field = &ignored_;
            } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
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
        finish();
        return asset;
    }

private:
    std::nullopt_t Fail(std::string& error, const std::string& problem) const {
        error = file_ + ":" + std::to_string(lineNo_) + ": " + problem;
        return std::nullopt;
    }

    bool ReadReferences(std::string_view refs, std::vector<std::int32_t>& ids, std::string& error) {
        std::istringstream in{std::string(refs)};
        for (std::string token; in >> token;) {
            if (token.rfind("id:", 0) != 0) continue;  // another tool's reference
            const std::string digits = token.substr(3);
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
                Fail(error, "the reference '" + token + "' names no string id");
                return false;
            }
            ids.push_back(std::stoi(digits));
        }
        return true;
    }

    bool Unquote(std::string_view s, std::string& out, std::string& error) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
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
                    while (digits < 2 && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                        const char h = s[++i];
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

std::string WritePot(const std::vector<LanguageString>& strings) {
    // One entry per (context, text): a PO file may not hold the same pair
    // twice, and the translator translates it once for every id.
    std::vector<Entry> entries;
    std::map<std::pair<std::string, std::string>, size_t> index;
    for (const auto& s : strings) {
        if (s.id <= 0 || s.str.empty()) continue;
        auto [it, added] = index.try_emplace({s.context, s.str}, entries.size());
        if (added) entries.push_back(Entry{s.context, s.str, "", {}, false, false, true});
        entries[it->second].ids.push_back(s.id);
    }
    std::ostringstream out;
    out << "msgid \"\"\nmsgstr \"\"\n"
           "\"MIME-Version: 1.0\\n\"\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    for (const auto& e : entries) {
        out << "\n#:";
        for (std::int32_t id : e.ids) out << " id:" << id;
        out << "\n";
        if (!e.context.empty()) WriteField(out, "msgctxt", e.context);
        WriteField(out, "msgid", e.msgid);
        out << "msgstr \"\"\n";
    }
    return out.str();
}

std::optional<StringsAsset> ReadPo(std::string_view text, std::string_view fileName, std::string& error) {
    return PoReader(text, fileName).Read(error);
}

bool ImportPoFile(const std::filesystem::path& gameFolder, const std::string& language,
                  const std::filesystem::path& poFile, std::string& error) {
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
        list = ReadLanguagesAsset(gameFolder, readError);
        if (!list && !readError.empty()) {
            error = readError;
            return false;
        }
        if (!list) list = LanguagesAsset{};
    }
    if (!WriteStringsAsset(gameFolder, language, *strings, error)) return false;
    if (list && std::find(list->languages.begin(), list->languages.end(), language) == list->languages.end()) {
        list->languages.push_back(language);
        return WriteLanguagesAsset(gameFolder, *list, error);
    }
    return true;
}

}  // namespace taleon
