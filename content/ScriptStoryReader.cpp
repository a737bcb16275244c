// Reads the story of a game from its story scripts (docs/story-scripts.md)
// into the story model: each statement builds the actions it stands for
// through the action classes' field lists, the generic `do` any action by
// its type's name in the list of action types. What the names stand for
// (objects, templates, images, clips, ease curves, enumeration members) the
// resolver says; every problem is reported at its line and column.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "content/detail/ScriptText.h"
#include "content/detail/StoryForms.h"
#include "engine/stage/StageTransform.h"
#include "engine/story/Actions.h"
#include "engine/story/StoryIdentity.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/RichText.h"
#include "engine/story/Expression.h"
#include "platform/tween/Ease.h"

namespace taleon::detail {

namespace {

using Kind = ScriptToken::Kind;

// A name as the script may write an enumeration member or a setting:
// lower case, without '-' and '_' ("in-out-quad" and "InOutQuad" alike).
std::string Folded(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // std::tolower is undefined for negative values, and the bytes of non-ASCII text are negative
    // where char is signed, hence the cast to unsigned char first.
    for (char c : name)
        if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words that begin a statement: a character's short name may be none of them.
const std::unordered_set<std::string_view>& Keywords() {
    // Built once, on first use. StatementBody tells statements from speakers with this set: a new
    // statement word that is left out here could be taken for a speaker when the word after it
    // ends with a colon, as in `NAME POSE: text`.
    static const std::unordered_set<std::string_view> words{
        "label", "set",   "switch", "if",   "elif",    "else",    "choice",   "wait",   "background",
        "enter", "exit",  "pose",   "music", "sound",  "stop",    "image",    "text",   "show",
        "hide",  "enable", "disable", "animate", "move", "hotspots", "run",    "log",    "do",
        "transform",
        "scene", "character", "overlay", "hotspot", "not", "and", "or", "defaults", "style", "call", "return",
        "nvl"};
    return words;
}

// A jump's target as the script writes it.
struct Target {
    // Which texts are filled depends on `opt`. Label uses `label`; Scene uses `scene`, and `label`
    // as well when the script says `Scene.Label`; SceneTop and SceneEnd leave both empty.
    TaleonGotoOption opt = TaleonGotoOption::Label;
    std::string scene, label;
};

// A character declared with `character`.
struct Character {
    std::string speaker;  // the dialogue's characterName (with the colour's markup)
    std::string stage;    // the name it is on stage with (enter, exit, pose)
    // The id taken off the end of the shown name by TakeId, 0 when the name has none. Dialogue
    // copies it beside the speaker's name.
    int32_t nameId = 0;
    SpriteRef portrait;
    Handle<GameObject> templ;
    // Also true when a template was named on the character's line but could not be found. That
    // problem is reported at the declaration, so `enter` does not complain about the same
    // character again.
    bool hasTemplate = false;
    // The text styles of its name and lines ("style", "namestyle",
    // "textstyle"), by name, and where each was written.
    std::string nameStyle, textStyle;
};

// The id a text ends with ("...{#12}"), taken off the text as written
// (before its escapes are read, so that "\{#12}" stays text).
int32_t TakeId(std::string_view& text) {
    // Returns 0 and leaves the text alone when there is no id. For `Go on{#12}` the brace opens at
    // byte 5, the digits are bytes 7 and 8, and the call returns 12 with `Go on` left in `text`.
    if (!text.ends_with('}')) return 0;
    const size_t open = text.rfind("{#");
    // Asks for at least one digit between the opening and the closing brace. With `{#}` alone,
    // open is 0 and 3 > 2, so it stays text; with `{#1}` the test is 3 > 3 and the digit is read.
    if (open == std::string_view::npos || open + 3 > text.size() - 1) return 0;
    if (open > 0 && text[open - 1] == '\\') return 0;
    int32_t id = 0;
    const char* first = text.data() + open + 2;
    const char* last = text.data() + text.size() - 1;
    auto [end, ec] = std::from_chars(first, last, id);
    // The number has to fill the braces. `{#12a}`, a negative number or one too large for 32 bits
    // stays in the text as it was written.
    if (ec != std::errc() || end != last || id < 0) return 0;
    text = text.substr(0, open);
    return id;
}

// The parts of a `do` value: "a", "1.5,out-cubic", "\"two words\",x".
struct Part {
    std::string text;
    bool quoted = false;
    // Lets a problem in one part be shown at that part: FieldValue adds it to the place where the
    // whole value starts in the line.
    size_t at = 0;  // byte in the value
};
// Splits at the commas that are outside quotes. An empty value gives one empty part and a comma at
// the end gives a last empty part, so on success `parts` has at least one entry; FieldValue relies
// on that. On failure `errorAt` is a byte of `value`.
bool SplitParts(std::string_view value, std::vector<Part>& parts, std::string& error, size_t& errorAt) {
    size_t i = 0;
    while (true) {
        Part p;
        p.at = i;
        if (i < value.size() && value[i] == '"') {
            // A backslash makes the scan step over the byte after it, so an escaped quote does not
            // close the string. A backslash as the last byte carries j past the end, which is why
            // the test below is >= and not ==.
            size_t j = i + 1;
            for (; j < value.size() && value[j] != '"'; ++j)
                if (value[j] == '\\') ++j;
            if (j >= value.size()) {
                error = "a quoted string has no closing quote";
                errorAt = i;
                return false;
            }
            size_t bad = 0;
            if (!ReadEscapes(value.substr(i + 1, j - i - 1), p.text, bad)) {
                error = "an unknown escape (known: \\\" \\\\ \\n \\t \\{ \\#)";
                // `bad` counts from the start of the quoted contents, so the opening quote is
                // added to get a byte of the value.
                errorAt = i + 1 + bad;
                return false;
            }
            p.quoted = true;
            i = j + 1;
        } else {
            // Without an opening quote the part runs to the next comma or the end; a quote further
            // inside it is an ordinary character.
            const size_t j = std::min(value.find(',', i), value.size());
            p.text.assign(value.substr(i, j - i));
            i = j;
        }
        parts.push_back(std::move(p));
        if (i >= value.size()) return true;
        // Can be true only after a quoted part, since an unquoted one stops at a comma or the end.
        // `"two"words` fails here, at the w.
        if (value[i] != ',') {
            error = "expected a \",\" between the parts of the value";
            errorAt = i;
            return false;
        }
        ++i;
    }
}

// True for a vector whose elements describe themselves with Fields(). Such a field is filled from
// the block under a line by RecordItems, while FieldValue refuses it as a NAME=VALUE word. A
// vector of strings does not count as one.
template <class M>
struct IsRecordList : std::false_type {};
template <class R>
    requires requires { R::Fields(); }
struct IsRecordList<std::vector<R>> : std::true_type {};

// The state of one read of a story: the mapped scripts, the lines of the top-level statement in
// hand, what the first pass has declared and the scene being filled. It keeps references to the
// source and the asset, so both must outlive it. In its methods `line` is an index into lines_,
// and a byte position counts from the start of that line's code.
class ScriptReader {
public:
    ScriptReader(const StorySource& source, TaleonDataAsset& asset)
        : source_(source), project_(source.project), resolver_(project_.resolver()), asset_(asset) {}

    void Read();

private:
    // ------------------------------------------------------------ problems
    bool Keeps() const { return project_.problems->size() < Reader::kMaxProblems; }
    // Takes the place from lines_ at once, so it must be called while the statement's lines are
    // still there. For something checked after that, keep a Place and use the overload below.
    void Problem(size_t line, size_t atInCode, std::string message, bool warning = false) {
        Problem(At(line, atInCode), std::move(message), warning);
    }
    // A place of a line that outlives the lines of its statement (its text
    // is the mapped file's): a jump's or a condition's, checked at the end.
    struct Place {
        uint32_t file = 0, number = 0;
        std::string_view raw;
        size_t byte = 0;
    };
    Place At(size_t line, size_t atInCode) const {
        const ScriptLine& l = lines_[line];
        // `code` is a view into `raw`, so the difference of the two pointers is what was cut off
        // in front of it. Code that shortens a line's `code` must keep it a view of the same text,
        // as Statement and Choice do.
        return {l.file, l.number, l.raw, static_cast<size_t>(l.code.data() - l.raw.data()) + atInCode};
    }
    // The other overloads end here. While quiet_ is set nothing is shown or counted. Once
    // Reader::kMaxProblems are stored, further ones only raise a count. errors_ goes up before
    // that limit is looked at, because DeclareDefaults compares it to learn whether an option
    // failed.
    void Problem(const Place& at, std::string message, bool warning = false) {
        if (quiet_) return;
        if (!warning) ++errors_;
        if (!Keeps()) {
            ++(warning ? project_.moreWarnings : project_.moreErrors);
            return;
        }
        project_.Report(ScriptProblemAt(files_[at.file].name, at.raw, at.number, at.byte, std::move(message), warning));
    }
    void Problem(size_t line, const ScriptToken& t, std::string message, bool warning = false) {
        Problem(line, t.at, std::move(message), warning);
    }
    // The words of a line; a slip in them is reported once, at its place.
    bool WordsFailed(size_t line, ScriptWords& w) {
        if (w.error.empty()) return false;
        Problem(line, w.errorAt, w.error);
        w.error = "reported";
        w.errorAt = 0;
        return true;
    }
    // Reports what is left on the line after a statement, if anything.
    void NoMore(size_t line, ScriptWords& w, std::string_view statement) {
        // Only reports: the callers keep what they have read, so one stray word does not cost the
        // statement its action.
        if (WordsFailed(line, w) || w.AtEnd()) return;
        Problem(line, w.RestAt(), "unexpected \"" + std::string(w.Peek().text) + "\" after " + std::string(statement));
    }
    // Reports the block under a line that takes none.
    void NoBlock(size_t line, std::string_view statement) {
        // `end` is the index of the first line after the line's block, so a line without a block
        // has end == line + 1. The problem is placed on the first line of the block, not on the
        // line that owns it.
        if (lines_[line].end > line + 1)
            Problem(line + 1, 0, "nothing goes in a block under " + std::string(statement));
    }
    static std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

    // --------------------------------------------------------------- values
    bool Number(size_t line, ScriptWords& w, float& out, std::string_view what) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return false;
        return ParseNumber(line, t, t.text, out, what);
    }
    template <class N>
    bool ParseNumber(size_t line, const ScriptToken& t, std::string_view text, N& out, std::string_view what) {
        // The end of the line is passed on as `missing`, since there is then no text to quote in
        // the message.
        return ParseNumberAt(line, t.at, t.kind == Kind::End, text, out, what);
    }
    template <class N>
    bool ParseNumberAt(size_t line, size_t at, bool missing, std::string_view text, N& out, std::string_view what) {
        N v{};
        const char* first = text.data();
        // std::from_chars reads a minus sign but not a plus, so a plus is stepped over by hand and
        // `+5` reads as 5.
        if (!text.empty() && text[0] == '+') ++first;
        auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
        // The number has to use up the whole text: `1.5s` is an error and not 1.5. A whole-number
        // type refuses `1.5` in the same way, because reading stops at the point.
        bool ok = !missing && !text.empty() && ec == std::errc() && end == text.data() + text.size();
        // std::from_chars takes `inf` and `nan` as floating point values; they are refused here,
        // so the range tests of the callers meet finite numbers only.
        if constexpr (std::is_floating_point_v<N>) ok = ok && std::isfinite(v);
        if (!ok) {
            Problem(line, at,
                    missing ? "expected " + std::string(what) + " (a number) at the end of the line"
                            : "expected " + std::string(what) + " (a number) but found " + Quoted(text));
            return false;
        }
        // Written on success alone, so after a failure the field keeps the default, or the value a
        // `defaults` line gave it.
        out = v;
        return true;
    }
    bool Int(size_t line, ScriptWords& w, int32_t& out, std::string_view what) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return false;
        return ParseNumber(line, t, t.text, out, what);
    }
    // A name or a text: a word or a quoted string.
    bool Name(size_t line, ScriptWords& w, std::string& out, std::string_view what) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return false;
        // The end of the line and an arrow are no name. An empty quoted text is one: `enter eli
        // ""` uses it for no pose.
        if (t.kind != Kind::Word && t.kind != Kind::Quoted) {
            Problem(line, t, "expected " + std::string(what) + (t.kind == Kind::End ? " at the end of the line" : ""));
            return false;
        }
        out.assign(t.Value());
        return true;
    }

