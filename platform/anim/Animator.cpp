/*
 * Turns the seconds spent in a state into a frame of its clip and puts that frame on the object.
 * Start enters a state through Play, which sets the time and shows a frame at once; Update then
 * adds frame time and shows again. Only the state's name is kept and it is looked up on use, so
 * the list may change without leaving a stale pointer.
 */
#include "platform/anim/Animator.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace taleon {

const AnimatorState* Animator::FindState(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animator::Play(std::string_view name, int /*layer*/, float normalizedTime) {
    const AnimatorState* state = FindState(name);
    if (state == nullptr) {
        Log::Warning("The Animator on " + gameObject().Path() + " has no state named \"" + std::string(name) + "\".");
        return false;
    }
    current_ = state->name;
    const float length = state->clip ? state->clip->length() : 0.0f;
    // With 0.5 a clip of 2 seconds starts at 1 second.
    time_ = normalizedTime > 0 ? normalizedTime * length : 0.0f;
    startedInFrame_ = world().frameCount();
    ShowFrame();
    return true;
}

float Animator::normalizedTime() const {
    const AnimatorState* state = FindState(current_);
    const float length = state != nullptr && state->clip ? state->clip->length() : 0.0f;
    if (length <= 0) return 0;
    const float t = time_ / length;
    return state->clip->loop ? t : std::min(t, 1.0f);
}

SpriteRef Animator::currentFrame() const {
    const AnimatorState* state = FindState(current_);
    if (state == nullptr || !state->clip || state->clip->frames.empty() || state->clip->frameRate <= 0) return nullptr;
    const auto& clip = *state->clip;
    const auto count = static_cast<long long>(clip.frames.size());
    // 0.3 s at 12 frames per second is 3.6, so index 3; with three frames a loop shows index 0 and
    // a held clip index 2.
    auto i = static_cast<long long>(std::floor(time_ * clip.frameRate));
    i = clip.loop ? i % count : std::min(i, count - 1);
    return clip.frames[static_cast<size_t>(std::max(0LL, i))];
}

void Animator::ShowFrame() {
    SpriteRef frame = currentFrame();
    if (!frame) return;
    if (auto* sr = gameObject().GetComponent<SpriteRenderer>())
        sr->sprite = std::move(frame);
    else if (auto* image = gameObject().GetComponent<Image>())
        image->sprite = std::move(frame);
}

void Animator::Start() {
    // A state already entered by Play is kept.
    if (!current_.empty() || states.empty()) return;
    Play(defaultState.empty() ? std::string_view(states.front().name) : std::string_view(defaultState));
}

void Animator::Update() {
    // Skipping the starting frame's delta keeps the first sprite from being cut short.
    if (current_.empty() || world().frameCount() == startedInFrame_) return;
    time_ += world().deltaTime();
    ShowFrame();
}

}  // namespace taleon
