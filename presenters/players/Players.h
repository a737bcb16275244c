#pragma once
// The presenters that draw and play (the SDL2 window, the PNG frames, the
// terminal) are a module of their own, loaded when a command needs one of
// them. The libraries they stand on (SDL2 with its image and sound codecs,
// ncurses, chafa) are some sixty shared objects whose loading took most of
// the start-up of every command; `run` and the tools need none, and `check`
// only their image decoder.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "presenters/headless/HeadlessRunner.h"

namespace taleon {

struct WindowOptions;
class ImageDecoder;

// The module's entry points (see WindowPlayer.h, FrameRender.h and
// TerminalPlayer.h for what each does and returns).
struct Players {
    int (*playInWindow)(const std::filesystem::path& game, const WindowOptions& options, std::ostream& err);
    bool (*windowAvailable)();
    int (*playInTerminal)(const std::filesystem::path& game, const RunOptions& options, std::ostream& err);
    int (*renderShots)(const std::filesystem::path& game, const std::vector<ScriptCommand>& commands,
                       RunOptions options, const std::filesystem::path& outDir, std::ostream& out, std::ostream& err);
    // The image decoder the players draw with (SDL_image's), for a check of
    // a game's image files.
    std::shared_ptr<ImageDecoder> (*imageDecoder)();
};

// The name of the module's file, beside the taleon program.
inline constexpr const char* kPlayersModule = "taleon_players.so";
// The symbol the module exports: `const Players* taleon_players()`.
inline constexpr const char* kPlayersEntry = "taleon_players";

}  // namespace taleon