    template <class E>
    bool EnumWord(size_t line, size_t at, std::string_view word, E& out) {
        // Tries the exact name first, then the folded one, then a number. So `in-out-quad` finds
        // InOutQuad, and an enumeration may also be written by its value.
        if (auto v = EnumFromName<E>(word)) {
            out = *v;
            return true;
        }
        const std::string folded = Folded(word);
        std::vector<std::string_view> known;
        for (size_t i = 0; i < std::size(EnumNames<E>::kNames); ++i) {
            if (Folded(EnumNames<E>::kNames[i]) == folded) {
                // The index in kNames becomes the value, so kNames has to list the members in the
                // order of their values, starting from 0.
                out = static_cast<E>(i);
                return true;
            }
            known.push_back(EnumNames<E>::kNames[i]);
        }
        int32_t number = 0;
        if (auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
            ec == std::errc() && end == word.data() + word.size() && !word.empty()) {
            // For a number the resolver's message is passed on as a warning, and the word counts
            // as read.
            std::string warning;
            Resolver::Enum(number, out, warning);
            if (!warning.empty()) Problem(line, at, warning, true);
            return true;
        }
        // Nothing matched. The resolver is asked once more with the word as written for the text
        // of its message, and the closest known name is added to it.
        std::string problem;
        Resolver::Enum(word, out, problem);
        Problem(line, at, problem + DidYouMean(word, known));
        return false;
    }
    template <class E>
    bool Enum(size_t line, ScriptWords& w, E& out) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return false;
        if (t.kind == Kind::End) {
            Problem(line, t, "expected a " + std::string(EnumNames<E>::kTypeName) + " value at the end of the line");
            return false;
        }
        return EnumWord(line, t.at, t.Value(), out);
    }

    // The ease curve `word` names, if any (no problem reported).
    static std::optional<int32_t> EaseOf(std::string_view word) {
        // Built on the first call and shared from then on. The keys are folded, so `out-cubic` and
        // `OutCubic` reach the same entry; the value is the id that goes into an easing's `ease`.
        static const std::unordered_map<std::string, int32_t> eases = [] {
            std::unordered_map<std::string, int32_t> m;
            for (int32_t id = 0; id < kEaseCount; ++id) m.emplace(Folded(EaseName(EaseFromId(id))), id);
            return m;
        }();
        if (auto it = eases.find(Folded(word)); it != eases.end()) return it->second;
        return std::nullopt;
    }
    // `fade T [EASE]`, `move T [EASE]`: a new easing with that time and
    // curve (in-out-quad when none is named).
    bool Easing(size_t line, ScriptWords& w, zelEasingRef& out) {
        // The curve is optional. The next word is taken only when it names a curve or is an id
        // from 0 to kEaseCount - 1; otherwise it stays in `w` for the statement. `fade 0.5
        // out-cubic` takes both words, `fade 0.5 nowait` leaves `nowait` to the option loop.
        float time = 0;
        if (!Number(line, w, time, "the seconds")) return false;
        // A new object instead of a change to the one `out` points to: easings are held by shared
        // pointers, and another action could hold the same one.
        auto easing = std::make_shared<zelEasing>();
        easing->time = time;
        if (w.Peek().kind == Kind::Word) {
            // A curve by its name or its number.
            const std::string_view word = w.Peek().text;
            int32_t number = -1;
            const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
            if (auto ease = EaseOf(word)) {
                easing->ease = *ease;
                w.Next();
            } else if (ec == std::errc() && end == word.data() + word.size() && number >= 0 && number < kEaseCount) {
                easing->ease = number;
                w.Next();
            }
        }
        out = std::move(easing);
        return true;
    }

    // The files of a folder near a path that is not there, for a suggestion.
    std::string AssetSuggestion(std::string_view path) {
        // Only the folder named in the path is searched, not those below it, and at most 1000 of
        // its entries, which bounds the cost of one mistyped name. The error code makes an
        // unreadable folder give no suggestion instead of an exception.
        std::error_code ec;
        const std::filesystem::path p(path);
        const std::filesystem::path dir = source_.folder / p.parent_path();
        if (!std::filesystem::is_directory(dir, ec)) return {};
        std::vector<std::string> names;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator() && n < 1000;
             it.increment(ec), ++n)
            names.push_back(it->path().filename().string());
        // The views are taken once `names` is complete. Taken inside the loop, they could dangle
        // when the vector grows and moves its strings.
        std::vector<std::string_view> known(names.begin(), names.end());
        const std::string close = ClosestName(p.filename().string(), known);
        if (close.empty()) return {};
        return " (did you mean \"" + (p.parent_path() / close).generic_string() + "\"?)";
    }
    // An asset by its path, or by a bare name (FoundAsset, ScriptText.h).
    bool Sprite(size_t line, size_t at, std::string_view written, const SpriteOptions& options, SpriteRef& out) {
        // An empty path gets the message that explains which folder and extensions a bare name
        // stands for. Whatever else goes wrong is told by the resolver when it loads the file.
        const std::string path = FoundAsset(source_.folder, written, ScriptAssetKind::Image);
        if (path.empty()) return NotFound(line, at, written, "image", "images/", ".png, .jpg or .jpeg");
        std::string problem;
        if (resolver_.Sprite(path, options, out, problem)) return true;
        // A suggestion means reading a folder, so it is left out when the list of problems is full
        // and the message would not be kept.
        Problem(line, at, problem + (Keeps() ? AssetSuggestion(path) : ""));
        return false;
    }
    bool Clip(size_t line, size_t at, std::string_view written, AudioClipRef& out) {
        const std::string path = FoundAsset(source_.folder, written, ScriptAssetKind::Clip);
        if (path.empty()) return NotFound(line, at, written, "audio file", "audio/", ".ogg, .wav, .flac or .mp3");
        std::string problem;
        if (resolver_.Clip(path, out, problem)) return true;
        Problem(line, at, problem + (Keeps() ? AssetSuggestion(path) : ""));
        return false;
    }
    // Returns false so that callers can return its result directly. For a bare name such as `hero`
    // it passes `images/hero.x` to AssetSuggestion: that gives the folder to search, and an
    // extension so that the name has the same shape as the file names it is compared with.
    bool NotFound(size_t line, size_t at, std::string_view written, std::string_view what, std::string_view folder,
                  std::string_view extensions) {
        Problem(line, at,
                "no " + std::string(what) + " named " + Quoted(written) + ": a name without an extension is " +
                    std::string(folder) + std::string(written) + " with " + std::string(extensions) +
                    (IsBareAssetName(written) && Keeps() ? AssetSuggestion(std::string(folder) + std::string(written) + ".x") : ""));
        return false;
    }
    bool Object(size_t line, size_t at, std::string_view path, Handle<GameObject>& out) {
        std::string problem;
        if (resolver_.Object(path, out, problem)) return true;
        Problem(line, at, problem);
        return false;
    }
    bool Template(size_t line, size_t at, std::string_view name, Handle<GameObject>& out) {
        std::string problem;
        if (resolver_.Template(name, out, problem)) return true;
        std::vector<std::string_view> known;
        // The names serve the suggestion alone, so they are not gathered once the list of problems
        // is full.
        if (Keeps())
            for (const GameObject* t : project_.world->Templates()) known.push_back(t->name);
        Problem(line, at, problem + DidYouMean(name, known));
        return false;
    }
    // An image path (or `none`) and the options that may follow it in any
    // order among the statement's own: `ppu N`, `pivot X Y`.
    bool SpriteOption(size_t line, ScriptWords& w, const ScriptToken& t, SpriteOptions& options) {
        if (t.Is("ppu")) return Number(line, w, options.pixelsPerUnit, "the pixels per unit");
        if (t.Is("pivot")) return Number(line, w, options.pivot.x, "the pivot's x") && Number(line, w, options.pivot.y, "the pivot's y");
        return false;
    }
    void ResolveSprite(size_t line, const ScriptToken& path, const SpriteOptions& options, SpriteRef& out) {
        // `none` clears the reference. Anything else is loaded with the options as they stand now,
        // so a statement whose `ppu` and `pivot` follow the path has to read its options before it
        // calls this.
        if (path.Is("none")) out = nullptr;
        else Sprite(line, path.at, path.Value(), options, out);
    }

    // ------------------------------------------------------ transitions
    // The transition words of a background, an enter, an exit or a pose:
    // `[with] wipe|slide|push left|right|up|down`, `[with] iris in|out`,
    // `[with] pixellate`, `[with] dissolve MASK [soft S]`, `with fade
    // COLOUR`, `with crossfade`, each followed, when a number comes next,
    // by the seconds and curve of the action's fade (as `fade T [EASE]`).
    // `with` is needed before fade and crossfade only: `fade T` alone is
    // the fade's time. False when `first` is none of these words.
    template <class A>
    bool TransitionOption(size_t line, ScriptWords& w, const ScriptToken& first, A& a) {
        static constexpr std::pair<std::string_view, TaleonTransition> kKinds[] = {
            {"crossfade", TaleonTransition::CrossFade}, {"fade", TaleonTransition::Fade},
            {"wipe", TaleonTransition::Wipe},           {"slide", TaleonTransition::Slide},
            {"push", TaleonTransition::Push},           {"iris", TaleonTransition::Iris},
            {"pixellate", TaleonTransition::Pixellate}, {"dissolve", TaleonTransition::Dissolve}};
        const bool with = first.Is("with");
        ScriptToken t = first;
        if (with) {
            t = w.Next();
            // True although the words failed: `with` does belong to this function and the slip is
            // reported. False would make the caller report the same word as unknown too.
            if (WordsFailed(line, w)) return true;
        }
        const std::pair<std::string_view, TaleonTransition>* kind = nullptr;
        for (const auto& k : kKinds)
            if (t.kind == Kind::Word && t.Is(k.first) &&
                (with || (k.second != TaleonTransition::Fade && k.second != TaleonTransition::CrossFade)))
                kind = &k;
        if (kind == nullptr) {
            // Without `with` the word may be another option of the statement, so it is handed back
            // without a report.
            if (!with) return false;
            std::vector<std::string_view> known;
            for (const auto& k : kKinds) known.push_back(k.first);
            Problem(line, t,
                    "expected a transition after \"with\" (crossfade, fade, wipe, slide, push, iris, pixellate, "
                    "dissolve)" + DidYouMean(t.text, known));
            return true;
        }
        a.transition = kind->second;
        // Reads the one word a transition needs after its name. The result is empty when that word
        // is missing, with the problem already reported, and the cases below then leave the
        // action's field as it was.
        const auto value = [&](std::string_view what) {
            const ScriptToken v = w.Next();
            if (WordsFailed(line, w)) return std::optional<ScriptToken>();
            if (v.kind != Kind::Word && v.kind != Kind::Quoted) {
                Problem(line, v, "expected " + std::string(what) + " after " + Quoted(kind->first));
                return std::optional<ScriptToken>();
            }
            return std::optional(v);
        };
        switch (kind->second) {
            case TaleonTransition::Fade:
                // Read as written, as game.json takes it; the check reports
                // a colour that does not read.
                if (const auto v = value("a colour (a name, or \"#rrggbb\" in quotes)"))
                    a.transitionColor = std::string(v->Value());
                break;
            case TaleonTransition::Wipe:
            case TaleonTransition::Slide:
            case TaleonTransition::Push:
                if (const auto v = value("the way it moves (left, right, up or down)")) {
                    // The direction is checked against the transition: these three take the four
                    // sides, while `in` and `out` go with an iris. A wrong word is reported and
                    // leaves the direction unchanged.
                    if (v->Is("left")) a.transitionDirection = TaleonTransitionDirection::Left;
                    else if (v->Is("right")) a.transitionDirection = TaleonTransitionDirection::Right;
                    else if (v->Is("up")) a.transitionDirection = TaleonTransitionDirection::Up;
                    else if (v->Is("down")) a.transitionDirection = TaleonTransitionDirection::Down;
                    else
                        Problem(line, *v, "a " + std::string(kind->first) + " moves left, right, up or down, not " +
                                              Quoted(v->text) + DidYouMean(v->text, {"left", "right", "up", "down"}));
                }
                break;
            case TaleonTransition::Iris:
                if (const auto v = value("in or out")) {
                    if (v->Is("in")) a.transitionDirection = TaleonTransitionDirection::In;
                    else if (v->Is("out")) a.transitionDirection = TaleonTransitionDirection::Out;
                    else Problem(line, *v, "an iris goes in or out, not " + Quoted(v->text));
                }
                break;
            case TaleonTransition::Dissolve:
                if (const auto v = value("the mask image")) Sprite(line, v->at, v->Value(), {}, a.transitionMask);
                // `soft` is looked for directly after the mask and nowhere else; written after the
                // seconds, it goes back to the statement's options, where it is an unknown word.
                if (w.Peek().Is("soft")) {
                    w.Next();
                    if (Number(line, w, a.transitionSoftness, "the softness (0 to 1)") &&
                        !(a.transitionSoftness >= 0 && a.transitionSoftness <= 1))
                        Problem(line, first, "the softness of a dissolve is from 0 to 1");
                }
                break;
            // A crossfade and a pixellate have no word of their own to read; only the seconds may
            // follow.
            default: break;
        }
        const ScriptToken& next = w.Peek();
        // A word is read as the seconds only when it starts like a number. `push up 0.4 out-cubic`
        // puts 0.4 and the curve into fadeEasing, while `push up nowait` leaves `nowait` for the
        // statement and fadeEasing as it was.
        if (next.kind == Kind::Word && !next.text.empty() &&
            (std::isdigit(static_cast<unsigned char>(next.text[0])) || next.text[0] == '.' || next.text[0] == '-'))
            Easing(line, w, a.fadeEasing);
        return true;
    }

    // An unknown option word, with the closest of the known ones.
    void UnknownWord(size_t line, const ScriptToken& t, std::string_view statement,
                     const std::vector<std::string_view>& known) {
        std::string list;
        for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        Problem(line, t,
                "unknown word " + Quoted(t.text) + " in " + std::string(statement) + " (expected " + list + ")" +
                    DidYouMean(t.text, known));
    }

    // ---------------------------------------------------- names and places
    const Character* FindCharacter(size_t line, const ScriptToken& t) {
        // The pointer returned goes into characters_. It stays good through the second pass,
        // because only DeclareCharacter adds to the map and nothing takes an entry out.
        auto it = characters_.find(std::string(t.text));
        if (it != characters_.end()) return &it->second;
        std::vector<std::string_view> known;
        if (Keeps())
            for (const auto& [name, c] : characters_) known.push_back(name);
        Problem(line, t, "no character " + Quoted(t.text) + " is declared" + DidYouMean(t.text, known));
        return nullptr;
    }
    // A character of a stage statement: a declared short name, or a name
    // in quotes that is not declared. Its stage name goes to `name`.
    bool StageCharacter(size_t line, ScriptWords& w, std::string& name, const Character** declared) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return false;
        *declared = nullptr;
        // `declared` stays null for a quoted name. `enter` uses that to tell that the template has
        // to be named on its own line or has no other source.
        if (t.kind == Kind::Quoted) {
            name.assign(t.Value());
            return true;
        }
        if (t.kind != Kind::Word) {
            Problem(line, t, "expected a character");
            return false;
        }
        *declared = FindCharacter(line, t);
        if (*declared == nullptr) return false;
        // The stage name and not `speaker`, which may carry colour markup. Enter, exit and pose
        // have to agree on one name to mean the same character.
        name = (*declared)->stage;
        return true;
    }

    // ------------------------------------------------- the stage's options
    // Each reads one option of its statement, the word `t` and the values
    // after it in `w`; false when `t` is none of the statement's. A
    // `defaults` line reads its words with the same ones.
    bool EnterOption(size_t line, ScriptWords& w, const ScriptToken& t, TA_CharaEnter& a, bool& templateNamed) {
        if (t.Is("at")) {
            const ScriptToken& v = w.Peek();
            float x = 0, y = 0;
            if (v.kind == Kind::Word && !v.text.empty() &&
                (std::isdigit(static_cast<unsigned char>(v.text[0])) || v.text[0] == '-' || v.text[0] == '.')) {
                // `at 120 -40` is a point and `at left` a member of the enumeration; the first
                // character after `at` decides. The location changes to Custom only when both
                // numbers read.
                if (Number(line, w, x, "x") && Number(line, w, y, "y")) {
                    a.sceneLocation = TaleonSceneLocation::Custom;
                    a.customLocation = Vector2Optional(x, y);
                }
            } else if (Enum(line, w, a.sceneLocation)) {
                // A named place drops a point that was set before it, for example by `at 120 -40`
                // on the `defaults enter` line.
                a.customLocation = TA_CharaEnter{}.customLocation;
            }
            return true;
        }
        // True even when the value fails: `from` is one of this statement's words and the bad
        // value is already reported. False means that the word is unknown, and would bring a
        // second message. The `|| true` further on are there for the same reason.
        if (t.Is("from")) return Enum(line, w, a.enterFrom) || true;
        if (t.Is("front") || t.Is("back")) {
            a.sortOrder = t.Is("front") ? TaleonSceneSortOrder::Front : TaleonSceneSortOrder::Back;
            // Clears the number that `order` on a `defaults` line may have left behind.
            a.customSortOrder = 0;
            return true;
        }
        if (t.Is("order")) {
            a.sortOrder = TaleonSceneSortOrder::Custom;
            if (Int(line, w, a.customSortOrder, "the sort order") &&
                (a.customSortOrder < -100'000'000 || a.customSortOrder > 100'000'000))
                Problem(line, t, "the sort order must be from -100000000 to 100000000");
            return true;
        }
        if (t.Is("move")) return Easing(line, w, a.moveEasing) || true;
        if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
        if (t.Is("mirror")) return a.mirror = true;
        // The assignment alone has the value false for `nowait`, which the caller would take for
        // an unknown word. The comma makes the result true for both.
        if (t.Is("wait") || t.Is("nowait")) return (a.waitComplete = t.Is("wait")), true;
        if (t.Is("offset")) {
            float x = 0, y = 0;
            if (Number(line, w, x, "x") && Number(line, w, y, "y")) a.offset = Vector2Optional(x, y);
            return true;
        }
        if (t.Is("template")) {
            const ScriptToken v = w.Next();
            if (v.kind != Kind::Word && v.kind != Kind::Quoted) Problem(line, v, "expected a template's name");
            else Template(line, v.at, v.Value(), a.characterFab);
            // Set even when the template was not found, so that the `enter` statement does not
            // also report that it has none.
            templateNamed = true;
            return true;
        }
        return TransitionOption(line, w, t, a);
    }
    bool ExitOption(size_t line, ScriptWords& w, const ScriptToken& t, TA_CharaExit& a) {
        if (t.Is("to")) return Enum(line, w, a.exitTo) || true;
        if (t.Is("move")) return Easing(line, w, a.moveEasing) || true;
        if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
        if (t.Is("wait") || t.Is("nowait")) return (a.waitComplete = t.Is("wait")), true;
        return TransitionOption(line, w, t, a);
    }
    // Serves two callers: the `pose` statement, and the pose written before the colon of a
    // dialogue line, which gets its options from the `defaults pose` line alone.
    bool PoseOption(size_t line, ScriptWords& w, const ScriptToken& t, TA_CharaPose& a) {
        if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
        if (t.Is("wait") || t.Is("nowait")) return (a.waitComplete = t.Is("wait")), true;
        return TransitionOption(line, w, t, a);
    }
    bool BackgroundOption(size_t line, ScriptWords& w, const ScriptToken& t, TA_ChangeBackground& a,
                          SpriteOptions& sprite) {
        if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
        if (t.Is("wait") || t.Is("nowait")) return (a.waitComplete = t.Is("wait")), true;
        if (t.Is("fit")) {
            // `fit height` is tried as the member FitToHeight first. If there is no such member,
            // `crop` means ScaleAndCrop, and what remains goes to EnumWord, which takes a full
            // name or a number and reports the rest.
            const ScriptToken v = w.Next();
            if (v.kind == Kind::End) {
                Problem(line, v, "expected how the image fits after \"fit\" (height, width, both, crop, ...)");
                return true;
            }
            if (auto f = EnumFromName<zel2DScaleType>("FitTo" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(v.text[0])))) + std::string(v.text.substr(1))))
                a.scaleType = *f;
            else if (v.Is("crop"))
                a.scaleType = zel2DScaleType::ScaleAndCrop;
            else
                EnumWord(line, v.at, v.text, a.scaleType);
            return true;
        }
        return TransitionOption(line, w, t, a) || SpriteOption(line, w, t, sprite);
    }
    bool MusicOption(size_t line, ScriptWords& w, const ScriptToken& t, TA_StartMusic& a) {
        if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
        if (t.Is("once") || t.Is("loop")) return (a.loop = t.Is("loop")), true;
        return false;
    }
    bool ImageOption(size_t line, ScriptWords& w, const ScriptToken& t, TA_SetImage& a, SpriteOptions& sprite) {
        if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
        if (t.Is("wait") || t.Is("nowait")) return (a.waitComplete = t.Is("wait")), true;
        return SpriteOption(line, w, t, sprite);
    }
    // The options of the `defaults` line of `statement`, if there is one,
    // read into the action before the statement's own (which override
    // them). They were read once where they are written, and any slip
    // reported there; read again here, they report nothing.
    template <class F>
    void ApplyDefaults(std::string_view statement, F&& option) {
        // DeclareDefaults stores a line only if it reads without an error, and it runs in the
        // first pass. A `defaults` line therefore holds for statements above it and in the other
        // script files too.
        const auto it = defaults_.find(std::string(statement));
        if (it == defaults_.end()) return;
        // Reads the stored copy of the options, so the positions of its tokens belong to that copy
        // and not to the line `line`. A problem reported from here would point at the wrong place,
        // which is one more reason for the silence.
        ScriptWords dw(it->second);
        // Puts the earlier value back afterwards instead of plain false, so the function stays
        // correct when it is called while reports are already off.
        const bool was = quiet_;
        quiet_ = true;
        while (!dw.AtEnd()) {
            const ScriptToken t = dw.Next();
            if (!dw.error.empty() || !option(dw, t)) break;
        }
        quiet_ = was;
    }

    void Emit(std::unique_ptr<TaleonAction> action, size_t line) {
        // The list of places and the scene's actions grow together: entry i of one belongs to
        // entry i of the other. An action added to the scene without going through here would
        // shift the places of those after it.
        if (places_ != nullptr) {
            const ScriptLine& l = lines_[line];
            places_->scenes.back().actions.push_back(StoryPlaces::Pack(l.number, l.indent + 1));
        }
        scene_->actions.push_back(std::move(action));
    }
    template <class T>
    T& Make(size_t line) {
        // The action goes into the scene before its fields are read, so a statement with a mistake
        // still leaves its action there. The reference stays valid while more actions are added:
        // the list holds pointers, and growing it does not move the actions themselves. If depends
        // on that.
        auto a = std::unique_ptr<T>(new T);
        T& ref = *a;
        Emit(std::move(a), line);
        return ref;
    }

    // `-> TARGET`: `Label`, `scene Name`, `Scene.Label`, `.top`, `.end`.
    bool ReadTarget(size_t line, ScriptWords& w, Target& out) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return false;
        if (t.kind != Kind::Word && t.kind != Kind::Quoted) {
            Problem(line, t, "expected where to go after \"->\" (a label, \"scene Name\", \"Scene.Label\", \".top\" or \".end\")");
            return false;
        }
        size_t at = t.at;
        std::string_view text = t.Value();
        // `scene Name` takes the name as a whole, dots included, and sets no label.
        if (t.Is("scene")) {
            const ScriptToken n = w.Next();
            if (WordsFailed(line, w)) return false;
            if (n.kind != Kind::Word && n.kind != Kind::Quoted) {
                Problem(line, n, "expected a scene's name after \"scene\"");
                return false;
            }
            out.opt = TaleonGotoOption::Scene;
            out.scene.assign(n.Value());
            return true;
        }
        // `.top` and `.end` have their meaning only as plain words; in quotes they are taken as
        // the name of a label.
        if (t.kind == Kind::Word && text == ".top") {
            out.opt = TaleonGotoOption::SceneTop;
            return true;
        }
        if (t.kind == Kind::Word && text == ".end") {
            out.opt = TaleonGotoOption::SceneEnd;
            return true;
        }
        // A plain word is split at its first dot: `Town.Inn` is the label Inn of the scene Town. A
        // quoted name and one that starts with '@' are not split.
        const size_t dot = t.kind == Kind::Word && !text.starts_with('@') ? text.find('.') : std::string_view::npos;
        if (dot != std::string_view::npos) {
            // Refuses `Town.` and `.Inn`, where one of the two names would be empty.
            if (dot == 0 || dot + 1 == text.size()) {
                Problem(line, at, "a jump to a label of a scene is written \"Scene.Label\"");
                return false;
            }
            out.opt = TaleonGotoOption::Scene;
            out.scene.assign(text.substr(0, dot));
            out.label.assign(text.substr(dot + 1));
        } else {
            out.opt = TaleonGotoOption::Label;
            out.label.assign(text);
        }
        return true;
    }

    // `NAME OP VALUE [VALUE2]` of `set` into a variable operation.
    bool ReadSet(size_t line, ScriptWords& w, std::string& name, TaleonVarOperation& op, std::string& value,
                 std::string& value2) {
        const ScriptToken n = w.Next();
        if (WordsFailed(line, w)) return false;
        if (n.kind != Kind::Word && n.kind != Kind::Quoted) {
            Problem(line, n, "expected a variable's name after \"set\"");
            return false;
        }
        name.assign(n.Value());
        const ScriptToken o = w.Next();
        if (WordsFailed(line, w)) return false;
        // With `:=` the rest of the line is an expression in any case, so its problem is reported
        // here and no other form is tried.
        if (o.Is(":=")) return ReadSetExpression(line, w, op, value, true);
        if (o.Is("=") && !w.Peek().Is("random")) {
            // More than one word after "=" is an expression (one word is
            // the text it always was).
            ScriptWords probe = w;
            // Looks ahead on a copy to count the words. `set gold = 5` has one word after `=` and
            // stays a plain Set, while `set gold = gold + 5` has three and is tried as an
            // expression.
            probe.Next();
            // ReadSetExpression looks at the rest of the line without taking words from `w`. When
            // it fails, the plain form below can still read its value from the same place.
            if (probe.error.empty() && !probe.AtEnd() && ReadSetExpression(line, w, op, value, LooksLikeExpression(w.Rest())))
                return true;
        }
        static const std::pair<std::string_view, TaleonVarOperation> kOps[] = {
            {"=", TaleonVarOperation::Set},       {"+=", TaleonVarOperation::Add},
            {"-=", TaleonVarOperation::Subtract}, {"*=", TaleonVarOperation::Multiply},
            {"/=", TaleonVarOperation::Divide},   {".=", TaleonVarOperation::Append}};
        bool found = false;
        for (const auto& [word, operation] : kOps)
            if (o.Is(word)) {
                op = operation;
                found = true;
            }
        if (!found) {
            Problem(line, o, "expected =, :=, +=, -=, *=, /= or .= after the variable's name");
            return false;
        }
        // `set dice = random 1 6` ends here with 1 in `value` and 6 in `value2`. The word `random`
        // was kept away from the expression form by the test above.
        if (op == TaleonVarOperation::Set && w.Peek().Is("random")) {
            w.Next();
            op = TaleonVarOperation::Random;
            if (!Name(line, w, value, "the lowest value") || !Name(line, w, value2, "the highest value")) return false;
        } else if (!Name(line, w, value, "a value")) {
            return false;
        }
        NoMore(line, w, "the value (write a value of several words in quotes)");
        return true;
    }
    bool ReadSwitch(size_t line, ScriptWords& w, std::string& name, TaleonSwitchOperation& op) {
        if (!Name(line, w, name, "a switch's name")) return false;
        const ScriptToken o = w.Next();
        if (WordsFailed(line, w)) return false;
        if (o.Is("on")) op = TaleonSwitchOperation::On;
        else if (o.Is("off")) op = TaleonSwitchOperation::Off;
        else if (o.Is("toggle")) op = TaleonSwitchOperation::Toggle;
        else {
            Problem(line, o, "expected on, off or toggle after the switch's name");
            return false;
        }
        NoMore(line, w, "the switch");
        return true;
    }
    // One entry of a button's or a hotspot's list: `set`, `switch`, `->`.
    void ReadEntry(size_t line, std::vector<TaleonActionOptDef>& out) {
        ScriptWords w(lines_[line].code);
        const ScriptToken first = w.Next();
        if (WordsFailed(line, w)) return;
        NoBlock(line, "an entry");
        // One record serves four kinds of entry, so its text fields change meaning with `act`. For
        // a variable they are its name and the one or two values, for a switch the name, and for a
        // jump or a call the scene and then the label. An entry that does not read is not added.
        TaleonActionOptDef d;
        if (first.Is("set")) {
            d.act = Action::Variable;
            if (!ReadSet(line, w, d.s_opt1, d.varOpt, d.s_opt2, d.s_opt3)) return;
        } else if (first.Is("switch")) {
            d.act = Action::Switch;
            if (!ReadSwitch(line, w, d.s_opt1, d.swOpt)) return;
        } else if (first.kind == Kind::Arrow) {
            d.act = Action::Goto;
            Target t;
            if (!ReadTarget(line, w, t)) return;
            NoMore(line, w, "the jump");
            d.goOpt = t.opt;
            d.s_opt1 = t.scene;
            d.s_opt2 = t.label;
        } else if (first.Is("call")) {
            d.act = Action::Call;
            Target t;
            if (!ReadCallTarget(line, w, t)) return;
            d.goOpt = t.opt;
            d.s_opt1 = t.scene;
            d.s_opt2 = t.label;
        } else {
            Problem(line, first, "expected set, switch, call or -> in the list of a button or a hotspot");
            return;
        }
        out.push_back(std::move(d));
    }
    // The entries under a line (`...:`), or the one jump after it on its line.
    void ReadEntries(size_t line, ScriptWords& w, bool opensBlock, std::vector<TaleonActionOptDef>& out) {
        // `"Leave" -> Street` is the short form: one jump and no block. A colon or a block beside
        // it is reported, but the jump is kept.
        if (w.Peek().kind == Kind::Arrow) {
            w.Next();
            TaleonActionOptDef d;
            d.act = Action::Goto;
            Target t;
            if (!ReadTarget(line, w, t)) return;
            d.goOpt = t.opt;
            d.s_opt1 = t.scene;
            d.s_opt2 = t.label;
            out.push_back(std::move(d));
            NoMore(line, w, "the jump");
            if (opensBlock) Problem(line, lines_[line].code.size() - 1, "a line with a jump opens no block");
            NoBlock(line, "a line with a jump");
            return;
        }
        NoMore(line, w, "the caption");
        if (!opensBlock) {
            NoBlock(line, "a line that does not end with \":\"");
            return;
        }
        // Stepping to lines_[j].end instead of j + 1 visits the lines directly under this one and
        // passes over what is nested below them. The loops over blocks in the rest of the reader
        // work in the same way.
        for (size_t j = line + 1; j < lines_[line].end; j = lines_[j].end) ReadEntry(j, out);
    }

    // ---------------------------------------------------------- calls and expressions
    // `call TARGET` (after the word call): a label, `scene Name` or
    // `Scene.Label`, as a jump names them; nothing after it.
    bool ReadCallTarget(size_t line, ScriptWords& w, Target& out) {
        const ScriptToken& t = w.Peek();
        if (t.kind == Kind::End) {
            Problem(line, t, "expected what to call after \"call\" (a label, \"scene Name\" or \"Scene.Label\")");
            return false;
        }
        // Copied before ReadTarget moves `w` on, since `t` is a reference to the word that Peek
        // showed and may not stand for it afterwards.
        const size_t at = t.at;
        if (!ReadTarget(line, w, out)) return false;
        // ReadTarget is shared with the jumps and accepts these two, so a call has to refuse them
        // itself. The message goes to the start of the target.
        if (out.opt == TaleonGotoOption::SceneTop || out.opt == TaleonGotoOption::SceneEnd) {
            Problem(line, at, "a call goes to a label or a scene (\".top\" and \".end\" are for jumps)");
            return false;
        }
        NoMore(line, w, "the call");
        return true;
    }
    void CallStatement(size_t line, const ScriptToken& first, ScriptWords& w) {
        NoBlock(line, "a " + std::string(first.text));
        if (first.Is("return")) {
            Make<TA_Return>(line);
            NoMore(line, w, "return");
            return;
        }
        Target t;
        if (!ReadCallTarget(line, w, t)) return;
        // Made only after the target has been read, so a faulty call leaves no action in the
        // scene, unlike a faulty `label` or `set`.
        auto& c = Make<TA_Call>(line);
        c.sceneName = t.scene;
        c.labelName = t.label;
    }
    // Reports the expression problem at its byte of line `line`; `at` is
    // the expression's first byte in the line's code.
    void ExpressionProblemAt(size_t line, size_t at, std::string_view text, const ExpressionProblem& problem) {
        // The problem's place shows the line with a caret under it.
        Problem(line, at + problem.at, "in the expression \"" + std::string(text) + "\": " + problem.message);
    }
    // The rest of the line as the expression of a `set`: true with `op`
    // and `value` when it compiles; else false, the problem reported when
    // `report`.
    bool ReadSetExpression(size_t line, ScriptWords& w, TaleonVarOperation& op, std::string& value, bool report) {
        std::string_view text = w.Rest();
        const size_t at = w.RestAt();
        while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
        ExpressionProblem problem;
        // Compiled here to check it and to place the problem. What the action keeps is the text,
        // without the blanks at its end.
        if (Expression::Compile(text, problem) == nullptr) {
            if (report) ExpressionProblemAt(line, at, text, problem);
            return false;
        }
        op = TaleonVarOperation::Expression;
        value.assign(text);
        return true;
    }
    // A condition of an `if` or `elif`: the plain form (Condition), or an
    // expression (ReadsAsConditionExpression). One that is neither is
    // reported as the expression it looks like, or as the plain form.
    bool ConditionOrExpression(size_t line, ScriptWords& w, TaleonBranchDef& branch, bool block) {
        // Runs ahead on a copy to find where the condition ends: at the arrow of a one-line `if`,
        // or at the end of the line. `w` itself stays at the start, so that Condition can still
        // read the same words.
        ScriptWords scan = w;
        size_t endAt = std::string_view::npos;
        for (;;) {
            const ScriptToken t = scan.Next();
            // A slip in the words is left to Condition, which meets it again in `w` and reports it
            // there.
            if (!scan.error.empty()) return Condition(line, w, branch, block);
            if (t.kind == Kind::End || t.kind == Kind::Arrow) {
                if (t.kind == Kind::Arrow) endAt = t.at;
                break;
            }
        }
        // Cuts out the condition's own text. For `if gold * 2 > price -> Rich` it is `gold * 2 >
        // price`, without the arrow and the blank before it.
        const size_t at = w.RestAt();
        std::string_view text = w.Rest();
        if (endAt != std::string_view::npos) text = text.substr(0, endAt >= at ? endAt - at : 0);
        while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
        // The plain form is tried first, so a condition that fits both is stored as variable and
        // switch tests and not as an expression.
        if (text.empty() || ReadsAsPlainCondition(text)) return Condition(line, w, branch, block);
        // The text is neither form. If it looks like an expression, the compiler's message says
        // what is wrong with it; otherwise, or if it does compile, Condition reads it and reports
        // in its own terms.
        if (!ReadsAsConditionExpression(text)) {
            ExpressionProblem problem;
            if (LooksLikeExpression(text) && Expression::Compile(text, problem) == nullptr) {
                ExpressionProblemAt(line, at, text, problem);
                return false;
            }
            return Condition(line, w, branch, block);
        }
        // The whole expression becomes a single condition of the branch, its text in opt1; `and`
        // and `or` inside it belong to the expression and are not split into conditions.
        TaleonConditionDef c;
        c.chectType = TaleonConditionCheck::Expression;
        c.opt1.assign(text);
        branch.conditions.push_back(std::move(c));
        // On past the expression, to the jump or the end.
        while (!w.AtEnd() && w.Peek().kind != Kind::Arrow) w.Next();
        const ScriptToken next = w.Next();
        // The two forms end differently: a one-line `if` needs the arrow and its target, one with
        // a block needs the end of the line. The other ending is reported in each case.
        if (next.kind == Kind::Arrow && !block) {
            return BranchJump(line, w, branch);
        }
        if (next.kind == Kind::End && block) return true;
        Problem(line, next, block ? "expected the end of the condition" : "expected -> and where to go");
        return false;
    }

    // ---------------------------------------------------------- statements
    void Statements(size_t first, size_t end);
    size_t Statement(size_t line, size_t end);  // the line after the statement
    size_t StatementBody(size_t line, size_t end);  // the same, a pinned id taken off
    void Dialogue(size_t line, std::string_view speakerText, size_t speakerAt, bool quotedSpeaker,
                  std::string_view pose, size_t poseAt, std::string_view text, size_t textAt);
    size_t If(size_t line, size_t end);
    void Choice(size_t line, ScriptWords& w);
    bool Condition(size_t line, ScriptWords& w, TaleonBranchDef& branch, bool block);
    // The `-> TARGET` that ends a one-line `if`, into the branch's jump.
    bool BranchJump(size_t line, ScriptWords& w, TaleonBranchDef& branch);
    void Do(size_t line, ScriptWords& w);
    // `transform TARGET STEPS [repeat [N]] [wait]`, and `move TARGET to
    // PLACE ...` (the steps "to PLACE ...").
    void Transform(size_t line, ScriptWords& w, bool move);
    static bool MovesToPlace(ScriptWords w);
    void Declare();  // the top-level statement in lines_
    void DeclareCharacter(size_t line, ScriptWords& w);
    void DeclareDefaults(size_t line, ScriptWords& w);
    void DeclareStyle(size_t line, ScriptWords& w);
    // The characters' style names checked against the styles declared
    // anywhere, and the story's speaker styles made from them.
    void FinishStyles();
    // A style name a character uses, and where.
    struct StyleUse {
        std::string name;
        Place at;
    };
    // Collected while the characters are declared and checked by FinishStyles once the whole first
    // pass is over, since a style may be declared further down or in another file.
    std::vector<StyleUse> styleUses_;
    void Setting(size_t line, ScriptWords& w, const ScriptToken& word);
    void ReadOverlay(size_t line, ScriptWords& w);
    void ReadScene(size_t line, ScriptWords& w);

    template <class T>
    friend struct DoReader;
    template <class R>
    void RecordFields(size_t line, ScriptWords& w, R& record, bool action);
    template <class R>
    void RecordItems(size_t line, R& record, bool action);
    template <class M>
    void FieldValue(size_t line, size_t at, std::string_view value, M& out, FieldForm form);

    std::vector<std::string> ScriptFiles();

    const StorySource& source_;
    const Reader& project_;
    Resolver resolver_;
    TaleonDataAsset& asset_;
    // Null when the caller wants no places recorded, so test it before use.
    StoryPlaces* places_ = nullptr;
    // Filled by Read before the first pass, with no file added later. The `file` of a line or a
    // Place is an index into it, and their texts point into its mappings.
    std::vector<ScriptFile> files_;
    // Holds one top-level statement at a time, with its first line at index 0. It is cleared
    // before the next one, so an index must not be kept beyond the statement; a Place may be.
    std::vector<ScriptLine> lines_;
    std::unordered_map<std::string, Character> characters_;
    // Keyed by the folded name, so that two spellings of one setting count as the same setting.
    std::unordered_map<std::string, size_t> settingsSeen_;
    // The options of each `defaults` line by its statement's word, as written.
    std::unordered_map<std::string, std::string> defaults_;
    bool quiet_ = false;  // while defaults read again: no problem is reported
    size_t errors_ = 0;   // the errors reported so far
    // The scene whose statements are being read, null outside ReadScene. It does not own the
    // scene: ReadScene does, until it moves it into the asset. Emit needs it to be set.
    TaleonScene* scene_ = nullptr;
    std::string sceneName_;
};

