#include "content/StoryCheck.h"

#include <algorithm>

#include "content/StoryPlaces.h"

#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "engine/gui/TaleonGUI.h"
#include "engine/gui/UIBindings.h"
#include "engine/stage/Hotspots.h"
#include "engine/stage/StageTransform.h"
#include "engine/story/StoryNames.h"
#include "engine/story/Expression.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/text/CloseName.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Widgets.h"
#include "platform/text/RichText.h"
#include "platform/ui/Text.h"

namespace taleon {

namespace {

struct Checker {
    const TaleonDataAsset& story;
    const StoryPlaces& places;
    std::vector<LoadProblem>& problems;
    size_t scene = 0, action = 0;  // the action being checked

    void Problem(std::string_view type, const std::string& message, bool warning = false) {
        problems.push_back(places.Action(scene, action, std::string(type) + ": " + message, warning));
    }
    static std::string Quoted(const GameObject& o) { return "\"" + o.Path() + "\""; }

    void Check(const TA_Hotspots& a) {
        if (story.GetHotspotOverlay(a.overlayIdent) == nullptr)
            Problem(a.TypeName(), "there is no hotspot overlay with the ident " + std::to_string(a.overlayIdent) +
                                      " in story.hotspotOverlays");
    }
    void Check(const TA_SetImage& a) {
        const GameObject* o = a.target.Get();
        if (o == nullptr)
            Problem(a.TypeName(), "no target object");
        else if (o->GetComponent<Image>() == nullptr && o->GetComponent<SpriteRenderer>() == nullptr)
            Problem(a.TypeName(), "the target " + Quoted(*o) + " has neither an Image nor a SpriteRenderer");
    }
    void Check(const TA_UIText& a) {
        const GameObject* o = a.target.Get();
        if (o == nullptr)
            Problem(a.TypeName(), "no target object");
        else if (o->GetComponent<Text>() == nullptr)
            Problem(a.TypeName(), "the target " + Quoted(*o) + " has no Text");
    }
    void Check(const TA_Animation& a) {
        if (a.aniName.empty()) Problem(a.TypeName(), "no state name (aniName)");
        if (a.opt != TaleonTargetObject::Object) return;  // characters come on stage at run time
        const GameObject* o = a.targetObj.Get();
        if (o == nullptr) {
            Problem(a.TypeName(), "no target object");
            return;
        }
        const Animator* animator = o->GetComponent<Animator>();
        if (animator == nullptr)
            Problem(a.TypeName(), "the target " + Quoted(*o) + " has no Animator");
        else if (!a.aniName.empty() && !animator->HasState(a.aniName))
            Problem(a.TypeName(), "the Animator of " + Quoted(*o) + " has no state \"" + a.aniName + "\"");
    }
    void Check(const TA_MoveObj& a) {
        if (!a.targetObj) Problem(a.TypeName(), "no object to move (targetObj)");
        if (!a.targetTr) Problem(a.TypeName(), "no object to move onto (targetTr)");
    }
    void Check(const TA_Transform& a) {
        if (a.opt == TaleonTargetObject::Object && !a.targetObj) Problem(a.TypeName(), "no object to transform (targetObj)");
        if (a.opt == TaleonTargetObject::Character && a.targetChara.empty())
            Problem(a.TypeName(), "no character to transform (targetChara)");
        std::string problem;
        size_t at = 0;
        const auto steps = ParseTransformSteps(a.steps, problem, at);
        if (!steps) {
            Problem(a.TypeName(), "the steps do not read, at character " + std::to_string(at + 1) + ": " + problem);
            return;
        }
        TransformSequence sequence{*steps, a.repeat};
        if (a.waitComplete && !sequence.Ends())
            Problem(a.TypeName(), "it waits for steps that repeat without end: it finishes at once", true);
    }
    // A stage change's transition (TALEON_TRANSITION_MEMBERS): what it
    // names that it cannot show, or shows otherwise than it says.
    template <class A>
    void CheckTransition(const A& a) {
        if (a.transition == TaleonTransition::CrossFade) return;
        const std::string kind(EnumName(a.transition));
        if (a.fadeEasing->time <= 0)
            Problem(a.TypeName(), "the transition " + kind + " has no time to show: the fade's time is 0 (fadeEasing)", true);
        const bool moves = a.transition == TaleonTransition::Wipe || a.transition == TaleonTransition::Slide ||
                           a.transition == TaleonTransition::Push;
        const bool turns = a.transitionDirection == TaleonTransitionDirection::In ||
                           a.transitionDirection == TaleonTransitionDirection::Out;
        if (moves && turns)
            Problem(a.TypeName(), "a " + kind + " moves Left, Right, Up or Down, not " +
                                      std::string(EnumName(a.transitionDirection)) + " (transitionDirection); it moves Left",
                    true);
        if (a.transition == TaleonTransition::Iris && !turns)
            Problem(a.TypeName(), "an Iris goes In or Out, not " + std::string(EnumName(a.transitionDirection)) +
                                      " (transitionDirection); it goes Out",
                    true);
        if (Color c; a.transition == TaleonTransition::Fade && !ParseColor(a.transitionColor, c))
            Problem(a.TypeName(), "the colour \"" + a.transitionColor +
                                      "\" does not read (a name such as black or white, or #rrggbb); the fade goes "
                                      "through black (transitionColor)");
        if (a.transition == TaleonTransition::Dissolve && !a.transitionMask)
            Problem(a.TypeName(), "a Dissolve without a mask image (transitionMask) is a cross-fade", true);
        if (a.transition == TaleonTransition::Dissolve && !(a.transitionSoftness >= 0 && a.transitionSoftness <= 1))
            Problem(a.TypeName(), "the softness of a Dissolve is from 0 to 1 (transitionSoftness)", true);
    }
    void Check(const TA_ChangeBackground& a) { CheckTransition(a); }
    void Check(const TA_CharaEnter& a) { CheckTransition(a); }
    void Check(const TA_CharaExit& a) { CheckTransition(a); }
    void Check(const TA_CharaPose& a) { CheckTransition(a); }
};

}  // namespace

void CheckStory(const TaleonDataAsset& story, const StoryPlaces& places, std::vector<LoadProblem>& problems) {
    Checker c{story, places, problems};
    std::set<int32_t> idents;
    for (size_t i = 0; i < story.hotspotOverlays.size(); ++i) {
        const auto& overlay = story.hotspotOverlays[i];
        if (!idents.insert(overlay.ident).second) {
            c.problems.push_back(places.Overlay(
                i, "the ident " + std::to_string(overlay.ident) + " is taken by an earlier overlay, which is the one shown",
                true));
        }
    }
    for (size_t s = 0; s < story.scenes.size(); ++s) {
        const auto& actions = story.scenes[s]->actions;
        for (size_t i = 0; i < actions.size(); ++i) {
            const TaleonAction* ac = actions[i].get();
            if (ac == nullptr) continue;
            // The action classes are final, so the exact type tells (most
            // actions of a long story are lines of dialogue).
            const std::type_info& type = typeid(*ac);
            const auto check = [&](const auto& action) {
                c.scene = s;
                c.action = i;
                c.Check(action);
            };
            if (type == typeid(TA_Hotspots)) check(static_cast<const TA_Hotspots&>(*ac));
            else if (type == typeid(TA_SetImage)) check(static_cast<const TA_SetImage&>(*ac));
            else if (type == typeid(TA_UIText)) check(static_cast<const TA_UIText&>(*ac));
            else if (type == typeid(TA_Animation)) check(static_cast<const TA_Animation&>(*ac));
            else if (type == typeid(TA_MoveObj)) check(static_cast<const TA_MoveObj&>(*ac));
            else if (type == typeid(TA_Transform)) check(static_cast<const TA_Transform&>(*ac));
            else if (type == typeid(TA_ChangeBackground)) check(static_cast<const TA_ChangeBackground&>(*ac));
            else if (type == typeid(TA_CharaEnter)) check(static_cast<const TA_CharaEnter&>(*ac));
            else if (type == typeid(TA_CharaExit)) check(static_cast<const TA_CharaExit&>(*ac));
            else if (type == typeid(TA_CharaPose)) check(static_cast<const TA_CharaPose&>(*ac));
        }
    }
}

// ---------------------------------------------------------------- names

namespace {

bool ThroughVariable(std::string_view name) { return !name.empty() && name[0] == '@'; }

std::string Quote(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Where a name is written: an action of the story (with the path and the
// words for what inside it: a button, an entry), or a place of its own (an
// overlay's hotspot, an object) when `scene` is -1. The texts of a place are
// made only when a problem is reported.
struct Origin {
    int32_t scene = -1, action = -1;
    std::string path;  // below the action's path, or the whole path
    std::string what;  // after the action's place, or the whole place
    int32_t button = -1;   // the choice's button it is in, if any
    int32_t overlay = -1;  // the hotspot overlay it is in, if any
};

// One jump as the runner takes it (TaleonSceneController::Goto): to a label
// of the scene it is taken in, to a scene (at its start or at a label), to
// the top of the scene or to the next scene.
struct Jump {
    TaleonGotoOption opt = TaleonGotoOption::Label;
    std::string_view scene;
    std::string_view label;  // empty: a scene's start
};

class NameChecker {
public:
    NameChecker(const TaleonDataAsset& story, const World& world, const StoryPlaces& places,
                std::vector<LoadProblem>& problems)
        : story_(story), world_(world), places_(places), problems_(problems), names_(story) {}

    void Run() {
        FindGui();
        labelsNamed_.resize(story_.scenes.size());
        for (size_t s = 0; s < story_.scenes.size(); ++s) labelsNamed_[s].assign(story_.scenes[s]->actions.size(), 0);
        CollectWhatObjectsSet();
        // One pass over the actions (a long story is mostly lines): what
        // is set, jumped to and read; the references in texts, which depend
        // on what is set, are read after it.
        for (size_t s = 0; s < story_.scenes.size(); ++s) {
            const auto& actions = story_.scenes[s]->actions;
            for (size_t i = 0; i < actions.size(); ++i)
                if (const TaleonAction* ac = actions[i].get())
                    CheckAction(*ac, static_cast<int32_t>(s), static_cast<int32_t>(i));
        }
        for (const Deferred& d : texts_) ReadReferences(*d.text, d.at, d.order);
        CheckOverlays();
        WalkObjects([&](const GameObject& o) { CheckObject(o); });
        CheckPanels();
        CheckLastScene();
        ReportReads();
        ReportLabelsNoJumpNames();
    }

private:
    const TaleonDataAsset& story_;
    const World& world_;
    const StoryPlaces& places_;
    std::vector<LoadProblem>& problems_;
    StoryNames names_;
    const TaleonGUI* gui_ = nullptr;
    const GameObject* guiObject_ = nullptr;
    size_t shownButtons_ = 0;  // the GUI's choice buttons, up to the first empty slot
    bool nvlReported_ = false;  // NVL mode without the GUI's NVL panel was reported
    std::unordered_set<std::string> panels_;
    std::unordered_set<std::string> variablesSet_, switchesSet_;
    // The scenes whose actions show each overlay (by ident), for the label
    // jumps of its hotspots.
    std::unordered_map<int32_t, std::vector<int32_t>> overlayScenes_;
    std::vector<std::vector<char>> labelsNamed_;  // per scene and action: a jump names that label
    std::vector<std::pair<int32_t, int32_t>> labels_;  // where each label is, in story order
    bool jumpsThroughVariables_ = false;

    // Variables and switches read: the first read of each (in story order:
    // `order` counts the reads as they come, a text's references read later
    // keep the place of their text) and how many reads there are. Those that
    // something sets are left out when they are reported.
    struct Read {
        bool isSwitch = false;
        std::string name;
        Origin first;
        uint64_t order = 0;
        size_t count = 0;
    };
    std::vector<Read> reads_;
    std::unordered_map<std::string, size_t> readIndex_[2];
    uint64_t order_ = 0;
    // A text that may refer to variables, read once what is set is known.
    struct Deferred {
        const std::string* text;
        Origin at;
        uint64_t order;
    };
    std::vector<Deferred> texts_;

    LoadProblem& Report(const Origin& at, std::string message, bool warning, bool info = false) {
        LoadProblem p;
        if (at.scene >= 0) {
            const TaleonAction& ac = *story_.scenes[at.scene]->actions[at.action];
            p = places_.Action(static_cast<size_t>(at.scene), static_cast<size_t>(at.action),
                               ActionPlace(ac) + at.what + ": " + std::move(message), false, at.path);
            // A script writes each button on a line of its own.
            if (at.button >= 0)
                for (const auto& c : places_.captions)
                    if (c.scene == static_cast<size_t>(at.scene) && c.action == static_cast<size_t>(at.action) &&
                        static_cast<size_t>(at.button) < c.buttons.size()) {
                        const StoryPlaces::Place& b = c.buttons[static_cast<size_t>(at.button)];
                        if (b.file < places_.files.size()) {
                            p.file = places_.files[b.file];
                            p.location = ProblemPlace::LineColumn(b.line, b.column);
                        }
                    }
        } else if (at.overlay >= 0 && static_cast<size_t>(at.overlay) < places_.overlays.size()) {
            p = places_.Overlay(static_cast<size_t>(at.overlay), at.what + ": " + std::move(message), false);
        } else {
            p.file = "game.json";
            p.location = at.path;
            p.message = at.what + ": " + std::move(message);
        }
        p.warning = warning || info;
        p.info = info;
        problems_.push_back(std::move(p));
        return problems_.back();
    }

    template <class F>
    void WalkObjects(F&& visit) const {
        std::vector<const GameObject*> stack;
        const auto roots = world_.Roots();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            visit(*o);
            const auto& children = o->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
    }

    void FindGui() {
        for (GameObject* root : world_.Roots())
            if (const auto* g = root->GetComponent<TaleonGUI>()) {
                gui_ = g;
                guiObject_ = root;
                break;
            }
        if (gui_ == nullptr) return;
        for (const auto& b : gui_->responseButtons) {
            if (!b.Get()) break;  // the GUI shows choices up to an empty slot
            ++shownButtons_;
        }
        // A GUI that makes the buttons a choice needs shows them all.
        if (gui_->moreResponseButtons && shownButtons_ == gui_->responseButtons.size() && shownButtons_ > 0)
            shownButtons_ = SIZE_MAX;
        for (const GameObject* child : guiObject_->children()) panels_.insert(child->name);
    }

    // ------------------------------------------------------------ what is set

    void NoteSets(const std::vector<TaleonActionOptDef>& entries) {
        for (const auto& e : entries)
            if (e.act == Action::Variable) variablesSet_.insert(e.s_opt1);
    }

    // What the overlays' entries and the objects (entries, two-way
    // bindings) set; the actions' part is noted in the pass over them.
    void CollectWhatObjectsSet() {
        for (const auto& overlay : story_.hotspotOverlays)
            for (const auto& h : overlay.hotspots) NoteSets(h.actions);
        WalkObjects([&](const GameObject& o) {
            if (const auto* c = o.GetComponent<TaleonClickObj>()) NoteSets(c->actions);
            if (const auto* b = o.GetComponent<UIInputUpdater>(); b != nullptr && b->twoWayLink)
                variablesSet_.insert(b->variableName);
            if (const auto* b = o.GetComponent<UISliderUpdater>(); b != nullptr && b->twoWayLink)
                variablesSet_.insert(b->variableName);
            if (const auto* b = o.GetComponent<UIToggleUpdater>(); b != nullptr && b->twoWayLink)
                switchesSet_.insert(b->switchName);
        });
    }

    // ------------------------------------------------------------ reads

    void NoteRead(bool isSwitch, const std::string& name, const Origin& at) { NoteRead(isSwitch, name, at, order_++); }
    void NoteRead(bool isSwitch, const std::string& name, const Origin& at, uint64_t order) {
        if (name.empty()) return;
        auto [it, added] = readIndex_[isSwitch ? 1 : 0].try_emplace(name, reads_.size());
        if (added) reads_.push_back({isSwitch, name, at, order, 0});
        Read& r = reads_[it->second];
        if (order < r.order) {
            r.first = at;
            r.order = order;
        }
        ++r.count;
    }

    void NoteReferences(const std::string& text, const Origin& at) {
        // Most texts refer to nothing: only one that may (a reference
        // begins with an underscore) is kept to be read.
        if (text.find('_') == std::string::npos) return;
        texts_.push_back({&text, at, order_++});
    }
    void ReadReferences(const std::string& text, const Origin& at, uint64_t order) {
        TaleonSceneController::ReadVariableReferences(text, [&](const std::string& name) {
            if (variablesSet_.contains(name)) return true;
            NoteRead(false, name, at, order);
            return false;
        });
    }

    void ReportReads() {
        std::erase_if(reads_, [&](const Read& r) { return (r.isSwitch ? switchesSet_ : variablesSet_).contains(r.name); });
        if (reads_.empty()) return;
        std::stable_sort(reads_.begin(), reads_.end(), [](const Read& a, const Read& b) { return a.order < b.order; });
        // The names that are set, in name order: of equally close names the
        // first is the suggestion, the same on every run.
        std::vector<std::string_view> set[2];
        for (int k = 0; k < 2; ++k) {
            for (const std::string& n : k == 1 ? switchesSet_ : variablesSet_) set[k].push_back(n);
            std::sort(set[k].begin(), set[k].end());
        }
        for (const Read& r : reads_) {
            CloseName close(r.name);
            for (const std::string_view n : set[r.isSwitch ? 1 : 0]) close.Offer(n);
            std::string message = std::string(r.isSwitch ? "the switch " : "the variable ") + Quote(r.name) +
                                  " is read here" +
                                  (r.count > 1 ? " (and at " + std::to_string(r.count - 1) + " more places)" : "") +
                                  " but no action sets it" + close.Suggestion();
            Report(r.first, std::move(message), true);
        }
    }

    // ------------------------------------------------------------ jumps

    // The closest label of scene `s` to `name`.
    std::string LabelSuggestion(int32_t s, std::string_view name) const {
        CloseName close(name);
        for (const auto& a : story_.scenes[s]->actions)
            if (a && typeid(*a) == typeid(TA_Label)) close.Offer(static_cast<const TA_Label&>(*a).labelName);
        return close.Suggestion();
    }
    std::string SceneSuggestion(std::string_view name) const {
        CloseName close(name);
        for (const auto& s : story_.scenes) close.Offer(s->name);
        return close.Suggestion();
    }
    std::string SceneName(int32_t s) const { return "'" + story_.scenes[s]->name + "'"; }

    // Whether a name a variable holds is jumped to: a note, and the
    // variable is read.
    bool Unchecked(std::string_view name, std::string_view kind, const Origin& at) {
        if (!ThroughVariable(name)) return false;
        jumpsThroughVariables_ = true;
        NoteRead(false, std::string(name.substr(1)), at);
        Report(at, "jumps to the " + std::string(kind) + " the variable " + Quote(name.substr(1)) +
                       " holds, which is not checked",
               true, true);
        return true;
    }

    // Checks a label in scene `s`; `shownBy` says why the jump is taken in
    // that scene when it is not written there.
    void CheckLabel(int32_t s, std::string_view label, const Origin& at, const std::string& shownBy = {}) {
        if (label.empty()) {
            Report(at, "jumps to a label but names none" + shownBy, false);
            return;
        }
        const int32_t idx = names_.FindLabel(s, std::string(label));
        if (idx >= 0) {
            labelsNamed_[s][idx] = 1;
            return;
        }
        // A label of another scene is reached by a jump that names its
        // scene too: say where it is when no close name is here.
        std::string hint = LabelSuggestion(s, label);
        if (hint.empty())
            for (int32_t other = 0; other < story_.SceneCount(); ++other)
                if (other != s && names_.FindLabel(other, std::string(label)) >= 0) {
                    hint = " (scene " + SceneName(other) + " has it: a jump there names the scene too)";
                    break;
                }
        Report(at, "jumps to the label " + Quote(label) + ", which scene " + SceneName(s) + " does not have" + shownBy +
                       hint,
               false);
    }

    // `from`: the scene the jump is taken in; -1 when that is not known
    // (an object clicked in any scene), and `fromScenes` lists the scenes
    // it may be taken in when those are known (an overlay shown there).
    void CheckJump(const Jump& j, int32_t from, const Origin& at, const std::vector<int32_t>* fromScenes = nullptr) {
        switch (j.opt) {
            case TaleonGotoOption::Label: {
                if (Unchecked(j.label, "label", at)) return;
                if (from >= 0) {
                    CheckLabel(from, j.label, at);
                } else if (fromScenes != nullptr) {
                    for (const int32_t s : *fromScenes)
                        CheckLabel(s, j.label, at, ", where it is shown");
                } else {
                    // Taken in whichever scene plays: some scene must have it.
                    bool found = false;
                    for (int32_t s = 0; s < story_.SceneCount(); ++s)
                        if (const int32_t idx = names_.FindLabel(s, std::string(j.label)); idx >= 0) {
                            labelsNamed_[s][idx] = 1;
                            found = true;
                        }
                    if (!found)
                        Report(at, j.label.empty() ? std::string("jumps to a label but names none")
                                                   : "jumps to the label " + Quote(j.label) + ", which no scene has",
                               false);
                }
                return;
            }
            case TaleonGotoOption::Scene: {
                if (Unchecked(j.scene, "scene", at)) return;
                const int32_t target = names_.FindScene(std::string(j.scene));
                if (target < 0) {
                    Report(at,
                           j.scene.empty() ? std::string("jumps to a scene but names none")
                                           : "jumps to the scene " + Quote(j.scene) + ", which the story does not have" +
                                                 SceneSuggestion(j.scene),
                           false);
                    return;
                }
                if (j.label.empty() || Unchecked(j.label, "label", at)) return;
                CheckLabel(target, j.label, at);
                return;
            }
            case TaleonGotoOption::SceneTop: return;
            case TaleonGotoOption::SceneEnd:
                if (from >= 0 && from + 1 >= story_.SceneCount())
                    Report(at, "jumps to the next scene, but scene " + SceneName(from) + " is the last one", false);
                return;
        }
    }

    // An expression of a set or a condition: one that does not compile is
    // an error at its place, with the expression and a caret; the
    // variables it reads are noted as reads.
    void CheckExpression(const std::string& text, const Origin& at) {
        ExpressionProblem problem;
        const auto e = Expression::Compile(text, problem);
        if (e == nullptr) {
            Report(at, ExpressionProblemText(text, problem), false);
            return;
        }
        for (const std::string& name : e->Variables()) NoteRead(false, name, at);
    }

    void CheckEntries(const std::vector<TaleonActionOptDef>& entries, int32_t from, Origin at,
                      const std::vector<int32_t>* fromScenes = nullptr) {
        const std::string path = at.path, what = at.what;
        for (size_t e = 0; e < entries.size(); ++e) {
            const TaleonActionOptDef& entry = entries[e];
            if (entry.act == Action::Variable && entry.varOpt == TaleonVarOperation::Expression) {
                Origin expression = at;
                expression.path = path + ".actions[" + std::to_string(e) + "].s_opt2";
                expression.what = what + ", entry " + std::to_string(e + 1);
                CheckExpression(entry.s_opt2, expression);
                continue;
            }
            if (entry.act != Action::Goto && entry.act != Action::Call) continue;
            at.path = path + ".actions[" + std::to_string(e) + "]";
            at.what = what + ", entry " + std::to_string(e + 1);
            CheckJump({entry.goOpt, entry.s_opt1, entry.s_opt2}, from, at, fromScenes);
        }
    }

    // ------------------------------------------------------------ actions

    void CheckAction(const TaleonAction& ac, int32_t s, int32_t i) {
        const std::type_info& type = typeid(ac);
        if (type == typeid(TA_Dialogue)) {
            const auto& a = static_cast<const TA_Dialogue&>(ac);
            NoteReferences(a.characterName, {s, i, {}, {}});
            NoteReferences(a.text, {s, i, {}, {}});
            return;
        }
        const Origin here{s, i, {}, {}};
        if (type == typeid(TA_Label)) {
            labels_.emplace_back(s, i);
        } else if (type == typeid(TA_Variable)) {
            const auto& a = static_cast<const TA_Variable&>(ac);
            variablesSet_.insert(a.varName);
            if (a.opt == TaleonVarOperation::Expression) CheckExpression(a.value, {s, i, ".value", ""});
        } else if (type == typeid(TA_Call)) {
            const auto& a = static_cast<const TA_Call&>(ac);
            if (a.sceneName.empty()) CheckJump({TaleonGotoOption::Label, {}, a.labelName}, s, here);
            else CheckJump({TaleonGotoOption::Scene, a.sceneName, a.labelName}, s, here);
        } else if (type == typeid(TA_Switch)) {
            switchesSet_.insert(static_cast<const TA_Switch&>(ac).varName);
        } else if (type == typeid(TA_Hotspots)) {
            const auto& h = static_cast<const TA_Hotspots&>(ac);
            if (h.opt == TaleonEnableOption::Enable) {
                auto& scenes = overlayScenes_[h.overlayIdent];
                if (scenes.empty() || scenes.back() != s) scenes.push_back(s);
            }
        } else if (type == typeid(TA_Goto)) {
            const auto& a = static_cast<const TA_Goto&>(ac);
            const bool withLabel = !(a.gotoOpt == TaleonGotoOption::Scene && !a.gotoSceneLabel);
            CheckJump({a.gotoOpt, a.sceneName, withLabel ? std::string_view(a.labelName) : std::string_view()}, s, here);
        } else if (type == typeid(TA_Branch)) {
            const auto& a = static_cast<const TA_Branch&>(ac);
            for (size_t b = 0; b < a.branches.size(); ++b) {
                const TaleonBranchDef& branch = a.branches[b];
                const Origin at{s, i, ".branches[" + std::to_string(b) + "]", ", branch " + std::to_string(b + 1)};
                for (size_t k = 0; k < branch.conditions.size(); ++k) {
                    const TaleonConditionDef& c = branch.conditions[k];
                    if (c.chectType == TaleonConditionCheck::Expression)
                        CheckExpression(c.opt1, {s, i, at.path + ".conditions[" + std::to_string(k) + "].opt1", at.what});
                    else
                        NoteRead(c.chectType == TaleonConditionCheck::Switch, c.opt1, at);
                }
                CheckJump({branch.goOpt, branch.sceneName, branch.labelName}, s, at);
            }
        } else if (type == typeid(TA_Buttons)) {
            CheckChoice(static_cast<const TA_Buttons&>(ac), s, i);
        } else if (type == typeid(TA_UIText)) {
            NoteReferences(static_cast<const TA_UIText&>(ac).text, here);
        } else if (type == typeid(TA_UIPanel)) {
            const auto& a = static_cast<const TA_UIPanel&>(ac);
            if (gui_ != nullptr && !panels_.contains(a.panelName)) {
                CloseName close(a.panelName);
                for (const GameObject* child : guiObject_->children()) close.Offer(child->name);
                // The story goes on past it (the GUI logs an error): a warning.
                Report(here, "the GUI " + Quote(guiObject_->name) + " has no panel named " + Quote(a.panelName) +
                                 close.Suggestion(),
                       true);
            }
        } else if (type == typeid(TA_Nvl)) {
            CheckNvl(static_cast<const TA_Nvl&>(ac), here);
        }
    }

    // NVL mode on a GUI without its panel shows the lines in the dialogue
    // panel as ever: said once, at the first that turns it on.
    void CheckNvl(const TA_Nvl& a, const Origin& here) {
        if (a.opt != NvlOption::On || gui_ == nullptr || nvlReported_ || (gui_->nvlPanel && gui_->nvlText)) return;
        nvlReported_ = true;
        Report(here,
               "NVL mode is turned on but the GUI " + Quote(guiObject_->name) +
                   " has no NVL panel (nvlPanel and nvlText): its lines show in the dialogue panel one at a time",
               true);
    }

    void CheckChoice(const TA_Buttons& a, int32_t s, int32_t i) {
        for (const auto& b : a.buttons) NoteSets(b.actions);
        for (size_t b = 0; b < a.buttons.size(); ++b) {
            const TaleonButtonDef& def = a.buttons[b];
            const Origin at{s, i, ".buttons[" + std::to_string(b) + "]", ", button " + std::to_string(b + 1),
                            static_cast<int32_t>(b)};
            NoteReferences(def.text, at);
            CheckEntries(def.actions, s, at);
        }
        const Origin here{s, i, {}, {}};
        const size_t defined = a.buttons.size();
        if (gui_ != nullptr && defined > shownButtons_)
            Report(here,
                   "the choice has " + std::to_string(defined) + " buttons but the GUI shows " +
                       std::to_string(shownButtons_) + ": " + Quote(a.buttons[shownButtons_].text) +
                       (defined - shownButtons_ > 1 ? " and the ones after it are" : " is") + " never shown",
                   true);
        if (a.timeoutOpt >= 0 && static_cast<size_t>(a.timeoutOpt) >= defined)
            Report(here,
                   "the default button (timeoutOpt " + std::to_string(a.timeoutOpt) + ", counted from 0) is past the " +
                       std::to_string(defined) + " buttons defined, so the timeout chooses none",
                   true);
        else if (a.timeoutOpt >= 0 && gui_ != nullptr && static_cast<size_t>(a.timeoutOpt) >= shownButtons_)
            Report(here,
                   "the default button (timeoutOpt " + std::to_string(a.timeoutOpt) +
                       ", counted from 0) is one the GUI does not show: the timeout chooses a hidden button",
                   true);
    }

    void CheckOverlays() {
        static const std::vector<int32_t> kNone;
        for (size_t k = 0; k < story_.hotspotOverlays.size(); ++k) {
            const TaleonHotspotsOverlay& overlay = story_.hotspotOverlays[k];
            const auto shown = overlayScenes_.find(overlay.ident);
            const std::vector<int32_t>& scenes = shown != overlayScenes_.end() ? shown->second : kNone;
            for (size_t h = 0; h < overlay.hotspots.size(); ++h) {
                const Origin at{-1, -1,
                                "story.hotspotOverlays[" + std::to_string(k) + "].hotspots[" + std::to_string(h) + "]",
                                "overlay " + Quote(overlay.name) + " (ident " + std::to_string(overlay.ident) +
                                    "), hotspot " + std::to_string(h + 1),
                                -1, static_cast<int32_t>(k)};
                // Label jumps are taken in the scenes that show the overlay
                // (none for one that no action shows, which is never
                // clicked); scenes are checked all the same.
                CheckEntries(overlay.hotspots[h].actions, -1, at, &scenes);
            }
        }
    }

    void CheckObject(const GameObject& o) {
        const Origin at{-1, -1, "objects: " + o.Path(), "the object " + Quote(o.Path())};
        if (const auto* c = o.GetComponent<TaleonClickObj>()) {
            Origin click = at;
            click.path += " (TaleonClickObj)";
            CheckEntries(c->actions, -1, click);
        }
        if (const auto* b = o.GetComponent<UITextUpdater>()) NoteRead(false, b->variableName, at);
        if (const auto* b = o.GetComponent<UIInputUpdater>()) NoteRead(false, b->variableName, at);
        if (const auto* b = o.GetComponent<UISliderUpdater>()) NoteRead(false, b->variableName, at);
        if (const auto* b = o.GetComponent<UIToggleUpdater>()) NoteRead(true, b->switchName, at);
        if (const auto* b = o.GetComponent<UIActiveStateUpdater>()) NoteRead(true, b->switchName, at);
    }

    // ------------------------------------------------------------ the rest

    void CheckPanels() {
        if (guiObject_ == nullptr) return;
        std::unordered_set<std::string_view> seen;
        for (const GameObject* child : guiObject_->children())
            if (!seen.insert(child->name).second)
                Report({-1, -1, "objects: " + child->Path(), "the GUI " + Quote(guiObject_->name)},
                       "two panels are named " + Quote(child->name) + ": only the first one is ever shown", true);
    }

    void CheckLastScene() {
        if (story_.scenes.empty()) return;
        const auto& last = *story_.scenes.back();
        for (const auto& a : last.actions)
            if (a && a->active) return;
        const auto s = story_.scenes.size() - 1;
        Report({-1, -1, "story.scenes[" + std::to_string(s) + "]", "scene " + SceneName(static_cast<int32_t>(s))},
               "the last scene has no actions: a story that reaches it leaves the player with only the menu", true);
    }

    void ReportLabelsNoJumpNames() {
        for (const auto& [s, i] : labels_) {
            if (labelsNamed_[s][i]) continue;
            const auto& label = static_cast<const TA_Label&>(*story_.scenes[s]->actions[i]);
            // A second label of a name is never jumped to: the first is.
            if (!label.labelName.empty() && names_.FindLabel(s, label.labelName) != i) {
                Report({s, i, {}, {}},
                       "an earlier label of scene " + SceneName(s) + " is named " + Quote(label.labelName) +
                           ": jumps go there, never here",
                       false, true);
                continue;
            }
            Report({s, i, {}, {}},
                   "no jump names the label " + Quote(label.labelName) +
                       (jumpsThroughVariables_ ? " (jumps to names that variables hold are not followed)" : ""),
                   false, true);
        }
    }
};

}  // namespace

void CheckStoryNames(const TaleonDataAsset& story, const World& world, const StoryPlaces& places,
                     std::vector<LoadProblem>& problems) {
    NameChecker(story, world, places, problems).Run();
}

}  // namespace taleon
