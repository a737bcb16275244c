// Calls and returns: the runner's call stack, on the flow's jumps.
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"

namespace taleon {

bool TaleonSceneController::Call(StoryPosition from, const std::string& sceneName, const std::string& labelName) {
    return CallImpl(from, sceneName, labelName, false);
}

bool TaleonSceneController::CallImpl(StoryPosition from, const std::string& sceneName, const std::string& labelName,
                                     bool tail) {
    const TaleonAction* caller = GetAction(from.sceneIdx, from.actionIdx);
    if (caller == nullptr) {
        Log::Error("A call needs a running action to come back to: the call to " +
                   (sceneName.empty() ? "label " + labelName : "scene " + sceneName) + " is not made.");
        return false;
    }
    if (callStack.size() >= kMaxCallDepth) {
        Log::Error("The story made " + std::to_string(kMaxCallDepth) +
                   " calls without returning and stops at " + ActionPlace(*caller) +
                   ": a call that calls itself again without end?");
        return false;
    }
    // On the stack before the target starts: a target that returns at once
    // returns inside the jump.
    callStack.push_back(from);
    const size_t depth = callStack.size();
    const bool jumped = sceneName.empty() ? GotoImpl(TaleonGotoOption::Label, {}, labelName, tail)
                                          : GotoImpl(TaleonGotoOption::Scene, sceneName, labelName, tail);
    // A jump that found no target started nothing: the call is not made.
    if (!jumped && callStack.size() == depth) callStack.pop_back();
    return jumped;
}

void TaleonSceneController::ReturnTail() {
    TaleonDataAsset* a = asset();
    if (a == nullptr) return;
    TaleonAction* running = RunningAction();
    if (callStack.empty()) {
        // As the end of the last scene: the return has finished, the story
        // stands at no running action in its scene.
        if (running != nullptr) LeaveAction(*running);
        EndOfStory();
        return;
    }
    const StoryPosition back = callStack.back();
    callStack.pop_back();
    TaleonAction* caller = GetAction(back.sceneIdx, back.actionIdx);
    if (caller == nullptr) {
        Log::Error("The call to return to (scene " + std::to_string(back.sceneIdx) + ", action " +
                   std::to_string(back.actionIdx) + ") is not in the story: the story stops at " +
                   (running != nullptr ? ActionPlace(*running) : std::string("the return")) + ".");
        return;
    }
    if (caller->next == nullptr) {
        // The call was its scene's last action: the story goes on as after it.
        LeaveRunningAction();
        activeSceneIdx = back.sceneIdx;
        RunNextSceneImpl(true);
        return;
    }
    if (back.sceneIdx == activeSceneIdx) {
        LeaveRunningAction();
        StartAction(caller->next, true);
        return;
    }
    RunSceneImpl(back.sceneIdx, back.actionIdx + 1, false, true);
}

}  // namespace taleon
