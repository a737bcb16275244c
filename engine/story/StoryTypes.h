#pragma once
// Enumerations and small value records of the story model. Every enumeration
// keeps its numbers: saved games and labels depend on them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/story/ActionFields.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"

namespace taleon {

class GameObject;
class Expression;

enum class TaleonSceneSortOrder : int32_t { Front = 0, Back = 1, Custom = 2 };
enum class TaleonSceneLocation : int32_t { Middle = 0, Left = 1, Right = 2, Custom = 3 };
enum class TaleonSceneSide : int32_t {
    InPlace = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, TopLeft = 5, TopRight = 6, BottomLeft = 7, BottomRight = 8
};
enum class TaleonWidthAdapt : int32_t { Screen = 0, Design = 1, Background = 2 };
enum class TaleonViewOption : int32_t { Show = 0, Hide = 1 };
enum class TaleonEnableOption : int32_t { Enable = 0, Disable = 1 };
enum class TaleonTargetObject : int32_t { Object = 0, Character = 1 };
enum class TaleonGotoOption : int32_t { Label = 0, Scene = 1, SceneTop = 2, SceneEnd = 3 };
// Expression: the value is an expression (Expression.h) whose result the variable takes.
enum class TaleonVarOperation : int32_t {
    Set = 0, Append = 1, Add = 2, Subtract = 3, Multiply = 4, Divide = 5, Random = 6, Expression = 7
};
enum class TaleonSwitchOperation : int32_t { On = 0, Off = 1, Toggle = 2 };
// Expression: opt1 is an expression (Expression.h); the condition holds when it is not 0.
enum class TaleonConditionCheck : int32_t { Variable = 0, Switch = 1, Expression = 2 };
enum class TaleonVarCondition : int32_t {
    EqualTo = 0, NotEqualTo = 1, SmallerThan = 2, BiggerThan = 3, SmallerThanOrEqual = 4, BiggerThanOrEqual = 5
};
enum class TaleonSwitchCondition : int32_t { IsOn = 0, IsOff = 1 };
enum class TaleonConditionCombine : int32_t { And = 0, Or = 1 };
// Names the GUI root and the scene-object root; no field of the model uses it.
enum class TaleonObjectGroup : int32_t { TaleonGUI = 0, GameObjects = 1 };
enum class ConsoleVarOpt : int32_t { None = 0, Variable = 1, Switch = 2 };
enum class WaitOption : int32_t { Seconds = 0, MouseClick = 1, AnyButton = 2, Forever = 3 };
// What a TA_Nvl does to the NVL page: leave it (Off), go to it (On), or
// empty it (Clear).
enum class NvlOption : int32_t { Off = 0, On = 1, Clear = 2 };
// The kind of an entry of an action list (buttons, hotspots, clickables).
// Call: a call (TA_Call) to s_opt1's scene or s_opt2's label, as Goto names
// them; the return comes back after the action that showed the list.
enum class Action : int32_t { None = 0, Goto = 1, Variable = 2, Switch = 3, Call = 4 };
// How an image is scaled to the screen.
enum class zel2DScaleType : int32_t {
    None = 0, ScaleAndCrop = 1, FitToHeight = 2, FitToWidth = 3, FitToBoth = 4, StretchWidth = 5, StretchHeight = 6,
    StretchBoth = 7
};

// How a background or a character comes on or goes: by the numbers of the
// platform's TransitionKind and TransitionDirection (SpriteTransition.h).
enum class TaleonTransition : int32_t {
    CrossFade = 0, Fade = 1, Wipe = 2, Slide = 3, Push = 4, Iris = 5, Pixellate = 6, Dissolve = 7
};
enum class TaleonTransitionDirection : int32_t { Left = 0, Right = 1, Up = 2, Down = 3, In = 4, Out = 5 };

// Member names of each enumeration, indexed by number. Labels and the game
// project format use them; a number outside the list has no name ("").
template <class E>
struct EnumNames;
#define TALEON_ENUM_NAMES(E, ...)                                            \
    template <>                                                             \
    struct EnumNames<E> {                                                   \
        static constexpr std::string_view kTypeName = #E;                   \
        static constexpr std::string_view kNames[] = {__VA_ARGS__};         \
    };
TALEON_ENUM_NAMES(TaleonSceneSortOrder, "Front", "Back", "Custom")
TALEON_ENUM_NAMES(TaleonSceneLocation, "Middle", "Left", "Right", "Custom")
TALEON_ENUM_NAMES(TaleonSceneSide, "InPlace", "Left", "Right", "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft",
                  "BottomRight")
TALEON_ENUM_NAMES(TaleonWidthAdapt, "Screen", "Design", "Background")
TALEON_ENUM_NAMES(TaleonTransition, "CrossFade", "Fade", "Wipe", "Slide", "Push", "Iris", "Pixellate", "Dissolve")
TALEON_ENUM_NAMES(TaleonTransitionDirection, "Left", "Right", "Up", "Down", "In", "Out")
TALEON_ENUM_NAMES(TaleonViewOption, "Show", "Hide")
TALEON_ENUM_NAMES(TaleonEnableOption, "Enable", "Disable")
TALEON_ENUM_NAMES(TaleonTargetObject, "Object", "Character")
TALEON_ENUM_NAMES(TaleonGotoOption, "Label", "Scene", "SceneTop", "SceneEnd")
TALEON_ENUM_NAMES(TaleonVarOperation, "Set", "Append", "Add", "Subtract", "Multiply", "Divide", "Random", "Expression")
TALEON_ENUM_NAMES(TaleonSwitchOperation, "On", "Off", "Toggle")
TALEON_ENUM_NAMES(TaleonConditionCheck, "Variable", "Switch", "Expression")
TALEON_ENUM_NAMES(TaleonVarCondition, "EqualTo", "NotEqualTo", "SmallerThan", "BiggerThan", "SmallerThanOrEqual",
                  "BiggerThanOrEqual")
TALEON_ENUM_NAMES(TaleonSwitchCondition, "IsOn", "IsOff")
TALEON_ENUM_NAMES(TaleonConditionCombine, "And", "Or")
TALEON_ENUM_NAMES(TaleonObjectGroup, "TaleonGUI", "GameObjects")
TALEON_ENUM_NAMES(ConsoleVarOpt, "None", "Variable", "Switch")
TALEON_ENUM_NAMES(WaitOption, "Seconds", "MouseClick", "AnyButton", "Forever")
TALEON_ENUM_NAMES(NvlOption, "Off", "On", "Clear")
TALEON_ENUM_NAMES(Action, "None", "Goto", "Variable", "Switch", "Call")
TALEON_ENUM_NAMES(zel2DScaleType, "None", "ScaleAndCrop", "FitToHeight", "FitToWidth", "FitToBoth", "StretchWidth",
                  "StretchHeight", "StretchBoth")
#undef TALEON_ENUM_NAMES

// The member name of a value, or "" for a number outside the enumeration.
template <class E>
std::string_view EnumName(E value) {
    const auto n = static_cast<int64_t>(value);
    const auto& names = EnumNames<E>::kNames;
    if (n < 0 || n >= static_cast<int64_t>(std::size(names))) return {};
    return names[n];
}
// The member with this name (exact, case-sensitive), if any.
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    const auto& names = EnumNames<E>::kNames;
    for (size_t i = 0; i < std::size(names); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}
template <class E>
constexpr int32_t EnumCount() { return static_cast<int32_t>(std::size(EnumNames<E>::kNames)); }

// Duration and curve of a fade or move. A time of 0 or less means at once.
struct zelEasing {
    float time = 1;    // seconds
    int32_t ease = 7;  // ease-curve number of the tween layer; 7 is in-out quadratic
    std::shared_ptr<zelEasing> Copy() const { return std::make_shared<zelEasing>(*this); }
};
// Actions hold their easing records by pointer: one action class (the
// background change) shares its record with its copies.
using zelEasingRef = std::shared_ptr<zelEasing>;
inline zelEasingRef NewEasing(float time = 1) {
    auto e = std::make_shared<zelEasing>();
    e->time = time;
    return e;
}

// An optional 2D point.
struct Vector2Optional {
    bool isUsed = false;
    Vector2 value{0, 0};
    Vector2Optional() = default;
    Vector2Optional(float x, float y) : isUsed(true), value{x, y} {}
    Vector2Optional(Vector2 v) : isUsed(true), value(v) {}  // NOLINT: a vector converts to a used point
    // Whatever isUsed holds.
    Vector3 ToVector3() const { return {value.x, value.y, 0}; }
    Vector2Optional Copy() const { return *this; }
};

// Four margins, used for sprite padding.
struct FloatRectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    FloatRectOffset() = default;
    FloatRectOffset(float l, float r, float t, float b) : left(l), right(r), top(t), bottom(b) {}
    static FloatRectOffset zero() { return {}; }
};

