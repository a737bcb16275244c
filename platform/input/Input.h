#pragma once
// The per-frame input snapshot the presenter hands to the world.
#include <set>
#include <string>

#include "platform/math/Vector.h"

namespace taleon {

struct InputState {
    Vector2 pointer;                   // screen pixels, origin lower-left
    bool primaryPressed = false;       // the primary button went down this frame
    bool primaryReleased = false;      // it went up this frame
    bool primaryHeld = false;
    std::set<std::string> keysReleased;  // key names released this frame ("space", "a", ...)
    std::set<std::string> keysHeld;      // key names held down this frame
    // Wheel movement this frame, in notches: y > 0 turned away from the
    // user (scroll up), x > 0 to the right.
    Vector2 scrollDelta;

    bool KeyReleased(const std::string& key) const { return keysReleased.count(key) != 0; }
    bool AnyKeyHeld() const { return !keysHeld.empty() || primaryHeld; }
    // Clears what lasts one frame only.
    void EndFrame() {
        primaryPressed = false;
        primaryReleased = false;
        keysReleased.clear();
        scrollDelta = {};
    }
};

}  // namespace taleon
