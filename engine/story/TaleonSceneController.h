#pragma once
// The scene runner: the run-time singleton that runs the story. It is three
// parts, each with its own state:
// - the flow (this class): the active scene, the running action and its
//   countdown in its cursor, the hand-over loops; it starts a new game,
//   clears the stage, runs scenes, jumps to labels and scenes, performs the
//   action lists of buttons and hotspots and calls custom-script operations
//   by name (TaleonSceneController.cpp, Variables.cpp for branching);
// - the play-state record (PlayRecord.h): the variable store and its
//   listeners, the positions that last set each part of the stage, the seen
//   lines (Variables.cpp; the seen lines' save cache in SavedGame.cpp);
// - the stage (TaleonStage.h): its objects and tweens and the operations on
//   them alone (Characters.cpp, Background.cpp, engine/stage/Hotspots.cpp).
// The operations the story's actions call on the stage are the runner's,
// since they also record what set each part: Background.cpp, Characters.cpp,
// engine/stage/SceneObjects.cpp and Hotspots.cpp. Capture and restore are in
// PlayStateReplay.cpp, the save and load in SavedGame.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/story/Actions.h"
#include "engine/story/PlayRecord.h"
#include "engine/story/PlayState.h"
#include "engine/story/RunnerCursor.h"
#include "engine/story/TaleonStage.h"
#include "platform/core/World.h"

namespace taleon {

namespace savedgame {
struct StoryFingerprint;
}

class TaleonSceneController final : public Component, public PlayRecord, public TaleonStage {
public:
    // The singleton: set at creation, cleared when destroyed (and set again
    // by the game session whose operation runs).
    static TaleonSceneController* Instance;

    int32_t activeSceneIdx = -1;
    Handle<GameObject> customScriptsObject;

    // The story asset held by the host (nullptr without a host).
    TaleonDataAsset* asset() const;

    // Starts a new game: resets the recorded positions and change lists,
    // clears the stage and runs scene 0. Variables and switches are kept.
    void StartNewGame();
    // Clears the stage (see the steps in the .cpp). With `forced`, the scene
    // objects are hidden whatever the asset's gameObjectsToo says.
    void ClearScenes(bool forced);
    // Ends the game in progress without saving: the running action and its
    // timers stop, the stage is cleared and the story stands at no scene;
    // then the menu comes back as at the end of the story (menu music, the
    // panels of the menu). Nothing when no scene is running.
    void ReturnToMainMenu();
    // Runs the scene after the active one, or ends the story after the last.
    void RunNextScene();
    // Runs scene `sceneIdx` from action `actionIdx` (-1: from its first);
    // empty scenes are passed over, and when only empty scenes are left the
    // story ends as after its last scene.
    void RunScene(int32_t sceneIdx, int32_t actionIdx, bool preventClear);
    // Jumps; true when it started an action or a scene. Errors are logged.
    bool Goto(TaleonGotoOption opt, const std::string& sceneName, const std::string& labelName);
    // -1 for an empty name or no such scene (exact match).
    int32_t FindSceneIdxByName(const std::string& name) const;
    // -1 for an empty name or no such label in scene `sceneId`.
    int32_t FindLabelActionIdx(int32_t sceneId, const std::string& name) const;
    // The action at a story position, or nullptr outside the story.
    TaleonAction* GetAction(int32_t sceneIdx, int32_t actionIdx) const;
    // The most actions that start in one frame (see RunAction).
    static constexpr std::int64_t kActionsPerFrame = 10'000'000;
    // Finishes `ac` (TaleonAction::Done): its countdown stops, the running
    // action of its scene is cleared, and `ac.next` runs, or the next scene.
    void FinishAction(TaleonAction& ac);
    // Leaves `ac` unfinished (TaleonAction::Stop): the running action of its
    // scene is cleared and its countdown stopped.
    void LeaveAction(const TaleonAction& ac);
    // Starts the countdown of `ac`, the running action, with `timeout`
    // seconds, or cancels it when `timeout` is 0 or less; nothing for an
    // action that is not running.
    void StartCountdown(const TaleonAction& ac, float timeout);
    // Counts the countdown of `ac` down by the frame's time when it is the
    // running action and counting; calls its OnTimeout when it runs out.
    void TickCountdown(TaleonAction& ac);
    // The running action when it is in the active scene, else nullptr.
    TaleonAction* RunningAction() const;
    // Its place in the active scene, or -1.
    int32_t RunningActionIdx() const;
    bool IsRunning(const TaleonAction& ac) const { return cursor_.running == &ac; }
    // What moves as the story plays (the running action, its countdown, the
    // frame's budget), for tools that drive the story from outside and must
    // tell a countdown from an action that stands still.
    const RunnerCursor& cursor() const { return cursor_; }
    // Called with each action as the runner starts it (an inactive one that
    // is passed over too), before it runs; none by default. Tools that follow
    // where the story goes (the route explorer) set it; it must not start or
    // stop actions.
    std::function<void(const TaleonAction&)> actionStarted;
    // Performs an action list; true when it made a jump.
    bool PerformActions(const std::vector<TaleonActionOptDef>& actions);
    // One entry of such a list: a Goto entry's jump, or a Call entry's call
    // made from the running action (the choice or the hotspot wait that
    // shows the list); a Variable entry's operation, or its expression.
    void PerformJumpEntry(const TaleonActionOptDef& entry);
    void PerformVariableEntry(const TaleonActionOptDef& entry);
    // Calls the parameterless custom-script operation `functionName` (a
    // leading "@" names a variable holding it) on the custom-scripts object.
    void CallFunction(const std::string& functionName);

