#pragma once
// Sprite animation: clips of sprite frames and a state machine that plays one
// named state at a time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Sprite.h"

namespace taleon {

// A run of sprite frames shown at a fixed rate. Shared and immutable once
// made (several animators may play one clip).
struct AnimationClip {
    std::string name;
    std::vector<SpriteRef> frames;
    float frameRate = 12;  // frames per second
    bool loop = true;      // start again after the last frame; else hold it

    // Seconds from the first frame to the end of the last one; 0 without
    // frames or with a frame rate of 0 or less.
    float length() const {
        return frameRate > 0 ? static_cast<float>(frames.size()) / frameRate : 0.0f;
    }
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

struct AnimatorState {
    std::string name;
    AnimationClipRef clip;  // none: a state that shows nothing new
};

// Plays one state at a time and shows its current frame on the sprite
// renderer of its object (or, without one, on its UI image). Time advances
// with frame time in Update, from the frame after the one a state started in.
class Animator final : public CloneableComponent<Animator> {
public:
    std::vector<AnimatorState> states;
    // The state entered on the first frame; empty: the first state.
    std::string defaultState;

    bool HasState(std::string_view name) const { return FindState(name) != nullptr; }
    // Starts state `name` from `normalizedTime` (a fraction of its clip; a
    // negative value starts from 0), also when it is already playing. `layer`
    // is accepted for callers that name one; there is a single layer. An
    // unknown name logs a warning naming the object and the state, and the
    // current state plays on; returns false then.
    bool Play(std::string_view name, int layer = -1, float normalizedTime = -1);

    // The playing state's name, "" before any state started.
    const std::string& currentState() const { return current_; }
    // Time in the state as a fraction of its clip: the whole part counts the
    // loops a looping clip has made; a clip that does not loop stops at 1. 0
    // for a state without frames.
    float normalizedTime() const;
    // The frame shown now, or none.
    SpriteRef currentFrame() const;

    std::string_view KindName() const override { return "Animator"; }

protected:
    void Start() override;
    void Update() override;

private:
    const AnimatorState* FindState(std::string_view name) const;
    void ShowFrame();

    std::string current_;
    float time_ = 0;                  // seconds in the current state
    std::int64_t startedInFrame_ = -1;
};

}  // namespace taleon
