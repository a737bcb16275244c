// The entry of the players module: the presenters that need a display
// library, handed to the taleon program that loaded the module. Everything
// else they call (the session, the world, the engine) is the program's own.
#include "presenters/players/Players.h"
#include "presenters/sdl/FrameRender.h"
#include "presenters/sdl/SdlImageDecoder.h"
#include "presenters/sdl/WindowPlayer.h"
#include "presenters/terminal/TerminalPlayer.h"

extern "C" __attribute__((visibility("default"))) const taleon::Players* taleon_players() {
    static const taleon::Players players{
        &taleon::PlayInWindow, &taleon::WindowAvailable, &taleon::PlayInTerminal, &taleon::RenderShots,
        []() -> std::shared_ptr<taleon::ImageDecoder> { return std::make_shared<taleon::SdlImageDecoder>(); }};
    return &players;
}