    // Branching and the variable operation that draws from the game's
    // random source (the rest of the variable store is the record's).
    //
    // Tries the branches in order and jumps (Goto) with the first whose
    // conditions hold; true when that jump started an action. False when no
    // branch was taken or the taken branch's jump failed (its error logged).
    bool DoBranch(const std::vector<TaleonBranchDef>& branches);
    // Applies `opt` to variable `varName` (made "" when missing) with the
    // operand `value` (and the upper bound `value2` of Random); an operand
    // "@name" stands for the value of variable `name`. Numeric operations
    // read texts that are not numbers as 0. Then calls the variable's
    // listeners in order with the new value, also when it did not change.
    void PerformOperationOnVariable(const std::string& varName, const std::string& value, const std::string& value2,
                                    TaleonVarOperation opt);
    // Sets variable `varName` to what expression `text` gives (Expression.h;
    // `compiled` is its compiled form, compiled now and kept there when
    // none), then calls its listeners as PerformOperationOnVariable does. An
    // expression that does not compile or cannot be worked out logs an
    // error naming `at` (the action that asked, may be null: the running
    // one), the expression and why, and leaves the variable as it was.
    void SetVariableFromExpression(const std::string& varName, const std::string& text,
                                   std::shared_ptr<const Expression>& compiled, const TaleonAction* at);
    // Whether the condition expression `text` holds, as a branch tests it;
    // one that cannot be worked out logs as SetVariableFromExpression and
    // does not hold.
    bool ExpressionHolds(const std::string& text, std::shared_ptr<const Expression>& compiled,
                         const TaleonAction* at);

    // Music.
    void StartMusic(TA_StartMusic& ac);
    void StopMusic(const zelEasing& fadeEasing);

    // Background. Shows `ac.image` scaled by `ac.scaleType`: at once (and
    // always while loading), or fading in over the current image for
    // `ac.fadeEasing.time` seconds; a change to no image fades the current
    // one out instead. A fade still running is finished first. Records the
    // action's story position in backSetSceneIdx/ActionIdx. The fade shows
    // the action's transition (TransitionOf), the whole screen its frame.
    void SetBackground(TA_ChangeBackground& ac);

    // Characters. EnterCharacter clones `ac.characterFab` under
    // charactersRoot, shows the pose, fades it in, places it in the row and
    // moves the others aside; a name already on stage is an error and
    // changes nothing. ExitCharacter takes it out of the table at once,
    // fades and slides it out and destroys its object once both are done.
    // SetCharacterPose shows the child named `ac.poseName` and hides the
    // others (fading with `ac.fadeEasing` unless loading). An unknown name is
    // an error; the story goes on. The fades show the action's transition
    // (`transition` for an exit; none is the cross-fade), framed by the
    // character's measuring sprite.
    void EnterCharacter(TA_CharaEnter& ac);
    void ExitCharacter(const std::string& characterName, TaleonSceneSide exitTo, const zelEasing& moveEasing,
                       const zelEasing& fadeEasing, const TransitionLook* transition = nullptr);
    void SetCharacterPose(TA_CharaPose& ac);
    using TaleonStage::SetCharacterPose;  // of a character on stage, by name of its pose