// Authoring cache entry of the character actions; never read at run time.
struct _SpriteCacheEntry {
    SpriteRef sprite;
    Vector2 offs;
    Vector2 size;
};

// One entry of an action list carried by a button, a hotspot or a clickable.
struct TaleonActionOptDef {
    Action act = Action::None;
    std::string s_opt1;  // Goto: scene name; Variable: variable name
    std::string s_opt2;  // Goto: label name; Variable: value
    std::string s_opt3;  // Variable: upper bound of Random
    TaleonGotoOption goOpt = TaleonGotoOption::Label;
    TaleonVarOperation varOpt = TaleonVarOperation::Set;
    TaleonSwitchOperation swOpt = TaleonSwitchOperation::On;  // carried, never performed
    // Not a field: s_opt2 compiled, for a Variable entry of varOpt
    // Expression (none until the load compiles it).
    mutable std::shared_ptr<const Expression> compiled{};
    TaleonActionOptDef Copy() const { return *this; }
    // The fields game.json gives, for the schema (see ActionFields.h).
    static constexpr auto Fields() {
        using T = TaleonActionOptDef;
        return std::tuple{Field("act", &T::act),         Field("s_opt1", &T::s_opt1), Field("s_opt2", &T::s_opt2),
                          Field("s_opt3", &T::s_opt3),   Field("goOpt", &T::goOpt),   Field("varOpt", &T::varOpt),
                          Field("swOpt", &T::swOpt)};
    }
};

