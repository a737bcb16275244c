// Writes the story model as story scripts (docs/story-scripts.md): the
// short statement where it says the action exactly (as the script reader,
// ScriptStoryReader.cpp, builds it: the statement's fields, every other
// field at its default), else `do TYPE field=value ...` through the action's
// field lists.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "content/StoryWriter.h"
#include "content/detail/ScriptText.h"
#include "content/detail/StoryWriting.h"
#include "engine/stage/StageTransform.h"
#include "engine/story/Actions.h"
#include "engine/story/Expression.h"
#include "platform/tween/Ease.h"

namespace taleon {

namespace {

using detail::IsDefault;
using detail::NumberText;
using detail::ValueKey;

// Words a value cannot be written as bare: the reader takes them as the
// words of a statement, or of its options where a value may stand.
bool IsReservedWord(std::string_view word) {
    // The set holds views of literals and is built once, on the first call. ShortName tests names
    // against it as well as IsPlainWord, so adding a word here changes both what gets quoted and
    // what characters are called: someone named "Voice" would be "voice", which is taken, and
    // becomes "voice2".
    static const std::set<std::string_view, std::less<>> kOptionWords{
        "none",   "true",  "false",   "random", "narrator", "to",     "in",       "as",     "at",     "from",
        "fade",   "once",  "loop",    "balance", "template", "mirror", "offset",  "nowait", "front",  "back",
        "order",  "fit",   "ppu",     "pivot",  "alone",    "panel",  "keep",     "scale",  "off",    "on",
        "toggle", "var",   "click",   "key",    "forever",  ".top",   ".end",     "timeout", "default", "voice",
        "portrait", "color", "x", "elif:", "else:"};
    return detail::IsScriptKeyword(word) || kOptionWords.contains(word);
}

// Whether `s` reads back as itself written bare, as one word.
bool IsPlainWord(std::string_view s) {
    // Each of these would change its meaning when written bare: nothing at all, the start of a
    // jump, a word that opens a block or names a speaker, and a word the reader gives a role of
    // its own.
    if (s.empty() || s.starts_with("->") || s.ends_with(':') || IsReservedWord(s)) return false;
    // A blank ends a word, a '#' may start a comment, and ',' and '=' divide the values of a `do`
    // line. The cast matters for UTF-8: where char is signed, the bytes of "é" would be negative
    // and count as control characters, so such names would be quoted for no reason.
    for (char c : s)
        if (c == ' ' || c == '"' || c == '\\' || c == '#' || c == ',' || c == '=' ||
            static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// `s` with the escapes of a quoted string; an id marker it happens to end
// with (`{#3}`) is escaped so that it stays text.
std::string Escaped(std::string_view s) {
    // Newlines and tabs become two-character escapes, which keeps the text on one line of the
    // script. A carriage return has no escape here; that is what Writable is for, so callers test
    // a text with it before they rely on the result.
    std::string out;
    out.reserve(s.size() + 2);
    // Found once, before the loop. "Wait {#3}" ends in a brace and has its last "{#" at index 5,
    // so it is written as Wait \{#3} and is not taken for text with the string id 3. A text that
    // does not end in '}' has no marker to hide.
    const size_t marker = s.ends_with('}') ? s.rfind("{#") : std::string_view::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '{' && i == marker) out += "\\{";
        else out += c;
    }
    return out;
}

// The id goes inside the quotes but after the escaping, so its own brace stays unescaped and reads
// as a marker: text Hi with id 3 gives "Hi{#3}". An id of 0 means no id and adds nothing. Negative
// ids are not filtered here, so callers refuse them first.
std::string Quoted(std::string_view s, int32_t id = 0) {
    return "\"" + Escaped(s) + (id != 0 ? "{#" + std::to_string(id) + "}" : "") + "\"";
}

// A name or a value: bare when it reads back so, else quoted.
std::string Word(std::string_view s) { return IsPlainWord(s) ? std::string(s) : Quoted(s); }

// "InOutQuad" as "in-out-quad".
std::string Kebab(std::string_view name) {
    // Underscores vanish, and a capital gets a dash before it unless it begins the result, so
    // "_cachedName" gives "cached-name". Since the leading underscore is lost, Declarations puts a
    // dash in front of such a setting's key itself. A run of capitals is split letter by letter:
    // "UIText" gives "u-i-text".
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') continue;
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += '-';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The word for an enum value in a short statement. A value outside the named ones falls back to
// its number, which the statements mostly rule out beforehand by testing EnumName for empty.
template <class E>
std::string EnumWord(E value) {
    const std::string_view name = EnumName(value);
    return name.empty() ? std::to_string(static_cast<int32_t>(value)) : Kebab(name);
}

// The range is tested before the id is turned into a curve. What nullopt means is up to the
// caller: EasingOption gives up the short statement, while DoValue writes the curve's number
// instead.
std::optional<std::string> EaseWord(int32_t ease) {
    if (ease < 0 || ease >= kEaseCount) return std::nullopt;
    return Kebab(EaseName(EaseFromId(ease)));
}

// The texts a story script cannot hold.
bool Writable(std::string_view s) { return s.find('\r') == std::string_view::npos; }

// A dialogue text as the rest of its line: bare where the reader gives it
// back as it is, else one quoted string.
std::string LineText(std::string_view s, int32_t id) {
    // Blanks at either end would be lost in the rest of a line, and a leading quote would make the
    // line read as a quoted string. The test for empty comes first because s[0] and s.back() need
    // a character. A text such as "Hi," she said therefore goes out as one quoted string with its
    // inner quotes escaped.
    const bool bare = !s.empty() && s[0] != '"' && s[0] != ' ' && s[0] != '\t' && s.back() != ' ' &&
                      s.back() != '\t';
    if (!bare) return Quoted(s, id);
    std::string out;
    // As in Escaped, the last "{#" of a text that ends in a brace would be read as its string id,
    // so the loop below puts a backslash before it.
    const size_t marker = s.ends_with('}') ? s.rfind("{#") : std::string_view::npos;
    // Nor may it end as a pinned id does, when no string id follows it.
    const size_t pinned = id == 0 && s.ends_with('}') ? s.rfind("{id=") : std::string_view::npos;
    // Quotes inside a bare text need no escape, unlike in Escaped. For '#' the neighbours decide:
    // "C # minor" becomes C \# minor, while "#1" stays as it is because a digit follows. Only the
    // blank counts as a neighbour, since a tab beside the '#' is itself written as an escape and
    // leaves no white space there.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '{' && (i == marker || i == pinned)) out += "\\{";
        // A '#' between blanks would start a comment.
        else if (c == '#' && (i == 0 || s[i - 1] == ' ') && (i + 1 == s.size() || s[i + 1] == ' ')) out += "\\#";
        else out += c;
    }
    // Added after the loop so that the real marker is not escaped along with the text.
    if (id != 0) out += "{#" + std::to_string(id) + "}";
    return out;
}

// The base fields a short statement says: all at their defaults but a
// pinned id, which the statement's ` {id=N}` says.
bool HasDefaultBase(const TaleonAction& a) {
    // The short statements have no words for a name, an inactive action or a collapsed one, so any
    // of these sends the action to `do`, which writes the base fields. The same holds for a
    // negative id.
    return a.name.empty() && a.id >= 0 && a.active && a._expanded;
}

// The first line of a statement with its action's pinned id at its end.
std::string WithPinnedId(std::string line, int32_t id) {
    // An id of 0 is not pinned and leaves the line alone; an id of 12 turns "return" into "return
    // {id=12}".
    return id == 0 ? line : line + " {id=" + std::to_string(id) + "}";
}

// ------------------------------------------------------------ `do` values

template <class R>
void DoRecord(const R& record, bool action, const std::string& indent, const std::string& head, std::string& out,
              std::vector<std::string>& problems);

// Looser than Word: '=' and reserved words may stand bare, because the value comes after the
// field's own '='. A comma forces quotes, or the text would be split into two parts. The word
// "none" is quoted too, since bare it stands for an empty reference, and an empty text becomes a
// pair of quotes.
std::string DoPart(std::string_view s) {
    bool plain = !s.empty();
    for (char c : s)
        if (c == ' ' || c == '"' || c == '\\' || c == '#' || c == ',' || static_cast<unsigned char>(c) < 0x20)
            plain = false;
    return plain && s != "none" ? std::string(s) : Quoted(s);
}

// A value of a `do` field (or a story setting): its parts between commas.
template <class M>
std::optional<std::string> DoValue(const M& v, FieldForm form) {
    // One branch is compiled for each field type. A result of nullopt means that no script text
    // would give the value back; DoFields and Declarations turn it into a problem, and that makes
    // the whole write fail rather than lose the value.
    if constexpr (std::is_same_v<M, std::string>) return Writable(v) ? std::optional(DoPart(v)) : std::nullopt;
    else if constexpr (std::is_same_v<M, bool>) return v ? "true" : "false";
    else if constexpr (std::is_enum_v<M>) {
        // Here the enum's name is written as it stands, not in the dashed form that EnumWord gives
        // the short statements. A value without a name is written as its number.
        const std::string_view name = EnumName(v);
        return name.empty() ? std::to_string(static_cast<int32_t>(v)) : std::string(name);
    } else if constexpr (std::is_arithmetic_v<M>) return NumberText(v);
    else if constexpr (std::is_same_v<M, Handle<GameObject>>)
        return v.Get() != nullptr ? DoPart(detail::ReferenceName(v, form)) : "none";
    else if constexpr (std::is_same_v<M, std::vector<std::string>> ||
                       std::is_same_v<M, std::optional<std::vector<std::string>>>) {
        // Points at the items of either kind of list, so that one loop serves both. It stays null
        // for an optional that holds no list.
        const std::vector<std::string>* items = nullptr;
        if constexpr (std::is_same_v<M, std::vector<std::string>>) items = &v;
        else if (v) items = &*v;
        if (items == nullptr) return std::nullopt;  // only the default is no list
        std::string out;
        // Every item is quoted, which keeps commas inside an item apart from the commas between
        // items. A quoted item has at least two characters, so the text is empty only before the
        // first one and a list that starts with an empty string still gets its comma. A list
        // without items gives an empty value, written as the field's name and '='.
        for (const auto& s : *items) {
            if (!Writable(s)) return std::nullopt;
            out += (out.empty() && &s == &items->front() ? "" : ",") + Quoted(s);
        }
        return out;
    } else if constexpr (std::is_same_v<M, zelEasingRef>) {
        // Time first, then the curve, for example 0.5,in-out-quad. A curve without a name is
        // written as its number, so an easing that no short statement can say still has a form
        // here.
        const auto ease = EaseWord(v->ease);
        return NumberText(v->time) + "," + (ease ? *ease : std::to_string(v->ease));
    } else if constexpr (std::is_same_v<M, Vector2Optional>) {
        // Switched off and zero is "none". Switched off with other numbers left in it has no form:
        // "none" would lose the numbers, and writing them would switch the value on.
        if (v.isUsed) return NumberText(v.value.x) + "," + NumberText(v.value.y);
        if (v.value.x == 0 && v.value.y == 0) return "none";
        return std::nullopt;
    } else if constexpr (std::is_same_v<M, Rect>) {
        return NumberText(v.x) + "," + NumberText(v.y) + "," + NumberText(v.width) + "," + NumberText(v.height);
    } else if constexpr (std::is_same_v<M, SpriteRef>) {
        // The path stands alone while the image's options are at their defaults. Otherwise three
        // more parts follow in fixed places, so all three are written even if one differs: path,
        // pixels per unit, pivot x, pivot y.
        if (!v) return "none";
        if (!Writable(v->path)) return std::nullopt;
        if (detail::HasDefaultOptions(*v)) return DoPart(v->path);
        return DoPart(v->path) + "," + NumberText(v->pixelsPerUnit) + "," + NumberText(v->pivot.x) + "," +
               NumberText(v->pivot.y);
    } else if constexpr (std::is_same_v<M, AudioClipRef>) {
        return v ? std::optional(DoPart(v->path)) : std::optional<std::string>("none");
    } else {
        // The condition depends on M, so it is tested only if this branch is compiled for some
        // type. A new field type in an action or a setting stops the build here until it has a
        // branch above.
        static_assert(sizeof(M) == 0, "a field type the script writer does not know");
    }
}

// True for a list whose items have field lists of their own. DoFields leaves such fields out of
// the line, and DoRecord writes one indented line for each of their items.
template <class M>
inline constexpr bool kIsRecordList = requires { M::value_type::Fields(); };

// The `name=value` words of the fields of `fields` that differ from their
// defaults; the lists of records go to `lists`.
template <class R>
void DoFields(const auto& fields, const R& record, const R& defaults, std::string& line,
              std::vector<std::string>& problems) {
    // The type test has to be made at compile time: DoValue has no branch for lists of records or
    // for the sprite cache, and compiling it for them would hit its static_assert.
    ForEachField(fields, [&](const auto& f) {
        using M = std::remove_cvref_t<decltype(record.*f.member)>;
        if constexpr (!kIsRecordList<M> && !std::is_same_v<M, std::optional<std::vector<_SpriteCacheEntry>>>) {
            // A field left out reads back as its default, so leaving out equal values loses
            // nothing. Ignored fields are dropped even when they differ.
            if (f.form == FieldForm::Ignored || IsDefault(record.*f.member, defaults.*f.member)) return;
            // A value without a form does not end the loop: the other fields are still looked at,
            // so one run reports every unwritable field of the record.
            if (auto value = DoValue(record.*f.member, f.form)) line += " " + std::string(f.name) + "=" + *value;
            else problems.push_back("the field " + std::string(f.name) + " holds a value a script cannot write");
        }
    });
}

template <class R>
void DoRecord(const R& record, bool action, const std::string& indent, const std::string& head, std::string& out,
              std::vector<std::string>& problems) {
    // The values to compare with come from a freshly made record, not from the `defaults` lines;
    // those serve the short statements alone.
    const R defaults{};
    std::string line = indent + head;
    // The base fields come first on the line and belong to the action itself; nested records are
    // written with `action` false and have none. The constexpr test keeps record types that are
    // not actions from being converted to TaleonAction.
    if constexpr (std::is_base_of_v<TaleonAction, R>)
        if (action) DoFields(TaleonAction::BaseFields(), record, defaults, line, problems);
    DoFields(R::Fields(), record, defaults, line, problems);
    out += line + "\n";
    // The record's own line is finished before its lists start, so each item stands below its
    // owner, two blanks deeper and headed by the name of the list field. Items may hold lists
    // again, and the recursion indents those one step further.
    ForEachField(R::Fields(), [&](const auto& f) {
        using M = std::remove_cvref_t<decltype(record.*f.member)>;
        if constexpr (kIsRecordList<M>)
            for (const auto& item : record.*f.member)
                DoRecord(item, false, indent + "  ", std::string(f.name), out, problems);
    });
}

// ------------------------------------------------------------- characters

struct Cast {
    // Unique among the characters and free of reserved words, as ShortName makes it. Dialogue
    // lines and stage statements refer to the character by it.
    std::string shortName;
    std::string stage;    // the name on stage (enter, exit, pose)
    // The whole name as the actions hold it, colour tag included, whereas the name on stage has
    // the tag taken off. Dialogue is matched against this one, enter, exit and pose against the
    // other.
    std::string speaker;  // the dialogue's characterName
    std::string color;    // "#e8c070", or empty
    // The string id of the shown name, 0 for none. It is part of the match: the same speaker name
    // with two different ids makes two characters.
    int32_t nameId = 0;
    // The image most of the character's lines show, null if they mostly show none. A line with
    // this portrait says nothing about it; a line with another one gets a portrait line in its
    // block.
    SpriteRef portrait;
    std::string templ;  // empty: none
};

// "<color=#e8c070>Eli</color>" as its colour and "Eli".
bool SplitColor(std::string_view speaker, std::string& color, std::string& name) {
    constexpr std::string_view kOpen = "<color=", kClose = "</color>";
    // The closing tag contains a '>', so once both tests pass the search for the first '>' below
    // is sure to find one.
    if (!speaker.starts_with(kOpen) || !speaker.ends_with(kClose)) return false;
    const size_t end = speaker.find('>');
    const std::string_view hex = speaker.substr(kOpen.size(), end - kOpen.size());
    // The lengths count the '#', so 3, 6 or 8 digits pass. Checking the digits also shows that the
    // '>' found belongs to the opening tag: had the search run on into the closing tag, the '<'
    // there would fail. The subtraction that cuts out the name relies on this, as it would
    // otherwise wrap below zero.
    const bool ok = hex.starts_with('#') && (hex.size() == 4 || hex.size() == 7 || hex.size() == 9) &&
                    hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
    if (!ok) return false;
    color.assign(hex);
    name.assign(speaker.substr(end + 1, speaker.size() - end - 1 - kClose.size()));
    return name.find('<') == std::string::npos && Writable(name);
}

// A story of at most this many actions is one file: a short game reads
// best on one page.
constexpr size_t kOneFileActions = 100;

// How often each value of one option is met: the `defaults` line gives it
// the value most statements have, when more have it than its default and
// at least two (below that the line costs more than it saves).
template <class K>
struct Tally {
    // Kept in key order, which makes the choice between equally frequent values the same on every
    // run.
    std::map<K, int> counts;
    void Add(const K& k) { ++counts[k]; }
    // `most` starts at 1 and has to be beaten, so a value met once never wins. Among equals the
    // first in key order stays, because a later one must have strictly more.
    std::optional<K> Usual(const K& byDefault) const {
        std::optional<K> best;
        int most = 1;
        for (const auto& [k, n] : counts)
            if (n > most) {
                most = n;
                best = k;
            }
        // The built-in default wins a tie, since a `defaults` line would then save nothing. With
        // 0.5 met three times and the default twice the result is 0.5; with two each it is nullopt
        // and the default stays.
        const auto d = counts.find(byDefault);
        if (!best || *best == byDefault || (d != counts.end() && d->second >= most)) return std::nullopt;
        return best;
    }
};
using EasingKey = std::pair<float, int32_t>;
// Compares easings by their contents, so two actions with separate easing objects of the same time
// and curve count as the same value.
EasingKey KeyOf(const zelEasingRef& e) { return {e->time, e->ease}; }
// An easing a `defaults` line can write: a finite time, a named curve.
bool Writes(const EasingKey& k) { return std::isfinite(k.first) && k.second >= 0 && k.second < kEaseCount; }
// Values that cannot be written are left out of the count rather than reported. This also keeps a
// NaN time out of the map, where it would break the ordering of the keys.
void AddEasing(Tally<EasingKey>& tally, const zelEasingRef& e) {
    if (Writes(KeyOf(e))) tally.Add(KeyOf(e));
}

// Writes one story. Write calls FindCast and FindDefaults first, because the declarations and the
// scenes depend on what they find: the characters, and the options a statement may leave out. From
// then on the cast and the default actions must not change, or statements would no longer agree
// with the declarations at the top of the script.
class ScriptWriter {
public:
    // The story is held by reference and has to outlive the writer; the folder is copied. The
    // folder is used to look up asset files, not to write the scripts into it.
    ScriptWriter(const TaleonDataAsset& story, const std::filesystem::path& folder) : story_(story), folder_(folder) {}

