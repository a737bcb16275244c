#pragma once
// `taleon render`: plays a run script headless, as `taleon run` does, and
// writes a PNG picture of the frame at each `shot NAME` of the script, with a
// software renderer on a memory surface (no display needed).
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "presenters/headless/HeadlessRunner.h"

namespace taleon {

// Prints what `taleon run` prints, and one line "shot: DIR/NAME.png" for
// each picture written. The folder is made when missing. Returns 0 when
// every picture was written, 1 when the game did not load or a picture could
// not be written (the run goes on to the end), 2 for a malformed script.
int RenderShots(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands, RunOptions options,
                const std::filesystem::path& outDir, std::ostream& out, std::ostream& err);

}  // namespace taleon