// One choice of a button action.
struct TaleonButtonDef {
    std::string text;  // caption; variable references are substituted when shown
    int32_t langId_text = 0;
    std::vector<TaleonActionOptDef> actions;
    // Not a field: the caption's identity, which the load gives
    // (StoryIdentity.h) and a caption without an id is translated by.
    uint64_t identity = 0;
    static constexpr auto Fields() {
        using T = TaleonButtonDef;
        return std::tuple{Field("text", &T::text), Field("langId_text", &T::langId_text), Field("actions", &T::actions)};
    }
    TaleonButtonDef Copy() const {
        TaleonButtonDef b;
        b.text = text;
        b.langId_text = langId_text;
        for (const auto& a : actions) b.actions.push_back(a);
        return b;
    }
};

// A named look for texts, defined once in the story and used by name on a
// character's name and lines (TaleonSpeakerStyle) and on GUI texts (a Text's
// "style"): what it gives, each part left as the text has it when not given.
struct TaleonTextStyle {
    std::string name;
    std::string font;          // a font file of the game; empty: the text's own
    float size = 0;            // canvas units per em; 0: the text's own
    std::string color;         // "#rrggbb", "#rrggbbaa" or a colour name; empty: the text's own
    float outline = 0;         // outline width, canvas units; 0: none
    std::string outlineColor;  // empty: black
    float shadowX = 0;         // drop shadow offset, canvas units, to the right
    float shadowY = 0;         // and down; both 0: no shadow
    std::string shadowColor;   // empty: black at half alpha
    // Not a field: the font's chain, which the loader reads from `font`.
    FontChainRef fontChain;
    static constexpr auto Fields() {
        using T = TaleonTextStyle;
        return std::tuple{Field("name", &T::name),         Field("font", &T::font),
                          Field("size", &T::size),         Field("color", &T::color),
                          Field("outline", &T::outline),   Field("outlineColor", &T::outlineColor),
                          Field("shadowX", &T::shadowX),   Field("shadowY", &T::shadowY),
                          Field("shadowColor", &T::shadowColor)};
    }
};

