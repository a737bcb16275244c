/*
 * Gives the story's actions their editor-style labels and carries them out. A Run() passes its
 * effect to the scene controller, the GUI or the game host, then hands the story on with Done():
 * at once, after a countdown, or later from a callback. Jumps, calls, returns and taken branches
 * skip Done(), because the controller starts their target itself and a second hand-over would run
 * two actions side by side. The controller, GUI and host are looked up at the moment of use and
 * may be absent. The last functions gather what a translation lookup needs for a line, a choice or
 * a button.
 */
#include "engine/story/Actions.h"
#include "engine/story/StoryIdentity.h"

#include <algorithm>
#include <functional>

#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {

namespace {

// Labels cut long texts to their first 35 characters.
constexpr size_t kLabelTextLength = 35;

std::string Cut(const std::string& text) { return std::string(utf8::Prefix(text, kLabelTextLength)); }

// Makes a string of its own from the enumerator's name, so that the labels can join it to other
// text with +.
std::string Name(auto value) { return std::string(EnumName(value)); }

// "{0} = {1}" with an absent target read as "-invalid-".
std::string TargetEquals(const Handle<GameObject>& target, const std::string& value) {
    const GameObject* o = target.Get();
    return (o != nullptr ? o->name : std::string("-invalid-")) + " = " + value;
}

// Read anew at each use, so no action keeps a pointer to a controller that has been replaced. It
// can be null, and callers must test it.
TaleonSceneController* Ctrl() { return TaleonSceneController::Instance; }

// Whether `ac` is the action the story runs.
bool Running(const TaleonAction& ac) {
    // Without a controller nothing counts as running, so the Stop() methods that ask this then
    // leave the GUI alone.
    const TaleonSceneController* c = Ctrl();
    return c != nullptr && c->IsRunning(ac);
}

}  // namespace

// ------------------------------------------------------------------ labels

std::string TA_Animation::ToString() const { return Name(opt) + " Animation"; }
std::string TA_Branch::ToString() const { return "Branch"; }
std::string TA_Buttons::ToString() const { return "Show Buttons"; }
std::string TA_Call::ToString() const {
    // Scene "Intro" with label "start" reads "Call: Intro [ start ]". Without the scene it is
    // "Call: [ start ]", without the label "Call: Intro".
    if (sceneName.empty()) return "Call: [ " + labelName + " ]";
    if (labelName.empty()) return "Call: " + sceneName;
    return "Call: " + sceneName + " [ " + labelName + " ]";
}
std::string TA_Return::ToString() const { return "Return"; }
std::string TA_ChangeBackground::ToString() const { return "Show: " + AssetLabel(image); }
std::string TA_CharaEnter::ToString() const { return "Enter: " + characterName; }
std::string TA_CharaExit::ToString() const { return "Exit: " + characterName; }
std::string TA_CharaPose::ToString() const { return "Change: " + characterName + " pose to " + poseName; }
std::string TA_Console::ToString() const {
    if (opt == ConsoleVarOpt::None) return "Log: " + message;
    return "Log: " + message + " [" + varName + "]";
}
std::string TA_Dialogue::ToString() const { return ":: " + Cut(text); }
std::string TA_GameObject::ToString() const { return Name(opt) + ": " + ObjectLabel(target); }
std::string TA_Goto::ToString() const {
    switch (gotoOpt) {
        case TaleonGotoOption::Label: return "Goto: [ " + labelName + " ]";
        case TaleonGotoOption::Scene:
            if (gotoSceneLabel) return "Goto: " + sceneName + " [ " + labelName + " ]";
            return "Goto: " + sceneName;
        case TaleonGotoOption::SceneTop: return "Goto: Scene Top";
        case TaleonGotoOption::SceneEnd: return "Goto: Scene End";
    }
    // Reached when the option matches none of the cases above; the label is then empty.
    return "";
}
std::string TA_Hotspots::ToString() const { return Name(opt) + ": " + _cachedName; }
std::string TA_Label::ToString() const { return "[ " + labelName + " ]"; }
std::string TA_MoveObj::ToString() const { return "Move Object"; }
std::string TA_Transform::ToString() const {
    return "Transform: " + (opt == TaleonTargetObject::Character ? targetChara : ObjectLabel(targetObj)) + " " + steps;
}
std::string TA_PlaySound::ToString() const {
    std::string label = "Play sound: " + AssetLabel(clip);
    if (!soundName.empty()) label += " as " + soundName;
    return label;
}
std::string TA_Script::ToString() const { return "Call: " + functionName + "( )"; }
std::string TA_SetImage::ToString() const { return TargetEquals(target, AssetLabel(sp)); }
std::string TA_StartMusic::ToString() const { return "Start music: " + AssetLabel(clip); }
std::string TA_StopMusic::ToString() const { return "Stop music"; }
std::string TA_StopSound::ToString() const { return "Stop sound: " + soundName; }
std::string TA_Switch::ToString() const {
    if (opt == TaleonSwitchOperation::Toggle) return "Toggle " + varName + " On/ Off";
    return varName + " = " + Name(opt);
}
std::string TA_UIPanel::ToString() const { return Name(viewOpt) + " panel: " + panelName; }
std::string TA_UIText::ToString() const { return TargetEquals(target, Cut(text)); }
std::string TA_Variable::ToString() const {
    const std::string q = "\"";
    // Operands stand in quotes, but an expression is shown bare because it is a formula rather
    // than a text. Append and Add share one label. Random with "1" and "6" on `x` reads "x =
    // Random(1 <-> 6)".
    switch (opt) {
        case TaleonVarOperation::Set: return varName + " = " + q + value + q;
        case TaleonVarOperation::Append:
        case TaleonVarOperation::Add: return varName + " = " + varName + " + " + q + value + q;
        case TaleonVarOperation::Subtract: return varName + " = " + varName + " - " + q + value + q;
        case TaleonVarOperation::Multiply: return varName + " = " + varName + " * " + q + value + q;
        case TaleonVarOperation::Divide: return varName + " = " + varName + " / " + q + value + q;
        case TaleonVarOperation::Random: return varName + " = Random(" + value + " <-> " + value2 + ")";
        case TaleonVarOperation::Expression: return varName + " = " + value;
    }
    return "";
}
std::string TA_Wait::ToString() const {
    switch (opt) {
        case WaitOption::Seconds: return "Wait for " + numfmt::General(waitTime) + " second(s)";
        case WaitOption::MouseClick: return "Wait for Mouse Click";
        case WaitOption::AnyButton: return "Wait for Any Button";
        default: return "Wait Forever";
    }
}