    // Scene objects (engine/stage/SceneObjects.cpp). Each logs an error and
    // changes nothing when its target is missing or lacks the component it
    // needs; otherwise it records the action in its change list (one entry
    // per target, holding the last action that changed it).
    //
    // A UI image (preferred) or sprite renderer gets `ac.sp`, at once or
    // faded over `ac.fadeEasing` (not while loading).
    void SetImage(TA_SetImage& ac);
    // A UI text gets `ac.text` with its variable references substituted now.
    void SetUIText(TA_UIText& ac);
    // The Animator of an object or of a character on stage plays the state
    // `ac.aniName`; an unknown state is an error and records nothing.
    void PlayAnimation(TA_Animation& ac);
    // Moves `ac.targetObj` to where `ac.targetTr` is now, over `ac.speed`
    // seconds (at once while loading). The move is not waited for.
    void MoveObject(TA_MoveObj& ac);
    // Starts the steps of `ac` on its character or object (a running
    // sequence there stops where it stands and this one goes on from it);
    // returns the seconds until it ends (0 when it ends at once or never).
    // A target missing or steps that do not read log an error, change
    // nothing and return 0. Stepped each frame by StepTransforms.
    float TransformTarget(TA_Transform& ac);
    // Shows or removes a hotspot overlay (engine/stage/Hotspots.cpp). With
    // `ac.wait`, `callback` is called once the action may finish: at the
    // first click on a hotspot of the shown overlay that does not jump, or
    // at once when this call leaves nothing to wait for (a removal, an
    // overlay not found, an overlay without hotspots). An overlay already
    // shown stays as it is, and a waiting `ac` takes over its wait (the
    // callback of an earlier action is dropped); without `ac.wait` that is
    // a warning.
    void SetHotspotsOverlay(TA_Hotspots& ac, Callback callback);
    void ShowDialogue(TA_Dialogue& ac, Callback callback);

    // The jumps of the goto and branch actions, made as the last step of
    // their Run(): the action a jump starts is started by the hand-over loop
    // once Run() has returned (see RunAction).
    bool GotoTail(TaleonGotoOption opt, const std::string& sceneName, const std::string& labelName) {
        return GotoImpl(opt, sceneName, labelName, true);
    }
    bool DoBranchTail(const std::vector<TaleonBranchDef>& branches) { return DoBranchImpl(branches, true); }

    // Calls and returns (Calls.cpp). A call jumps as Goto does (to label
    // `labelName` of the running scene when `sceneName` is empty, else to
    // scene `sceneName`, at `labelName` when one is given) and pushes `from`,
    // the action that made the call, on callStack; true when it started its
    // target. A call whose target is not found, or that would make the stack
    // deeper than kMaxCallDepth, logs an error naming where it was made and
    // pushes nothing. The tail forms are made as the last step of a Run(),
    // as GotoTail.
    static constexpr size_t kMaxCallDepth = 1000;
    bool Call(StoryPosition from, const std::string& sceneName, const std::string& labelName);
    bool CallTail(StoryPosition from, const std::string& sceneName, const std::string& labelName) {
        return CallImpl(from, sceneName, labelName, true);
    }
    // Pops the innermost call and goes on after the action that made it:
    // the next action of its scene (a return into another scene enters it
    // as a jump there does), or the scene after it when the call was its
    // last action. With no call on the stack the story ends as after its
    // last scene. A call whose action is no longer in the story logs an
    // error and the story stands at the return. Made as the last step of
    // TA_Return::Run().
    void ReturnTail();

