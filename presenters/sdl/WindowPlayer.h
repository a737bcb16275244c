#pragma once
// `taleon play --window`: the game in an SDL2 window. Each frame the window
// feeds the mouse, touch, keys and wheel into the world's input snapshot,
// steps the world by the real time gone by, plays its audio model and
// repaints when the draw list changed. The display model follows the window
// (its size, full screen, the sizes it may take on the real display), and
// the window follows what the game sets there (a resolution or full screen
// from the settings).
#include <filesystem>
#include <iosfwd>
#include <set>
#include <string>

#include "platform/input/Input.h"
#include "presenters/headless/HeadlessRunner.h"

union SDL_Event;

namespace taleon {

struct WindowOptions {
    RunOptions run;
    // Ends the loop after this many frames (0: play until the window is
    // closed or the game quits); tests use it.
    long long maxFrames = 0;
};

// What PlayInWindow returns when there is no display to show a window on
// (nothing of the game has run yet, so another presenter may play it).
constexpr int kNoWindow = 3;

// Returns 0 after an orderly end, 1 when the game did not load or its window
// could not be made, kNoWindow without a display (the reason on `err`).
int PlayInWindow(const std::filesystem::path& game, const WindowOptions& options, std::ostream& err);

// Whether a window can be shown here: a display to connect to, or a video
// driver chosen through SDL_VIDEODRIVER.
bool WindowAvailable();

// The key name the input snapshot uses for an SDL key: SDL's own name in
// lower case without spaces ("space", "return", "a", "escape", "left",
// "pageup", "keypadenter", "f11"), either of a pair of modifiers by its
// own name ("ctrl", "alt", "shift"), empty for none. The right and middle
// mouse buttons are the keys "mouse_right" and "mouse_middle".
std::string KeyName(int sdlKeycode);

// Folds one SDL event into the input snapshot. Pointer positions are in
// screen pixels with the origin at the lower-left corner of a screen of
// `height` pixels (window coordinates are mirrored vertically; touch
// positions, which SDL gives as 0..1, are scaled to the screen).
void ApplyEvent(const SDL_Event& event, InputState& input, int width, int height);

}  // namespace taleon