    // Fills `files` only if everything could be written. On failure it leaves `files` as it was,
    // adds its messages to the end of `problems` and returns false.
    bool Write(std::vector<StoryScriptFile>& files, std::vector<std::string>& problems);

private:
    void FindCast();
    void FindDefaults();
    const Cast* OnStage(std::string_view name) const {
        // The narrator is passed over because its name on stage is empty and would match an action
        // without a name. Where two characters share a stage name, the first one stands for both.
        for (const Cast& c : cast_)
            if (c.stage == name && &c != narrator_) return &c;
        return nullptr;
    }
    // The character a stage statement names: its short name, or the name in quotes.
    std::string Who(std::string_view name) const {
        // An undeclared name is quoted even if it is a plain word, so a bare word in this place is
        // a declared short name.
        const Cast* c = OnStage(name);
        return c != nullptr ? c->shortName : Quoted(name);
    }
    std::string ShortName(std::string_view from);

    std::string Declarations();
    bool Entry(const TaleonActionOptDef& d, bool inScene, std::string& out) const;
    std::string Scene(const TaleonScene& scene);
    // The statement (with its block) that says `a` exactly, if there is one.
    bool Statement(const TaleonAction& a, const TaleonAction* next, const std::string& indent, std::string& out,
                   bool& tookNext);
    // The fallback for an action that Statement refuses. Its text holds every field that differs
    // from the default; `where` goes in front of the problems it meets.
    std::string Do(const TaleonAction& a, const std::string& indent, const std::string& where);
    // An asset's path as a statement writes it: the bare name the reader
    // finds it by in the game folder (FoundAsset, ScriptText.h), else the path.
    std::string AssetWord(const std::string& path, detail::ScriptAssetKind kind) const;
    // `transform` or `move`, when one says `a` exactly.
    bool TransformStatement(const TA_Transform& a, std::string& s) const;