    // The saved game (SavedGame.cpp). OnSave writes the play state into slot
    // `slot` as story positions; OnLoad refuses a slot that cannot be resumed
    // in this story (an error naming the slot, nothing changed), otherwise
    // stops everything the running game has going, replays the recorded
    // positions in restore mode and resumes the story at the saved action.
    // Both are the runner's listeners on the save controller.
    void OnSave(int32_t slot);
    void OnLoad(int32_t slot);
    // Whether slot `slot` may be loaded into this story: logs the refusal
    // (an error) and, with `warn`, the warning of an edited story; changes
    // nothing.
    bool CheckSlotBeforeLoad(int32_t slot, bool warn);
    // What the save and load screens show after a slot's date: " (older
    // version)" for a slot saved with another version of the story that
    // loads, " (cannot be loaded)" for one a load refuses, else "".
    std::string SlotNote(int32_t slot);
    // True while a scene runs an action (what a save can resume).
    bool GameInProgress() const;
    // The active scene and the index of the action it runs (-1 when none
    // runs or the scene is outside the story).
    StoryPosition RunningPosition() const;

    // The play state as one value (see PlayState.h), read from the running
    // game; its position is RunningPosition().
    PlayState Capture() const;
    // Replaces the running game with `state`: stops everything running
    // (scenes, timers, fades), clears the stage, replays the recorded
    // positions at their end state, makes the log and the seen lines those
    // of `state` (not added to), puts back the random source when `state`
    // holds it and resumes the story at its position. Positions that hold
    // no action of the right kind log an error and are left out.
    void Restore(const PlayState& state);

    // The lines this player has read in any run of the game, kept in the
    // preference store (kReadLinesKey) across games, saves and runs, for
    // skipping (ReadLines.cpp). The value names the story's structure: a
    // story whose actions were added, removed or moved since starts with
    // none read.
    static constexpr const char* kReadLinesKey = "SeenLines";
    // Whether the line at `at` was read before: in this run (the seen
    // lines) or in an earlier one.
    bool LineReadBefore(StoryPosition at) const;
    // Counts the line at `at` as read.
    void NoteLineRead(StoryPosition at);
    // Writes the lines read to the store when some were added since the
    // last write (a save and the runner's end call it).
    void StoreReadLines();

    // Where the story stops for the player, once it is shown: a line of
    // dialogue (after it joined the log) and a choice. The game session
    // takes its rollback capture there. Called also as a restore resumes
    // at a line or a choice; the caller tells the two apart.
    std::function<void()> onCheckpoint;
    void Checkpoint();
    // Called as StartNewGame begins: what came before is another game.
    std::function<void()> onNewGame;
    // Capture without the log and the seen lines (the state's lists are
    // empty), which a rollback keeps as they are; the random source is in.
    PlayState CaptureWithoutSeenLines();
    // Restore, but the log and the seen lines stay as they are (the caller
    // has cut the log back or put its lines back).
    void RestoreKeepingSeenLines(const PlayState& state);

    // Language change: UpdateStrings on every scene, in order.
    void OnLanguageChanged(Languages& languages);

