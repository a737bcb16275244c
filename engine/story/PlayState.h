#pragma once
// The running state of a game as one plain value: what a save slot holds
// and what a save leaves out but a copy of the running game needs (the seen
// lines of other games, the random source, where the running action stands
// in its wait). TaleonSceneController::Capture
// reads it from the running game and Restore plays it back; the slot codec
// (SlotCodec.h) turns it into the keys of a save slot and back.
//
// Every stage part is held as the story position of the action that last
// set it: playing those actions again at their end state gives the stage
// back. A value says nothing of the story it was taken from: restoring it
// into another story replays whatever those positions hold there.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/stage/StageTransform.h"
#include "engine/story/StoryTypes.h"
#include "platform/core/Random.h"

namespace taleon {

// An optional value kept on the heap, copied and compared by value. The
// random source's state is some 5 KB; held in place, every PlayState would
// carry that room even without one (a state read from a slot), which a
// table of many states (the route explorer's) cannot afford.
template <class T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(T value) : value_(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const HeapOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return value_ != nullptr; }
    // Only with a value.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    void reset() { value_.reset(); }
    bool operator==(const HeapOptional& other) const {
        return value_ ? other.value_ && *value_ == *other.value_ : !other.value_;
    }

private:
    std::unique_ptr<T> value_;
};

// A character on stage, in the character table's order.
struct PlayCharacter {
    StoryPosition enter;  // its TA_CharaEnter
    StoryPosition pose;   // its last TA_CharaPose; none: the entry's pose
    // Where the row put it (x, world units) and its sort order (a multiple
    // of 10); none: where and as its replayed entry puts it.
    std::optional<float> place;
    std::optional<int32_t> sortOrder;
    bool operator==(const PlayCharacter&) const = default;
};

// A character or scene object that transforms changed: what they set on
// it, and the sequence running on it where it stands (a running repeat
// comes back running, a finished move at its end).
struct PlayMotion {
    std::string character;  // its name on stage; empty for a scene object
    std::string object;     // the scene object's path (empty for a character)
    Vector3 baseScale{1, 1, 1};
    StageTransform now;
    uint8_t channels = 0;  // TransformChannel bits: what is written back
    // The running sequence (places resolved) and where it stands; none
    // when it has ended.
    std::optional<std::pair<TransformSequence, TransformRun>> running;
    StoryPosition source;  // the transform that set it last
    bool operator==(const PlayMotion&) const = default;
};

// Where the running action stands inside its wait, at the frame the state
// was taken: what a copy of the running game needs to go on frame for frame
// as the game it copies. A save does not hold it: a load starts the action
// again (its wait, its line from the first page, its choice's timeout).
struct PlayMoment {
    // Seconds left on the running action's countdown; none: not counting.
    std::optional<float> countdown;
    // The running line's page on screen (-1: not paged yet, which the next
    // frame does), the seconds before auto mode turns it, and how much of
    // it the typewriter has revealed (bytes of the page, seconds to its
    // next step; none: no typewriter, the page is shown whole).
    int32_t page = -1;
    float autoLeft = 0;
    std::optional<std::pair<size_t, float>> reveal;
    // Seconds left before a timed choice takes its default button (0: none).
    float choiceLeft = 0;
    // The first button shown of a choice that scrolls (0: its first).
    int32_t choiceScroll = 0;
    bool operator==(const PlayMoment&) const = default;
};

struct PlayState {
    // The active scene and the action to run again (-1: from the scene's top).
    StoryPosition position{0, -1};
    // In the order their names were first set; names are unique and not empty.
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<std::pair<std::string, bool>> switches;
    // The actions that last set the background and started the music.
    StoryPosition background, music;
    std::vector<PlayCharacter> characters;
    // The GUI's remembered panels by name, applied in order (a name given
    // twice ends as its last record says).
    std::vector<std::pair<std::string, bool>> panels;
    // Whether each child of the scene-objects root is active, by child
    // place; empty leaves the objects as the cleared stage has them.
    std::vector<bool> objects;
    // The last action that changed each UI text, image, animation and
    // object move, in the order the targets were first changed.
    std::vector<StoryPosition> texts, images, animations, moves;
    // Transformed characters and objects, in the order of their first
    // transform; after the characters and the objects are back.
    std::vector<PlayMotion> motions;
    // The call stack (PlayRecord::callStack), the innermost call last.
    std::vector<StoryPosition> calls;
    // The log: the dialogue lines of this game, in the order shown.
    std::vector<StoryPosition> seenLines;
    // Lines counted as seen that are not in the log (those of games played
    // before a load); a save does not hold them.
    std::vector<StoryPosition> seenElsewhere;
    // NVL mode, and the lines ended on its page, oldest first (the running
    // line is not among them: it starts again). Off and none: the dialogue
    // panel, as a story without NVL mode has it.
    bool nvl = false;
    std::vector<StoryPosition> nvlLines;
    // The dialogue's auto-advance mode, the player's toggle while playing;
    // a save does not hold it (a load keeps the running game's).
    bool dialogueAuto = false;
    // The random source; none (a state read from a slot) leaves it as it is.
    HeapOptional<RandomState> random;
    // None (a state read from a slot) starts the running action again.
    std::optional<PlayMoment> moment;

    bool operator==(const PlayState&) const = default;
};

// A hash agreeing with ==: equal states hash equal.
size_t HashOf(const PlayState& state);

}  // namespace taleon

template <>
struct std::hash<taleon::PlayState> {
    size_t operator()(const taleon::PlayState& state) const { return taleon::HashOf(state); }
};