// The styles of one speaker's lines: the lines whose characterName is
// `speaker` (as authored, before translation) show the name in `nameStyle`
// and the text in `textStyle` (empty: the GUI's own look).
struct TaleonSpeakerStyle {
    std::string speaker;
    std::string nameStyle;
    std::string textStyle;
    static constexpr auto Fields() {
        using T = TaleonSpeakerStyle;
        return std::tuple{Field("speaker", &T::speaker), Field("nameStyle", &T::nameStyle),
                          Field("textStyle", &T::textStyle)};
    }
};

// One condition of a branch.
struct TaleonConditionDef {
    TaleonConditionCheck chectType = TaleonConditionCheck::Variable;
    TaleonVarCondition varOpt = TaleonVarCondition::EqualTo;
    TaleonSwitchCondition swOpt = TaleonSwitchCondition::IsOn;
    std::string opt1;  // variable or switch name
    std::string opt2;  // value compared with
    TaleonConditionCombine combine = TaleonConditionCombine::And;  // ignored on the first
    // Not a field: opt1 compiled, for a chectType Expression (none until
    // the load compiles it).
    mutable std::shared_ptr<const Expression> compiled{};
    TaleonConditionDef Copy() const { return *this; }
    static constexpr auto Fields() {
        using T = TaleonConditionDef;
        return std::tuple{Field("chectType", &T::chectType), Field("varOpt", &T::varOpt), Field("swOpt", &T::swOpt),
                          Field("opt1", &T::opt1),           Field("opt2", &T::opt2),     Field("combine", &T::combine)};
    }
};

// One branch of a branch action: where to go when its conditions hold.
struct TaleonBranchDef {
    TaleonGotoOption goOpt = TaleonGotoOption::Label;
    std::string sceneName;
    std::string labelName;
    std::vector<TaleonConditionDef> conditions;
    static constexpr auto Fields() {
        using T = TaleonBranchDef;
        return std::tuple{Field("goOpt", &T::goOpt), Field("sceneName", &T::sceneName),
                          Field("labelName", &T::labelName), Field("conditions", &T::conditions)};
    }
    TaleonBranchDef Copy() const {
        TaleonBranchDef b;
        b.goOpt = goOpt;
        b.sceneName = sceneName;
        b.labelName = labelName;
        for (const auto& c : conditions) b.conditions.push_back(c);
        return b;
    }
};

// A story position: scene index and action index, -1 for none.
struct StoryPosition {
    int32_t sceneIdx = -1;
    int32_t actionIdx = -1;
    bool operator==(const StoryPosition&) const = default;
};

// The last action that changed a scene object or showed a line.
struct ObjectSaveData {
    Handle<GameObject> target;
    std::optional<std::string> charaName;
    int32_t sceneIdx = -1;
    int32_t actionIdx = -1;
};

