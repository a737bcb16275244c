#pragma once
// The scene runner: the run-time singleton that owns the play state (active
// scene, the running action and its countdown in its cursor, variables,
// switches, stage state), runs the actions, starts a new game, clears the
// stage, runs scenes, jumps to labels and scenes, performs the action lists of
// buttons and hotspots and calls custom-script operations by name.
//
// The operations are spread over several files of this folder, one per
// subsystem: TaleonSceneController.cpp (creation, frame tick, running and
// jumping, music), Variables.cpp, Background.cpp and Characters.cpp (the
// stage, on the helpers of engine/stage), and those of the later subsystems.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/stage/CharacterInfo.h"
#include "engine/story/Actions.h"
#include "engine/story/PlayState.h"
#include "engine/story/RunnerCursor.h"
#include "platform/core/Delegate.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"

namespace taleon {

namespace savedgame {
struct StoryFingerprint;
}

// A hotspot overlay on show: the runner's record of it, kept under the
// overlay's ident until a disable action, an auto-disabling click or a stage
// clear removes it.
struct HotspotOverlayInfo {
    // The overlay shown, in the story asset (which outlives every record).
    const TaleonHotspotsOverlay* overlay = nullptr;
    Handle<GameObject> obj;  // the overlay's object; holds one child per hotspot
    bool autoDisable = true;  // a click on a hotspot removes the overlay
    // A TA_Hotspots waits for a click on this overlay. Cleared once the wait
    // is over (the callback ran, a click jumped elsewhere, the story left the
    // action), so that an action is never finished twice by later clicks.
    bool waiting = false;
    Callback callback;  // finishes the waiting action
    // The action waiting (only compared, never called through): the one whose
    // wait is withdrawn when the story leaves it.
    const TaleonAction* waiter = nullptr;
};

class TaleonSceneController final : public Component {
public:
    // Markers of variable references in shown text.
    static const std::array<std::string, 4> VarInTextHelper;
    // The singleton: set at creation, cleared when destroyed.
    static TaleonSceneController* Instance;

    int32_t activeSceneIdx = -1;
    OrderedMap<std::string, std::string> variables;
    OrderedMap<std::string, bool> switches;
    OrderedMap<std::string, std::vector<Delegate<const std::string&>>> variableLinks;
    OrderedMap<std::string, std::vector<Delegate<bool>>> switcheLinks;
    Handle<Camera> cam;
    Handle<GameObject> customScriptsObject;
    Handle<GameObject> gameObjectsRoot;
    // The stage's two background layers: 0 the current image, 1 the
    // incoming one (active only while it fades in over the current).
    std::array<Handle<SpriteRenderer>, 2> background;
    std::array<Handle<SpriteToScreenScaler>, 2> backgroundScaler;
    TweenHandle backgroundFadeTween;  // the incoming layer's fade-in, while it runs
    // Width of the strip at each side of the view outside the usable stage
    // (world units).
    float edgeOffs = 0;
    Handle<GameObject> charactersRoot;
    // The characters on stage by name, in table order (entry order, freed
    // places reused most recent first).
    OrderedMap<std::string, CharacterInfo> characters;
    // Characters that have left the table but whose objects still fade or
    // slide out until their delayed destroy; only the state dump reads it.
    std::vector<CharacterInfo> leavingCharacters;
    Handle<GameObject> hotspotsRoot;
    bool loading = false;
    int32_t simSceneIdx = -1, simActionIdx = -1;
    int32_t backSetSceneIdx = -1, backSetActionIdx = -1;
    int32_t musicSetSceneIdx = -1, musicSetActionIdx = -1;
    std::vector<ObjectSaveData> textActionChanges, imageActionChanges, animActionChanges, moveActionChanges;
    // The fade or move that the last SetImage or MoveObject started on each
    // target, while it may run: the next change of the same target stops it
    // where it is, so the last change wins (also over a move from before a
    // load). Not saved.
    OrderedMap<Handle<GameObject>, TweenHandle> imageTweens, moveTweens;
    SeenLines dialogueSeen;
    // Shown hotspot overlays by ident, in the order they were shown.
    OrderedMap<int32_t, HotspotOverlayInfo> hotspots;