// ------------------------------------------------------------------ runs
// Every Run() ends with its hand-over: Done() is always the last step (see
// TaleonSceneController::RunAction).

namespace {

// Finishes `ac` after `seconds` when it waits for completion, else at once.
void FinishAfter(TaleonAction& ac, bool waitComplete, float seconds) {
    // A time of zero or less must not start a timer: there is nothing to wait for, so the story
    // moves on within the same call.
    if (waitComplete && seconds > 0)
        ac.StartTimer(seconds);
    else
        ac.Done();
}

// The countdown of a character entering or leaving: the longer of the fade
// and (when it slides) the move, a negative move time counting as 0.
float CharacterTime(TaleonSceneSide side, const zelEasing& move, const zelEasing& fade) {
    // A slide of 1.2 s with a fade of 0.5 s gives 1.2. The same pair in place gives 0.5, since the
    // move time is then ignored. A negative fade gives at least 0 as well, as the move time is
    // never below it.
    const float moveTime = side != TaleonSceneSide::InPlace ? std::max(move.time, 0.0f) : 0.0f;
    return std::max(fade.time, moveTime);
}

}  // namespace

void TA_Animation::Run() {
    if (auto* c = Ctrl()) c->PlayAnimation(*this);
    Done();
}

void TA_Branch::Run() {
    // With no controller, or when DoBranchTail reports that no branch was taken, the action falls
    // through to Done() and the story continues with the next one.
    auto* c = Ctrl();
    // A taken branch has started its target; otherwise the story goes on.
    if (c != nullptr && c->DoBranchTail(branches)) return;
    Done();
}