// The dialogue lines seen. Two things are kept: the log of the game being
// played (each line in the order it was shown; what the dialogue log shows
// and a save writes) and the set of lines this run has seen, in any game.
// The log grows a line at a time; any other change replaces it whole and
// counts as a new list (`generation`), so a reader that keeps something per
// line (the text a save writes, the dialogue log's text) knows whether to
// add the new lines or start again. Loading a game replaces the log with the
// loaded one and adds its lines to the set (`Join`): lines seen before the
// load stay seen, and the log is the loaded game's.
class SeenLines {
public:
    SeenLines() = default;
    // Replaces the log and the set with `lines`.
    SeenLines& operator=(const std::vector<ObjectSaveData>& lines) {
        seen_.clear();
        elsewhere_.clear();
        lines_.clear();
        lines_.reserve(lines.size());
        for (const auto& line : lines) {
            seen_.insert(Key(line.sceneIdx, line.actionIdx));
            lines_.push_back({line.sceneIdx, line.actionIdx});
        }
        elsewhereKnown_ = true;
        ++generation_;
        return *this;
    }
    // Replaces the log with `log` and the set with the lines of `log` and
    // of `elsewhere` (lines seen outside this log, kept as given).
    void Replace(std::span<const StoryPosition> log, std::span<const StoryPosition> elsewhere) {
        seen_.clear();
        seen_.reserve(log.size() + elsewhere.size());
        TakeLog(log);
        for (const StoryPosition& at : elsewhere) seen_.insert(Key(at.sceneIdx, at.actionIdx));
        elsewhere_.assign(elsewhere.begin(), elsewhere.end());
        elsewhereKnown_ = true;
        ++generation_;
    }
    // A loaded game's log: replaces the log; its lines join the set.
    void Join(std::span<const StoryPosition> log) {
        TakeLog(log);
        elsewhereKnown_ = false;  // worked out when asked for: a load need not pay for it
        ++generation_;
    }
    // The log's positions, in order.
    std::vector<StoryPosition> Positions() const { return lines_; }
    // Lines of the set that may not be in the log: what Replace was given
    // as `elsewhere`, in that order (empty when the set came from the log
    // alone); after a Join, the lines of the set not in the log then (worked
    // out at the first call). Lines of it shown again since are in the log too.
    const std::vector<StoryPosition>& Elsewhere() const {
        if (!elsewhereKnown_) {
            elsewhere_ = SeenOutside(Positions());
            elsewhereKnown_ = true;
        }
        return elsewhere_;
    }
    // The lines of the set that are not in `log`, in no set order.
    std::vector<StoryPosition> SeenOutside(std::span<const StoryPosition> log) const {
        std::unordered_set<uint64_t> inLog;
        inLog.reserve(log.size());
        for (const StoryPosition& at : log) inLog.insert(Key(at.sceneIdx, at.actionIdx));
        std::vector<StoryPosition> out;
        for (uint64_t key : seen_)
            if (!inLog.contains(key))
                out.push_back({static_cast<int32_t>(static_cast<uint32_t>(key >> 32)),
                               static_cast<int32_t>(static_cast<uint32_t>(key))});
        return out;
    }
    void push_back(StoryPosition line) {
        seen_.insert(Key(line.sceneIdx, line.actionIdx));
        lines_.push_back(line);
    }
    void push_back(const ObjectSaveData& line) { push_back(StoryPosition{line.sceneIdx, line.actionIdx}); }
    void reserve(size_t lines) { lines_.reserve(lines); }
    // Keeps the first `lines` lines of the log (all when it holds fewer);
    // every line stays in the set (a rollback: the lines stepped back over
    // were read).
    void TruncateLog(size_t lines) {
        if (lines >= lines_.size()) return;
        lines_.resize(lines);
        elsewhereKnown_ = false;
        ++generation_;
    }
    // Empties the log and the set.
    void clear() {
        lines_.clear();
        seen_.clear();
        elsewhere_.clear();
        elsewhereKnown_ = true;
        ++generation_;
    }
    // The log.
    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const StoryPosition& back() const { return lines_.back(); }
    const StoryPosition& operator[](size_t i) const { return lines_[i]; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    const std::vector<StoryPosition>& lines() const { return lines_; }
    uint64_t generation() const { return generation_; }
    // The set: whether the line at this story position has been seen in
    // this run (in play or in the log of a game loaded), and how many
    // different lines have.
    bool Seen(int32_t sceneIdx, int32_t actionIdx) const { return seen_.contains(Key(sceneIdx, actionIdx)); }
    size_t SeenCount() const { return seen_.size(); }

private:
    // Makes `log` the log; its lines join the set.
    void TakeLog(std::span<const StoryPosition> log) {
        lines_.assign(log.begin(), log.end());
        seen_.reserve(seen_.size() + log.size());
        for (const StoryPosition& at : log) seen_.insert(Key(at.sceneIdx, at.actionIdx));
    }
    static uint64_t Key(int32_t sceneIdx, int32_t actionIdx) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(sceneIdx)) << 32) | static_cast<uint32_t>(actionIdx);
    }
    // The log's lines by their positions alone (a line's record needs no
    // more: 8 bytes a line).
    std::vector<StoryPosition> lines_;
    std::unordered_set<uint64_t> seen_;
    // A cache of what the log and the set give (see Elsewhere).
    mutable std::vector<StoryPosition> elsewhere_;
    mutable bool elsewhereKnown_ = true;
    uint64_t generation_ = 0;
};

}  // namespace taleon