    // The story asset held by the host (nullptr without a host).
    TaleonDataAsset* asset() const;

    // Starts a new game: resets the recorded positions and change lists,
    // clears the stage and runs scene 0. Variables and switches are kept.
    void StartNewGame();
    // Clears the stage (see the steps in the .cpp). With `forced`, the scene
    // objects are hidden whatever the asset's gameObjectsToo says.
    void ClearScenes(bool forced);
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
    // Performs an action list; true when it made a jump.
    bool PerformActions(const std::vector<TaleonActionOptDef>& actions);
    // Calls the parameterless custom-script operation `functionName` (a
    // leading "@" names a variable holding it) on the custom-scripts object.
    void CallFunction(const std::string& functionName);

    // Variables, switches and branching. Variables hold texts, switches
    // on/off states; both come into being on their first operation and keep
    // the order in which their names were first added.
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
    // Applies `opt` to switch `varName` (made off when missing), then calls
    // the switch's listeners in order with the resulting state.
    void PerformOperationOnSwitch(const std::string& varName, TaleonSwitchOperation opt);
    // True and the value when the variable exists; `value` is left
    // untouched otherwise.
    bool TryGetVariableValue(const std::string& name, std::string& value) const;
    // True and the state when the switch exists; `value` is left untouched
    // otherwise.
    bool TryGetSwitchState(const std::string& name, bool& value) const;
    // Registers `onValueChange` for changes of variable `name`: an equal
    // listener (the same operation bound to the same object) is removed
    // first, so it is called once and moves to the end of the order. When
    // the variable exists the listener is called at once with its value. A
    // listener whose object has been destroyed is never called. An empty
    // name logs an error and links nothing.
    void LinkToVariable(const std::string& name, const Delegate<const std::string&>& onValueChange);
    // Removes an equal listener of `name`; nothing when there is none.
    void UnlinkFromVariable(const std::string& name, const Delegate<const std::string&>& onValueChange);
    // As LinkToVariable and UnlinkFromVariable, for switches.
    void LinkToSwitch(const std::string& name, const Delegate<bool>& onValueChange);
    void UnlinkFromSwitch(const std::string& name, const Delegate<bool>& onValueChange);
    // `text` with each reference "_name_" replaced by the value of variable
    // `name`. A reference opens at the start of the text or after a space
    // and closes with an underscore before a line feed, before a space or at
    // the end of the text; the space before and the space or line feed after
    // stay. A reference to a missing variable logs an error and stays as it
    // is. Inserted values are not searched again. Linear in the length of
    // the text and of the inserted values.
    std::string ParseTextForVariables(const std::string& text) const;

    // Music.
    void StartMusic(TA_StartMusic& ac);
    void StopMusic(const zelEasing& fadeEasing);

    // Background. Shows `ac.image` scaled by `ac.scaleType`: at once (and
    // always while loading), or fading in over the current image for
    // `ac.fadeEasing.time` seconds; a change to no image fades the current
    // one out instead. A fade still running is finished first. Records the
    // action's story position in backSetSceneIdx/ActionIdx.
    void SetBackground(TA_ChangeBackground& ac);