void TA_Buttons::Run() {
    TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return;
    // The line just before the choice is its question. Played on, it is on
    // screen still; resumed here (a load), it is shown again. The actions
    // between the two finish at once; a label, a jump or a wait in between
    // means the line need not have been what led here.
    const GameObject* panel = gui->dialoguePanel.Get();
    TaleonDialogueController* dialogue = gui->dialogueController.Get();
    const TA_Dialogue* line = nullptr;
    // Walks backwards from the choice. An action that is neither a line nor one of the stopping
    // kinds leaves `line` null, so the search goes on past it. With a dialogue, an image change
    // and then this choice, the dialogue is found; with a label in place of the image change the
    // search ends with none.
    for (const TaleonAction* a = prev; a != nullptr && line == nullptr; a = a->prev) {
        if (dynamic_cast<const TA_Label*>(a) || dynamic_cast<const TA_Goto*>(a) || dynamic_cast<const TA_Branch*>(a) ||
            dynamic_cast<const TA_Wait*>(a) || dynamic_cast<const TA_Buttons*>(a) || dynamic_cast<const TA_Hotspots*>(a))
            break;
        line = dynamic_cast<const TA_Dialogue*>(a);
    }
    // A caption of the choice's own wins over the line found above. It is shown whether or not the
    // dialogue panel is up, while the earlier line is repeated only when the panel is inactive.
    if (!caption.empty()) {
        if (dialogue != nullptr)
            dialogue->ShowCaption(ShownQuestion(*this, Languages::Instance()),
                                  Ctrl() != nullptr ? Ctrl()->RunningPosition() : StoryPosition{-1, -1});
    } else if (line != nullptr && dialogue != nullptr && panel != nullptr && !panel->activeInHierarchy()) {
        const Languages& languages = Languages::Instance();
        dialogue->UseSpeakerStyles(Ctrl() != nullptr ? Ctrl()->asset() : nullptr, line->characterName);
        dialogue->ShowQuestion(languages.GetString(line->langId_characterName, line->characterName),
                               languages.GetString(line->langId_text, line->text), line->portrait);
    }
    // The closure holds a bare `this`, so the action has to stay alive until a button is pressed
    // or the buttons are withdrawn. The story stands here meanwhile: OnButton() makes the
    // hand-over.
    gui->ShowButtons(buttons, timeoutOpt, timeoutTime, Callback::FromClosure([this] { OnButton(); }));
    // Asked again after ShowButtons, so that no checkpoint is taken here if the story has already
    // left this action by then.
    if (auto* c = Ctrl(); c != nullptr && c->IsRunning(*this)) c->Checkpoint();
}

void TA_Buttons::OnButton() { Done(); }

void TA_Buttons::Stop() {
    // Read before the base Stop(), so that it tells how things stood on entry. Only the running
    // choice may hide the buttons; stopping another one must not take away those on screen.
    const bool running = Running(*this);
    TaleonAction::Stop();
    if (TaleonGUI* gui = TaleonGUI::Instance; running && gui != nullptr) gui->HideButtons();
}

void TA_Call::Run() {
    // A call that fails leaves the story standing here, as a failed goto.
    auto* c = Ctrl();
    if (c == nullptr) return;
    // The pair names the scene and action the call is made from. It is read before CallTail moves
    // the story, when the running index still points at this action.
    c->CallTail({c->activeSceneIdx, c->RunningActionIdx()}, sceneName, labelName);
}

void TA_Return::Run() {
    if (auto* c = Ctrl()) c->ReturnTail();
}

void TA_ChangeBackground::Run() {
    // `fadeEasing` must be set: its time is read for the call below even when `waitComplete` is
    // false.
    if (auto* c = Ctrl()) c->SetBackground(*this);
    FinishAfter(*this, waitComplete, fadeEasing->time);
}

void TA_CharaEnter::Run() {
    if (auto* c = Ctrl()) c->EnterCharacter(*this);
    // Both easings must be set, as they are dereferenced whichever side the character comes from.
    // The wait covers the longer of slide and fade, so the next action does not start while either
    // is under way.
    FinishAfter(*this, waitComplete, CharacterTime(enterFrom, *moveEasing, *fadeEasing));
}

void TA_CharaExit::Run() {
    if (auto* c = Ctrl()) {
        // `look` lives on this stack frame, so ExitCharacter may use the pointer during the call
        // but must not keep it.
        const TransitionLook look = TransitionOf(*this);
        c->ExitCharacter(characterName, exitTo, *moveEasing, *fadeEasing, &look);
    }
    FinishAfter(*this, waitComplete, CharacterTime(exitTo, *moveEasing, *fadeEasing));
}