    std::string_view KindName() const override { return "TaleonSceneController"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // On a cache line of its own: every hand-over reads and writes it.
    alignas(64) RunnerCursor cursor_;
    // Makes `ac` the running action and runs it (an inactive one is passed
    // over with Done at once).
    //
    // An action that finishes at once hands over to the next one inside the
    // call that finished it. To keep long chains off the C++ stack, a
    // hand-over that is the last step of the Run() being executed (Done() at
    // the end of Run(), or a jump at the end of a goto) is not nested but
    // taken by the loop in RunAction once Run() has returned. Nothing runs
    // between the two, so the order of effects is that of the nested calls.
    //
    // A story that loops without waiting would spin for ever inside the
    // frame (or inside the call that started it). No more than
    // kActionsPerFrame actions start in one frame of the runner's world; the
    // one past it does not run: the story stops with an error naming its
    // scene, the label before it and its place, and nothing more starts until
    // the next frame. The count is of actions, not time, so a run stops at
    // the same place on every machine. A counting loop of a million rounds
    // (three or four actions a round) stays well inside it. Each runner has
    // its own loops and budget.
    void RunAction(TaleonAction& ac);
    // Starts `ac` as the tail step of the Run() the innermost hand-over loop
    // is executing; false when there is no such loop or it took one already.
    bool DeferStart(TaleonAction* ac);
    bool DeferNextScene();
    // Counts one more start; false once the frame's budget is spent.
    bool TakeFromBudget();
    // As the public operations; with `tail` the action they start is started
    // by the innermost hand-over loop once the caller has returned (see
    // RunAction), which the caller allows only when starting
    // it is its own last step.
    void RunSceneImpl(int32_t sceneIdx, int32_t actionIdx, bool preventClear, bool tail);
    void RunNextSceneImpl(bool tail);
    // The story has ended (the last scene finished, or only empty scenes
    // followed, or a return found no call): the menu music and the menu
    // panels come back and the call stack is emptied; the stage and the
    // active scene stay as they are.
    void EndOfStory();
    bool GotoImpl(TaleonGotoOption opt, const std::string& sceneName, const std::string& labelName, bool tail);
    bool DoBranchImpl(const std::vector<TaleonBranchDef>& branches, bool tail);
    bool CallImpl(StoryPosition from, const std::string& sceneName, const std::string& labelName, bool tail);
    void StartAction(TaleonAction* ac, bool tail);
    // Stops the active scene's running action (TaleonAction::Stop) as the
    // story leaves it for another without finishing it: what it handed to
    // the GUI or the stage to finish it later is withdrawn. Every jump that
    // starts an action and every scene start call it first.
    void LeaveRunningAction();
    // The replayed action at `at` when it is an `A` (also set as the
    // position the stage changes it makes record, see RecordSource), or
    // nullptr; a replay is always this pair of steps.
    template <class A>
    A* ReplayedAction(StoryPosition at);
    template <class A>
    void ReplayChanges(const std::vector<StoryPosition>& list, void (TaleonSceneController::*replay)(A&),
                       std::string_view error);
    void RestoreCharacters(const std::vector<PlayCharacter>& characters);
    // The transforms as a state holds them, and back: each record goes on
    // its character or object (one no longer there is an error), a
    // running sequence goes on from where it stood.
    std::vector<PlayMotion> CaptureMotions() const;
    void RestoreMotions(const std::vector<PlayMotion>& list);
    // Forgets every transform; the scene objects they changed get back
    // their own scale and rotation (characters go with the stage).
    void ForgetMotions();
    void StopEverythingRunning();
    // The story's fingerprint in the form of `version`
    // (savedgame::FingerprintOf), worked out once for the current form and
    // once for the older one: the story does not change while it plays.
    savedgame::StoryFingerprint StoryPrint(int32_t version);
    std::pair<uint64_t, uint64_t> storyPrint_[2]{};  // structure, content: the current form, the older
    bool storyPrintKnown_[2]{};
    // Capture, without the seen lines and the random source when a save
    // asks (it writes the lines from its own cache, and no random source).
    PlayState CaptureImpl(bool whole) const;
    // Restore; the state's log replaces the log and the lines seen
    // (Replace), joins the lines seen (Join: a load, which also keeps the
    // random source when the state holds none), or is not read (Keep).
    enum class SeenOnRestore { Replace, Join, Keep };
    void RestoreImpl(const PlayState& state, SeenOnRestore seen);
    PlayMoment CaptureMoment() const;
    void RestoreMoment(const PlayMoment& moment);
    // The stage change with a transition that the resumed story has just
    // started again (it was running at the capture) ends at once, so the
    // restored game shows it at its end, as a fade of the picture already
    // shown over itself does. A cross-fade is left to run.
    void FinishRestartedTransition();
    // The lines read (LineReadBefore), as read from the store and added
    // since, and their store value, appended to as lines are added.
    void LoadReadLines();
    std::unordered_set<uint64_t> readLines_;
    std::string readText_;
    bool readLinesLoaded_ = false, readLinesDirty_ = false;
    // The story position that a stage change records: the replayed one while
    // loading, else the running action's.
    void RecordSource(int32_t& sceneIdx, int32_t& actionIdx) const;
    // Stage internals (Background.cpp, Characters.cpp).
    void OnBackgroundFadeComplete();
    void UpdateEdgeOffset();
    // Points the change-list entry of `target` (or, for a character, of
    // `charaName`) at the action being run or replayed, adding the entry
    // when the key is new.
    void RecordChange(std::vector<ObjectSaveData>& list, const Handle<GameObject>& target,
                      const std::optional<std::string>& charaName);
    // The click handler of every hotspot object.
    void OnHotspotClick(int32_t overlayIdent, const TaleonHotspot* hs);
};

}  // namespace taleon
