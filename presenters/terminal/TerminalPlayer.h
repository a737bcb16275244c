#pragma once
// `taleon play --terminal`: the game in a text terminal (works over ssh).
// The stage is painted as in the window, then drawn as text art with chafa
// (block and border symbols in the terminal's colours); under it stand the
// texts the UI shows, the widgets as numbered choices and the latest log
// lines (with what the libraries write on standard error). Keys: space and
// enter advance (with no line shown, enter clicks the middle of the stage
// where no widget is), 1 to 9 and 0 press the choices of those numbers, Tab
// and the arrows move to a choice that enter presses, Esc and Backspace
// press the shown Back (or Close), s and l the shown Save and Load, q quits;
// every other key reaches the game by the name the window gives it, held
// in the frame it came and released in the next. A mouse click on the
// picture is a click on the stage there. When the picture cannot be drawn
// the texts go on without it.
#include <filesystem>
#include <iosfwd>

#include "presenters/headless/HeadlessRunner.h"

namespace taleon {

// Returns 0 after an orderly end (q, or the game quits), 1 when the game did
// not load or standard output is not a terminal (the reason on `err`).
int PlayInTerminal(const std::filesystem::path& game, const RunOptions& options, std::ostream& err);

}  // namespace taleon