    const TaleonDataAsset& story_;
    const std::filesystem::path folder_;
    // The options the `defaults` lines give each stage statement, and the lines.
    TA_CharaEnter enter_;
    TA_CharaExit exit_;
    TA_CharaPose pose_;
    TA_ChangeBackground background_;
    TA_StartMusic music_;
    TA_SetImage image_;
    // Has to say exactly what was changed in the six actions above, because statements leave out
    // the options that match those actions.
    std::string defaultsLines_;
    // The narrator first, if there is one, then the speakers in the order of their first lines,
    // then those who only appear on stage. Pointers to its elements are kept after FindCast, so
    // nothing may be added later.
    std::vector<Cast> cast_;
    // Points into cast_; null when the story needs no narrator declaration.
    const Cast* narrator_ = nullptr;
    std::set<std::string> shortNames_;
    // What no script text can hold, gathered over the whole run. A single entry makes Write fail,
    // but the work goes on to the end so that all are reported together.
    std::vector<std::string> problems_;
};

std::string ScriptWriter::ShortName(std::string_view from) {
    // Letters and digits are lowered, bytes of other scripts are kept, blanks and dashes become
    // one underscore, and other punctuation is dropped: "Dr. Mary-Ann" gives "dr_mary_ann". An
    // underscore that came from a blank never starts the result.
    std::string base;
    for (char c : from) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || u >= 0x80 || c == '_') base += static_cast<char>(std::tolower(u));
        else if ((c == ' ' || c == '-') && !base.empty() && base.back() != '_') base += '_';
    }
    while (!base.empty() && base.back() == '_') base.pop_back();
    if (base.empty()) base = "someone";
    std::string name = base;
    // Counts up until the name is neither reserved nor taken, starting at 2: a second "Eli"
    // becomes "eli2" and a third "eli3". The chosen name is recorded at once, so the order of the
    // calls decides who gets the plain one.
    for (int n = 2; IsReservedWord(name) || shortNames_.contains(name); ++n) name = base + std::to_string(n);
    shortNames_.insert(name);
    return name;
}

// Works in three passes: it collects the speakers with the portraits of their lines, makes
// characters of them with the narrator in front, and then walks the stage actions to add whoever
// does not speak and to find the templates.
void ScriptWriter::FindCast() {
    // The speakers: each name with its id, and the portraits its lines show.
    struct Speaker {
        std::string name;
        int32_t id;
        std::map<std::string, std::pair<int, SpriteRef>> portraits;  // by path: lines, the image
    };
    // A list rather than a map, because the order of the first lines becomes the order of the
    // characters, and with it the choice of their short names.
    std::vector<Speaker> speakers;
    // Finds the entry for a name and id or adds one. The reference it returns lasts only until the
    // next speaker is added, so the loop below uses it at once.
    const auto speakerOf = [&](const std::string& name, int32_t id) -> Speaker& {
        for (Speaker& s : speakers)
            if (s.name == name && s.id == id) return s;
        speakers.push_back({name, id, {}});
        return speakers.back();
    };
    for (const auto& scene : story_.scenes)
        for (const auto& a : scene->actions)
            if (const auto* d = dynamic_cast<const TA_Dialogue*>(a.get()); d != nullptr && Writable(d->characterName)) {
                // Lines whose speaker cannot be written are passed over by the condition above;
                // they have no use for a character, as Statement hands them to `do`.
                auto& p = speakerOf(d->characterName, d->langId_characterName).portraits;
                // The declaration is meant to give a portrait that lines can inherit, so only
                // images with default options are candidates. A portrait with a pivot of its own
                // is counted neither as an image nor as none.
                if (d->portrait && detail::HasDefaultOptions(*d->portrait) && Writable(d->portrait->path)) {
                    auto& [lines, image] = p[d->portrait->path];
                    ++lines;
                    image = d->portrait;
                } else if (!d->portrait) {
                    // Lines without a portrait are counted under the empty path, where the image
                    // stays null. "No portrait" can thus win as the usual case.
                    ++p[""].first;
                }
            }
    const auto usual = [](const Speaker& s) {
        // The map is in order of the paths and a later entry needs strictly more lines to win. The
        // empty path sorts first, so two lines without a portrait against two with the same image
        // give no portrait.
        SpriteRef best;
        int most = 0;
        for (const auto& [path, entry] : s.portraits)
            if (entry.first > most) {
                most = entry.first;
                best = entry.second;
            }
        return best;
    };
    // The narrator: the lines without a speaker, when they show a portrait
    // (or have text styles, which the narrator's declaration carries).
    shortNames_.insert("narrator");
    // Each pair of name and id occurs once among the speakers, so at most one narrator is made. It
    // is added before everyone else, and the last line of this method counts on finding it at the
    // front.
    for (const Speaker& s : speakers)
        if (s.name.empty() && s.id == 0)
            if (SpriteRef p = usual(s); p || story_.FindSpeakerStyle("") != nullptr) {
                cast_.push_back({"narrator", "", "", "", 0, p, ""});
            }
    for (const Speaker& s : speakers) {
        if (s.name.empty() || s.id < 0) continue;  // an id a script cannot mark
        Cast c;
        c.speaker = s.name;
        c.stage = s.name;
        if (!SplitColor(s.name, c.color, c.stage)) c.stage = s.name;
        c.nameId = s.id;
        c.portrait = usual(s);
        // Made from the name on stage, so the letters of a colour tag do not get into it.
        c.shortName = ShortName(c.stage);
        cast_.push_back(std::move(c));
    }
    // Who comes on stage: the template each first enters from.
    const auto onStage = [&](const std::string& name, const Handle<GameObject>& fab) {
        // Run for each stage action in story order: it finds the character by its name on stage,
        // adds one if there is none, and notes a template if the action brings one. An unwritable
        // name is left to `do`.
        if (!Writable(name)) return;
        Cast* c = nullptr;
        // The first match takes the template. A speaker that appears with two colours makes two
        // characters with the same stage name, and the earlier one then stands for both on stage.
        for (Cast& k : cast_)
            if (k.stage == name && k.shortName != "narrator") {
                c = &k;
                break;
            }
        if (c == nullptr) {
            if (name.empty()) return;
            Cast k;
            k.stage = k.speaker = name;
            k.shortName = ShortName(name);
            cast_.push_back(std::move(k));
            // Taken after the character is added, because growing the list can move its elements.
            c = &cast_.back();
        }
        // The first template met stays. An entrance from another one is still written exactly,
        // since Statement compares the two and names the template on the line. Exits, poses and
        // animations pass an empty handle and change nothing here.
        if (c->templ.empty() && fab.Get() != nullptr) c->templ = detail::ReferenceName(fab, FieldForm::Template);
    };
    for (const auto& scene : story_.scenes)
        for (const auto& a : scene->actions) {
            if (const auto* e = dynamic_cast<const TA_CharaEnter*>(a.get())) onStage(e->characterName, e->characterFab);
            else if (const auto* x = dynamic_cast<const TA_CharaExit*>(a.get())) onStage(x->characterName, {});
            else if (const auto* p = dynamic_cast<const TA_CharaPose*>(a.get())) onStage(p->characterName, {});
            else if (const auto* m = dynamic_cast<const TA_Animation*>(a.get());
                     m != nullptr && m->opt == TaleonTargetObject::Character)
                onStage(m->targetChara, {});
        }
    // Set last, when the list has stopped growing; a pointer taken earlier could have been left
    // dangling by a later push_back.
    if (!cast_.empty() && cast_[0].shortName == "narrator") narrator_ = &cast_[0];
}

// Builds the part that precedes the scenes: settings, `defaults` lines, styles, characters and
// overlays. Each section with something in it sets itself off with an empty line if text stands
// before it, so a story that uses none of them gives an empty string, and Write relies on that to
// leave out the file.
std::string ScriptWriter::Declarations() {
    std::string out;
    const TaleonDataAsset defaults;
    std::string settings;
    // The two sizes share one line, so both are written even if just one of them differs. The loop
    // below skips them for that reason.
    if (story_.designWidth != defaults.designWidth || story_.designHeight != defaults.designHeight)
        settings += "design " + std::to_string(story_.designWidth) + " x " + std::to_string(story_.designHeight) + "\n";
    // The scenes, overlays and styles have their own sections or files. They are excluded by type
    // at compile time, because DoValue could not be compiled for them.
    ForEachField(TaleonDataAsset::Fields(), [&](const auto& f) {
        using M = std::remove_cvref_t<decltype(story_.*f.member)>;
        if constexpr (!std::is_same_v<M, std::vector<std::unique_ptr<TaleonScene>>> &&
                      !std::is_same_v<M, std::vector<TaleonHotspotsOverlay>> &&
                      !std::is_same_v<M, std::vector<TaleonTextStyle>> &&
                      !std::is_same_v<M, std::vector<TaleonSpeakerStyle>>) {
            if (f.name == "designWidth" || f.name == "designHeight") return;
            if (IsDefault(story_.*f.member, defaults.*f.member)) return;
            // Kebab drops the underscore, so the dash keeps "_fooBar" as "-foo-bar" apart from a
            // setting "fooBar", which is "foo-bar".
            std::string key = (f.name.starts_with('_') ? "-" : "") + Kebab(f.name);
            if (auto value = DoValue(story_.*f.member, f.form)) settings += key + " " + *value + "\n";
            else problems_.push_back("the story setting " + std::string(f.name) + " cannot be written in a script");
        }
    });
    if (!settings.empty()) out += "# The story's settings.\n" + settings;
    if (!defaultsLines_.empty())
        out += std::string(out.empty() ? "" : "\n") + "# The options the stage statements take when their lines give none.\n" +
               defaultsLines_;
    // A colour as a script writes it: "#rrggbb" as it stands, a name as a word.
    const auto colour = [](const std::string& c) {
        // Tested before Word, which would put quotes round anything with a '#' in it. A '#' with
        // no digits, or with other characters after it, is treated as a name and goes to Word.
        const bool hex = c.size() > 1 && c[0] == '#' && c.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        return hex ? c : Word(c);
    };
    if (!story_.styles.empty()) {
        out += std::string(out.empty() ? "" : "\n") + "# The text styles: fonts, sizes, colours, outlines and shadows.\n";
        for (const TaleonTextStyle& st : story_.styles) {
            out += "style " + Word(st.name);
            if (!st.font.empty()) out += " font " + Word(st.font);
            if (st.size != 0) out += " size " + NumberText(st.size);
            if (!st.color.empty()) out += " color " + colour(st.color);
            // A colour alone still brings the width with it: without one the line reads "outline
            // 0" and then the colour, so the first thing after the word is a number in either
            // case. The shadow below does the same with its two offsets.
            if (st.outline != 0 || !st.outlineColor.empty())
                out += " outline " + NumberText(st.outline) + (st.outlineColor.empty() ? "" : " " + colour(st.outlineColor));
            if (st.shadowX != 0 || st.shadowY != 0 || !st.shadowColor.empty())
                out += " shadow " + NumberText(st.shadowX) + " " + NumberText(st.shadowY) +
                       (st.shadowColor.empty() ? "" : " " + colour(st.shadowColor));
            out += "\n";
        }
    }
    // The speakers' styles go with the characters that say their lines.
    for (const TaleonSpeakerStyle& ss : story_.speakerStyles) {
        // A speaker's styles are written on that speaker's character line. If no character has the
        // name there is no place for them, and the write fails instead of dropping them.
        bool spoken = false;
        for (const Cast& c : cast_) spoken = spoken || c.speaker == ss.speaker;
        if (!spoken)
            problems_.push_back("the text styles of the speaker \"" + ss.speaker +
                                "\" cannot be written in a script: no character says a line with that name");
    }
    if (!cast_.empty()) {
        out += std::string(out.empty() ? "" : "\n") + "# The characters: their short names, shown names, portraits and templates.\n";
        // The characters whose lines have text styles first, in the order
        // of the story's speakerStyles (which reading them again gives).
        std::vector<const Cast*> order;
        // Takes the first character with the speaker's name for each style entry and stops there.
        // Others with the same name but another id keep their place in the second loop; the search
        // in `order` prevents a character from being listed twice.
        for (const TaleonSpeakerStyle& ss : story_.speakerStyles)
            for (const Cast& c : cast_)
                if (c.speaker == ss.speaker && std::find(order.begin(), order.end(), &c) == order.end()) {
                    order.push_back(&c);
                    break;
                }
        for (const Cast& c : cast_)
            if (std::find(order.begin(), order.end(), &c) == order.end()) order.push_back(&c);
        // Chooses the form of is_regular_file that does not throw. On an error it returns false,
        // which counts as no such file.
        std::error_code ec;
        for (const Cast* cast : order) {
            const Cast& c = *cast;
            // The shown name is the one without the colour tag, with its string id inside the
            // quotes; the colour follows as a word. A speaker Eli with id 7 could give: character
            // eli "Eli{#7}" color #e8c070.
            out += "character " + c.shortName + " " + Quoted(c.stage, c.nameId);
            if (!c.color.empty()) out += " color " + c.color;
            // The reader finds the portrait and the template by the
            // character's names when its line leaves them out.
            const std::string found = std::string(detail::kPortraitFolder) + c.shortName + ".png";
            // A portrait at the place the reader looks in by itself is left out. The opposite case
            // needs a word as well: if the character has no portrait but a file lies at that
            // place, "portrait none" keeps it from being picked up. The result thus depends on
            // which files are in the folder.
            if (c.portrait && (c.portrait->path != found || !detail::HasDefaultOptions(*c.portrait)))
                out += " portrait " + Word(c.portrait->path);
            else if (!c.portrait && std::filesystem::is_regular_file(folder_ / found, ec))
                out += " portrait none";
            // The template goes unsaid when it is called the same as the character on stage,
            // because the reader then finds it by that name.
            if (!c.templ.empty() && c.templ != c.stage) out += " template " + Word(c.templ);
            if (const TaleonSpeakerStyle* ss = story_.FindSpeakerStyle(c.speaker)) {
                // One word covers a style used for both the name and the text. If they differ,
                // each is written only when it is set.
                if (ss->nameStyle == ss->textStyle) {
                    out += " style " + Word(ss->nameStyle);
                } else {
                    if (!ss->nameStyle.empty()) out += " namestyle " + Word(ss->nameStyle);
                    if (!ss->textStyle.empty()) out += " textstyle " + Word(ss->textStyle);
                }
            }
            out += "\n";
        }
    }
    for (size_t i = 0; i < story_.hotspotOverlays.size(); ++i) {
        const TaleonHotspotsOverlay& o = story_.hotspotOverlays[i];
        if (i == 0) out += std::string(out.empty() ? "" : "\n") + "# The hotspot overlays: the areas a player clicks.\n";
        out += "overlay " + std::to_string(o.ident) + " " + Quoted(o.name) + "\n";
        for (size_t h = 0; h < o.hotspots.size(); ++h) {
            const TaleonHotspot& spot = o.hotspots[h];
            // Hotspots and entries are counted from 1 in the messages, though the loops count from
            // 0.
            const std::string where = "overlay " + std::to_string(o.ident) + ", hotspot " + std::to_string(h + 1);
            std::string line = "  hotspot " + NumberText(spot.position.x) + " " + NumberText(spot.position.y) + " " +
                               NumberText(spot.position.width) + " " + NumberText(spot.position.height);
            if (spot.hoverSprite) {
                if (!detail::HasDefaultOptions(*spot.hoverSprite) || !Writable(spot.hoverSprite->path))
                    problems_.push_back(where + ": a hover image with pixels per unit or a pivot of its own");
                line += " hover " + Word(spot.hoverSprite->path);
            }
            // Sized in advance, so an entry that cannot be written leaves an empty place and a
            // problem, and the rest are still checked. The text with the gap is not handed out, as
            // any problem makes Write fail.
            std::vector<std::string> entries(spot.actions.size());
            for (size_t e = 0; e < spot.actions.size(); ++e)
                if (!Entry(spot.actions[e], false, entries[e]))
                    problems_.push_back(where + ", entry " + std::to_string(e + 1) + ": an entry a script cannot write");
            // A lone jump fits behind the hotspot: hotspot 10 20 30 40 -> .top. A lone entry of
            // another kind, or several, go in a block below a colon, one to a line.
            if (entries.size() == 1 && entries[0].starts_with("->")) {
                out += line + " " + entries[0] + "\n";
            } else if (!entries.empty()) {
                out += line + ":\n";
                for (const auto& e : entries) out += "    " + e + "\n";
            } else {
                out += line + "\n";
            }
        }
    }
    return out;
}

