#pragma once
// `taleon play --terminal`: the game in a text terminal (works over ssh).
// The stage is painted as in the window, then drawn as text art with chafa
// (block and border symbols in the terminal's colours); under it stand the
// texts the UI shows and the latest log lines. Keys: space and enter
// advance (with no line shown, enter clicks the middle of the stage where
// no widget is), q quits, every other
// key the game knows by name (1 to 9, s, l, ...) reaches it as a key
// release; a mouse click on the picture is a click on the stage there.
#include <filesystem>
#include <iosfwd>

#include "presenters/headless/HeadlessRunner.h"

namespace taleon {

// Returns 0 after an orderly end (q, or the game quits), 1 when the game did
// not load or standard output is not a terminal (the reason on `err`).
int PlayInTerminal(const std::filesystem::path& game, const RunOptions& options, std::ostream& err);

}  // namespace taleon