// ------------------------------------------------------------------ files

std::vector<std::string> ScriptReader::ScriptFiles() {
    std::vector<std::string> names;
    Element listed;
    // A list in game.json is used in the order written there, and the folder is then not searched,
    // even if the list is empty; Read reports an empty result.
    if (source_.gameJson["storyScripts"].get(listed) == simdjson::SUCCESS) {
        const PathFrame at{nullptr, "storyScripts", -1};
        project_.Read(listed, &at, names);
        return names;
    }
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(source_.folder / "story", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".tale") names.push_back("story/" + it->path().filename().string());
    // A directory is listed in no fixed order. Sorting keeps the order of the scenes the same from
    // run to run, and also which of two declarations of one name comes first and so counts.
    std::sort(names.begin(), names.end());
    return names;
}

void ScriptReader::Read() {
    places_ = source_.places;
    const std::vector<std::string> names = ScriptFiles();
    if (names.empty()) {
        project_.Report({project_.file, "storyScripts", "names no story script"});
        return;
    }
    for (const std::string& name : names) {
        const std::filesystem::path relative(name);
        // A script has to lie inside the game folder: an absolute path or one with a `..` part is
        // refused before the disk is looked at.
        bool inside = !relative.empty() && relative.is_relative();
        for (const auto& part : relative) inside = inside && part != "..";
        std::error_code ec;
        const std::filesystem::path path = source_.folder / relative;
        if (!inside) {
            project_.Report({name, "", "a story script must be a file of the game folder"});
            // A file that cannot be used is reported and passed over. The others are still read,
            // so one run shows their problems as well.
            continue;
        }
        if (!std::filesystem::is_regular_file(path, ec)) {
            project_.Report({name, "", "cannot read the story script: there is no such file"});
            continue;
        }
        ScriptFile file;
        file.name = name;
        if (!file.mapped.Open(path, {.padding = 0, .readWhole = true})) {
            project_.Report({name, "", "cannot read the story script"});
            continue;
        }
        file.text = file.mapped.bytes();
        files_.push_back(std::move(file));
    }
    if (places_ != nullptr)
        for (const auto& f : files_) places_->files.push_back(f.name);

    // The declarations first (characters, settings, the scenes' names and
    // their labels), so that a statement may name what a later line or
    // file declares; then the scenes and the overlays. Each pass reads a
    // file one top-level statement at a time, and lets the pages of the
    // file it has passed go: a long story is never in memory twice.
    for (uint32_t f = 0; f < files_.size(); ++f) {
        ScriptSplitter split(files_[f], f, [&](LoadProblem p) { project_.Report(std::move(p)); });
        // The splitter fills lines_ with the next top-level statement and its block. The list is
        // emptied before each call, because the readers expect the statement at index 0.
        for (lines_.clear(); split.Next(lines_); lines_.clear()) {
            Declare();
            // Has to come after Declare, since the lines it reads are views of the pages that are
            // let go here.
            files_[f].mapped.Release(split.Read());
        }
    }
    // Between the two passes: by now each file's styles are known, so a character may name a style
    // that is declared after it.
    FinishStyles();
    for (uint32_t f = 0; f < files_.size(); ++f) {
        ScriptSplitter split(files_[f], f, nullptr);  // its problems are reported above
        for (lines_.clear(); split.Next(lines_); lines_.clear()) {
            ScriptWords w(lines_[0].code);
            const ScriptToken first = w.Next();
            // A first word that does not read is passed over in silence here, as Declare has
            // reported it in the first pass.
            if (w.error.empty() && first.Is("scene")) ReadScene(0, w);
            else if (w.error.empty() && first.Is("overlay")) ReadOverlay(0, w);
            files_[f].mapped.Release(split.Read());
        }
    }
}