void TA_CharaPose::Run() {
    if (auto* c = Ctrl()) c->SetCharacterPose(*this);
    FinishAfter(*this, waitComplete, fadeEasing->time);
}

void TA_Console::Run() {
    const TaleonSceneController* c = Ctrl();
    // Message "Check" with variable `hp` holding 3 logs "Check [ hp = 3 ]". An absent controller
    // logs the same not-found text as an unknown name, so the log does not tell the two apart.
    switch (opt) {
        case ConsoleVarOpt::None: Log::Info(message); break;
        case ConsoleVarOpt::Variable: {
            const std::string* value = c != nullptr ? c->variables.Find(varName) : nullptr;
            Log::Info(message + " [ " + varName + " = " + (value != nullptr ? *value : "variable-not-found") + " ]");
            break;
        }
        case ConsoleVarOpt::Switch: {
            const bool* state = c != nullptr ? c->switches.Find(varName) : nullptr;
            Log::Info(message + " [ " + varName + " = " +
                      (state != nullptr ? (*state ? "True" : "False") : "switch-not-found") + " ]");
            break;
        }
    }
    Done();
}

void TA_Dialogue::Run() {
    // The clip plays under the fixed name "Dialogue" and does not loop. That name is what a
    // TA_StopSound would have to give to address it.
    if (auto* host = TaleonGameGlobal::Instance) host->PlaySound(clip, "Dialogue", balance, false);
    // The line finishes when the presentation calls back.
    if (auto* c = Ctrl()) c->ShowDialogue(*this, Callback::FromClosure([this] { OnDialogueDone(); }));
}

void TA_Dialogue::Stop() {
    // Taken before the base Stop() for the same reason as in TA_Buttons::Stop(). Deactivating the
    // panel also matters to a later choice: TA_Buttons::Run() takes an inactive panel as the sign
    // that its question has to be shown again.
    const bool running = Running(*this);
    TaleonAction::Stop();
    TaleonGUI* gui = TaleonGUI::Instance;
    if (!running || gui == nullptr) return;
    if (TaleonDialogueController* dialogue = gui->dialogueController.Get()) dialogue->ClearAll();
    if (GameObject* panel = gui->dialoguePanel.Get()) panel->SetActive(false);
}

void TA_Dialogue::DebugStrings() {
    Log::Info("Name key: " + std::to_string(langId_characterName));
    Log::Info("Text key: " + std::to_string(langId_text));
}

namespace {
// An action without an owner gives an empty name, so its entries begin with the colon.
std::string OwnerName(const TaleonAction& ac) { return ac.owner != nullptr ? ac.owner->name : std::string(); }
}  // namespace

// An empty text (the narrator's speaker name) has nothing to translate: it
// gets no id and is not listed.
std::optional<std::vector<LanguageString>> TA_Dialogue::GetStrings(LanguagesAsset& asset) {
    std::vector<LanguageString> strings;
    // This call changes the action: the id returned for the text is stored back on it, and the old
    // id is passed in along with the text. An owner named "Intro" yields the notes "Intro:
    // Character Name" and "Intro: Dialogue Text", in that order.
    langId_characterName = asset.GetStringIdFor(characterName, langId_characterName);
    if (!characterName.empty())
        strings.push_back({langId_characterName, characterName, OwnerName(*this) + ": Character Name"});
    langId_text = asset.GetStringIdFor(text, langId_text);
    if (!text.empty()) strings.push_back({langId_text, text, OwnerName(*this) + ": Dialogue Text"});
    return strings;
}

std::optional<std::vector<LanguageString>> TA_Buttons::GetStrings(LanguagesAsset& asset) {
    std::vector<LanguageString> strings;
    for (size_t j = 0; j < buttons.size(); ++j) {
        // The id is updated even for a button without text, which is then left out of the list.
        // Numbers in the notes count from 1 and include such buttons: if the first of two is
        // empty, the only entry is "Button 2".
        buttons[j].langId_text = asset.GetStringIdFor(buttons[j].text, buttons[j].langId_text);
        if (!buttons[j].text.empty())
            strings.push_back(
                {buttons[j].langId_text, buttons[j].text, OwnerName(*this) + ": Button " + std::to_string(j + 1)});
    }
    // An empty caption keeps whatever id it had. That id is not used for display, since Run()
    // looks the caption up only when it has text.
    if (!caption.empty()) {
        langId_caption = asset.GetStringIdFor(caption, langId_caption);
        strings.push_back({langId_caption, caption, OwnerName(*this) + ": Caption"});
    }
    return strings;
}