    // Characters. EnterCharacter clones `ac.characterFab` under
    // charactersRoot, shows the pose, fades it in, places it in the row and
    // moves the others aside; a name already on stage is an error and
    // changes nothing. ExitCharacter takes it out of the table at once,
    // fades and slides it out and destroys its object once both are done.
    // SetCharacterPose shows the child named `ac.poseName` and hides the
    // others (fading with `ac.fadeEasing` unless loading). An unknown name is
    // an error; the story goes on.
    void EnterCharacter(TA_CharaEnter& ac);
    void ExitCharacter(const std::string& characterName, TaleonSceneSide exitTo, const zelEasing& moveEasing,
                       const zelEasing& fadeEasing);
    void SetCharacterPose(TA_CharaPose& ac);
    // Puts the character in front of (Front) or behind (Back) every other,
    // or at `order` × 10 (Custom); children get the order + their depth.
    void SetCharacterSortOrder(const std::string& charaName, TaleonSceneSortOrder opt, int32_t order);
    // While a batch is open (the story's hand-over loop, a load's replay),
    // a run of entries that each spread the whole row defers placing the
    // row: `pos` and the objects' places and slides are brought to what one
    // layout per entry leaves by FlushCharacterLayout, which every operation
    // of the runner that reads or changes the row calls first, and the
    // outermost batch calls as it closes. Outside a batch every entry is
    // placed at once.
    void FlushCharacterLayout();
    class CharacterLayoutBatch {
    public:
        explicit CharacterLayoutBatch(TaleonSceneController& ctrl) : ctrl_(ctrl) {
            if (ctrl_.layoutDepth_++ == 0) ++ctrl_.layoutSerial_;
        }
        ~CharacterLayoutBatch() {
            if (--ctrl_.layoutDepth_ == 0) ctrl_.FlushCharacterLayout();
        }
        CharacterLayoutBatch(const CharacterLayoutBatch&) = delete;
        CharacterLayoutBatch& operator=(const CharacterLayoutBatch&) = delete;

    private:
        TaleonSceneController& ctrl_;
    };
    // Passes over the whole row made so far: one per entry or background
    // change that lays the row out, one or two as a deferred run is applied.
    int64_t rowLayouts = 0;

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
    // Shows or removes a hotspot overlay (engine/stage/Hotspots.cpp). With
    // `ac.wait`, `callback` is called once the action may finish: at the
    // first click on a hotspot of the shown overlay that does not jump, or
    // at once when this call leaves nothing to wait for (a removal, an
    // overlay not found, an overlay without hotspots). An overlay already
    // shown stays as it is, and a waiting `ac` takes over its wait (the
    // callback of an earlier action is dropped); without `ac.wait` that is
    // a warning.
    void SetHotspotsOverlay(TA_Hotspots& ac, Callback callback);
    // Ends the wait of `ac` on any shown overlay: its callback is dropped and
    // clicks no longer finish it. The overlays stay shown.
    void WithdrawHotspotWait(const TaleonAction& ac);
    void ShowDialogue(TA_Dialogue& ac, Callback callback);

    // The jumps of the goto and branch actions, made as the last step of
    // their Run(): the action a jump starts is started by the hand-over loop
    // once Run() has returned (see RunAction).
    bool GotoTail(TaleonGotoOption opt, const std::string& sceneName, const std::string& labelName) {
        return GotoImpl(opt, sceneName, labelName, true);
    }
    bool DoBranchTail(const std::vector<TaleonBranchDef>& branches) { return DoBranchImpl(branches, true); }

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

    // Language change: UpdateStrings on every scene, in order.
    void OnLanguageChanged(Languages& languages);

