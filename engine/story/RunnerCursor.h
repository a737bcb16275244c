#pragma once
// The running state of a story, kept by the scene runner apart from the story
// it runs: the story asset stays as it was loaded while it plays (and could
// be shared read-only by several runs), and everything that changes as the
// story moves on is here.
#include <cstdint>

namespace taleon {

class TaleonAction;
class World;

// One hand-over loop: a RunAction call that keeps the chain of actions that
// finish at once off the C++ stack. Loops nest when an action is started
// from somewhere that is not the tail of a Run() (a frame tick, a callback,
// a custom script); the innermost one takes the tail hand-overs.
struct HandOverLoop {
    const TaleonAction* running = nullptr;  // the action whose Run() is executing
    bool inTail = false;                    // a tail hand-over may be taken now
    bool handed = false;                    // one was taken during this step
    TaleonAction* pending = nullptr;        // the action to start next
    bool pendingNextScene = false;          // or the next scene
    HandOverLoop* outer = nullptr;
};

struct RunnerCursor {
    const World* world = nullptr;  // the runner's world, whose frames the budget counts
    // The action started last and neither finished nor left (one at a time:
    // starting an action makes it the running one), and its countdown.
    TaleonAction* running = nullptr;
    // The place of `running` in its scene, once asked for (-1: not yet):
    // found by a walk over the scene, which a long scene would make for
    // every line that records where it stands.
    mutable int32_t runningIdx = -1;
    // The last action whose place was found, and that place: the action
    // after it stands one further, so that a scene read line by line is not
    // walked again for each line.
    mutable const TaleonAction* placed = nullptr;
    mutable int32_t placedIdx = -1;
    bool timerActive = false;
    float timer = 0;  // seconds left on the countdown
    // The innermost hand-over loop under way, or nullptr.
    HandOverLoop* loop = nullptr;
    // Actions started in frame `budgetFrame` of the runner's world, against
    // TaleonSceneController::kActionsPerFrame (calls between two frames count
    // with the frame before them).
    std::int64_t budgetFrame = -1;
    std::int64_t started = 0;
};

}  // namespace taleon