void TA_GameObject::Run() {
    // A target that no longer resolves is passed over and the story still goes on.
    if (GameObject* o = target.Get()) {
        if (opt == TaleonEnableOption::Enable) o->SetActive(true);
        if (opt == TaleonEnableOption::Disable) o->SetActive(false);
    }
    Done();
}

void TA_Goto::Run() {
    // The result is not used: a failed jump leaves the story standing here.
    const bool withLabel = !(gotoOpt == TaleonGotoOption::Scene && !gotoSceneLabel);
    // A scene jump with `gotoSceneLabel` off passes an empty label, so a name left in `labelName`
    // from an earlier setting cannot steer it. The other kinds pass `labelName` as it is.
    if (auto* c = Ctrl()) c->GotoTail(gotoOpt, sceneName, withLabel ? labelName : std::string());
}

void TA_Hotspots::Run() {
    if (auto* c = Ctrl()) c->SetHotspotsOverlay(*this, Callback::FromClosure([this] { OnHotspot(); }));
    // Without `wait` the story moves on while the overlay's callback stays registered. A click can
    // therefore arrive long after this action has finished, which OnHotspot() has to allow for.
    if (!wait) Done();
}

void TA_Hotspots::OnHotspot() {
    // Drops the click of an overlay whose action has already finished or been left; calling Done()
    // then would push the story on from the wrong place.
    if (!Running(*this)) return;
    const TaleonSceneController* c = Ctrl();
    const TaleonDataAsset* a = c != nullptr ? c->asset() : nullptr;
    if (a != nullptr) {
        const int32_t idx = c->activeSceneIdx;
        // The active scene must also be the one this action belongs to. The index is range-checked
        // first, because it may be negative or past the last scene. With no asset there is nothing
        // to compare, and the running test alone decides.
        if (idx < 0 || idx >= a->SceneCount() || a->scenes[static_cast<size_t>(idx)].get() != owner) return;
    }
    Done();
}

void TA_Hotspots::Stop() {
    TaleonAction::Stop();
    // Done whether or not the action was running, unlike the Stop() of a choice or a line. The
    // action itself is passed, so the controller can tell whose wait is meant.
    if (auto* c = Ctrl()) c->WithdrawHotspotWait(*this);
}

void TA_Label::Run() { Done(); }

void TA_MoveObj::Run() {
    if (auto* c = Ctrl()) c->MoveObject(*this);
    // The story does not wait for the move, however long it takes.
    Done();
}

void TA_Transform::Run() {
    // The seconds until the sequence ends (0: it ends now, or never).
    float seconds = 0;
    // An endless sequence reports 0, so `waitComplete` does not hold the story on it: a floating
    // character keeps floating while the next action starts.
    if (auto* c = Ctrl()) seconds = c->TransformTarget(*this);
    FinishAfter(*this, waitComplete, seconds);
}

void TA_PlaySound::Run() {
    if (auto* host = TaleonGameGlobal::Instance) host->PlaySound(clip, soundName, balance, loop);
    Done();
}

void TA_Script::Run() {
    auto* c = Ctrl();
    // Must come before the running test below, which is about where the called function has left
    // the story.
    if (c != nullptr) c->CallFunction(functionName);
    // An operation that handed the story elsewhere (a jump, a scene started,
    // a new game, a load) left this action: the story goes on from there,
    // and finishing this one too would start its next action beside it.
    if (c != nullptr && !c->IsRunning(*this)) return;
    Done();
}

void TA_SetImage::Run() {
    if (auto* c = Ctrl()) c->SetImage(*this);
    FinishAfter(*this, waitComplete, fadeEasing->time);
}

void TA_StartMusic::Run() {
    if (auto* c = Ctrl()) c->StartMusic(*this);
    Done();
}

void TA_StopMusic::Run() {
    if (auto* c = Ctrl()) c->StopMusic(*fadeEasing);
    Done();
}

void TA_StopSound::Run() {
    if (auto* host = TaleonGameGlobal::Instance) host->StopSound(soundName);
    Done();
}