// ------------------------------------------------------------- top level

void ScriptReader::Declare() {
    // Called in the first pass with one top-level statement in lines_. Scenes and overlays are
    // left for the second pass; another plain word that is no declaration is tried as a story
    // setting, and Setting reports it if it is none.
    ScriptWords w(lines_[0].code);
    const ScriptToken first = w.Next();
    if (WordsFailed(0, w)) return;
    if (first.Is("character")) {
        DeclareCharacter(0, w);
    } else if (first.Is("defaults")) {
        DeclareDefaults(0, w);
    } else if (first.Is("style")) {
        DeclareStyle(0, w);
    } else if (first.kind == Kind::Word && !first.Is("overlay") && !first.Is("scene")) {
        Setting(0, w, first);
    }
}

void ScriptReader::DeclareCharacter(size_t line, ScriptWords& w) {
    const ScriptToken n = w.Next();
    if (WordsFailed(line, w)) return;
    NoBlock(line, "a character");
    if (n.kind != Kind::Word) {
        Problem(line, n, "expected the character's short name after \"character\" (a word)");
        return;
    }
    const std::string_view name = n.text;
    // StatementBody tells speakers from statements by the first word alone. A character named
    // `wait`, or one with a colon in its name, could not be told from a statement or from the end
    // of a speaker's name; a dot, a quote, '@' and the arrow have meanings of their own too.
    if (Keywords().contains(name) || name.find_first_of(":\".") != std::string_view::npos || name.starts_with('@') ||
        name.starts_with("->")) {
        Problem(line, n, "a character's short name cannot be " + Quoted(name) +
                             " (a statement's word, or with \":\", \".\" or a quote in it)");
        return;
    }
    const ScriptToken shown = w.Next();
    if (WordsFailed(line, w)) return;
    if (shown.kind != Kind::Quoted) {
        Problem(line, shown, "expected the character's shown name in quotes (\"\" for none)");
        return;
    }
    Character c;
    std::string_view written = shown.text;
    // The id goes first, while the text is still as written. After ReadEscapes an escaped brace
    // could no longer be told from the start of an id.
    c.nameId = TakeId(written);
    size_t bad = 0;
    if (!ReadEscapes(written, c.stage, bad)) {
        // `bad` counts within the quotes and shown.at is the opening quote itself, hence the 1.
        Problem(line, shown.at + 1 + bad, "an unknown escape");
        return;
    }
    std::string color;
    bool portraitGiven = false;
    while (!w.AtEnd()) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return;
        if (t.Is("color")) {
            const ScriptToken v = w.Next();
            const std::string_view hex = v.text;
            // Accepts '#' with 3, 6 or 8 hexadecimal digits after it, which makes 4, 7 or 9
            // characters. So `#f80` and `#ff8800` pass and `#ff88` does not. A colour's name is
            // not taken here.
            const bool ok = v.kind == Kind::Word && hex.starts_with('#') &&
                            (hex.size() == 4 || hex.size() == 7 || hex.size() == 9) &&
                            hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
            if (!ok) {
                Problem(line, v, "expected a colour #RRGGBB after \"color\"");
                return;
            }
            color.assign(hex);
        } else if (t.Is("portrait")) {
            const ScriptToken p = w.Next();
            if (WordsFailed(line, w)) return;
            if (p.kind == Kind::End) {
                Problem(line, p, "expected an image after \"portrait\"");
                return;
            }
            // Set for `none` and for an image that fails to load too, so the portrait file named
            // after the character is not looked for when the line has said something about it.
            portraitGiven = true;
            ResolveSprite(line, p, {}, c.portrait);
        } else if (t.Is("template")) {
            const ScriptToken p = w.Next();
            if (WordsFailed(line, w)) return;
            if (p.kind != Kind::Word && p.kind != Kind::Quoted) {
                Problem(line, p, "expected a template's name after \"template\"");
                return;
            }
            c.hasTemplate = true;
            Template(line, p.at, p.Value(), c.templ);
        } else if (t.Is("style") || t.Is("namestyle") || t.Is("textstyle")) {
            const ScriptToken v = w.Next();
            if (WordsFailed(line, w)) return;
            if (v.kind != Kind::Word && v.kind != Kind::Quoted) {
                Problem(line, v, "expected a text style's name after " + Quoted(t.text));
                return;
            }
            // `style` sets both names, `namestyle` and `textstyle` one each. The words are applied
            // in order, so `style big textstyle small` gives the name big and the lines small.
            if (!t.Is("textstyle")) c.nameStyle.assign(v.Value());
            if (!t.Is("namestyle")) c.textStyle.assign(v.Value());
            // The style may not have been declared yet, so its name is kept with its place and
            // looked up in FinishStyles.
            styleUses_.push_back({std::string(v.Value()), At(line, v.at)});
        } else {
            UnknownWord(line, t, "a character", {"color", "portrait", "template", "style", "namestyle", "textstyle"});
            return;
        }
    }
    // What the line leaves out is found by the character's names: the
    // template named as it is shown (or by its short name), and the
    // portrait images/portraits/SHORT.png; without them it has none.
    if (!c.hasTemplate)
        for (const std::string_view n : {std::string_view(c.stage), name}) {
            // Finding nothing is no mistake at this point, so the message is dropped. A character
            // without a template can still speak; `enter` reports it if it needs one.
            std::string unused;
            if (!n.empty() && resolver_.Template(n, c.templ, unused)) {
                c.hasTemplate = true;
                break;
            }
        }
    if (!portraitGiven) {
        const std::string path = std::string(kPortraitFolder) + std::string(name) + ".png";
        std::error_code ec;
        // Checked first because Sprite would report a file that is not there, and here the file is
        // optional.
        if (std::filesystem::is_regular_file(source_.folder / path, ec)) Sprite(line, n.at, path, {}, c.portrait);
    }
    // With a colour the two names differ: dialogue uses `speaker`, markup included, while enter,
    // exit and pose use the plain `stage`. The speaker styles are looked up by the form with the
    // markup.
    c.speaker = color.empty() ? c.stage : "<color=" + color + ">" + c.stage + "</color>";
    // Styles go by the speaker's text and not by the short name. When two characters share the
    // same shown name and colour, the first one's styles stand for both.
    if ((!c.nameStyle.empty() || !c.textStyle.empty()) && asset_.FindSpeakerStyle(c.speaker) == nullptr)
        asset_.speakerStyles.push_back({c.speaker, c.nameStyle, c.textStyle});
    if (places_ != nullptr)
        places_->characterNames.push_back(
            {c.stage, {lines_[line].file, static_cast<int32_t>(lines_[line].number),
                       static_cast<int32_t>(lines_[line].indent + shown.at + 1)}});
    // emplace keeps the first of two declarations, and the second is only reported. `c` is moved
    // from here, so what needs its names has to come before this line.
    auto [it, added] = characters_.emplace(std::string(name), std::move(c));
    if (!added) Problem(line, n, "the character " + Quoted(name) + " is declared twice");
}