// `-> TARGET` as the reader reads it back into (opt, scene, label).
std::optional<std::string> Target(TaleonGotoOption opt, const std::string& scene, const std::string& label) {
    // A bare word with a dot reads as a scene and its label, so a label "a.b" has to be quoted.
    // Labels that start with '@' are exempt and keep their dots.
    const auto labelWord = [](const std::string& l) {
        return IsPlainWord(l) && (l.starts_with('@') || l.find('.') == std::string::npos) ? l : Quoted(l);
    };
    if (!Writable(scene) || !Writable(label)) return std::nullopt;
    switch (opt) {
        case TaleonGotoOption::Label:
            // A field that the chosen kind does not use must be empty. The text has no place for
            // it, and refusing is the way to keep it: the caller then falls back to `do` or
            // reports a problem.
            if (!scene.empty() || label.empty()) return std::nullopt;
            return "-> " + labelWord(label);
        case TaleonGotoOption::Scene:
            if (scene.empty()) return std::nullopt;
            // The word "scene" is needed here, since a single bare name after the arrow stands for
            // a label.
            if (label.empty()) return "-> scene " + Word(scene);
            // The form with both names joined by a dot has no quotes. The scene may therefore hold
            // neither a blank nor a dot, or the split would fall in the wrong place: a label in
            // "Chapter 2" cannot be written this way, while the scene on its own can.
            if (!IsPlainWord(scene) || scene.starts_with('@') || scene.find('.') != std::string::npos ||
                !IsPlainWord(label))
                return std::nullopt;
            return "-> " + scene + "." + label;
        case TaleonGotoOption::SceneTop:
            if (!scene.empty() || !label.empty()) return std::nullopt;
            return std::string("-> .top");
        case TaleonGotoOption::SceneEnd:
            if (!scene.empty() || !label.empty()) return std::nullopt;
            return std::string("-> .end");
    }
    return std::nullopt;
}