void TA_Switch::Run() {
    if (auto* c = Ctrl()) c->PerformOperationOnSwitch(varName, opt);
    Done();
}

std::string TA_Nvl::ToString() const { return "NVL " + Name(opt); }
void TA_Nvl::Run() {
    if (TaleonGUI* gui = TaleonGUI::Instance)
        if (TaleonDialogueController* dialogue = gui->dialogueController.Get()) {
            // Clearing empties the page without touching the mode. Of the other values, On
            // switches the mode on and anything else switches it off.
            if (opt == NvlOption::Clear) dialogue->ClearNvlPage();
            else dialogue->SetNvl(opt == NvlOption::On);
        }
    Done();
}

void TA_UIPanel::Run() {
    if (TaleonGUI* gui = TaleonGUI::Instance) {
        // `additive` is looked at only when showing; hiding ignores it.
        if (viewOpt == TaleonViewOption::Hide) gui->HidePanel(panelName);
        else if (additive) gui->ShowPanelAdditive(panelName);
        else gui->ShowPanel(panelName);
    }
    Done();
}

void TA_UIText::Run() {
    if (auto* c = Ctrl()) c->SetUIText(*this);
    Done();
}

void TA_Variable::Run() {
    if (auto* c = Ctrl()) {
        // An expression is worked out from `value` alone; `value2` goes only to the other
        // operations.
        if (opt == TaleonVarOperation::Expression) c->SetVariableFromExpression(varName, value, _compiled, this);
        else c->PerformOperationOnVariable(varName, value, value2, opt);
    }
    Done();
}

void TA_Wait::Run() {
    // Nothing is finished here. Click and button waits end in Update(), which also passes a wait
    // in seconds on to the base class.
    if (opt == WaitOption::Seconds && waitTime > 0) StartTimer(waitTime);
}

void TA_Wait::Update() {
    const World* world = World::Current();
    if (world == nullptr) return;
    const InputState& input = world->input();
    switch (opt) {
        case WaitOption::MouseClick:
            // The flag lets one release serve one taker. It is set before Done(), because Done()
            // may start another click wait, which would otherwise accept the same release. A
            // release over the UI does not count, so pressing a menu button does not also advance
            // the story.
            if (!TaleonInputManager::MouseHandled && input.primaryReleased && !world->IsPointerOverUI()) {
                TaleonInputManager::MouseHandled = true;
                Done();
            }
            break;
        case WaitOption::Seconds: TaleonAction::Update(); break;
        case WaitOption::AnyButton:
            // Looser than the click wait: a release over the UI counts too, and so does a key that
            // is merely held, so one still down from before ends the wait straight away.
            if (!TaleonInputManager::MouseHandled && (input.primaryReleased || input.AnyKeyHeld())) {
                TaleonInputManager::MouseHandled = true;
                Done();
            }
            break;
        default: break;  // Forever: only a jump, a new game or a load moves on
    }
}

std::string ShownSpeaker(const TA_Dialogue& line, const Languages& languages) {
    // The key is derived from the name itself rather than stored on the line, so lines with the
    // same speaker ask for the same entry. An empty name, the narrator's, gets an empty key.
    return languages.GetString(line.langId_characterName,
                               line.characterName.empty() ? std::string() : TextKey(NameIdentity(line.characterName)),
                               line.characterName);
}

std::string ShownText(const TA_Dialogue& line, const Languages& languages) {
    // An identity of 0 means the line has none, so an empty key is passed instead of one built
    // from 0, which lines without an identity would all share.
    return languages.GetString(line.langId_text, line.identity != 0 ? TextKey(line.identity) : std::string(), line.text);
}

std::string ShownQuestion(const TA_Buttons& choice, const Languages& languages) {
    // Same rule as ShownText(), with the caption's own id and identity; TA_Buttons::Run() calls it
    // only for a caption that has text.
    return languages.GetString(choice.langId_caption,
                               choice.captionIdentity != 0 ? TextKey(choice.captionIdentity) : std::string(),
                               choice.caption);
}

std::string ShownCaption(const TaleonButtonDef& button, const Languages& languages) {
    // Each button carries its own id and identity, separate from those of the choice's caption,
    // and 0 again gives an empty key.
    return languages.GetString(button.langId_text, button.identity != 0 ? TextKey(button.identity) : std::string(),
                               button.text);
}

}  // namespace taleon
