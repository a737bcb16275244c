#pragma once
// The scene runner's play-state record: the variable store and its
// listeners, and the story positions of the actions that last set each part
// of the stage, with the seen lines. It is what a capture reads (PlayState)
// and a save writes; the runner (TaleonSceneController, which is one) fills
// it as the story plays and replays it on a restore. The operations here
// touch the record alone; the ones that also draw from the game's random
// source, run actions or change the stage are the runner's.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/story/SlotCodec.h"
#include "engine/story/StoryTypes.h"
#include "platform/core/Delegate.h"
#include "platform/core/OrderedMap.h"

namespace taleon {

class PlayRecord {
public:
    // Markers of variable references in shown text.
    static const std::array<std::string, 4> VarInTextHelper;

    OrderedMap<std::string, std::string> variables;
    OrderedMap<std::string, bool> switches;
    OrderedMap<std::string, std::vector<Delegate<const std::string&>>> variableLinks;
    OrderedMap<std::string, std::vector<Delegate<bool>>> switcheLinks;
    // The replayed position while loading (see `loading` on the stage).
    int32_t simSceneIdx = -1, simActionIdx = -1;
    int32_t backSetSceneIdx = -1, backSetActionIdx = -1;
    int32_t musicSetSceneIdx = -1, musicSetActionIdx = -1;
    std::vector<ObjectSaveData> textActionChanges, imageActionChanges, animActionChanges, moveActionChanges;
    SeenLines dialogueSeen;
    // The call stack: the position of each action that made a call not yet
    // returned from (a TA_Call, or the choice or hotspot wait whose entry
    // called), the innermost last. A return goes on after the last one.
    std::vector<StoryPosition> callStack;

    // Variables, switches and branching. Variables hold texts, switches
    // on/off states; both come into being on their first operation and keep
    // the order in which their names were first added.
    //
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
    // Calls `read(name)` for each variable that `text` refers to, in the
    // order ParseTextForVariables reads them; `read` says whether the
    // variable holds a value (the walk goes on after a reference to one that
    // holds none differently). For the tools that read a story without
    // running it.
    static void ReadVariableReferences(const std::string& text, const std::function<bool(const std::string&)>& read);
    // Replaces an "@name" by the value of variable `name` (logs when missing).
    std::string ApplyVariableIndirection(const std::string& name) const;

protected:
    // Forgets every recorded stage position and change list and the call
    // stack (a new game); the variables, the switches and the seen lines stay.
    void ForgetStagePositions();
    // The ".seendlg" value of `dialogueSeen`, kept between saves: the list
    // only grows between two saves unless it is replaced, so a save writes
    // the lines seen since the last one (defined with the save, in
    // SavedGame.cpp). `story` gives the identities of the lines, kept
    // beside them as SeenIdentitiesSaveData (none without a story).
    const std::string& SeenLinesSaveData(const TaleonDataAsset* story);
    // The identities of the lines SeenLinesSaveData gave, one a record.
    const std::string& SeenIdentitiesSaveData() const { return seenIdsText_; }

private:
    savedgame::SeenLinesEncoder seenRuns_;  // the log's runs so far
    std::string seenText_;
    std::string seenIdsText_;  // the identities of the runs of seenText_, one a record
    size_t seenWrittenLines_ = 0;
    uint64_t seenWrittenGeneration_ = 0;
};

}  // namespace taleon