// An expression as the reader takes it back from the rest of a line: one
// that compiles, on one line, without blanks around it, a comment or a
// jump's arrow in it.
bool WritableExpression(std::string_view text) {
    // Unlike other values an expression is not quoted or escaped, so anything that would end it
    // early has to be refused: a '#' could start a comment, a line break ends the line, and an
    // arrow would start the jump of a branch.
    if (text.empty() || text.find_first_of("#\n\r") != std::string_view::npos ||
        text.find("->") != std::string_view::npos)
        return false;
    if (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t') return false;
    // Filled in by the compiler and not looked at; all that counts here is whether the text
    // compiles.
    ExpressionProblem problem;
    return Expression::Compile(text, problem) != nullptr;
}

// `call TARGET`, as `-> TARGET` names a label or a scene.
std::optional<std::string> CallText(TaleonGotoOption opt, const std::string& scene, const std::string& label);

// `set NAME OP VALUE`.
std::optional<std::string> SetText(const std::string& name, TaleonVarOperation op, const std::string& value,
                                   const std::string& value2) {
    if (!Writable(name) || !Writable(value) || !Writable(value2)) return std::nullopt;
    // Random alone has a place for a second value. With any other operation a leftover one would
    // be lost, so the statement is refused.
    if (op != TaleonVarOperation::Random && !value2.empty()) return std::nullopt;
    std::string out = "set " + Word(name) + " ";
    switch (op) {
        case TaleonVarOperation::Set: return out + "= " + Word(value);
        case TaleonVarOperation::Append: return out + ".= " + Word(value);
        case TaleonVarOperation::Add: return out + "+= " + Word(value);
        case TaleonVarOperation::Subtract: return out + "-= " + Word(value);
        case TaleonVarOperation::Multiply: return out + "*= " + Word(value);
        case TaleonVarOperation::Divide: return out + "/= " + Word(value);
        case TaleonVarOperation::Random: return out + "= random " + Word(value) + " " + Word(value2);
        case TaleonVarOperation::Expression:
            // The expression is the rest of the line and goes out unquoted, as in: set total := a
            // + b. The other operations write one word each, quoted if need be.
            if (!WritableExpression(value)) return std::nullopt;
            return out + ":= " + value;
    }
    return std::nullopt;
}

std::optional<std::string> CallText(TaleonGotoOption opt, const std::string& scene, const std::string& label) {
    // Of the four kinds of target a call can name just these two; the top and the end of a scene
    // have no form here.
    if (opt != TaleonGotoOption::Label && opt != TaleonGotoOption::Scene) return std::nullopt;
    // Takes the checks and the quoting from Target and swaps the first three characters, the arrow
    // and its blank, for the word: "-> scene Docks" becomes "call scene Docks".
    auto jump = Target(opt, scene, label);
    if (!jump || !jump->starts_with("-> ")) return std::nullopt;
    return "call " + jump->substr(3);
}

std::optional<std::string> SwitchText(const std::string& name, TaleonSwitchOperation op) {
    if (!Writable(name)) return std::nullopt;
    switch (op) {
        case TaleonSwitchOperation::On: return "switch " + Word(name) + " on";
        case TaleonSwitchOperation::Off: return "switch " + Word(name) + " off";
        case TaleonSwitchOperation::Toggle: return "switch " + Word(name) + " toggle";
    }
    return std::nullopt;
}

bool ScriptWriter::Entry(const TaleonActionOptDef& d, bool, std::string& out) const {
    // An entry holds the options of every kind of action side by side, whichever kind it is. Each
    // case below first makes sure that those its text does not mention are at these defaults,
    // since they would otherwise vanish without notice.
    const TaleonActionOptDef z;
    std::optional<std::string> text;
    switch (d.act) {
        case Action::Goto:
            if (d.varOpt == z.varOpt && d.swOpt == z.swOpt && d.s_opt3.empty()) text = Target(d.goOpt, d.s_opt1, d.s_opt2);
            break;
        case Action::Variable:
            if (d.goOpt == z.goOpt && d.swOpt == z.swOpt) text = SetText(d.s_opt1, d.varOpt, d.s_opt2, d.s_opt3);
            break;
        case Action::Switch:
            if (d.goOpt == z.goOpt && d.varOpt == z.varOpt && d.s_opt2.empty() && d.s_opt3.empty())
                text = SwitchText(d.s_opt1, d.swOpt);
            break;
        case Action::Call:
            if (d.varOpt == z.varOpt && d.swOpt == z.swOpt && d.s_opt3.empty()) text = CallText(d.goOpt, d.s_opt1, d.s_opt2);
            break;
        default: break;
    }
    // `out` is set only on success, so the caller's text stays as it was when the entry is
    // refused.
    if (!text) return false;
    out = *text;
    return true;
}

// ` fade T [EASE]` (or `move`) when the easing is not `defaults`; false
// when its curve has no name.
bool EasingOption(std::string_view word, const zelEasingRef& e, const zelEasing& defaults, std::string& out) {
    // Nothing to write and still a success. `defaults` is what a line without the option gets,
    // which for most stage actions includes the story's `defaults` line.
    if (e->time == defaults.time && e->ease == defaults.ease) return true;
    // Both checks come before anything is added, so a refused easing leaves no half option behind.
    // An infinite or NaN time has no form either.
    const auto ease = EaseWord(e->ease);
    if (!ease || !std::isfinite(e->time)) return false;
    out += " " + std::string(word) + " " + NumberText(e->time);
    // Compared with the curve of a new zelEasing and not with `defaults`. An option that gives
    // just a time therefore means the built-in curve, and a curve other than that is named even if
    // the `defaults` line has the same one.
    if (e->ease != zelEasing{}.ease) out += " " + *ease;
    return true;
}

// How a background fits, as `fit WORD` writes it.
std::string FitWord(zel2DScaleType fit) {
    // These four have shorter words than Kebab would make of their names; any other value gets the
    // word that EnumWord gives it.
    switch (fit) {
        case zel2DScaleType::FitToHeight: return "height";
        case zel2DScaleType::FitToWidth: return "width";
        case zel2DScaleType::FitToBoth: return "both";
        case zel2DScaleType::ScaleAndCrop: return "crop";
        default: return EnumWord(fit);
    }
}

// ` with KIND ...` for the transition of a stage action (nothing for the
// cross-fade); false when the short statement cannot say it exactly (a
// field the kind does not read holds other than its default).
template <class A>
bool TransitionText(const A& a, std::string& out) {
    // The comparison is with a new action of the same type, as no `defaults` line speaks of
    // transitions.
    const A z;
    const bool direction = a.transitionDirection != z.transitionDirection;
    const bool color = a.transitionColor != z.transitionColor;
    const bool mask = a.transitionMask != z.transitionMask;
    const bool soft = a.transitionSoftness != z.transitionSoftness;
    // Iris opens in or out, the other moving kinds go to a side. A direction that does not suit
    // the kind gives nullopt, and the statement is refused.
    const auto way = [&](bool iris) -> std::optional<std::string> {
        switch (a.transitionDirection) {
            case TaleonTransitionDirection::Left: return iris ? std::nullopt : std::optional<std::string>("left");
            case TaleonTransitionDirection::Right: return iris ? std::nullopt : std::optional<std::string>("right");
            case TaleonTransitionDirection::Up: return iris ? std::nullopt : std::optional<std::string>("up");
            case TaleonTransitionDirection::Down: return iris ? std::nullopt : std::optional<std::string>("down");
            case TaleonTransitionDirection::In: return iris ? std::optional<std::string>("in") : std::nullopt;
            case TaleonTransitionDirection::Out: return iris ? std::optional<std::string>("out") : std::nullopt;
        }
        return std::nullopt;
    };
    switch (a.transition) {
        // The cross-fade has no words at all, so any transition field that was changed would be
        // lost; the action then goes to `do`.
        case TaleonTransition::CrossFade: return !direction && !color && !mask && !soft;
        case TaleonTransition::Fade:
            if (direction || mask || soft || !Writable(a.transitionColor) || a.transitionColor.empty()) return false;
            // The word "with" sets this apart from the easing option, which also begins with
            // "fade".
            out += " with fade " + Word(a.transitionColor);
            return true;
        case TaleonTransition::Wipe:
        case TaleonTransition::Slide:
        case TaleonTransition::Push: {
            const auto w = way(false);
            if (!w || color || mask || soft) return false;
            out += std::string(" ") + (a.transition == TaleonTransition::Wipe    ? "wipe"
                                       : a.transition == TaleonTransition::Slide ? "slide"
                                                                                 : "push") +
                   " " + *w;
            return true;
        }
        case TaleonTransition::Iris: {
            const auto w = way(true);
            if (!w || color || mask || soft) return false;
            out += " iris " + *w;
            return true;
        }
        case TaleonTransition::Pixellate:
            if (direction || color || mask || soft) return false;
            out += " pixellate";
            return true;
        case TaleonTransition::Dissolve:
            // The range is written as a negated test so that NaN fails as well, since comparisons
            // with it are false. A mask is required, and it must have default options because just
            // its path is written.
            if (direction || color || !a.transitionMask || !detail::HasDefaultOptions(*a.transitionMask) ||
                !Writable(a.transitionMask->path) || !(a.transitionSoftness >= 0 && a.transitionSoftness <= 1))
                return false;
            out += " dissolve " + Word(a.transitionMask->path);
            if (soft) out += " soft " + NumberText(a.transitionSoftness);
            return true;
    }
    return false;
}

// Whether a stage action has the plain cross-fade, every transition field
// at its default.
template <class A>
bool NoTransition(const A& a) {
    // The words are empty on success for the cross-fade alone; each other kind adds some.
    std::string words;
    return TransitionText(a, words) && words.empty();
}

// An image path with its ` ppu N` and ` pivot X Y`; `none` for no image.
bool SpriteText(const SpriteRef& s, std::string& out, const std::function<std::string(const std::string&)>& word) {
    if (!s) {
        out += " none";
        return true;
    }
    if (!Writable(s->path)) return false;
    out += " " + word(s->path);
    // Each option is left out at its default, but the pivot is one option: if either number
    // differs both are written, as the reader needs two.
    const SpriteOptions d;
    if (s->pixelsPerUnit != d.pixelsPerUnit) out += " ppu " + NumberText(s->pixelsPerUnit);
    if (s->pivot.x != d.pivot.x || s->pivot.y != d.pivot.y)
        out += " pivot " + NumberText(s->pivot.x) + " " + NumberText(s->pivot.y);
    return true;
}

// No image counts as plain. Dialogue portraits are tested with this because their line in the
// block holds a path and nothing more.
bool PlainSprite(const SpriteRef& s) { return !s || (detail::HasDefaultOptions(*s) && Writable(s->path)); }

std::string ObjectText(const Handle<GameObject>& o) { return Word(detail::ReferenceName(o, FieldForm::Object)); }

// Whether a number may follow `at` (the reader takes a word that starts
// with a digit, '-' or '.' as a point).
bool PointNumber(float v) {
    // Goes by the first character of the number as it will be written. Just the first coordinate
    // needs this test: it tells the reader that a point follows instead of a place name, and the
    // second comes after it in any case.
    if (!std::isfinite(v)) return false;
    const std::string t = NumberText(v);
    return std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '.';
}

// A branch's conditions, joined as the reader joins them.
std::optional<std::string> Conditions(const std::vector<TaleonConditionDef>& conditions) {
    static const std::pair<TaleonVarCondition, std::string_view> kOps[] = {
        {TaleonVarCondition::EqualTo, "=="},          {TaleonVarCondition::NotEqualTo, "!="},
        {TaleonVarCondition::SmallerThan, "<"},       {TaleonVarCondition::BiggerThan, ">"},
        {TaleonVarCondition::SmallerThanOrEqual, "<="}, {TaleonVarCondition::BiggerThanOrEqual, ">="}};
    if (conditions.empty()) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const TaleonConditionDef& c = conditions[i];
        // The first condition has nothing before it to be joined to, so its combine value would be
        // lost unless it is the default.
        if (i == 0 && c.combine != TaleonConditionCombine::And) return std::nullopt;
        if (i > 0) {
            if (c.combine == TaleonConditionCombine::And) out += " and ";
            else if (c.combine == TaleonConditionCombine::Or) out += " or ";
            else return std::nullopt;
        }
        if (!Writable(c.opt1) || !Writable(c.opt2)) return std::nullopt;
        // Here a name is followed by an operator, so a name with one of these characters in it,
        // like "a<b", is quoted even though it is a plain word elsewhere.
        const std::string name =
            IsPlainWord(c.opt1) && c.opt1.find_first_of("=<>!") == std::string::npos ? c.opt1 : Quoted(c.opt1);
        if (c.chectType == TaleonConditionCheck::Variable) {
            if (c.swOpt != TaleonSwitchCondition::IsOn) return std::nullopt;
            const std::string_view* op = nullptr;
            for (const auto& [v, word] : kOps)
                if (v == c.varOpt) op = &word;
            if (op == nullptr) return std::nullopt;
            out += name + " " + std::string(*op) + " " + Word(c.opt2);
        } else if (c.chectType == TaleonConditionCheck::Expression) {
            // Alone: joined to others it would not read back as one.
            if (conditions.size() != 1 || c.varOpt != TaleonVarCondition::EqualTo || !c.opt2.empty() ||
                c.swOpt != TaleonSwitchCondition::IsOn || !WritableExpression(c.opt1) ||
                !detail::ReadsAsConditionExpression(c.opt1))
                return std::nullopt;
            out += c.opt1;
        } else if (c.chectType == TaleonConditionCheck::Switch) {
            // A switch is written as its bare name, with "not " before it when it should be off.
            // Together with a variable this gives, for example: gold >= 5 and not met_eli. The
            // fields for comparing variables must be untouched.
            if (c.varOpt != TaleonVarCondition::EqualTo || !c.opt2.empty()) return std::nullopt;
            if (c.swOpt == TaleonSwitchCondition::IsOff) out += "not ";
            else if (c.swOpt != TaleonSwitchCondition::IsOn) return std::nullopt;
            out += name;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Counts the options of all stage statements, then for each option worth it does two things that
// must go together: it adds the words to a `defaults` line and sets the same value in the matching
// member action. Statement later compares with that action and leaves out what is equal.
void ScriptWriter::FindDefaults() {
    Tally<int32_t> at, from, order, to, fit;
    Tally<EasingKey> enterMove, enterFade, exitMove, exitFade, poseFade, backgroundFade, musicFade, imageFade;
    Tally<bool> enterWait, exitWait, poseWait, backgroundWait, musicLoop, imageWait;
    const TA_CharaEnter z;
    for (const auto& scene : story_.scenes)
        for (const auto& a : scene->actions) {
            if (const auto* e = dynamic_cast<const TA_CharaEnter*>(a.get())) {
                // A custom place is a point, which the `defaults` line does not give. Entrances
                // with a named place but a leftover point are not counted either, since Statement
                // refuses them and they would not gain from the default.
                if (e->sceneLocation != TaleonSceneLocation::Custom && !EnumName(e->sceneLocation).empty() &&
                    ValueKey(e->customLocation) == ValueKey(z.customLocation))
                    at.Add(static_cast<int32_t>(e->sceneLocation));
                if (!EnumName(e->enterFrom).empty()) from.Add(static_cast<int32_t>(e->enterFrom));
                if (e->sortOrder != TaleonSceneSortOrder::Custom && !EnumName(e->sortOrder).empty() && e->customSortOrder == 0)
                    order.Add(static_cast<int32_t>(e->sortOrder));
                AddEasing(enterMove, e->moveEasing);
                AddEasing(enterFade, e->fadeEasing);
                enterWait.Add(e->waitComplete);
            } else if (const auto* x = dynamic_cast<const TA_CharaExit*>(a.get())) {
                if (!EnumName(x->exitTo).empty()) to.Add(static_cast<int32_t>(x->exitTo));
                AddEasing(exitMove, x->moveEasing);
                AddEasing(exitFade, x->fadeEasing);
                exitWait.Add(x->waitComplete);
            } else if (const auto* p = dynamic_cast<const TA_CharaPose*>(a.get())) {
                AddEasing(poseFade, p->fadeEasing);
                poseWait.Add(p->waitComplete);
            } else if (const auto* b = dynamic_cast<const TA_ChangeBackground*>(a.get())) {
                if (!EnumName(b->scaleType).empty()) fit.Add(static_cast<int32_t>(b->scaleType));
                AddEasing(backgroundFade, b->fadeEasing);
                backgroundWait.Add(b->waitComplete);
            } else if (const auto* m = dynamic_cast<const TA_StartMusic*>(a.get())) {
                AddEasing(musicFade, m->fadeEasing);
                musicLoop.Add(m->loop);
            } else if (const auto* i = dynamic_cast<const TA_SetImage*>(a.get())) {
                AddEasing(imageFade, i->fadeEasing);
                imageWait.Add(i->waitComplete);
            }
        }
    // The option is written before `into` is replaced, because EasingOption leaves out what equals
    // its defaults. A new easing object takes the place of the old one, so whatever else holds the
    // old one is not changed.
    const auto easing = [](const Tally<EasingKey>& t, zelEasingRef& into, std::string_view word, std::string& line) {
        if (auto k = t.Usual(KeyOf(into))) {
            auto e = std::make_shared<zelEasing>();
            e->time = k->first;
            e->ease = k->second;
            EasingOption(word, e, *into, line);
            into = std::move(e);
        }
    };
    // Both words are needed, since the usual value may be either one; which of them is written
    // depends on the built-in default it departs from.
    const auto flag = [](const Tally<bool>& t, bool& into, std::string_view yes, std::string_view no, std::string& line) {
        if (auto v = t.Usual(into)) {
            into = *v;
            line += " " + std::string(*v ? yes : no);
        }
    };
    // Counts are kept as integers so that one tally type serves every enum. Returns whether the
    // value was changed, and the caller then writes the word that fits it.
    const auto member = [](const Tally<int32_t>& t, auto& into) {
        auto v = t.Usual(static_cast<int32_t>(into));
        if (v) into = static_cast<std::remove_reference_t<decltype(into)>>(*v);
        return v.has_value();
    };
    const auto add = [&](std::string_view statement, const std::string& options) {
        if (!options.empty()) defaultsLines_ += "defaults " + std::string(statement) + options + "\n";
    };
    // Holds the options of one statement at a time and is emptied between them. The result is a
    // line such as: defaults enter at left fade 0.5 nowait. A statement with no usual options gets
    // no line.
    std::string l;
    if (member(at, enter_.sceneLocation)) l += " at " + EnumWord(enter_.sceneLocation);
    if (member(from, enter_.enterFrom)) l += " from " + EnumWord(enter_.enterFrom);
    if (member(order, enter_.sortOrder)) l += enter_.sortOrder == TaleonSceneSortOrder::Back ? " back" : " front";
    easing(enterMove, enter_.moveEasing, "move", l);
    easing(enterFade, enter_.fadeEasing, "fade", l);
    flag(enterWait, enter_.waitComplete, "wait", "nowait", l);
    add("enter", l);
    l.clear();
    if (member(to, exit_.exitTo)) l += " to " + EnumWord(exit_.exitTo);
    easing(exitMove, exit_.moveEasing, "move", l);
    easing(exitFade, exit_.fadeEasing, "fade", l);
    flag(exitWait, exit_.waitComplete, "wait", "nowait", l);
    add("exit", l);
    l.clear();
    easing(poseFade, pose_.fadeEasing, "fade", l);
    flag(poseWait, pose_.waitComplete, "wait", "nowait", l);
    add("pose", l);
    l.clear();
    if (member(fit, background_.scaleType)) l += " fit " + FitWord(background_.scaleType);
    easing(backgroundFade, background_.fadeEasing, "fade", l);
    flag(backgroundWait, background_.waitComplete, "wait", "nowait", l);
    add("background", l);
    l.clear();
    easing(musicFade, music_.fadeEasing, "fade", l);
    flag(musicLoop, music_.loop, "loop", "once", l);
    add("music", l);
    l.clear();
    easing(imageFade, image_.fadeEasing, "fade", l);
    flag(imageWait, image_.waitComplete, "wait", "nowait", l);
    add("image", l);
}

std::string ScriptWriter::AssetWord(const std::string& path, detail::ScriptAssetKind kind) const {
    const std::string_view folder = kind == detail::ScriptAssetKind::Image ? "images/" : "audio/";
    if (path.starts_with(folder)) {
        // Takes off the folder and the extension but keeps folders in between:
        // "images/town/square.png" is tried as "town/square". The bare name is used only if
        // looking it up gives this same path again. If it finds another file, or none, the whole
        // path is written.
        const std::filesystem::path rest(path.substr(folder.size()));
        const std::string stem = (rest.parent_path() / rest.stem()).generic_string();
        if (rest.has_extension() && detail::IsBareAssetName(stem) && IsPlainWord(stem) &&
            detail::FoundAsset(folder_, stem, kind) == path)
            return stem;
    }
    return Word(path);
}

bool ScriptWriter::TransformStatement(const TA_Transform& a, std::string& s) const {
    std::string target;
    // The target that is not in use must be empty in both cases, as the line names just one.
    if (a.opt == TaleonTargetObject::Character && a.targetObj.Get() == nullptr) {
        if (!Writable(a.targetChara)) return false;
        target = Who(a.targetChara);
    } else if (a.opt == TaleonTargetObject::Object && a.targetObj.Get() != nullptr && a.targetChara.empty()) {
        // A bare path that the reader would not take for a character.
        target = ObjectText(a.targetObj);
        // The reader tells an object from a character by the word alone. An object whose path
        // needs quotes, or is the same as a character's short name, would be taken for the wrong
        // thing and is left to `do`.
        if (target.starts_with('"') || target == "character") return false;
        for (const Cast& c : cast_)
            if (c.shortName == target) return false;
    } else {
        return false;
    }
    // The steps as the reader joins them back: words one space apart, none
    // of the statement's options, readable as steps.
    if (a.steps.empty() || a.steps.front() == ' ' || a.steps.back() == ' ' || a.steps.find("  ") != std::string::npos)
        return false;
    for (const char c : a.steps)
        if (c == '"' || c == '\\' || c == '#' || c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // Looks at the steps word by word. "wait" and "repeat" are options that follow the steps, so
    // inside them they would cut the list short; an arrow or a closing colon would be read as a
    // jump or a block.
    for (std::string_view rest = a.steps; !rest.empty();) {
        const size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        if (word == "wait" || word == "repeat" || word.starts_with("->") || word.ends_with(':')) return false;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    std::string problem;
    size_t at = 0;
    // The last test is the parser itself. Its message and position are not used, as a failure here
    // just means that the action goes to `do`.
    if (!ParseTransformSteps(a.steps, problem, at)) return false;
    if (a.repeat < 0) return false;
    // A single step that starts with "to" gets the shorter word; several steps joined by "then"
    // need "transform".
    const bool move = a.steps.starts_with("to ") && a.steps.find(" then ") == std::string::npos;
    s = (move ? "move " : "transform ") + target + " " + a.steps;
    // A count of 0 is written as "repeat" with no number, 1 is the usual case and says nothing,
    // and 3 gives "repeat 3".
    if (a.repeat == 0) s += " repeat";
    else if (a.repeat != 1) s += " repeat " + std::to_string(a.repeat);
    if (a.waitComplete) s += " wait";
    return true;
}

bool ScriptWriter::Statement(const TaleonAction& a, const TaleonAction* next, const std::string& indent,
                             std::string& out, bool& tookNext) {
    // Tries the action's type against each statement in turn. `out` is touched only on success, so
    // Scene can write the `do` form into the same text after a refusal. A refusal is not an error:
    // it means that the short form would lose something.
    tookNext = false;
    if (!HasDefaultBase(a)) return false;
    const auto imageWord = [this](const std::string& path) { return AssetWord(path, detail::ScriptAssetKind::Image); };
    std::string s;
    std::string block;  // lines under it, each with its end
    const std::string sub = indent + "  ";
    // Gathers failures of the option helpers, which may come after part of the line is built. It
    // is tested once after all the cases, and a half-built line is then thrown away.
    bool ok = true;
    if (const auto* d = dynamic_cast<const TA_Dialogue*>(&a)) {
        const TA_Dialogue z;
        if (!Writable(d->text) || !Writable(d->characterName) || !PlainSprite(d->portrait) || d->langId_text < 0)
            return false;
        if (d->clip && !Writable(d->clip->path)) return false;
        SpriteRef usual;
        if (d->characterName.empty()) {
            // With a narrator declared, a line without a speaker is just the quoted text and takes
            // over the narrator's portrait.
            if (narrator_ != nullptr && d->langId_characterName == narrator_->nameId) {
                s = Quoted(d->text, d->langId_text);
                usual = narrator_->portrait;
            } else if (d->langId_characterName == 0) {
                s = narrator_ == nullptr ? Quoted(d->text, d->langId_text) : "\"\": " + LineText(d->text, d->langId_text);
            } else {
                return false;
            }
        } else {
            const Cast* c = nullptr;
            // Name and id must both match, so that the short name brings back the same two values.
            // The narrator has its own form above.
            for (const Cast& k : cast_)
                if (&k != narrator_ && k.speaker == d->characterName && k.nameId == d->langId_characterName) {
                    c = &k;
                    break;
                }
            if (c != nullptr) {
                s = c->shortName + ": " + LineText(d->text, d->langId_text);
                usual = c->portrait;
            } else if (d->langId_characterName == 0) {
                // A speaker that is not in the cast is written by name in quotes. This form gives
                // no id for the name, so with one the line goes to `do`.
                s = Quoted(d->characterName) + ": " + LineText(d->text, d->langId_text);
            } else {
                return false;
            }
        }
        if (d->clip) block += sub + "voice " + AssetWord(d->clip->path, detail::ScriptAssetKind::Clip) + "\n";
        if (d->balance != z.balance) block += sub + "balance " + NumberText(d->balance) + "\n";
        // Compared with what the line would inherit. If the character usually shows a portrait and
        // this line has none, "portrait none" has to be said.
        if (ValueKey(d->portrait) != ValueKey(usual))
            block += sub + "portrait " + (d->portrait ? Word(d->portrait->path) : std::string("none")) + "\n";
    } else if (const auto* v = dynamic_cast<const TA_Variable*>(&a)) {
        auto t = SetText(v->varName, v->opt, v->value, v->value2);
        if (!t) return false;
        s = *t;
    } else if (const auto* w = dynamic_cast<const TA_Switch*>(&a)) {
        auto t = SwitchText(w->varName, w->opt);
        if (!t) return false;
        s = *t;
    } else if (const auto* l = dynamic_cast<const TA_Label*>(&a)) {
        if (!Writable(l->labelName) || l->labelName.find('.') != std::string::npos) return false;
        s = "label " + Word(l->labelName);
    } else if (const auto* g = dynamic_cast<const TA_Goto*>(&a)) {
        auto t = Target(g->gotoOpt, g->sceneName, g->labelName);
        // This flag has no word of its own; reading the jump sets it for a scene with a label. An
        // action where it disagrees with the target cannot be said as a jump.
        if (!t || g->gotoSceneLabel != (g->gotoOpt == TaleonGotoOption::Scene && !g->labelName.empty())) return false;
        s = *t;
    } else if (const auto* call = dynamic_cast<const TA_Call*>(&a)) {
        auto t = call->sceneName.empty() ? CallText(TaleonGotoOption::Label, {}, call->labelName)
                                         : CallText(TaleonGotoOption::Scene, call->sceneName, call->labelName);
        if (!t) return false;
        s = *t;
    } else if (dynamic_cast<const TA_Return*>(&a) != nullptr) {
        s = "return";
    } else if (const auto* b = dynamic_cast<const TA_Branch*>(&a)) {
        if (b->branches.empty()) return false;
        for (size_t i = 0; i < b->branches.size(); ++i) {
            const TaleonBranchDef& br = b->branches[i];
            auto cond = Conditions(br.conditions);
            auto target = Target(br.goOpt, br.sceneName, br.labelName);
            if (!cond || !target) return false;
            // The first line gets its indent at the end of this method, so the later ones bring
            // their own. The last has no line break, because that is added there too.
            s += (i == 0 ? "if " : indent + "elif ") + *cond + " " + *target + (i + 1 < b->branches.size() ? "\n" : "");
        }
    } else if (const auto* c = dynamic_cast<const TA_Buttons*>(&a)) {
        const TA_Buttons z;
        // A choice statement has its buttons in its block: one of none is
        // a warning there, so it goes as `do`.
        if (c->buttons.empty()) return false;
        s = "choice";
        if (!c->caption.empty()) {
            if (!Writable(c->caption) || c->langId_caption < 0) return false;
            s += " " + Quoted(c->caption, c->langId_caption);
        } else if (c->langId_caption != z.langId_caption) {
            // Without a caption there is no string to carry the id, so a leftover id refuses the
            // statement.
            return false;
        }
        if (c->timeoutTime != z.timeoutTime) {
            if (!std::isfinite(c->timeoutTime)) return false;
            s += " timeout " + NumberText(c->timeoutTime);
        }
        if (c->timeoutOpt != z.timeoutOpt) {
            // Options are counted from 0 in the action and from 1 in the script, so option 0 is
            // written as "default 1". The largest integer is refused because adding 1 to it would
            // overflow.
            if (c->timeoutOpt < 0 || c->timeoutOpt == INT32_MAX) return false;
            s += " default " + std::to_string(c->timeoutOpt + 1);
        }
        for (const TaleonButtonDef& button : c->buttons) {
            if (!Writable(button.text) || button.langId_text < 0) return false;
            std::vector<std::string> entries(button.actions.size());
            for (size_t e = 0; e < button.actions.size(); ++e)
                if (!Entry(button.actions[e], true, entries[e])) return false;
            std::string line = sub + Quoted(button.text, button.langId_text);
            // Same layout as for hotspots: a lone jump stands behind the button's text, anything
            // else goes in a block one step deeper.
            if (entries.size() == 1 && entries[0].starts_with("->")) {
                block += line + " " + entries[0] + "\n";
            } else if (!entries.empty()) {
                block += line + ":\n";
                for (const auto& e : entries) block += sub + "  " + e + "\n";
            } else {
                block += line + "\n";
            }
        }
    } else if (const auto* n = dynamic_cast<const TA_Nvl*>(&a)) {
        switch (n->opt) {
            case NvlOption::On: s = "nvl on"; break;
            case NvlOption::Off: s = "nvl off"; break;
            case NvlOption::Clear: s = "nvl clear"; break;
            default: return false;
        }
    } else if (const auto* t = dynamic_cast<const TA_Wait*>(&a)) {
        const TA_Wait z;
        switch (t->opt) {
            case WaitOption::Seconds:
                if (!std::isfinite(t->waitTime)) return false;
                s = "wait " + NumberText(t->waitTime);
                break;
            case WaitOption::MouseClick: s = "wait click"; break;
            case WaitOption::AnyButton: s = "wait key"; break;
            case WaitOption::Forever: s = "wait forever"; break;
            default: return false;
        }
        // The other ways of waiting have no number on their line, so a changed time would be lost.
        if (t->opt != WaitOption::Seconds && t->waitTime != z.waitTime) return false;
    } else if (const auto* bg = dynamic_cast<const TA_ChangeBackground*>(&a)) {
        // The comparison is with the story's usual options, not the built-in ones. If "nowait" is
        // usual, an action that does wait has to say "wait", although that may be the built-in
        // default; the same goes for the other stage statements below.
        const TA_ChangeBackground& z = background_;
        s = "background";
        ok = SpriteText(bg->image, s, imageWord);
        if (bg->scaleType != z.scaleType) {
            if (EnumName(bg->scaleType).empty()) return false;
            s += " fit " + FitWord(bg->scaleType);
        }
        ok = ok && EasingOption("fade", bg->fadeEasing, *z.fadeEasing, s) && TransitionText(*bg, s);
        if (bg->waitComplete != z.waitComplete) s += bg->waitComplete ? " wait" : " nowait";
    } else if (const auto* e = dynamic_cast<const TA_CharaEnter*>(&a)) {
        const TA_CharaEnter& z = enter_;
        const Cast* k = OnStage(e->characterName);
        if (!Writable(e->characterName) || !Writable(e->poseName) || e->characterFab.Get() == nullptr) return false;
        if (e->_poseNames || e->_poseIdx != z._poseIdx) return false;
        s = "enter " + Who(e->characterName) + " " + (e->poseName.empty() ? "\"\"" : Word(e->poseName));
        const std::string fab = detail::ReferenceName(e->characterFab, FieldForm::Template);
        // The declaration already names the template the character first entered from; it is
        // repeated on the line just for an undeclared character or a different template.
        if (k == nullptr || k->templ != fab) s += " template " + Word(fab);
        // The defaults never place at a point, so a place other than theirs is written.
        if (e->sceneLocation != z.sceneLocation) switch (e->sceneLocation) {
            case TaleonSceneLocation::Middle: s += " at middle"; break;
            case TaleonSceneLocation::Left: s += " at left"; break;
            case TaleonSceneLocation::Right: s += " at right"; break;
            case TaleonSceneLocation::Custom:
                if (!e->customLocation.isUsed || !PointNumber(e->customLocation.value.x) ||
                    !std::isfinite(e->customLocation.value.y))
                    return false;
                s += " at " + NumberText(e->customLocation.value.x) + " " + NumberText(e->customLocation.value.y);
                break;
            default: return false;
        }
        // A point left in an entrance with a named place would not be written, so it has to be at
        // its default. The custom order number below is treated alike.
        if (e->sceneLocation != TaleonSceneLocation::Custom && ValueKey(e->customLocation) != ValueKey(z.customLocation))
            return false;
        if (e->enterFrom != z.enterFrom) s += " from " + EnumWord(e->enterFrom);
        if (e->sortOrder != z.sortOrder || e->customSortOrder != z.customSortOrder) switch (e->sortOrder) {
            case TaleonSceneSortOrder::Front: s += " front"; break;
            case TaleonSceneSortOrder::Back: s += " back"; break;
            case TaleonSceneSortOrder::Custom: s += " order " + std::to_string(e->customSortOrder); break;
            default: return false;
        }
        if (e->sortOrder != TaleonSceneSortOrder::Custom && e->customSortOrder != 0) return false;
        ok = EasingOption("move", e->moveEasing, *z.moveEasing, s) && EasingOption("fade", e->fadeEasing, *z.fadeEasing, s) &&
             TransitionText(*e, s);
        if (e->mirror) s += " mirror";
        if (e->offset.isUsed) {
            if (!std::isfinite(e->offset.value.x) || !std::isfinite(e->offset.value.y)) return false;
            s += " offset " + NumberText(e->offset.value.x) + " " + NumberText(e->offset.value.y);
        } else if (ValueKey(e->offset) != ValueKey(z.offset)) {
            return false;
        }
        if (e->waitComplete != z.waitComplete) s += e->waitComplete ? " wait" : " nowait";
    } else if (const auto* x = dynamic_cast<const TA_CharaExit*>(&a)) {
        const TA_CharaExit& z = exit_;
        if (!Writable(x->characterName)) return false;
        s = "exit " + Who(x->characterName);
        if (x->exitTo != z.exitTo) s += " to " + EnumWord(x->exitTo);
        ok = EasingOption("move", x->moveEasing, *z.moveEasing, s) && EasingOption("fade", x->fadeEasing, *z.fadeEasing, s) &&
             TransitionText(*x, s);
        if (x->waitComplete != z.waitComplete) s += x->waitComplete ? " wait" : " nowait";
    } else if (const auto* p = dynamic_cast<const TA_CharaPose*>(&a)) {
        const TA_CharaPose& z = pose_;
        if (!Writable(p->characterName) || !Writable(p->poseName) || p->_poseNames || p->_poseIdx != z._poseIdx ||
            p->_characterFab.Get() != nullptr)
            return false;
        // A plain pose of the speaker of the next line goes on that line.
        const auto* line = dynamic_cast<const TA_Dialogue*>(next);
        // A pose followed by a line of the same character can be merged: pose happy and then
        // "Hello" become: eli happy: Hello. The pose has to be the usual kind in every respect, as
        // the merged form has room for its name alone, and the name is limited to characters that
        // need no quotes.
        const Cast* k = OnStage(p->characterName);
        std::string lineText;
        bool lineTookNext = false;
        // One statement pins one id, the line's: a pose with an id of its own is a statement of its own.
        if (line != nullptr && k != nullptr && p->id == 0 && k->speaker == line->characterName &&
            k->nameId == line->langId_characterName &&
            p->fadeEasing->time == z.fadeEasing->time && p->fadeEasing->ease == z.fadeEasing->ease &&
            p->waitComplete == z.waitComplete && !p->poseName.empty() && NoTransition(*p) &&
            p->poseName.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                std::string::npos &&
            Statement(*line, nullptr, indent, lineText, lineTookNext) && lineText.starts_with(indent + k->shortName + ": ")) {
            // The line was written into its own text first. Cutting off the indent and the short
            // name leaves ": Hello" with its block, and the pose goes in between. `tookNext` tells
            // Scene that the next action is done.
            out += indent + k->shortName + " " + p->poseName + lineText.substr(indent.size() + k->shortName.size());
            tookNext = true;
            return true;
        }
        s = "pose " + Who(p->characterName) + " " + Word(p->poseName);
        ok = EasingOption("fade", p->fadeEasing, *z.fadeEasing, s) && TransitionText(*p, s);
        if (p->waitComplete != z.waitComplete) s += p->waitComplete ? " wait" : " nowait";
    } else if (const auto* m = dynamic_cast<const TA_StartMusic*>(&a)) {
        const TA_StartMusic& z = music_;
        if (m->clip && !Writable(m->clip->path)) return false;
        s = "music " + (m->clip ? AssetWord(m->clip->path, detail::ScriptAssetKind::Clip) : std::string("none"));
        ok = EasingOption("fade", m->fadeEasing, *z.fadeEasing, s);
        if (m->loop != z.loop) s += m->loop ? " loop" : " once";
    } else if (const auto* sm = dynamic_cast<const TA_StopMusic*>(&a)) {
        // A new action and not a usual one, because FindDefaults gives this statement no
        // `defaults` line.
        const TA_StopMusic z;
        s = "stop music";
        ok = EasingOption("fade", sm->fadeEasing, *z.fadeEasing, s);
    } else if (const auto* ps = dynamic_cast<const TA_PlaySound*>(&a)) {
        if ((ps->clip && !Writable(ps->clip->path)) || !Writable(ps->soundName) || !std::isfinite(ps->balance)) return false;
        const std::string clip = ps->clip ? AssetWord(ps->clip->path, detail::ScriptAssetKind::Clip) : "none";
        s = "sound " + clip;
        // A clip by its bare name names the sound so (the reader's rule).
        const bool named = ps->clip && clip != Word(ps->clip->path);
        // A clip "door" written by its bare name is also called "door", so "as" is needed just for
        // another name, and that includes an empty one. A clip written by its path leaves the
        // sound without a name, so any name has to be said.
        if (named ? ps->soundName != clip : !ps->soundName.empty()) s += " as " + Word(ps->soundName);
        if (ps->loop) s += " loop";
        if (ps->balance != 0) s += " balance " + NumberText(ps->balance);
    } else if (const auto* ss = dynamic_cast<const TA_StopSound*>(&a)) {
        if (!Writable(ss->soundName)) return false;
        s = "stop sound " + Word(ss->soundName);
    } else if (const auto* im = dynamic_cast<const TA_SetImage*>(&a)) {
        const TA_SetImage& z = image_;
        if (im->target.Get() == nullptr) return false;
        s = "image " + ObjectText(im->target);
        ok = SpriteText(im->sp, s, imageWord) && EasingOption("fade", im->fadeEasing, *z.fadeEasing, s);
        if (im->waitComplete != z.waitComplete) s += im->waitComplete ? " wait" : " nowait";
    } else if (const auto* ut = dynamic_cast<const TA_UIText*>(&a)) {
        if (ut->target.Get() == nullptr || !Writable(ut->text)) return false;
        s = "text " + ObjectText(ut->target) + " " + Quoted(ut->text);
    } else if (const auto* up = dynamic_cast<const TA_UIPanel*>(&a)) {
        if (!Writable(up->panelName)) return false;
        if (up->viewOpt == TaleonViewOption::Show) s = "show panel ";
        else if (up->viewOpt == TaleonViewOption::Hide) s = "hide panel ";
        else return false;
        s += Word(up->panelName);
        if (!up->additive) s += " alone";
    } else if (const auto* go = dynamic_cast<const TA_GameObject*>(&a)) {
        if (go->target.Get() == nullptr) return false;
        if (go->opt == TaleonEnableOption::Enable) s = "enable ";
        else if (go->opt == TaleonEnableOption::Disable) s = "disable ";
        else return false;
        s += ObjectText(go->target);
    } else if (const auto* an = dynamic_cast<const TA_Animation*>(&a)) {
        if (!Writable(an->aniName) || !Writable(an->targetChara)) return false;
        if (an->opt == TaleonTargetObject::Object && an->targetObj.Get() != nullptr && an->targetChara.empty())
            s = "animate " + ObjectText(an->targetObj);
        else if (an->opt == TaleonTargetObject::Character && an->targetObj.Get() == nullptr)
            s = "animate character " + Who(an->targetChara);
        else
            return false;
        s += " " + Word(an->aniName);
    } else if (const auto* tf = dynamic_cast<const TA_Transform*>(&a)) {
        ok = TransformStatement(*tf, s);
    } else if (const auto* mv = dynamic_cast<const TA_MoveObj*>(&a)) {
        if (mv->targetObj.Get() == nullptr || mv->targetTr.Get() == nullptr || !std::isfinite(mv->speed)) return false;
        s = "move " + ObjectText(mv->targetObj) + " to " + ObjectText(mv->targetTr);
        if (mv->speed != TA_MoveObj{}.speed) s += " in " + NumberText(mv->speed);
    } else if (const auto* h = dynamic_cast<const TA_Hotspots*>(&a)) {
        const TA_Hotspots z;
        // The cached values have no words in the statement, so an action that carries some goes to
        // `do`.
        if (h->_cachedIdx != z._cachedIdx || h->_cachedName != z._cachedName) return false;
        if (h->opt == TaleonEnableOption::Enable) {
            s = "hotspots " + std::to_string(h->overlayIdent);
        } else if (h->opt == TaleonEnableOption::Disable) {
            // Overlay 0 is written as "hotspots off" with no number, others with their number, as
            // in "hotspots off 3".
            if (h->overlayIdent < 0) return false;
            s = "hotspots off";
            if (h->overlayIdent != 0) s += " " + std::to_string(h->overlayIdent);
        } else {
            return false;
        }
        if (!h->wait) s += " nowait";
        if (!h->autoDisable) s += " keep";
        if (h->refScale != z.refScale) s += " scale " + EnumWord(h->refScale);
    } else if (const auto* sc = dynamic_cast<const TA_Script*>(&a)) {
        if (!Writable(sc->functionName)) return false;
        s = "run " + Word(sc->functionName);
    } else if (const auto* lg = dynamic_cast<const TA_Console*>(&a)) {
        if (!Writable(lg->message) || !Writable(lg->varName)) return false;
        s = "log " + Quoted(lg->message);
        if (lg->opt == ConsoleVarOpt::Variable) s += " var " + Word(lg->varName);
        else if (lg->opt == ConsoleVarOpt::Switch) s += " switch " + Word(lg->varName);
        else if (lg->opt != ConsoleVarOpt::None || !lg->varName.empty()) return false;
    } else {
        return false;
    }
    if (!ok) return false;
    // The lines of the block already have their indents and line breaks. The pinned id belongs to
    // the statement and so goes in before the block.
    out += indent + WithPinnedId(std::move(s), a.id) + "\n" + block;
    return true;
}

std::string ScriptWriter::Do(const TaleonAction& a, const std::string& indent, const std::string& where) {
    std::string out;
    std::vector<std::string> problems;
    // Runs through the known action types and writes the one whose name matches that of the
    // action. The cast relies on that match: the name stands for the exact type, whose field lists
    // DoRecord then uses.
    ActionTypes::ForEach([&]<class T>() {
        if (a.TypeName() == T::kTypeName) DoRecord(static_cast<const T&>(a), true, indent, "do " + std::string(T::kTypeName), out, problems);
    });
    // The messages from the fields name just the field; the scene and the position of the action
    // are put in front here.
    for (auto& p : problems) problems_.push_back(where + ": " + p);
    return out;
}

std::string ScriptWriter::Scene(const TaleonScene& scene) {
    std::string out = "scene " + Word(scene.name) + "\n";
    // Reported without stopping, so the problems of the scene's actions are found in the same run.
    if (!Writable(scene.name)) problems_.push_back("the scene name " + Quoted(scene.name) + " cannot be written in a script");
    for (size_t i = 0; i < scene.actions.size(); ++i) {
        const TaleonAction& a = *scene.actions[i];
        // Null for the last action of the scene, so a pose there is written as a statement of its
        // own.
        const TaleonAction* next = i + 1 < scene.actions.size() ? scene.actions[i + 1].get() : nullptr;
        bool tookNext = false;
        // A label starts a paragraph of its own.
        if (i > 0 && dynamic_cast<const TA_Label*>(&a) != nullptr) out += "\n";
        if (Statement(a, next, "  ", out, tookNext)) {
            // Steps over the dialogue that was merged into the pose's line; without this it would
            // be written twice.
            if (tookNext) ++i;
            continue;
        }
        out += Do(a, "  ", "scene " + Quoted(scene.name) + ", action " + std::to_string(i + 1) + " (" +
                               std::string(a.TypeName()) + ")");
    }
    return out;
}

bool ScriptWriter::Write(std::vector<StoryScriptFile>& files, std::vector<std::string>& problems) {
    FindCast();
    FindDefaults();
    std::vector<StoryScriptFile> out;
    // Built before any scene, and independent of how the story is then divided into files.
    // Problems found here come first in the list.
    const std::string declarations = Declarations();
    size_t actions = 0;
    for (const auto& scene : story_.scenes) actions += scene->actions.size();
    // At exactly the limit the story is still one file. The count is of actions, not of lines, and
    // the declarations do not add to it.
    if (actions <= kOneFileActions) {
        std::string text = declarations;
        for (const auto& scene : story_.scenes) text += (text.empty() ? "" : "\n") + Scene(*scene);
        out.push_back({"story/story.tale", std::move(text)});
    } else {
        if (!declarations.empty()) out.push_back({"story/game.tale", declarations});
        // The name is taken from the start, whether or not there are declarations to write, so a
        // scene called "Game" goes into "game-2.tale".
        std::set<std::string> names{"game"};
        for (const auto& scene : story_.scenes) {
            // Apostrophes are dropped and other characters become one dash between words: "Eli's
            // House!" gives "elis-house". A leading dash is never added, and a trailing one is
            // removed.
            std::string stem;
            for (char c : scene->name) {
                const auto u = static_cast<unsigned char>(c);
                if (std::isalnum(u)) stem += static_cast<char>(std::tolower(u));
                else if (c != '\'' && !stem.empty() && stem.back() != '-') stem += '-';
            }
            while (!stem.empty() && stem.back() == '-') stem.pop_back();
            // Reached when a name has no letters or digits that could be used.
            if (stem.empty()) stem = "scene";
            std::string name = stem;
            // Two scenes may give the same stem, as "Docks" and "docks" do; the second becomes
            // "docks-2", so no file replaces another.
            for (int n = 2; names.contains(name); ++n) name = stem + "-" + std::to_string(n);
            names.insert(name);
            out.push_back({"story/" + name + ".tale", Scene(*scene)});
        }
    }
    // Decided at the very end, after every scene has been tried, so the caller gets the full list
    // of problems. `files` is left as it was.
    if (!problems_.empty()) {
        problems.insert(problems.end(), problems_.begin(), problems_.end());
        return false;
    }
    files = std::move(out);
    return true;
}

}  // namespace

// A new writer for each call, so characters, short names and problems of one story do not carry
// over to the next. Nothing is written to disk here: the caller gets names and texts, and should
// look at the result before using `files`.
bool WriteStoryScripts(const TaleonDataAsset& story, const std::filesystem::path& folder,
                       std::vector<StoryScriptFile>& files, std::vector<std::string>& problems) {
    return ScriptWriter(story, folder).Write(files, problems);
}

}  // namespace taleon