// The statements a `defaults` line may give options to, and the options it
// may give: those a statement can set back on its own line (an `enter`
// cannot undo a `mirror`, nor a background its pixels per unit).
struct DefaultsRow {
    // `statement` is also the key under which DeclareDefaults stores the options and ApplyDefaults
    // finds them, so the two must use the same word.
    std::string_view statement;
    std::vector<std::string_view> options;
};
const std::vector<DefaultsRow>& DefaultsRows() {
    // An option listed here must be one that the statement's own option function knows. `mirror`,
    // `offset` and `template` of an enter are left out, as are `ppu` and `pivot` of a background
    // or an image.
    static const std::vector<DefaultsRow> rows{
        {"enter", {"at", "from", "front", "back", "order", "move", "fade", "wait", "nowait", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"}},
        {"exit", {"to", "move", "fade", "wait", "nowait", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"}},
        {"pose", {"fade", "wait", "nowait", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"}},
        {"background", {"fit", "fade", "wait", "nowait", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"}},
        {"music", {"fade", "once", "loop"}},
        {"image", {"fade", "wait", "nowait"}},
    };
    return rows;
}

void ScriptReader::DeclareDefaults(size_t line, ScriptWords& w) {
    NoBlock(line, "defaults");
    const ScriptToken s = w.Next();
    if (WordsFailed(line, w)) return;
    const DefaultsRow* row = nullptr;
    std::vector<std::string_view> statements;
    for (const DefaultsRow& r : DefaultsRows()) {
        if (s.kind == Kind::Word && s.text == r.statement) row = &r;
        statements.push_back(r.statement);
    }
    if (row == nullptr) {
        Problem(line, s,
                "expected the statement the defaults are for (enter, exit, pose, background, music or image)" +
                    (s.kind == Kind::Word ? DidYouMean(s.text, statements) : std::string()));
        return;
    }
    if (w.AtEnd()) {
        Problem(line, w.RestAt(), "expected the options of " + std::string(row->statement) + " after its word");
        return;
    }
    // A copy, because lines_ is cleared and the pages of the file are let go long before the
    // statements read these options. It is taken before the loop below uses up the words.
    const std::string words(w.Rest());
    // Read once here, on actions of their own, so that a slip is reported
    // at this line; the statements read them again without a word.
    const size_t errors = errors_;
    TA_CharaEnter enter;
    TA_CharaExit exit;
    TA_CharaPose pose;
    TA_ChangeBackground background;
    TA_StartMusic music;
    TA_SetImage image;
    SpriteOptions sprite;
    bool templateNamed = false;
    const std::string where = "the defaults of " + std::string(row->statement);
    while (!w.AtEnd()) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return;
        // Checked before the option function sees the word, since that function also accepts the
        // options a `defaults` line may not give, such as `mirror`.
        if (std::find(row->options.begin(), row->options.end(), t.text) == row->options.end() || t.kind != Kind::Word) {
            UnknownWord(line, t, where, row->options);
            return;
        }
        if (row->statement == "enter") EnterOption(line, w, t, enter, templateNamed);
        else if (row->statement == "exit") ExitOption(line, w, t, exit);
        else if (row->statement == "pose") PoseOption(line, w, t, pose);
        else if (row->statement == "background") BackgroundOption(line, w, t, background, sprite);
        else if (row->statement == "music") MusicOption(line, w, t, music);
        else ImageOption(line, w, t, image, sprite);
        // An option function answers true even when its value was bad, so the count of errors is
        // what tells. Leaving here means that the line is not stored, and ApplyDefaults can rely
        // on what it finds.
        if (WordsFailed(line, w) || errors_ != errors) return;
    }
    // When a statement has two `defaults` lines, the first one stays in force and the second is
    // reported.
    auto [it, added] = defaults_.emplace(std::string(row->statement), words);
    if (!added) Problem(line, s, "the defaults of " + std::string(row->statement) + " are given twice");
}

void ScriptReader::DeclareStyle(size_t line, ScriptWords& w) {
    NoBlock(line, "a text style");
    TaleonTextStyle style;
    const ScriptToken n = w.Next();
    if (WordsFailed(line, w)) return;
    if (n.kind != Kind::Word && n.kind != Kind::Quoted) {
        Problem(line, n, "expected the style's name after \"style\"");
        return;
    }
    style.name.assign(n.Value());
    // A colour word: "#rrggbb", "#rrggbbaa" or a name.
    const auto colour = [&](std::string& out, std::string_view what) {
        const ScriptToken v = w.Next();
        if (WordsFailed(line, w)) return false;
        Color c;
        if ((v.kind != Kind::Word && v.kind != Kind::Quoted) || !ParseColor(v.Value(), c)) {
            Problem(line, v, "expected " + std::string(what) + " (#rrggbb, #rrggbbaa or a name such as white)");
            return false;
        }
        out.assign(v.Value());
        return true;
    };
    // A colour after a number, when one follows.
    const auto maybeColour = [&](std::string& out, std::string_view what) {
        // The colour may be left out, so a word that starts another option is not taken for one.
        // `outline 2 black` and `outline 2 size 30` both read; in the second the outline keeps its
        // default colour. An option added to this statement has to be added to this test too.
        const ScriptToken& next = w.Peek();
        if (next.kind == Kind::End || next.Is("font") || next.Is("size") || next.Is("color") || next.Is("outline") ||
            next.Is("shadow"))
            return true;
        return colour(out, what);
    };
    while (!w.AtEnd()) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return;
        if (t.Is("font")) {
            const ScriptToken p = w.Next();
            if (WordsFailed(line, w)) return;
            if (p.kind != Kind::Word && p.kind != Kind::Quoted) {
                Problem(line, p, "expected a font file after \"font\"");
                return;
            }
            style.font.assign(p.Value());
            std::string error;
            // The font is loaded here so that a bad file is reported at this word. Without an
            // asset store the check is skipped and the name is stored as written.
            if (project_.assets != nullptr && !project_.assets->LoadFont(style.font, 0, error))
                Problem(line, p, error.empty() ? "the font " + Quoted(style.font) + " could not be read" : error);
        } else if (t.Is("size")) {
            if (!Number(line, w, style.size, "the text size")) return;
            // A value out of range is an error, but reading goes on, so that the rest of the line
            // is checked in the same run.
            if (!(style.size > 0)) Problem(line, t, "the text size must be greater than 0");
        } else if (t.Is("color")) {
            if (!colour(style.color, "a colour after \"color\"")) return;
        } else if (t.Is("outline")) {
            if (!Number(line, w, style.outline, "the outline's width")) return;
            if (style.outline < 0) Problem(line, t, "the outline's width cannot be below 0");
            if (!maybeColour(style.outlineColor, "the outline's colour")) return;
        } else if (t.Is("shadow")) {
            if (!Number(line, w, style.shadowX, "the shadow's offset to the right")) return;
            if (!Number(line, w, style.shadowY, "the shadow's offset down")) return;
            if (!maybeColour(style.shadowColor, "the shadow's colour")) return;
        } else {
            UnknownWord(line, t, "a text style", {"font", "size", "color", "outline", "shadow"});
            return;
        }
    }
    // The first style of a name stays and the later one is dropped, with a report at its name.
    if (asset_.FindStyle(style.name) != nullptr) {
        Problem(line, n, "the text style " + Quoted(style.name) + " is declared twice");
        return;
    }
    asset_.styles.push_back(std::move(style));
}

void ScriptReader::FinishStyles() {
    // Runs after the declarations of all files. The problems are reported at the kept Places,
    // since lines_ has long held other statements.
    std::vector<std::string_view> known;
    for (const TaleonTextStyle& s : asset_.styles) known.push_back(s.name);
    for (const StyleUse& use : styleUses_)
        if (asset_.FindStyle(use.name) == nullptr)
            Problem(use.at, "no text style " + Quoted(use.name) + " is declared" + DidYouMean(use.name, known));
}

void ScriptReader::Setting(size_t line, ScriptWords& w, const ScriptToken& word) {
    NoBlock(line, "a story setting");
    // Folding lets a setting be written with or without '-', '_' and capitals; the field names are
    // folded below for the comparison.
    std::string key = Folded(word.text);
    // Marks the setting as given. On a second time it reports and returns false, and the callers
    // then leave the first value in place.
    const auto once = [&](const std::string& k) {
        auto [it, added] = settingsSeen_.emplace(k, line);
        if (!added) Problem(line, word, "the setting " + Quoted(word.text) + " is given twice");
        return added;
    };
    // Written as `design 1024 x 768`, with blanks around the x, this one word sets two fields of
    // the asset, so it is handled apart from the settings that stand for one field.
    if (key == "design") {
        if (!once(key)) return;
        int32_t width = 0, height = 0;
        if (!Int(line, w, width, "the design width")) return;
        const ScriptToken x = w.Next();
        if (!x.Is("x")) {
            Problem(line, x, "a design size is written \"design 1024 x 768\"");
            return;
        }
        if (!Int(line, w, height, "the design height")) return;
        NoMore(line, w, "the design size");
        if (width <= 0 || height <= 0) Problem(line, word, "the design size must be greater than 0");
        asset_.designWidth = width;
        asset_.designHeight = height;
        return;
    }
    bool known = false;
    // Visits the fields of the asset and reads the one whose folded name matches. The visit cannot
    // be broken off, so `known` makes the calls after the match return at once.
    ForEachField(TaleonDataAsset::Fields(), [&](const auto& field) {
        using M = std::remove_cvref_t<decltype(asset_.*field.member)>;
        // These four lists are built by the scene, overlay, style and character lines. Leaving
        // them out here means that their field names are no settings.
        if constexpr (!std::is_same_v<M, std::vector<std::unique_ptr<TaleonScene>>> &&
                      !std::is_same_v<M, std::vector<TaleonHotspotsOverlay>> &&
                      !std::is_same_v<M, std::vector<TaleonTextStyle>> &&
                      !std::is_same_v<M, std::vector<TaleonSpeakerStyle>>) {
            if (known || Folded(field.name) != key) return;
            known = true;
            if (!once(key)) return;
            // A setting takes the rest of the line as one value, blanks included, and not just the
            // next word.
            const size_t at = w.RestAt();
            std::string_view value = w.Rest();
            if (value.empty()) {
                Problem(line, at, "expected a value for the setting " + Quoted(word.text));
                return;
            }
            FieldValue(line, at, value, asset_.*field.member, field.form);
            using V = std::remove_cvref_t<decltype(asset_.*field.member)>;
            // A bool counts as arithmetic in C++ and has to be excluded by name. The one field
            // named below may be 0.
            if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
                if (field.name != "nexthotspotOverlaysId" && !(asset_.*field.member > 0))
                    Problem(line, at, "must be greater than 0");
            }
        }
    });
    if (known) return;
    std::vector<std::string_view> words{"scene", "character", "overlay", "design", "style"};
    std::vector<std::string> settings;
    ForEachField(TaleonDataAsset::Fields(), [&](const auto& field) { settings.push_back(Folded(field.name)); });
    // The views are added after `settings` has stopped growing; taken while it grows, they could
    // point at strings that have moved.
    for (const auto& s : settings) words.push_back(s);
    // Chooses between two messages. A statement's word, a declared character or a word with a
    // colon at its end, like `eli:`, looks like story text that lost its scene; anything else is
    // taken for a mistyped setting.
    if (Keywords().contains(word.text) || characters_.contains(std::string(word.text)) ||
        word.text.ends_with(':') || word.kind != Kind::Word)
        Problem(line, word, "a statement outside a scene: put it in the block of a \"scene NAME\" line");
    else
        Problem(line, word, "unknown word " + Quoted(word.text) + " at the top level (expected scene, character, overlay or a story setting)" +
                                DidYouMean(Folded(word.text), words));
}

void ScriptReader::ReadOverlay(size_t line, ScriptWords& w) {
    TaleonHotspotsOverlay overlay;
    // Without an ident the overlay is dropped whole and its hotspots are not read.
    if (!Int(line, w, overlay.ident, "the overlay's ident")) return;
    if (!w.AtEnd() && !Name(line, w, overlay.name, "the overlay's name")) return;
    NoMore(line, w, "the overlay's name");
    for (size_t j = line + 1; j < lines_[line].end; j = lines_[j].end) {
        std::string_view code = lines_[j].code;
        // The colon is cut off before the words are read; left on, it would stick to the last
        // number or name, as in `40:`.
        const bool opens = code.ends_with(':');
        if (opens) code.remove_suffix(1);
        ScriptWords hw(code);
        const ScriptToken h = hw.Next();
        // A hotspot that does not read is left out, and the loop goes on with the next one, so
        // each gets its own report.
        if (WordsFailed(j, hw)) continue;
        if (!h.Is("hotspot")) {
            Problem(j, h, "expected \"hotspot X Y WIDTH HEIGHT\" in an overlay");
            continue;
        }
        TaleonHotspot hotspot;
        float v[4];
        if (!Number(j, hw, v[0], "x") || !Number(j, hw, v[1], "y") || !Number(j, hw, v[2], "the width") ||
            !Number(j, hw, v[3], "the height"))
            continue;
        hotspot.position = {v[0], v[1], v[2], v[3]};
        // `hover` has its fixed place after the four numbers. What remains after it is the jump,
        // or nothing when the entries are in the block.
        if (hw.Peek().Is("hover")) {
            hw.Next();
            const ScriptToken p = hw.Next();
            if (WordsFailed(j, hw)) continue;
            if (p.kind == Kind::End) {
                Problem(j, p, "expected an image after \"hover\"");
                continue;
            }
            ResolveSprite(j, p, {}, hotspot.hoverSprite);
        }
        ScriptWords& rest = hw;
        // The line's code without its colon ends the words; the block holds the entries.
        lines_[j].code = code;
        ReadEntries(j, rest, opens, hotspot.actions);
        overlay.hotspots.push_back(std::move(hotspot));
    }
    // Added in step with asset_.hotspotOverlays on the line below, so that the same index finds
    // both. Nothing may return between the two.
    if (places_ != nullptr)
        places_->overlays.push_back({lines_[line].file, static_cast<int32_t>(lines_[line].number), 1});
    asset_.hotspotOverlays.push_back(std::move(overlay));
}

void ScriptReader::ReadScene(size_t line, ScriptWords& w) {
    auto scene = std::make_unique<TaleonScene>();
    if (!Name(line, w, scene->name, "the scene's name")) return;
    NoMore(line, w, "the scene's name");
    // A repeated name is only a warning, and both scenes are kept.
    for (const auto& s : asset_.scenes)
        if (s->name == scene->name) {
            Problem(line, 0, "a scene named " + Quoted(scene->name) + " is written before: jumps go to the first",
                    true);
            break;
        }
    scene_ = scene.get();
    sceneName_ = scene->name;
    // Has to come before Statements: Emit adds each action's place to the last entry of this list.
    if (places_ != nullptr) places_->scenes.push_back({lines_[line].file, {}});
    // The scene's statements are the lines of its block, from the one after the head up to the
    // head's `end`.
    Statements(line + 1, lines_[line].end);
    scene->actions.shrink_to_fit();  // the list does not grow again: no room kept for more
    scene->LinkActions();
    // While the scene's texts are still in the cache (StoryIdentity.h).
    if (project_.identities) AssignIdentities(*scene);
    // The places stay as long as the story (the checks report at them).
    if (places_ != nullptr) places_->scenes.back().actions.shrink_to_fit();
    // Added only now. While the scene's statements are read, asset_.scenes.size() is the index the
    // scene is going to have, and Choice records it as such.
    asset_.scenes.push_back(std::move(scene));
    scene_ = nullptr;
}

// ------------------------------------------------------------- statements

void ScriptReader::Statements(size_t first, size_t end) {
    // Statement returns the line to go on with. That is not always the end of its own block: an
    // `if` also takes the elif and else lines that follow it.
    for (size_t i = first; i < end;) i = Statement(i, end);
}

void ScriptReader::Dialogue(size_t line, std::string_view speakerText, size_t speakerAt, bool quotedSpeaker,
                            std::string_view pose, size_t poseAt, std::string_view text, size_t textAt) {
    // Stays null for a quoted speaker and for narration without a declared narrator. Portrait and
    // name id are then left at their defaults.
    const Character* c = nullptr;
    std::string speaker;
    if (quotedSpeaker) {
        size_t bad = 0;
        if (!ReadEscapes(speakerText, speaker, bad)) {
            Problem(line, speakerAt + bad, "an unknown escape");
            return;
        }
    } else if (!speakerText.empty()) {
        // A token made by hand, so that FindCharacter can report an unknown name at its place in
        // the line.
        ScriptToken t;
        t.kind = Kind::Word;
        t.text = speakerText;
        t.at = speakerAt;
        c = FindCharacter(line, t);
        // An unknown speaker gives no action at all, neither the pose nor the line.
        if (c == nullptr) return;
    }
    if (!pose.empty()) {
        // The pose is put into the scene before the line it belongs to. Statement counts on this
        // order when it looks for the action that gets a pinned id.
        auto& p = Make<TA_CharaPose>(line);
        p.characterName = c != nullptr ? c->stage : speaker;
        p.poseName.assign(pose);
        ApplyDefaults("pose", [&](ScriptWords& dw, const ScriptToken& t) { return PoseOption(line, dw, t, p); });
    }
    (void)poseAt;
    auto& d = Make<TA_Dialogue>(line);
    if (c != nullptr) {
        d.characterName = c->speaker;
        d.langId_characterName = c->nameId;
        d.portrait = c->portrait;
    } else {
        d.characterName = std::move(speaker);
    }
    // The text: one quoted string, or the raw rest of the line.
    std::string_view written = text;
    bool quoted = false;
    if (written.starts_with('"')) {
        ScriptWords tw(written);
        const ScriptToken q = tw.Next();
        // The text counts as quoted only if the quotes hold all of it. In `eli: "Go," she said.`
        // words follow the closing quote, so the line is taken raw and the quotes are shown.
        if (tw.error.empty() && q.kind == Kind::Quoted && tw.AtEnd()) {
            written = q.text;
            quoted = true;
            // Steps over the opening quote, so that the byte reported for a bad escape fits the
            // text between the quotes.
            ++textAt;
        }
    }
    d.langId_text = TakeId(written);
    // After the id is gone, the blanks in front of it are at the end: `We go. {#4}` becomes `We
    // go.`. Blanks inside quotes are kept as written.
    if (!quoted)
        while (!written.empty() && IsBlank(written.back())) written.remove_suffix(1);
    size_t bad = 0;
    if (!ReadEscapes(written, d.text, bad)) Problem(line, textAt + bad, "an unknown escape (known: \\\" \\\\ \\n \\t \\{ \\#)");
    // The line's other fields, in the block under it.
    for (size_t j = line + 1; j < lines_[line].end; j = lines_[j].end) {
        // The action already has the character's portrait at this point, and a field here replaces
        // it for this one line; `portrait none` drops it.
        ScriptWords pw(lines_[j].code);
        const ScriptToken t = pw.Next();
        if (WordsFailed(j, pw)) continue;
        NoBlock(j, "a line's field");
        if (t.Is("voice")) {
            const ScriptToken p = pw.Next();
            if (WordsFailed(j, pw)) continue;
            if (p.Is("none")) d.clip = nullptr;
            else if (p.kind == Kind::End) Problem(j, p, "expected an audio file after \"voice\"");
            else Clip(j, p.at, p.Value(), d.clip);
        } else if (t.Is("balance")) {
            if (Number(j, pw, d.balance, "the balance") && (d.balance < -1 || d.balance > 1))
                Problem(j, t, "the balance must be from -1 to 1");
        } else if (t.Is("portrait")) {
            const ScriptToken p = pw.Next();
            if (WordsFailed(j, pw)) continue;
            if (p.kind == Kind::End) Problem(j, p, "expected an image or none after \"portrait\"");
            else ResolveSprite(j, p, {}, d.portrait);
        } else {
            UnknownWord(j, t, "a line's fields", {"voice", "balance", "portrait"});
            continue;
        }
        NoMore(j, pw, "the field");
    }
}

bool ScriptReader::BranchJump(size_t line, ScriptWords& w, TaleonBranchDef& branch) {
    Target t;
    if (!ReadTarget(line, w, t)) return false;
    NoMore(line, w, "the jump");
    branch.goOpt = t.opt;
    branch.sceneName = t.scene;
    branch.labelName = t.label;
    return true;
}

bool ScriptReader::Condition(size_t line, ScriptWords& w, TaleonBranchDef& branch, bool block) {
    TaleonConditionCombine combine = TaleonConditionCombine::And;
    while (true) {
        TaleonConditionDef c;
        // Says how this condition joins the one before it. `a and b or c` gives And, And, Or: the
        // first has none before it and starts as And.
        c.combine = combine;
        ScriptToken n = w.Next();
        if (WordsFailed(line, w)) return false;
        const bool negated = n.Is("not");
        if (negated) {
            n = w.Next();
            if (WordsFailed(line, w)) return false;
        }
        if (n.kind != Kind::Word && n.kind != Kind::Quoted) {
            Problem(line, n, "expected a condition (a variable compared with a value, a switch, or not and a switch)");
            return false;
        }
        // Without blanks `gold>10` is one single word and would pass for the name of a switch, so
        // it is caught here with a hint.
        if (n.kind == Kind::Word && n.text.find_first_of("=<>!") != std::string_view::npos) {
            Problem(line, n, "write blanks around the comparison: \"gold > 10\"");
            return false;
        }
        c.opt1.assign(n.Value());
        static const std::pair<std::string_view, TaleonVarCondition> kOps[] = {
            {"==", TaleonVarCondition::EqualTo},          {"!=", TaleonVarCondition::NotEqualTo},
            {"<", TaleonVarCondition::SmallerThan},       {">", TaleonVarCondition::BiggerThan},
            {"<=", TaleonVarCondition::SmallerThanOrEqual}, {">=", TaleonVarCondition::BiggerThanOrEqual}};
        const ScriptToken& o = w.Peek();
        const TaleonVarCondition* op = nullptr;
        for (const auto& [word, condition] : kOps)
            if (o.Is(word)) op = &condition;
        // `not` goes with a switch only. In `not gold > 10` the comparison is not taken, gold
        // becomes a switch test, and the `>` is then reported below as out of place.
        if (op != nullptr && !negated) {
            c.chectType = TaleonConditionCheck::Variable;
            c.varOpt = *op;
            w.Next();
            if (!Name(line, w, c.opt2, "a value to compare with")) return false;
        } else {
            c.chectType = TaleonConditionCheck::Switch;
            c.swOpt = negated ? TaleonSwitchCondition::IsOff : TaleonSwitchCondition::IsOn;
        }
        // Conditions go into the branch as they are read. When a later one fails, the branch holds
        // a part of them, and the caller has to drop it, as If does.
        branch.conditions.push_back(std::move(c));
        const ScriptToken next = w.Next();
        if (WordsFailed(line, w)) return false;
        if (next.Is("and")) combine = TaleonConditionCombine::And;
        else if (next.Is("or")) combine = TaleonConditionCombine::Or;
        else if (next.kind == Kind::Arrow && !block) {
            return BranchJump(line, w, branch);
        } else if (next.kind == Kind::End && block) {
            return true;
        } else {
            Problem(line, next, block ? "expected and, or or the end of the condition"
                                      : "expected and, or, or -> and where to go");
            return false;
        }
    }
}

// Turns the block form into a flat list of actions: the branch, the else block with a jump to the
// end, and then for each condition a label and its block, closed by the end label. The one-line
// form is just the branch with its own targets. `end` limits the search for elif and else lines to
// the enclosing block.
size_t ScriptReader::If(size_t line, size_t end) {
    const bool block = lines_[line].code.ends_with(':');
    // The branch is the first action made, so a pinned id on the `if` line goes to it. The
    // reference is used only until the conditions are read, and the blocks follow after that.
    auto& branch = Make<TA_Branch>(line);
    // The if line and the elif lines after it (and an else of the block form).
    std::vector<size_t> heads;
    size_t elseLine = 0;
    size_t next = lines_[line].end;
    heads.push_back(line);
    while (next < end) {
        std::string_view code = lines_[next].code;
        const bool isElif = code.starts_with("elif ") || code.starts_with("elif\t");
        // Also catches an `else` with more words after it, such as `else if`, so that it gets a
        // message about how an else is written and not one about an unknown statement.
        const bool isElse = code == "else:" || code.starts_with("else ") || code == "else";
        if (!isElif && !isElse) break;
        if (elseLine != 0) {
            Problem(next, 0, "nothing follows the else of an if");
            // An elif or else after the else is reported and passed over with its block. Left to
            // the caller, it would be reported a second time as having no if above it.
            next = lines_[next].end;
            continue;
        }
        if (isElse) {
            if (!block) {
                Problem(next, 0, "an if written on one line (\"if ... -> Target\") has no else: the story goes on after it when no branch is taken");
            } else if (code != "else:") {
                Problem(next, 0, "an else is written \"else:\" with its block under it");
            }
            // Remembered even when the else is badly written. In the block form its statements are
            // then still read and checked.
            elseLine = next;
        } else {
            if (code.ends_with(':') != block)
                Problem(next, 0, block ? "an elif of an if with blocks ends with \":\" and has its block under it"
                                       : "an elif of an if on one line is written \"elif CONDITION -> Target\"");
            heads.push_back(next);
        }
        next = lines_[next].end;
    }
    const std::string stem = "if." + std::to_string(lines_[line].number) + ".";
    for (size_t k = 0; k < heads.size(); ++k) {
        const size_t h = heads[k];
        std::string_view code = lines_[h].code;
        // Without this the last word of the condition would be read with the colon on it, as
        // `10:`.
        if (block && code.ends_with(':')) code.remove_suffix(1);
        ScriptWords w(code);
        w.Next();  // if / elif
        TaleonBranchDef def;
        // A condition that fails leaves its branch out, but its block is still read below and its
        // problems are shown. The labels are numbered by `heads` and not by the branches kept, so
        // the others still match.
        if (!ConditionOrExpression(h, w, def, block)) continue;
        if (block) {
            def.goOpt = TaleonGotoOption::Label;
            def.labelName = stem + std::to_string(k + 1);
        } else {
            NoBlock(h, "an if on one line");
        }
        branch.branches.push_back(std::move(def));
    }
    // The one-line form makes no labels or blocks: when no condition holds, the story goes on with
    // the next statement.
    if (!block) return next;
    const std::string endLabel = stem + "end";
    const auto jumpToEnd = [&](size_t at) {
        auto& g = Make<TA_Goto>(at);
        g.gotoOpt = TaleonGotoOption::Label;
        g.labelName = endLabel;
    };
    // Directly behind the branch, since this is where the story goes on when no condition holds.
    // Without an else there is just the jump to the end, which keeps it from running into the
    // first block.
    if (elseLine != 0) Statements(elseLine + 1, lines_[elseLine].end);
    jumpToEnd(elseLine != 0 ? elseLine : line);
    for (size_t k = 0; k < heads.size(); ++k) {
        auto& l = Make<TA_Label>(heads[k]);
        l.labelName = stem + std::to_string(k + 1);
        Statements(heads[k] + 1, lines_[heads[k]].end);
        // A block has to jump over those after it. The last one needs no jump, because the end
        // label comes next.
        if (k + 1 < heads.size()) jumpToEnd(heads[k]);
    }
    Make<TA_Label>(line).labelName = endLabel;
    return next;
}

void ScriptReader::Choice(size_t line, ScriptWords& w) {
    auto& a = Make<TA_Buttons>(line);
    StoryPlaces::Captions* captions = nullptr;
    if (places_ != nullptr) {
        // Recorded right after the choice was made, while it is still the last action of the
        // scene, so size() - 1 is its index. The pointer stays good because nothing else in this
        // function adds to the captions, and the entries of a button make no actions.
        captions = &places_->captions.emplace_back();
        captions->scene = asset_.scenes.size();
        captions->action = scene_->actions.size() - 1;
    }
    // The choice's own question: choice "Where to?" ...
    if (w.Peek().kind == Kind::Quoted) {
        const ScriptToken t = w.Next();
        std::string_view written = t.text;
        // As with other texts, the id is taken off before the escapes are read.
        a.langId_caption = TakeId(written);
        size_t bad = 0;
        if (!ReadEscapes(written, a.caption, bad)) Problem(line, t.at + 1 + bad, "an unknown escape");
    }
    while (!w.AtEnd()) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return;
        if (t.Is("timeout")) {
            Number(line, w, a.timeoutTime, "the seconds");
        } else if (t.Is("default")) {
            int32_t n = 0;
            // Buttons are counted from 1 in the script and from 0 in the action: `default 2`
            // stores 1.
            if (!Int(line, w, n, "the button chosen at the time-out (from 1)")) continue;
            if (n < 1) Problem(line, t, "the buttons are counted from 1");
            a.timeoutOpt = n - 1;
        } else {
            UnknownWord(line, t, "a choice", {"timeout", "default"});
        }
    }
    for (size_t j = line + 1; j < lines_[line].end; j = lines_[j].end) {
        std::string_view code = lines_[j].code;
        // The colon that opens the button's entries is cut off, so that the caption or what
        // follows it ends cleanly. ReadEntries learns from `opens` that it was there.
        const bool opens = code.ends_with(':') && !code.ends_with("\":\"");
        if (opens) code.remove_suffix(1);
        ScriptWords bw(code);
        const ScriptToken caption = bw.Next();
        if (WordsFailed(j, bw)) continue;
        if (caption.kind != Kind::Quoted) {
            Problem(j, caption, "a button is its caption in quotes, then nothing, \"-> Target\" or \":\" and its entries");
            continue;
        }
        TaleonButtonDef b;
        // From here on the loop has no way out before the button is added, so captions and buttons
        // keep the same count and order.
        if (captions != nullptr)
            captions->buttons.push_back({lines_[j].file, static_cast<int32_t>(lines_[j].number),
                                         static_cast<int32_t>(lines_[j].indent + caption.at + 1)});
        std::string_view written = caption.text;
        b.langId_text = TakeId(written);
        size_t bad = 0;
        if (!ReadEscapes(written, b.text, bad)) Problem(j, caption.at + 1 + bad, "an unknown escape");
        lines_[j].code = code;
        ReadEntries(j, bw, opens, b.actions);
        a.buttons.push_back(std::move(b));
    }
    // A warning and not an error: the empty choice stays in the scene.
    if (a.buttons.empty()) Problem(line, 0, "a choice has no buttons: write them in the block under it", true);
}

size_t ScriptReader::Statement(size_t line, size_t end) {
    // A pinned id ends the line (`eli: We go tonight. {id=7}`, after the
    // colon of a line that opens a block): the id of the first action the
    // statement makes (of the line, for a speaker's line with a pose),
    // which keeps its identity through edits of it.
    std::string_view& code = lines_[line].code;
    const size_t open = code.ends_with('}') ? code.rfind("{id=") : std::string_view::npos;
    // No id, or one whose brace is escaped with a backslash and so belongs to the text. The line
    // goes on unchanged.
    if (open == std::string_view::npos || (open > 0 && code[open - 1] == '\\')) return StatementBody(line, end);
    int64_t id = 0;
    const char* last = code.data() + code.size() - 1;
    const auto [stop, ec] = std::from_chars(code.data() + open + 4, last, id);
    // Read into 64 bits, so that a number just above the 32-bit limit still parses and is then
    // refused by the range. `{id=7x}` fails because the digits do not reach the closing brace.
    if (ec != std::errc() || stop != last || id < 1 || id > INT32_MAX) {
        Problem(line, open, "a pinned id is {id=N} with N a whole number from 1 to 2147483647");
        return lines_[line].end;
    }
    size_t cut = open;
    while (cut > 0 && IsBlank(code[cut - 1])) --cut;
    // `code` is a reference to the line in lines_, so the cut holds for whatever reads the line
    // afterwards: `wait 2 {id=7}` is seen as `wait 2`.
    code = code.substr(0, cut);
    // Comparing the number of actions before and after shows what the statement added, without the
    // statement having to say so.
    const size_t before = scene_ != nullptr ? scene_->actions.size() : 0;
    const size_t after = StatementBody(line, end);
    if (scene_ != nullptr && scene_->actions.size() > before) {
        // A speaker's line with a pose pins the line, not the pose before it.
        size_t at = before;
        if (scene_->actions.size() > before + 1 && scene_->actions[before]->TypeName() == "TA_CharaPose" &&
            scene_->actions[before + 1]->TypeName() == "TA_Dialogue")
            ++at;
        // Set while the scene is still being built, so the id is in place when ReadScene calls
        // AssignIdentities.
        scene_->actions[at]->id = static_cast<int32_t>(id);
    } else {
        Problem(line, open, "an id is pinned on a line that makes no action");
    }
    return after;
}

size_t ScriptReader::StatementBody(size_t line, size_t end) {
    const ScriptLine& l = lines_[line];
    const size_t after = l.end;
    std::string_view code = l.code;
    // A line of dialogue: `NAME: text`, `NAME POSE: text`, `"Name": text`, `"text"`.
    if (code.starts_with('"')) {
        ScriptWords w(code);
        const ScriptToken q = w.Next();
        if (WordsFailed(line, w)) return after;
        // One byte past the closing quote, counted from the raw text between the quotes. In
        // `"Ann": Hi` the token starts at 0 with 3 characters, so close is 5, the place of the
        // colon.
        const size_t close = q.at + q.text.size() + 2;
        // A colon right after the quote makes it a speaker's name, provided a blank or the end of
        // the line follows.
        if (close < code.size() && code[close] == ':' && (close + 1 == code.size() || IsBlank(code[close + 1]))) {
            size_t textAt = close + 1;
            while (textAt < code.size() && IsBlank(code[textAt])) ++textAt;
            Dialogue(line, q.text, q.at + 1, true, {}, 0, code.substr(textAt), textAt);
        } else if (w.AtEnd()) {
            // Narration: the narrator's name and portrait when one is declared.
            auto it = characters_.find("narrator");
            // The whole line is passed on, quotes included, and Dialogue takes them off. Without a
            // declared narrator the speaker is an empty quoted name, which gives an empty
            // characterName.
            if (it != characters_.end()) Dialogue(line, "narrator", 0, false, {}, 0, code, 0);
            else Dialogue(line, {}, 0, true, {}, 0, code, 0);
        } else {
            Problem(line, w.RestAt(), "a line of narration is one quoted text; a speaker's line is \"Name\": text");
        }
        return after;
    }
    ScriptWords w(code);
    ScriptToken first = w.Next();
    if (WordsFailed(line, w)) return after;
    std::string_view word = first.text;
    // `eli: We go` is dialogue. A statement's word with a colon, like `else:`, is let through to
    // the statements below.
    if (first.kind == Kind::Word && word.ends_with(':') && !Keywords().contains(word.substr(0, word.size() - 1))) {
        size_t textAt = first.at + word.size();
        while (textAt < code.size() && IsBlank(code[textAt])) ++textAt;
        Dialogue(line, word.substr(0, word.size() - 1), first.at, false, {}, 0, code.substr(textAt), textAt);
        return after;
    }
    if (first.kind == Kind::Word && !Keywords().contains(word)) {
        const ScriptToken& pose = w.Peek();
        // `eli happy: We go` has the pose as its second word. A colon standing alone is not taken
        // for a pose, hence the test of the size.
        if (pose.kind == Kind::Word && pose.text.ends_with(':') && pose.text.size() > 1) {
            size_t textAt = pose.at + pose.text.size();
            while (textAt < code.size() && IsBlank(code[textAt])) ++textAt;
            Dialogue(line, word, first.at, false, pose.text.substr(0, pose.text.size() - 1), pose.at,
                     code.substr(textAt), textAt);
            return after;
        }
    }
    if (first.kind == Kind::Arrow) {
        Target t;
        NoBlock(line, "a jump");
        // Read before the action is made, so a jump without a good target leaves nothing in the
        // scene.
        if (!ReadTarget(line, w, t)) return after;
        NoMore(line, w, "the jump");
        auto& g = Make<TA_Goto>(line);
        g.gotoOpt = t.opt;
        g.sceneName = t.scene;
        g.labelName = t.label;
        // True only for `Scene.Label`. For `scene Name` the label is empty and the jump goes to
        // the scene itself.
        g.gotoSceneLabel = t.opt == TaleonGotoOption::Scene && !t.label.empty();
        return after;
    }
    if (first.Is("call") || first.Is("return")) {
        CallStatement(line, first, w);
        return after;
    }
    // The only statement that is given `end`, as it reads on past its own block to the elif and
    // else lines.
    if (first.Is("if")) return If(line, end);
    // If takes the elif and else lines that belong to it, so one that arrives here stands alone.
    // The first four letters leave out a colon in the message.
    if (first.Is("elif") || first.Is("elif:") || first.Is("else") || first.Is("else:")) {
        Problem(line, first, "an " + std::string(first.text.substr(0, 4)) + " needs an if above it");
        return after;
    }
    if (first.Is("choice")) {
        Choice(line, w);
        return after;
    }
    if (first.Is("do")) {
        Do(line, w);
        return after;
    }
    // The statements that may have a block, which are dialogue, `if`, `choice` and `do`, have
    // returned above. From here on a block is a mistake.
    NoBlock(line, "this statement");
    // Reads the options up to the end of the line, in the order they stand. It stops at the first
    // unknown word, because it cannot be told how many of the words after it belong to it. `known`
    // serves the message alone; `option` decides what is accepted, so the two should agree.
    const auto options = [&](std::string_view statement, std::initializer_list<std::string_view> known,
                             auto&& option) {
        while (!w.AtEnd()) {
            const ScriptToken t = w.Next();
            if (WordsFailed(line, w)) return;
            if (!option(t)) {
                if (WordsFailed(line, w)) return;
                UnknownWord(line, t, statement, known);
                return;
            }
        }
        WordsFailed(line, w);
    };
    if (first.Is("label")) {
        auto& a = Make<TA_Label>(line);
        if (!Name(line, w, a.labelName, "the label's name")) return after;
        // ReadTarget would split such a name into a scene and a label, and the labels made for a
        // block `if` have dots in them as well.
        if (a.labelName.find('.') != std::string::npos)
            Problem(line, first.at + 6, "a label's name has no \".\" in it (\"Scene.Label\" names a label of a scene)");
        NoMore(line, w, "the label's name");
    } else if (first.Is("set")) {
        auto& a = Make<TA_Variable>(line);
        ReadSet(line, w, a.varName, a.opt, a.value, a.value2);
    } else if (first.Is("switch")) {
        auto& a = Make<TA_Switch>(line);
        ReadSwitch(line, w, a.varName, a.opt);
    } else if (first.Is("wait")) {
        auto& a = Make<TA_Wait>(line);
        const ScriptToken& t = w.Peek();
        if (t.Is("click")) a.opt = WaitOption::MouseClick;
        else if (t.Is("key")) a.opt = WaitOption::AnyButton;
        else if (t.Is("forever")) a.opt = WaitOption::Forever;
        else if (!Number(line, w, a.waitTime, "the seconds (or click, key, forever)")) return after;
        else {
            NoMore(line, w, "the wait");
            return after;
        }
        // `click`, `key` and `forever` have only been looked at so far, so the word is taken now.
        // The seconds were taken by Number, and that way has returned above.
        w.Next();
        NoMore(line, w, "the wait");
    } else if (first.Is("nvl")) {
        auto& a = Make<TA_Nvl>(line);
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return after;
        if (t.Is("on")) a.opt = NvlOption::On;
        else if (t.Is("off")) a.opt = NvlOption::Off;
        else if (t.Is("clear")) a.opt = NvlOption::Clear;
        else {
            Problem(line, t, "expected on, off or clear after \"nvl\"");
            return after;
        }
        NoMore(line, w, "the nvl statement");
    } else if (first.Is("background")) {
        auto& a = Make<TA_ChangeBackground>(line);
        const ScriptToken path = w.Next();
        if (WordsFailed(line, w)) return after;
        if (path.kind == Kind::End) {
            Problem(line, path, "expected an image after \"background\"");
            return after;
        }
        SpriteOptions sprite;
        ApplyDefaults("background", [&](ScriptWords& dw, const ScriptToken& t) {
            return BackgroundOption(line, dw, t, a, sprite);
        });
        options("a background", {"fit", "fade", "wait", "nowait", "ppu", "pivot", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"},
                [&](const ScriptToken& t) { return BackgroundOption(line, w, t, a, sprite); });
        // Loaded last, because `ppu` and `pivot` come after the path and are part of how the image
        // is loaded.
        ResolveSprite(line, path, sprite, a.image);
    } else if (first.Is("enter")) {
        auto& a = Make<TA_CharaEnter>(line);
        const Character* c = nullptr;
        // A copy of the token, kept because StageCharacter moves on and the name is needed again
        // for the messages below the options.
        const ScriptToken who = w.Peek();
        if (!StageCharacter(line, w, a.characterName, &c)) return after;
        // The declared template comes first, and a `template` option on this line replaces it.
        if (c != nullptr) a.characterFab = c->templ;
        if (!Name(line, w, a.poseName, "the pose (\"\" for none)")) return after;
        // Starts as true when the declaration named or found a template. EnterOption sets it for
        // one named on this line, and whoever still has none afterwards is reported.
        bool templateNamed = c != nullptr && c->hasTemplate;
        ApplyDefaults("enter", [&](ScriptWords& dw, const ScriptToken& t) {
            return EnterOption(line, dw, t, a, templateNamed);
        });
        options("an enter",
                {"at", "from", "front", "back", "order", "move", "fade", "mirror", "offset", "wait", "nowait", "template", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"},
                [&](const ScriptToken& t) { return EnterOption(line, w, t, a, templateNamed); });
        if (c != nullptr && !templateNamed)
            Problem(line, who, "the character " + Quoted(who.text) + " has no template: declare it with \"template NAME\" (or give the game a template named " + Quoted(c->stage) + ") or name one here with \"template NAME\"");
        else if (c == nullptr && !templateNamed)
            Problem(line, who, "a character that is not declared enters with \"template NAME\"");
    } else if (first.Is("exit")) {
        auto& a = Make<TA_CharaExit>(line);
        const Character* c = nullptr;
        if (!StageCharacter(line, w, a.characterName, &c)) return after;
        ApplyDefaults("exit", [&](ScriptWords& dw, const ScriptToken& t) { return ExitOption(line, dw, t, a); });
        options("an exit", {"to", "move", "fade", "wait", "nowait", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"},
                [&](const ScriptToken& t) { return ExitOption(line, w, t, a); });
    } else if (first.Is("pose")) {
        auto& a = Make<TA_CharaPose>(line);
        const Character* c = nullptr;
        if (!StageCharacter(line, w, a.characterName, &c)) return after;
        if (!Name(line, w, a.poseName, "the pose")) return after;
        ApplyDefaults("pose", [&](ScriptWords& dw, const ScriptToken& t) { return PoseOption(line, dw, t, a); });
        options("a pose", {"fade", "wait", "nowait", "with", "wipe", "slide", "push", "iris", "pixellate", "dissolve"}, [&](const ScriptToken& t) { return PoseOption(line, w, t, a); });
    } else if (first.Is("music")) {
        auto& a = Make<TA_StartMusic>(line);
        const ScriptToken path = w.Next();
        if (WordsFailed(line, w)) return after;
        if (path.kind == Kind::End) {
            Problem(line, path, "expected an audio file after \"music\"");
            return after;
        }
        if (path.Is("none")) a.clip = nullptr;
        else Clip(line, path.at, path.Value(), a.clip);
        ApplyDefaults("music", [&](ScriptWords& dw, const ScriptToken& t) { return MusicOption(line, dw, t, a); });
        options("a music", {"fade", "once", "loop"}, [&](const ScriptToken& t) { return MusicOption(line, w, t, a); });
    } else if (first.Is("sound")) {
        auto& a = Make<TA_PlaySound>(line);
        const ScriptToken path = w.Next();
        if (WordsFailed(line, w)) return after;
        if (path.kind == Kind::End) {
            Problem(line, path, "expected an audio file after \"sound\"");
            return after;
        }
        if (path.Is("none")) a.clip = nullptr;
        else Clip(line, path.at, path.Value(), a.clip);
        // A sound given by its bare name is named so, unless `as` names it.
        if (!path.Is("none") && IsBareAssetName(path.Value())) a.soundName.assign(path.Value());
        options("a sound", {"as", "loop", "balance"}, [&](const ScriptToken& t) {
            if (t.Is("as")) return Name(line, w, a.soundName, "the sound's name") || true;
            if (t.Is("loop")) return a.loop = true;
            if (t.Is("balance")) {
                if (Number(line, w, a.balance, "the balance") && (a.balance < -1 || a.balance > 1))
                    Problem(line, t, "the balance must be from -1 to 1");
                return true;
            }
            return false;
        });
    } else if (first.Is("stop")) {
        const ScriptToken what = w.Next();
        if (what.Is("music")) {
            auto& a = Make<TA_StopMusic>(line);
            options("a stop music", {"fade"}, [&](const ScriptToken& t) {
                if (t.Is("fade")) return Easing(line, w, a.fadeEasing) || true;
                return false;
            });
        } else if (what.Is("sound")) {
            auto& a = Make<TA_StopSound>(line);
            // The name a `sound` statement gave: its bare file name, or the one after `as`. A
            // sound written as a path and without `as` has no name set by its statement.
            if (!Name(line, w, a.soundName, "the sound's name")) return after;
            NoMore(line, w, "the sound's name");
        } else if (!WordsFailed(line, w)) {
            Problem(line, what, "expected music or sound after \"stop\"");
        }
    } else if (first.Is("image")) {
        auto& a = Make<TA_SetImage>(line);
        const ScriptToken target = w.Next();
        const ScriptToken path = w.Next();
        if (WordsFailed(line, w)) return after;
        if (path.kind == Kind::End) {
            Problem(line, path, "\"image\" is followed by an object's path and an image");
            return after;
        }
        Object(line, target.at, target.Value(), a.target);
        SpriteOptions sprite;
        ApplyDefaults("image", [&](ScriptWords& dw, const ScriptToken& t) { return ImageOption(line, dw, t, a, sprite); });
        options("an image", {"ppu", "pivot", "fade", "wait", "nowait"},
                [&](const ScriptToken& t) { return ImageOption(line, w, t, a, sprite); });
        ResolveSprite(line, path, sprite, a.sp);
    } else if (first.Is("text")) {
        auto& a = Make<TA_UIText>(line);
        const ScriptToken target = w.Next();
        if (WordsFailed(line, w)) return after;
        if (target.kind == Kind::End) {
            Problem(line, target, "expected an object's path after \"text\"");
            return after;
        }
        Object(line, target.at, target.Value(), a.target);
        if (!Name(line, w, a.text, "the text")) return after;
        NoMore(line, w, "the text (write a text of several words in quotes)");
    } else if (first.Is("show") || first.Is("hide")) {
        auto& a = Make<TA_UIPanel>(line);
        a.viewOpt = first.Is("show") ? TaleonViewOption::Show : TaleonViewOption::Hide;
        const ScriptToken p = w.Next();
        if (!p.Is("panel")) {
            if (!WordsFailed(line, w)) Problem(line, p, "expected \"panel\" after \"" + std::string(first.text) + "\"");
            return after;
        }
        if (!Name(line, w, a.panelName, "the panel's name")) return after;
        // The assignment in brackets has the value false, so its negation makes the whole true for
        // `alone`, with `additive` switched off on the way.
        options("a panel", {"alone"}, [&](const ScriptToken& t) { return t.Is("alone") && !(a.additive = false); });
    } else if (first.Is("enable") || first.Is("disable")) {
        auto& a = Make<TA_GameObject>(line);
        a.opt = first.Is("enable") ? TaleonEnableOption::Enable : TaleonEnableOption::Disable;
        const ScriptToken target = w.Next();
        if (WordsFailed(line, w)) return after;
        if (target.kind == Kind::End) {
            Problem(line, target, "expected an object's path");
            return after;
        }
        Object(line, target.at, target.Value(), a.target);
        NoMore(line, w, "the object");
    } else if (first.Is("animate")) {
        auto& a = Make<TA_Animation>(line);
        // `animate character eli wave` plays on a character of the stage, `animate PATH wave` on
        // an object. The word `character` decides, so an object's path is not checked against the
        // declared names.
        if (w.Peek().Is("character")) {
            w.Next();
            a.opt = TaleonTargetObject::Character;
            const Character* c = nullptr;
            if (!StageCharacter(line, w, a.targetChara, &c)) return after;
        } else {
            const ScriptToken target = w.Next();
            if (WordsFailed(line, w)) return after;
            if (target.kind == Kind::End) {
                Problem(line, target, "expected an object's path or \"character NAME\"");
                return after;
            }
            Object(line, target.at, target.Value(), a.targetObj);
        }
        if (!Name(line, w, a.aniName, "the animation state")) return after;
        NoMore(line, w, "the animation state");
    } else if (first.Is("transform") || (first.Is("move") && MovesToPlace(w))) {
        // MovesToPlace works on a copy of the words, so `w` still stands at the target. `move eli
        // to left` goes this way, while `move Door to Slot` is left to the plain move below.
        Transform(line, w, first.Is("move"));
    } else if (first.Is("move")) {
        auto& a = Make<TA_MoveObj>(line);
        const ScriptToken target = w.Next();
        const ScriptToken to = w.Next();
        const ScriptToken onto = w.Next();
        if (WordsFailed(line, w)) return after;
        // The three words are taken together, and one test covers the form: the second has to be
        // `to`, and there has to be a third.
        if (!to.Is("to") || onto.kind == Kind::End) {
            Problem(line, target, "a move is written \"move OBJECT to OBJECT [in SECONDS]\"");
            return after;
        }
        Object(line, target.at, target.Value(), a.targetObj);
        Object(line, onto.at, onto.Value(), a.targetTr);
        // The number after `in` is seconds, although the field it goes to is called `speed`.
        options("a move", {"in"}, [&](const ScriptToken& t) {
            return t.Is("in") && (Number(line, w, a.speed, "the seconds") || true);
        });
    } else if (first.Is("hotspots")) {
        auto& a = Make<TA_Hotspots>(line);
        // `hotspots 3` shows an overlay and `hotspots off` disables. After `off` the ident may be
        // left out, so it is read only if the next word starts with a digit.
        if (w.Peek().Is("off")) {
            w.Next();
            a.opt = TaleonEnableOption::Disable;
            if (w.Peek().kind == Kind::Word && !w.Peek().text.empty() && std::isdigit(static_cast<unsigned char>(w.Peek().text[0])))
                Int(line, w, a.overlayIdent, "the overlay's ident");
        } else if (!Int(line, w, a.overlayIdent, "the overlay's ident (or off)")) {
            return after;
        }
        options("a hotspots", {"nowait", "keep", "scale"}, [&](const ScriptToken& t) {
            if (t.Is("nowait")) return (a.wait = false), true;
            if (t.Is("keep")) return (a.autoDisable = false), true;
            if (t.Is("scale")) return Enum(line, w, a.refScale) || true;
            return false;
        });
    } else if (first.Is("run")) {
        auto& a = Make<TA_Script>(line);
        if (!Name(line, w, a.functionName, "the operation's name")) return after;
        NoMore(line, w, "the operation's name");
    } else if (first.Is("log")) {
        auto& a = Make<TA_Console>(line);
        if (!Name(line, w, a.message, "the message")) return after;
        options("a log", {"var", "switch"}, [&](const ScriptToken& t) {
            if (t.Is("var")) a.opt = ConsoleVarOpt::Variable;
            else if (t.Is("switch")) a.opt = ConsoleVarOpt::Switch;
            else return false;
            return Name(line, w, a.varName, "the name") || true;
        });
    } else if (first.kind == Kind::Word && first.text.ends_with(':') == false && characters_.contains(std::string(word))) {
        // Reached by a line like `eli Hello there`: the name is declared, but there is no colon
        // after it or after a pose, so it was not read as dialogue.
        Problem(line, first, "a line of " + Quoted(word) + " is written \"" + std::string(word) + ": text\"");
    } else {
        std::vector<std::string_view> known(Keywords().begin(), Keywords().end());
        for (const auto& [name, c] : characters_) known.push_back(name);
        Problem(line, first,
                "unknown statement " + Quoted(word) +
                    (first.kind == Kind::Word ? DidYouMean(word, known) : std::string()) +
                    " (a line of dialogue is \"name: text\" or a quoted text)");
        // The action made for nothing is not kept: nothing was emitted.
    }
    return after;
}

// ------------------------------------------------------------------- `do`

template <class M>
void ScriptReader::FieldValue(size_t line, size_t at, std::string_view value, M& out, FieldForm form) {
    // Reads one value by the type of the field it goes to. Each branch below checks the number of
    // parts itself. SplitParts gives at least one, so taking the first without a test is fine.
    std::vector<Part> parts;
    std::string error;
    size_t errorAt = 0;
    if (!SplitParts(value, parts, error, errorAt)) {
        Problem(line, at + errorAt, error);
        return;
    }
    // Checks the number of parts and reports the expected form when it differs. An unquoted comma
    // in a text shows up here as a second part.
    const auto count = [&](size_t n, std::string_view what) {
        if (parts.size() == n) return true;
        Problem(line, at, "expected " + std::string(what));
        return false;
    };
    const auto number = [&](const Part& p, auto& v, std::string_view what) {
        return ParseNumberAt(line, at + p.at, false, p.text, v, what);
    };
    const Part& p0 = parts[0];
    // A quoted "none" is not this word, so an object or a template that has that name can still be
    // named in quotes.
    const bool none = parts.size() == 1 && !p0.quoted && p0.text == "none";
    if constexpr (std::is_same_v<M, std::string>) {
        if (count(1, "one text (write a text with a \",\" in quotes)")) out = p0.text;
    } else if constexpr (std::is_same_v<M, bool>) {
        if (!count(1, "true or false")) return;
        if (p0.text == "true") out = true;
        else if (p0.text == "false") out = false;
        else Problem(line, at, "expected true or false but found " + Quoted(p0.text));
    } else if constexpr (std::is_same_v<M, int32_t> || std::is_same_v<M, float>) {
        if (count(1, "a number")) number(p0, out, "a number");
    } else if constexpr (std::is_enum_v<M>) {
        if (count(1, "a " + std::string(EnumNames<M>::kTypeName) + " value")) EnumWord(line, at, p0.text, out);
    } else if constexpr (std::is_same_v<M, Handle<GameObject>>) {
        // Templates and scene objects have the same type, and the form given in the field list
        // tells which of the two the name stands for.
        if (!count(1, form == FieldForm::Template ? "a template's name" : "an object's path")) return;
        if (none) out = Handle<GameObject>();
        else if (form == FieldForm::Template) Template(line, at, p0.text, out);
        else Object(line, at, p0.text, out);
    } else if constexpr (std::is_same_v<M, std::vector<std::string>> ||
                         std::is_same_v<M, std::optional<std::vector<std::string>>>) {
        std::vector<std::string> items;
        for (const Part& p : parts) items.push_back(p.text);
        // `NAME=` with nothing after it gives an empty list, while `NAME=""` gives a list with one
        // empty text.
        if (items.size() == 1 && items[0].empty() && !p0.quoted) items.clear();
        out = std::move(items);
    } else if constexpr (std::is_same_v<M, zelEasingRef>) {
        if (parts.size() > 2) {
            Problem(line, at, "an easing is written TIME or TIME,CURVE (\"1.5,out-cubic\")");
            return;
        }
        // Starts from a copy of the easing the field has now, so a time alone keeps that easing's
        // curve. The shared original is not changed. The field has to hold an easing at this
        // point, because it is dereferenced.
        auto easing = std::make_shared<zelEasing>(*out);
        if (!number(p0, easing->time, "the seconds")) return;
        if (parts.size() == 2) {
            if (auto ease = EaseOf(parts[1].text)) {
                easing->ease = *ease;
            } else if (int32_t n = 0; ParseNumberAt(line, at + parts[1].at, false, parts[1].text, n, "an ease curve")) {
                easing->ease = n;
            } else {
                return;
            }
        }
        out = std::move(easing);
    } else if constexpr (std::is_same_v<M, Vector2Optional>) {
        if (none) {
            out = Vector2Optional();
            return;
        }
        // Both numbers are read before the field is set, so a bad one leaves the old value whole.
        Vector2 v;
        if (count(2, "a point X,Y (or none)") && number(parts[0], v.x, "x") && number(parts[1], v.y, "y"))
            out = Vector2Optional(v);
    } else if constexpr (std::is_same_v<M, Vector2>) {
        // The && stops at the first number that fails, so one bad value brings one message. Here
        // the numbers go straight into the field, and x may be changed although y failed.
        if (count(2, "a point X,Y")) number(parts[0], out.x, "x") && number(parts[1], out.y, "y");
    } else if constexpr (std::is_same_v<M, Vector3>) {
        if (count(3, "a point X,Y,Z"))
            number(parts[0], out.x, "x") && number(parts[1], out.y, "y") && number(parts[2], out.z, "z");
    } else if constexpr (std::is_same_v<M, Rect>) {
        float v[4];
        if (count(4, "a rectangle X,Y,WIDTH,HEIGHT") && number(parts[0], v[0], "x") && number(parts[1], v[1], "y") &&
            number(parts[2], v[2], "the width") && number(parts[3], v[3], "the height"))
            out = {v[0], v[1], v[2], v[3]};
    } else if constexpr (std::is_same_v<M, SpriteRef>) {
        if (none) {
            out = nullptr;
            return;
        }
        SpriteOptions options;
        // Three parts are refused, because they would give the pivot an x without a y.
        if (parts.size() != 1 && parts.size() != 2 && parts.size() != 4) {
            Problem(line, at, "an image is written PATH, PATH,PPU or PATH,PPU,PIVOTX,PIVOTY");
            return;
        }
        if (parts.size() >= 2 && !number(parts[1], options.pixelsPerUnit, "the pixels per unit")) return;
        if (parts.size() == 4 && !(number(parts[2], options.pivot.x, "the pivot's x") &&
                                   number(parts[3], options.pivot.y, "the pivot's y")))
            return;
        // The path comes from the first part, and the options are complete by now: `PATH,50,0.5,0`
        // loads it with 50 pixels per unit and the pivot at 0.5, 0.
        Sprite(line, at, p0.text, options, out);
    } else if constexpr (std::is_same_v<M, AudioClipRef>) {
        if (!count(1, "an audio file")) return;
        if (none) out = nullptr;
        else Clip(line, at, p0.text, out);
    } else if constexpr (std::is_same_v<M, std::optional<std::vector<_SpriteCacheEntry>>>) {
        // Only ever Ignored: the runtime builds no sprite cache from files.
    } else if constexpr (IsRecordList<M>::value) {
        // Reached when a list is written as NAME=VALUE on the `do` line. Its items are read by
        // RecordItems from the block.
        Problem(line, at, "a list is written one item a line, in the block under this line");
    } else {
        // The condition depends on M, so it is only evaluated for a type that reaches this branch.
        // A field of a new type therefore stops the build here until it gets a branch of its own.
        static_assert(sizeof(M) == 0, "a field type the script reader does not know");
    }
}

// The `NAME=VALUE` words of a `do` line or of one of its items.
template <class R>
void ScriptReader::RecordFields(size_t line, ScriptWords& w, R& record, bool action) {
    while (!w.AtEnd()) {
        const ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return;
        // Splits at the first '=', so the value may contain more of them: `a=b=c` gives the field
        // a the value `b=c`.
        const size_t eq = t.kind == Kind::Word ? t.text.find('=') : std::string_view::npos;
        if (eq == std::string_view::npos || eq == 0) {
            Problem(line, t, "expected FIELD=VALUE");
            // A word that is no field is reported, and the loop goes on with the next one, so a
            // line can show several problems.
            continue;
        }
        const std::string_view name = t.text.substr(0, eq);
        const std::string_view value = t.text.substr(eq + 1);
        bool known = false;
        // Called for one field after another, and it reads the one whose name matches exactly;
        // unlike the settings, no folding is done. After a match `known` makes the later calls
        // return at once.
        const auto field = [&](const auto& f) {
            if (known || f.name != name) return;
            known = true;
            // An ignored field counts as known, so it brings no error, but its value is not read.
            if (f.form == FieldForm::Ignored) return;
            using M = std::remove_cvref_t<decltype(record.*f.member)>;
            FieldValue(line, t.at + eq + 1, value, record.*f.member, f.form);
            // The range is tested on the field after the value has been stored, so a number
            // outside it is an error and not cut to the limit.
            if constexpr (std::is_same_v<M, int32_t>) {
                const int32_t n = record.*f.member;
                if (f.hasRange && (n < f.minimum || n > f.maximum))
                    Problem(line, t.at + eq + 1,
                            "must be from " + std::to_string(static_cast<int64_t>(f.minimum)) + " to " +
                                std::to_string(static_cast<int64_t>(f.maximum)));
            } else if constexpr (std::is_same_v<M, float>) {
                const float n = record.*f.member;
                if (f.hasRange && (n < f.minimum || n > f.maximum))
                    Problem(line, t.at + eq + 1,
                            "must be from " + std::to_string(static_cast<int64_t>(f.minimum)) + " to " +
                                std::to_string(static_cast<int64_t>(f.maximum)));
            }
        };
        // Gathered beside the search for the suggestion, and filled even when the field is found,
        // because both are done in the same visit.
        std::vector<std::string_view> names;
        ForEachField(R::Fields(), [&](const auto& f) {
            field(f);
            names.push_back(f.name);
        });
        // The items of a list are records that are no actions, and `if constexpr` keeps the code
        // for the base fields out of them at compile time. `action` says at run time whether those
        // fields may be written here.
        if constexpr (std::is_base_of_v<TaleonAction, R>) {
            if (action)
                ForEachField(TaleonAction::BaseFields(), [&](const auto& f) {
                    field(f);
                    names.push_back(f.name);
                });
        }
        if (!known) Problem(line, t, "no field " + Quoted(name) + " here" + DidYouMean(name, names));
    }
}

// The items of the record's lists, one a line under `line`.
template <class R>
void ScriptReader::RecordItems(size_t line, R& record, bool action) {
    (void)action;
    // One line under the record is one item: the list's name first, then the item's fields. The
    // order of the lines is the order in the list.
    for (size_t j = line + 1; j < lines_[line].end; j = lines_[j].end) {
        ScriptWords w(lines_[j].code);
        const ScriptToken list = w.Next();
        if (WordsFailed(j, w)) continue;
        bool known = false;
        std::vector<std::string_view> lists;
        ForEachField(R::Fields(), [&](const auto& f) {
            using M = std::remove_cvref_t<decltype(record.*f.member)>;
            if constexpr (IsRecordList<M>::value) {
                lists.push_back(f.name);
                if (known || !list.Is(f.name)) return;
                known = true;
                typename M::value_type item;
                // The item starts with the defaults of its type. Its own lists come from the block
                // under its line, by the same function one level down. It is added even when one
                // of its fields failed.
                RecordFields(j, w, item, false);
                RecordItems(j, item, false);
                (record.*f.member).push_back(std::move(item));
            }
        });
        // `lists` holds the record's lists by now. If it is empty, the whole block is out of
        // place, and the message says so instead of naming a wrong list.
        if (!known)
            Problem(j, list,
                    lists.empty() ? "this record has no lists: nothing goes in a block under it"
                                  : "no list " + Quoted(list.text) + " here" + DidYouMean(list.text, lists));
    }
}

// ------------------------------------------------------------ transforms

// Whether a `move`'s words go to a place of the stage (a transform) rather
// than to an object: "to" then left, middle, centre, center, right, a
// number or X,Y.
bool ScriptReader::MovesToPlace(ScriptWords w) {
    // Takes its words by value, so looking ahead here does not move the caller's. `character`
    // before a name is stepped over to reach the target.
    ScriptToken target = w.Next();
    if (target.Is("character")) target = w.Next();
    const ScriptToken to = w.Next();
    const ScriptToken place = w.Next();
    // A quoted word is no place: `move Door to "left"` goes to an object called left. The same
    // holds when `to` is missing, so the plain move reports the form.
    if (!to.Is("to") || place.kind != Kind::Word) return false;
    const std::string_view p = place.text;
    if (p == "left" || p == "middle" || p == "centre" || p == "center" || p == "right") return true;
    // `120,-40` is a point when both sides of the comma are numbers. With a single number the
    // whole word has to read as one, so an object called `2nd` is still an object.
    const size_t comma = p.find(',');
    if (comma != std::string_view::npos)
        return numfmt::ParseDecimal(p.substr(0, comma)).has_value() && numfmt::ParseDecimal(p.substr(comma + 1)).has_value();
    return numfmt::ParseDecimal(p).has_value();
}

void ScriptReader::Transform(size_t line, ScriptWords& w, bool move) {
    auto& a = Make<TA_Transform>(line);
    // The target: a declared character, "character NAME", a quoted name, or
    // else an object's path.
    const std::string_view what = move ? "a move" : "a transform";
    const ScriptToken& peek = w.Peek();
    if (peek.kind == Kind::End) {
        Problem(line, w.RestAt(), "expected a character or an object's path after " + std::string(what));
        return;
    }
    // A bare word is a character only if it is declared; otherwise it is an object's path. An
    // object with the same name as a character is therefore not reached by its bare name.
    if (peek.Is("character") || peek.kind == Kind::Quoted || characters_.contains(std::string(peek.text))) {
        if (peek.Is("character")) w.Next();
        const Character* c = nullptr;
        if (!StageCharacter(line, w, a.targetChara, &c)) return;
    } else {
        const ScriptToken target = w.Next();
        if (WordsFailed(line, w)) return;
        a.opt = TaleonTargetObject::Object;
        Object(line, target.at, target.Value(), a.targetObj);
    }
    // The steps are the words up to the options at the end: `repeat [N]`
    // and `wait`, in any order.
    std::vector<ScriptToken> words;
    while (!w.AtEnd()) {
        ScriptToken t = w.Next();
        if (WordsFailed(line, w)) return;
        if (t.kind != Kind::Word) {
            Problem(line, t, "expected a word of the steps, not a quoted text");
            return;
        }
        words.push_back(std::move(t));
    }
    // Takes the options off the end until none is left. For `to left 1 repeat 3 wait` it removes
    // `wait`, then `repeat 3`, and `to left 1` remains as the steps. The order of the two options
    // does not matter.
    for (;;) {
        if (!words.empty() && words.back().Is("wait")) {
            a.waitComplete = true;
            words.pop_back();
            continue;
        }
        if (!words.empty() && words.back().Is("repeat")) {
            // 0 stands for a repeat without end, which is why a written count has to be at least
            // 1.
            a.repeat = 0;
            words.pop_back();
            continue;
        }
        if (words.size() >= 2 && words[words.size() - 2].Is("repeat")) {
            const ScriptToken& n = words.back();
            const auto count = numfmt::ParseInt32(n.text);
            if (!count || *count < 1 || *count > 1'000'000) {
                Problem(line, n, "a repeat is written \"repeat\" (without end) or \"repeat N\" (N times, 1 to 1000000)");
                return;
            }
            a.repeat = *count;
            words.resize(words.size() - 2);
            continue;
        }
        break;
    }
    for (const ScriptToken& t : words) {
        // What is left of these two words stands in the middle of the steps and is reported,
        // instead of being handed to the parser of the steps.
        if (t.Is("wait") || t.Is("repeat")) {
            Problem(line, t, "\"" + std::string(t.text) + "\" goes after the steps, at the end of " + std::string(what));
            return;
        }
        // Joined with exactly one blank, however many the line has. The search for the column
        // below counts on that.
        if (!a.steps.empty()) a.steps += ' ';
        a.steps += t.text;
    }
    // Where each word of the joined steps stands in the line, to report a
    // problem of the steps at its word.
    std::string problem;
    size_t at = 0;
    // Parsed here to check the steps; the action keeps their text.
    if (ParseTransformSteps(a.steps, problem, at)) return;
    size_t column = words.empty() ? w.RestAt() : words.front().at;
    // Turns a byte of the joined steps back into one of the line. If `to` stands at 10 and `left`
    // at 15, the steps are `to left`, where `left` starts at 3. A problem at byte 4 falls in 3 to
    // 7 and is shown at 15 + (4 - 3) = 16.
    for (size_t i = 0, joined = 0; i < words.size(); joined += words[i].text.size() + 1, ++i)
        if (at >= joined && at < joined + words[i].text.size() + 1) column = words[i].at + (at - joined);
    Problem(line, column, problem);
}

void ScriptReader::Do(size_t line, ScriptWords& w) {
    const ScriptToken type = w.Next();
    if (WordsFailed(line, w)) return;
    using Maker = void (*)(ScriptReader&, size_t, ScriptWords&);
    // Built once: each type in the action list gets an entry under its type name, with a function
    // that makes the action, reads its fields from the line and then its lists from the block. A
    // new action type in that list can be written with `do` without a change here.
    static const std::unordered_map<std::string_view, Maker> makers = [] {
        std::unordered_map<std::string_view, Maker> table;
        ActionTypes::ForEach([&]<class T>() {
            table.emplace(T::kTypeName, [](ScriptReader& r, size_t at, ScriptWords& words) {
                auto& a = r.Make<T>(at);
                r.RecordFields(at, words, a, true);
                r.RecordItems(at, a, true);
            });
        });
        return table;
    }();
    auto it = makers.find(type.text);
    if (type.kind != Kind::Word || it == makers.end()) {
        std::vector<std::string_view> known;
        for (const auto& [name, make] : makers) known.push_back(name);
        // The map has no fixed order, so the names are sorted to give the same suggestion on each
        // run when two are equally close.
        std::sort(known.begin(), known.end());
        Problem(line, type,
                "unknown action type " + Quoted(type.text) + DidYouMean(type.text, known) + " (for example TA_Wait)");
        return;
    }
    it->second(*this, line, w);
}

// ------------------------------------------------------------------ form

bool FindsScriptStory(const StorySource& source) {
    // The key alone is enough, whatever it holds. A list that is wrong or empty then gets its
    // report from Read and does not pass for a game without scripts. Without the key, one .tale
    // file in the story folder decides.
    if (source.gameJson["storyScripts"].error() == simdjson::SUCCESS) return true;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(source.folder / "story", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".tale") return true;
    return false;
}

// The reader and its mapped files live for this one call, so nothing it puts into the asset or the
// places may point into the text of a script.
void ReadScriptStory(const StorySource& source, TaleonDataAsset& asset) { ScriptReader(source, asset).Read(); }

}  // namespace

const StoryForm kScriptStoryForm{"story scripts (.tale)", &FindsScriptStory, &ReadScriptStory};

bool IsScriptKeyword(std::string_view word) { return Keywords().contains(word); }

}  // namespace taleon::detail