    std::string_view KindName() const override { return "TaleonSceneController"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    RunnerCursor cursor_;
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
    // followed): the menu music and the menu panels come back; the stage
    // and the active scene stay as they are.
    void EndOfStory();
    bool GotoImpl(TaleonGotoOption opt, const std::string& sceneName, const std::string& labelName, bool tail);
    bool DoBranchImpl(const std::vector<TaleonBranchDef>& branches, bool tail);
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
    void StopEverythingRunning();
    // The story's fingerprint (savedgame::FingerprintOf), worked out once:
    // the story does not change while it plays.
    savedgame::StoryFingerprint StoryPrint();
    std::pair<uint64_t, uint64_t> storyPrint_{};  // structure, content
    bool storyPrintKnown_ = false;
    // The ".seendlg" value of `dialogueSeen`, kept between saves: the list
    // only grows between two saves unless it is replaced, so a save writes
    // the lines seen since the last one.
    const std::string& SeenLinesSaveData();
    // Capture, without the seen lines and the random source when a save
    // asks (it writes the lines from its own cache, and no random source).
    PlayState CaptureImpl(bool whole) const;
    // Restore; with `joinSeen` (a load) the state's log joins the lines
    // seen instead of replacing them, and the random source is kept.
    void RestoreImpl(const PlayState& state, bool joinSeen);
    std::string seenText_;
    std::string seenIdsText_;  // the identities of the lines of seenText_, one a record
    size_t seenWrittenLines_ = 0;
    uint64_t seenWrittenGeneration_ = 0;
    // The story position that a stage change records: the replayed one while
    // loading, else the running action's.
    void RecordSource(int32_t& sceneIdx, int32_t& actionIdx) const;
    // Stage internals (Background.cpp, Characters.cpp).
    void OnBackgroundFadeComplete();
    // Drops a background fade still running without its completion: the
    // incoming image goes, the current one is opaque again (the current
    // layer's visibility is left as it is). Nothing without a fade.
    void StopBackgroundFade();
    void UpdateEdgeOffset();
    // Shows pose `poseName` of `chara`; `fade` null switches at once.
    void SetCharacterPose(CharacterInfo& chara, const std::string& poseName, const zelEasing* fade);
    // Lays out the row with the newly entered `newChara` (already in the
    // table) and returns its place; the others slide aside.
    Vector3 AdjustCharacterPositions(CharacterInfo& newChara, Vector3 offs, TaleonSceneLocation location,
                                     Vector2 customPos);
    // Spreads the row when it no longer fits the usable width.
    void AdjustCharacterPositions();
    // Puts the entering `chara` at `target`, or just off screen on side
    // `from` with a slide to `target` of `time` seconds.
    void PlaceEnteringCharacter(CharacterInfo& chara, Vector3 target, bool atOnce, TaleonSceneSide from, float time,
                                int32_t ease);
    // Takes the entry of `chara` (already in the table) into the pending
    // row without placing anyone, when its layout is certain to spread a row
    // sorted as the pending one; false (nothing changed) otherwise.
    bool DeferCharacterEntry(CharacterInfo& chara, Vector3 offs, TaleonSceneLocation location, const TA_CharaEnter& ac);
    // After a layout made at once: starts the pending row when it spread
    // every character on stage inside a batch.
    void StartPendingRow(const std::vector<CharacterInfo*>& row, const CharacterInfo& newest, size_t at);
    PendingRowLayout pendingRow_;
    // The least and greatest sort order on stage (0 included), kept inside
    // the batch of serial `sortRangeBatch_` only (0: none): outside one the
    // orders may be set directly.
    int32_t sortLo_ = 0, sortHi_ = 0;
    uint64_t sortRangeBatch_ = 0;
    // The layout batches open on this runner, and the serial of the
    // outermost one open or last open (the runner's, not the process's: two
    // games in one process do not share them).
    int layoutDepth_ = 0;
    uint64_t layoutSerial_ = 0;
    // The place just off screen on side `sideOpt` for a sprite at `pos`.
    Vector3 CalculateSceneSidePosition(Vector3 pos, const SpriteRenderer* sprite, TaleonSceneSide sideOpt) const;
    // Half the usable stage width (world units).
    float UsableHalfWidth() const;
    // Destroys every character object and empties the table.
    void RemoveAllCharacters();
    // Replaces an "@name" by the value of variable `name` (logs when missing).
    std::string ApplyVariableIndirection(const std::string& name) const;
    // Points the change-list entry of `target` (or, for a character, of
    // `charaName`) at the action being run or replayed, adding the entry
    // when the key is new.
    void RecordChange(std::vector<ObjectSaveData>& list, const Handle<GameObject>& target,
                      const std::optional<std::string>& charaName);
    // The root object of the character on stage under `name`, or nullptr.
    GameObject* CharacterObject(const std::string& name) const;
    // The click handler of every hotspot object.
    void OnHotspotClick(int32_t overlayIdent, const TaleonHotspot* hs);
    // Destroys an overlay's object and forgets it.
    void RemoveHotspotsOverlay(int32_t overlayIdent);
    // Removes every shown overlay (a stage clear).
    void RemoveAllHotspotsOverlays();
};

}  // namespace taleon
