#pragma once
// The concrete story actions. Fields are in declared order with their
// constructor defaults; each class lists them once in Fields() (see
// ActionFields.h), which drives reading, copying, the fingerprint and the
// schema. Each class's label and run live in Actions.cpp. Every class is
// named once in ActionTypes, at the end.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/story/ActionFields.h"
#include "engine/story/TaleonAction.h"

namespace taleon {

// The texts of TaleonAction::AddFieldTexts: the base fields by value, then
// the class's own, each after its name.
// The lists are made once, at compile time, not at each call.
template <class T>
void AddActionFieldTexts(const T& action, FieldTextSink& sink) {
    static constexpr auto kBase = TaleonAction::BaseFields();
    static constexpr auto kOwn = T::Fields();
    AddFieldTexts(kBase, action, sink, false);
    AddFieldTexts(kOwn, action, sink, true);
}

// The bytes of TaleonAction::AddFieldBytes: the same fields, without names.
template <class T>
void AddActionFieldBytes(const T& action, FieldBytes& sink) {
    static constexpr auto kBase = TaleonAction::BaseFields();
    static constexpr auto kOwn = T::Fields();
    AddFieldTexts(kBase, action, sink, false);
    AddFieldTexts(kOwn, action, sink, false);
}

// A copy is a fresh action (new identity, constructor base fields) with the
// class's fields copied as its field list says.
#define TALEON_ACTION_CLASS(T)                                   \
    static constexpr std::string_view kTypeName = #T;            \
    std::string_view TypeName() const override { return #T; }   \
    std::string ToString() const override;                      \
    std::unique_ptr<TaleonAction> Copy() const override {       \
        auto copy = std::make_unique<T>();                       \
        CopyFields(*this, *copy);                                \
        return copy;                                             \
    }                                                            \
    void Run() override;                                         \
    void AddFieldTexts(FieldTextSink& sink) const override { AddActionFieldTexts(*this, sink); } \
    void AddFieldBytes(FieldBytes& sink) const override { AddActionFieldBytes(*this, sink); }

// The transition of a stage change that fades (a background, a character
// entering, leaving or changing pose): how it comes on or goes, over the
// time and curve of the action's fadeEasing. Every field defaults to the
// plain cross-fade, and only a story that names one is told apart by it
// (HashedWhenSet). `transitionColor` is a colour name or "#rrggbb" (Fade);
// `transitionMask` a grey-scale image, its darkest part turning first, over
// `transitionSoftness` (0 to 1) of its grey range (Dissolve);
// `transitionDirection` the way a wipe, slide or push moves, or an iris In
// or Out.
#define TALEON_TRANSITION_MEMBERS                                                           \
    TaleonTransition transition = TaleonTransition::CrossFade;                            \
    TaleonTransitionDirection transitionDirection = TaleonTransitionDirection::Left;      \
    std::string transitionColor = "black";                                                \
    SpriteRef transitionMask;                                                             \
    float transitionSoftness = 0.1f;

template <class C>
constexpr auto TransitionFields() {
    return std::tuple{
        Field("transition", &C::transition).HashedWhenSet(),
        Field("transitionDirection", &C::transitionDirection).HashedWhenSet(),
        Field("transitionColor", &C::transitionColor).HashedWhenSet(),
        Field("transitionMask", &C::transitionMask).HashedWhenSet(),
        Field("transitionSoftness", &C::transitionSoftness).HashedWhenSet(),
    };
}

// Keeps the target both as an object handle and as a character name. Both are in the field list,
// so a copy carries the two of them whatever opt holds.
class TA_Animation final : public TaleonAction {
public:
    TaleonTargetObject opt = TaleonTargetObject::Object;
    // Object handles in this header are listed with ObjectField, except the two object templates,
    // which use TemplateField. A new handle member has to pick the matching one.
    Handle<GameObject> targetObj;
    std::string targetChara;
    std::string aniName;
    TALEON_ACTION_CLASS(TA_Animation)
    static constexpr auto Fields() {
        using C = TA_Animation;
        return std::tuple{
            Field("opt", &C::opt),
            ObjectField("targetObj", &C::targetObj),
            Field("targetChara", &C::targetChara),
            Field("aniName", &C::aniName),
        };
    }
};

class TA_Branch final : public TaleonAction {
public:
    // The whole list is a single field, so a new member in TaleonBranchDef needs no change to
    // Fields() here. It starts empty.
    std::vector<TaleonBranchDef> branches;
    TALEON_ACTION_CLASS(TA_Branch)
    static constexpr auto Fields() {
        using C = TA_Branch;
        return std::tuple{
            Field("branches", &C::branches),
        };
    }
};

class TA_Buttons final : public TaleonAction {
public:
    std::vector<TaleonButtonDef> buttons;
    int32_t timeoutOpt = -1;  // button chosen on time-out; -1 for none
    float timeoutTime = 2;    // seconds
    // The question shown with the choice while it waits (in the dialogue
    // panel, or on the NVL page); empty: the line just before it, if any.
    std::string caption;
    int32_t langId_caption = 0;  // string id of the caption, 0 for none
    // Not a field: the caption's identity, which the load gives (its
    // derived string id when it has no string id).
    uint64_t captionIdentity = 0;
    TALEON_ACTION_CLASS(TA_Buttons)
    static constexpr auto Fields() {
        using C = TA_Buttons;
        return std::tuple{
            Field("buttons", &C::buttons),
            Field("timeoutOpt", &C::timeoutOpt),
            Field("timeoutTime", &C::timeoutTime),
            Field("caption", &C::caption).HashedWhenSet(),
            Field("langId_caption", &C::langId_caption).HashedWhenSet(),
        };
    }
    std::optional<std::vector<LanguageString>> GetStrings(LanguagesAsset& asset) override;
    void UpdateStrings(Languages&) override {}  // labels are localised each time they are shown
    // The completion the choice calls when the chosen button makes no jump.
    void OnButton();
    // While the choice is the running action, it is withdrawn with its
    // timeout (TaleonGUI::HideButtons).
    void Stop() override;
};

// Jumps as a goto does and keeps the place after it on the call stack
// (TaleonSceneController::Call): to label `labelName` of the running scene
// when `sceneName` is empty, else to scene `sceneName` at its start or, with
// a `labelName`, at that label. Either name may be "@var". A call that
// fails (no such label or scene, a stack too deep) logs an error and leaves
// the story standing at it, as a failed goto does.
class TA_Call final : public TaleonAction {
public:
    std::string labelName;
    std::string sceneName;
    TALEON_ACTION_CLASS(TA_Call)
    static constexpr auto Fields() {
        using C = TA_Call;
        return std::tuple{
            Field("labelName", &C::labelName),
            Field("sceneName", &C::sceneName),
        };
    }
};

class TA_ChangeBackground final : public TaleonAction {
public:
    SpriteRef image;
    zel2DScaleType scaleType = zel2DScaleType::FitToHeight;
    zelEasingRef fadeEasing = NewEasing();  // shared with copies
    bool waitComplete = false;
    TALEON_TRANSITION_MEMBERS
    TALEON_ACTION_CLASS(TA_ChangeBackground)
    static constexpr auto Fields() {
        using C = TA_ChangeBackground;
        return std::tuple_cat(std::tuple{
                                  Field("image", &C::image),
                                  Field("scaleType", &C::scaleType),
                                  Field("fadeEasing", &C::fadeEasing, FieldCopy::Shared),
                                  Field("waitComplete", &C::waitComplete),
                              },
                              TransitionFields<C>());
    }
    void OnTimeout() override { Done(); }
};

class TA_CharaEnter final : public TaleonAction {
public:
    Handle<GameObject> characterFab;  // an object template
    std::string characterName;
    std::string poseName;
    TaleonSceneSortOrder sortOrder = TaleonSceneSortOrder::Front;
    int32_t customSortOrder = 0;
    TaleonSceneLocation sceneLocation = TaleonSceneLocation::Middle;
    TaleonSceneSide enterFrom = TaleonSceneSide::InPlace;
    zelEasingRef moveEasing = NewEasing();
    zelEasingRef fadeEasing = NewEasing();
    Vector2Optional customLocation;
    Vector2Optional offset;
    bool mirror = false;
    bool waitComplete = true;
    std::optional<std::vector<std::string>> _poseNames;
    int32_t _poseIdx = -1;
    std::optional<std::vector<_SpriteCacheEntry>> _spriteCache;
    TALEON_TRANSITION_MEMBERS
    TALEON_ACTION_CLASS(TA_CharaEnter)
    static constexpr auto Fields() {
        using C = TA_CharaEnter;
        return std::tuple_cat(std::tuple{
            TemplateField("characterFab", &C::characterFab),
            Field("characterName", &C::characterName),
            Field("poseName", &C::poseName),
            Field("sortOrder", &C::sortOrder),
            // Times 10 it is the characters' sort order, children one above.
            Field("customSortOrder", &C::customSortOrder).Range(-100'000'000, 100'000'000),
            Field("sceneLocation", &C::sceneLocation),
            Field("enterFrom", &C::enterFrom),
            Field("moveEasing", &C::moveEasing),
            Field("fadeEasing", &C::fadeEasing),
            Field("customLocation", &C::customLocation),
            Field("offset", &C::offset),
            Field("mirror", &C::mirror),
            Field("waitComplete", &C::waitComplete),
            Field("_poseNames", &C::_poseNames, FieldCopy::Kept),
            Field("_poseIdx", &C::_poseIdx, FieldCopy::Kept),
            Field("_spriteCache", &C::_spriteCache, FieldCopy::Kept, FieldForm::Ignored),
        }, TransitionFields<C>());
    }
    void OnTimeout() override { Done(); }
};

class TA_CharaExit final : public TaleonAction {
public:
    std::string characterName;
    TaleonSceneSide exitTo = TaleonSceneSide::InPlace;
    zelEasingRef moveEasing = NewEasing();
    zelEasingRef fadeEasing = NewEasing();
    bool waitComplete = false;
    TALEON_TRANSITION_MEMBERS
    TALEON_ACTION_CLASS(TA_CharaExit)
    static constexpr auto Fields() {
        using C = TA_CharaExit;
        return std::tuple_cat(std::tuple{
                                  Field("characterName", &C::characterName),
                                  Field("exitTo", &C::exitTo),
                                  Field("moveEasing", &C::moveEasing),
                                  Field("fadeEasing", &C::fadeEasing),
                                  Field("waitComplete", &C::waitComplete),
                              },
                              TransitionFields<C>());
    }
    void OnTimeout() override { Done(); }
};

class TA_CharaPose final : public TaleonAction {
public:
    std::string characterName;
    std::string poseName;
    zelEasingRef fadeEasing = NewEasing();
    bool waitComplete = false;
    std::optional<std::vector<std::string>> _poseNames;
    int32_t _poseIdx = -1;
    std::optional<std::vector<_SpriteCacheEntry>> _spriteCache;
    Handle<GameObject> _characterFab;
    TALEON_TRANSITION_MEMBERS
    TALEON_ACTION_CLASS(TA_CharaPose)
    static constexpr auto Fields() {
        using C = TA_CharaPose;
        return std::tuple_cat(std::tuple{
            Field("characterName", &C::characterName),
            Field("poseName", &C::poseName),
            Field("fadeEasing", &C::fadeEasing),
            Field("waitComplete", &C::waitComplete),
            Field("_poseNames", &C::_poseNames, FieldCopy::Kept),
            Field("_poseIdx", &C::_poseIdx, FieldCopy::Kept),
            Field("_spriteCache", &C::_spriteCache, FieldCopy::Kept, FieldForm::Ignored),
            TemplateField("_characterFab", &C::_characterFab, FieldCopy::Kept),
        }, TransitionFields<C>());
    }
    void OnTimeout() override { Done(); }
};

class TA_Console final : public TaleonAction {
public:
    std::string message;
    std::string varName;
    ConsoleVarOpt opt = ConsoleVarOpt::None;
    TALEON_ACTION_CLASS(TA_Console)
    static constexpr auto Fields() {
        using C = TA_Console;
        return std::tuple{
            Field("message", &C::message),
            Field("varName", &C::varName),
            Field("opt", &C::opt),
        };
    }
};

class TA_Dialogue final : public TaleonAction {
public:
    std::string characterName;
    std::string text;
    AudioClipRef clip;  // voice, played on the "Dialogue" channel
    float balance = 0;  // stereo pan of the voice, -1 left to 1 right
    SpriteRef portrait;
    int32_t langId_characterName = 0;
    int32_t langId_text = 0;
    TALEON_ACTION_CLASS(TA_Dialogue)
    static constexpr auto Fields() {
        using C = TA_Dialogue;
        return std::tuple{
            Field("characterName", &C::characterName),
            Field("text", &C::text),
            Field("clip", &C::clip),
            Field("balance", &C::balance).Range(-1, 1),
            Field("portrait", &C::portrait),
            Field("langId_characterName", &C::langId_characterName),
            Field("langId_text", &C::langId_text),
        };
    }
    void DebugStrings() override;
    std::optional<std::vector<LanguageString>> GetStrings(LanguagesAsset& asset) override;
    void UpdateStrings(Languages&) override {}  // the line is localised each time it is shown
    // The completion the dialogue presentation calls when the line is done.
    void OnDialogueDone() { Done(); }
    // While the line is the running action, it is withdrawn with its
    // completion and the dialogue panel closes.
    void Stop() override;
};

class TA_GameObject final : public TaleonAction {
public:
    Handle<GameObject> target;
    TaleonEnableOption opt = TaleonEnableOption::Enable;
    TALEON_ACTION_CLASS(TA_GameObject)
    static constexpr auto Fields() {
        using C = TA_GameObject;
        return std::tuple{
            ObjectField("target", &C::target),
            Field("opt", &C::opt),
        };
    }
};

// Label and scene names are stored as plain text, so renaming a label or scene means changing the
// actions that refer to it as well.
class TA_Goto final : public TaleonAction {
public:
    std::string labelName;
    std::string sceneName;
    TaleonGotoOption gotoOpt = TaleonGotoOption::Label;
    bool gotoSceneLabel = false;
    TALEON_ACTION_CLASS(TA_Goto)
    static constexpr auto Fields() {
        using C = TA_Goto;
        return std::tuple{
            Field("labelName", &C::labelName),
            Field("sceneName", &C::sceneName),
            Field("gotoOpt", &C::gotoOpt),
            Field("gotoSceneLabel", &C::gotoSceneLabel),
        };
    }
};

class TA_Hotspots final : public TaleonAction {
public:
    TaleonEnableOption opt = TaleonEnableOption::Enable;
    bool autoDisable = true;
    bool wait = true;
    int32_t overlayIdent = 0;
    TaleonWidthAdapt refScale = TaleonWidthAdapt::Background;
    int32_t _cachedIdx = -1;
    std::string _cachedName = "-none-";
    TALEON_ACTION_CLASS(TA_Hotspots)
    static constexpr auto Fields() {
        using C = TA_Hotspots;
        return std::tuple{
            Field("opt", &C::opt),
            Field("autoDisable", &C::autoDisable),
            Field("wait", &C::wait),
            Field("overlayIdent", &C::overlayIdent),
            Field("refScale", &C::refScale),
            Field("_cachedIdx", &C::_cachedIdx, FieldCopy::Kept),
            Field("_cachedName", &C::_cachedName, FieldCopy::Kept),
        };
    }
    // The completion callback: finishes the action while it is the running
    // action of the active scene; later calls (the story went on, a new game
    // started) do nothing, so it never finishes twice.
    void OnHotspot();
    // While the action waits for a click, the overlay it waits on stops
    // waiting for it (the overlay itself stays shown).
    void Stop() override;
};

class TA_Label final : public TaleonAction {
public:
    std::string labelName;
    TALEON_ACTION_CLASS(TA_Label)
    static constexpr auto Fields() {
        using C = TA_Label;
        return std::tuple{
            Field("labelName", &C::labelName),
        };
    }
};

class TA_MoveObj final : public TaleonAction {
public:
    Handle<GameObject> targetObj;
    Handle<GameObject> targetTr;
    // A larger value makes the move slower: 2 takes twice as long as 1, whatever the distance.
    float speed = 1;  // duration of the move, seconds
    TALEON_ACTION_CLASS(TA_MoveObj)
    static constexpr auto Fields() {
        using C = TA_MoveObj;
        return std::tuple{
            ObjectField("targetObj", &C::targetObj),
            ObjectField("targetTr", &C::targetTr),
            Field("speed", &C::speed),
        };
    }
};

class TA_PlaySound final : public TaleonAction {
public:
    AudioClipRef clip;
    std::string soundName;
    // The -1 to 1 range is declared on the field entry, as for the voice balance in TA_Dialogue.
    float balance = 0;
    bool loop = false;
    TALEON_ACTION_CLASS(TA_PlaySound)
    static constexpr auto Fields() {
        using C = TA_PlaySound;
        return std::tuple{
            Field("clip", &C::clip),
            Field("soundName", &C::soundName),
            Field("balance", &C::balance).Range(-1, 1),
            Field("loop", &C::loop),
        };
    }
};

// Goes back to the action after the last call (TaleonSceneController::Return);
// with no call to go back to, the story ends as after its last scene.
class TA_Return final : public TaleonAction {
public:
    TALEON_ACTION_CLASS(TA_Return)
    static constexpr auto Fields() { return std::tuple{}; }
};

// Calls a custom-script operation by name, then finishes; an operation
// that takes the story elsewhere (a jump, a scene or a new game started, a
// game loaded) leaves the action unfinished, so its next action never runs.
class TA_Script final : public TaleonAction {
public:
    std::string functionName;
    TALEON_ACTION_CLASS(TA_Script)
    static constexpr auto Fields() {
        using C = TA_Script;
        return std::tuple{
            Field("functionName", &C::functionName),
        };
    }
};

class TA_SetImage final : public TaleonAction {
public:
    Handle<GameObject> target;
    SpriteRef sp;
    // Built with an explicit 0, while the other easings in this header use the default of
    // NewEasing().
    zelEasingRef fadeEasing = NewEasing(0);
    bool waitComplete = false;
    TALEON_ACTION_CLASS(TA_SetImage)
    static constexpr auto Fields() {
        using C = TA_SetImage;
        return std::tuple{
            ObjectField("target", &C::target),
            Field("sp", &C::sp),
            Field("fadeEasing", &C::fadeEasing),
            Field("waitComplete", &C::waitComplete),
        };
    }
    void OnTimeout() override { Done(); }
};

class TA_StartMusic final : public TaleonAction {
public:
    AudioClipRef clip;
    zelEasingRef fadeEasing = NewEasing();
    // Music repeats by default, whereas TA_PlaySound starts with loop off.
    bool loop = true;
    TALEON_ACTION_CLASS(TA_StartMusic)
    static constexpr auto Fields() {
        using C = TA_StartMusic;
        return std::tuple{
            Field("clip", &C::clip),
            Field("fadeEasing", &C::fadeEasing),
            Field("loop", &C::loop),
        };
    }
};

class TA_StopMusic final : public TaleonAction {
public:
    zelEasingRef fadeEasing = NewEasing();
    TALEON_ACTION_CLASS(TA_StopMusic)
    static constexpr auto Fields() {
        using C = TA_StopMusic;
        return std::tuple{
            Field("fadeEasing", &C::fadeEasing),
        };
    }
};

class TA_StopSound final : public TaleonAction {
public:
    std::string soundName;
    TALEON_ACTION_CLASS(TA_StopSound)
    static constexpr auto Fields() {
        using C = TA_StopSound;
        return std::tuple{
            Field("soundName", &C::soundName),
        };
    }
};

class TA_Switch final : public TaleonAction {
public:
    std::string varName;
    TaleonSwitchOperation opt = TaleonSwitchOperation::On;
    TALEON_ACTION_CLASS(TA_Switch)
    static constexpr auto Fields() {
        using C = TA_Switch;
        return std::tuple{
            Field("varName", &C::varName),
            Field("opt", &C::opt),
        };
    }
};

// Tweens a character on stage or a scene object through a sequence of
// steps (engine/stage/StageTransform.h: places, scale, rotation, alpha,
// mirror, presets), played `repeat` times (0 or less: until another
// transform of the same target, its exit or a cleared stage). A transform of a target
// that has one running stops that one where it stands and goes on from
// there. With `waitComplete` the action finishes when a sequence that ends
// has ended; one that repeats without end finishes at once.
class TA_Transform final : public TaleonAction {
public:
    TaleonTargetObject opt = TaleonTargetObject::Character;
    Handle<GameObject> targetObj;
    std::string targetChara;
    std::string steps;
    int32_t repeat = 1;
    bool waitComplete = false;
    TALEON_ACTION_CLASS(TA_Transform)
    static constexpr auto Fields() {
        using C = TA_Transform;
        return std::tuple{
            Field("opt", &C::opt),
            ObjectField("targetObj", &C::targetObj),
            Field("targetChara", &C::targetChara),
            Field("steps", &C::steps),
            Field("repeat", &C::repeat),  // 0 or less: without end
            Field("waitComplete", &C::waitComplete),
        };
    }
    void OnTimeout() override { Done(); }
};

class TA_UIPanel final : public TaleonAction {
public:
    std::string panelName;
    TaleonViewOption viewOpt = TaleonViewOption::Show;
    bool additive = true;
    TALEON_ACTION_CLASS(TA_UIPanel)
    static constexpr auto Fields() {
        using C = TA_UIPanel;
        return std::tuple{
            Field("panelName", &C::panelName),
            Field("viewOpt", &C::viewOpt),
            Field("additive", &C::additive),
        };
    }
};

class TA_UIText final : public TaleonAction {
public:
    Handle<GameObject> target;
    // This class overrides neither GetStrings nor UpdateStrings, unlike TA_Dialogue and
    // TA_Buttons, so the text is handled as the base class does it.
    std::string text;
    TALEON_ACTION_CLASS(TA_UIText)
    static constexpr auto Fields() {
        using C = TA_UIText;
        return std::tuple{
            ObjectField("target", &C::target),
            Field("text", &C::text),
        };
    }
};

class TA_Variable final : public TaleonAction {
public:
    std::string varName;
    std::string value;   // with Expression, the expression (Expression.h)
    std::string value2;  // upper bound of Random
    TaleonVarOperation opt = TaleonVarOperation::Set;
    // Not a field: `value` compiled, with Expression (the load compiles it;
    // a copy compiles it when it first runs).
    std::shared_ptr<const Expression> _compiled;
    TALEON_ACTION_CLASS(TA_Variable)
    static constexpr auto Fields() {
        using C = TA_Variable;
        return std::tuple{
            Field("varName", &C::varName),
            Field("value", &C::value),
            Field("value2", &C::value2),
            Field("opt", &C::opt),
        };
    }
};

class TA_Wait final : public TaleonAction {
public:
    WaitOption opt = WaitOption::Seconds;
    float waitTime = 1;  // seconds, with Seconds
    TALEON_ACTION_CLASS(TA_Wait)
    static constexpr auto Fields() {
        using C = TA_Wait;
        return std::tuple{
            Field("opt", &C::opt),
            Field("waitTime", &C::waitTime),
        };
    }
    // The only per-frame hook overridden in this header. It gives the action a way to follow a
    // condition over time, next to OnTimeout, which simply finishes it.
    void Update() override;
    void OnTimeout() override { Done(); }
};

// NVL mode: on, the lines that follow are shown one under the other on the
// GUI's full-screen NVL panel, which keeps them until it is cleared (or
// until the next line does not fit), instead of one at a time in the
// dialogue panel; off, the lines go back to the dialogue panel and the NVL
// panel closes. Clear empties the page (NVL mode stays as it is).
class TA_Nvl final : public TaleonAction {
public:
    NvlOption opt = NvlOption::On;
    TALEON_ACTION_CLASS(TA_Nvl)
    static constexpr auto Fields() {
        using C = TA_Nvl;
        return std::tuple{
            Field("opt", &C::opt),
        };
    }
};

#undef TALEON_ACTION_CLASS

// A list of action classes.
template <class... T>
struct ActionTypeList {
    // Calls `visit.template operator()<C>()` for each class C, in order.
    template <class F>
    static void ForEach(F&& visit) {
        (visit.template operator()<T>(), ...);
    }
};

// Every action class, once. The story readers take these types by their
// names, and the schema of game.json lists them in this order; a class
// above that is missing here is found by the action model tests.
using ActionTypes =
    ActionTypeList<TA_Animation, TA_Branch, TA_Buttons, TA_Call, TA_ChangeBackground, TA_CharaEnter, TA_CharaExit,
                   TA_CharaPose, TA_Console, TA_Dialogue, TA_GameObject, TA_Goto, TA_Hotspots, TA_Label, TA_MoveObj,
                   TA_PlaySound, TA_Return, TA_Script, TA_SetImage, TA_StartMusic, TA_StopMusic, TA_StopSound,
                   TA_Switch, TA_Transform, TA_UIPanel, TA_UIText, TA_Variable, TA_Wait, TA_Nvl>;

// A line's speaker, its text and a caption as the active language has them:
// by the text's string id when it has one, else by its derived id (a story
// script's texts, StoryIdentity.h), else as written. A speaker's name is
// one string for all the speaker's lines.
std::string ShownSpeaker(const TA_Dialogue& line, const Languages& languages);
std::string ShownText(const TA_Dialogue& line, const Languages& languages);
std::string ShownCaption(const TaleonButtonDef& button, const Languages& languages);
std::string ShownQuestion(const TA_Buttons& choice, const Languages& languages);

}  // namespace taleon
