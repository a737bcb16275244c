#include "presenters/sdl/WindowPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presenters/draw/DrawList.h"
#include "content/GameProject.h"
#include "presenters/common/FolderWatch.h"
#include "presenters/common/GameSession.h"
#include "presenters/sdl/SdlAudio.h"
#include "presenters/sdl/FrameThumbnail.h"
#include "presenters/sdl/SdlRenderer.h"
#include "presenters/sdl/SelfVoicing.h"

namespace taleon {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A longer gap (the window was dragged, the machine slept) is played as
// this much time, so that the story never jumps ahead in one frame.
constexpr double kLongestFrame = 0.1;

// The sizes the window may take, smallest first, each once: the usual
// window sizes (those of the headless display) and the display's own
// modes, each that fits the desktop of the display the window opens on. A
// display may offer a single mode (a virtual one, many laptops): its modes
// alone would leave nothing to step through.
std::vector<std::pair<int, int>> WindowSizes() {
    constexpr int kDisplay = 0;  // a window opened centred is on the first display
    std::vector<std::pair<int, int>> sizes = ScreenInfo{}.resolutions;
    const int count = SDL_GetNumDisplayModes(kDisplay);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(kDisplay, i, &mode) == 0) sizes.emplace_back(mode.w, mode.h);
    }
    if (SDL_DisplayMode desktop{}; SDL_GetDesktopDisplayMode(kDisplay, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        const auto tooLarge = [&](const std::pair<int, int>& s) { return s.first > desktop.w || s.second > desktop.h; };
        sizes.erase(std::remove_if(sizes.begin(), sizes.end(), tooLarge), sizes.end());
        if (sizes.empty()) sizes.emplace_back(desktop.w, desktop.h);
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// Draws in window points on a drawable that may have more pixels (hi-DPI).
void MatchDrawableScale(SDL_Window* window, SDL_Renderer* renderer) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    if (w > 0 && h > 0) SDL_RenderSetScale(renderer, static_cast<float>(pw) / w, static_cast<float>(ph) / h);
}

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~SdlSession() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

bool WindowAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && *driver != '\0') return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::string KeyName(int sdlKeycode) {
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Either of a pair of modifiers is one key to the game.
    for (const char* side : {"left ", "right "})
        if (name.starts_with(side) && name.size() > std::strlen(side) && name != "left" && name != "right") {
            const std::string rest = name.substr(std::strlen(side));
            if (rest == "ctrl" || rest == "alt" || rest == "shift" || rest == "gui") return rest;
        }
    // One word, as a run script writes it: "page up" is "pageup".
    std::erase(name, ' ');
    return name;
}

void ApplyEvent(const SDL_Event& event, InputState& input, int width, int height) {
    const auto h = static_cast<float>(height);
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            input.pointer = {static_cast<float>(event.motion.x), h - static_cast<float>(event.motion.y)};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            input.pointer = {static_cast<float>(event.button.x), h - static_cast<float>(event.button.y)};
            if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) {
                // The other buttons reach the game as keys of their own.
                const std::string name = event.button.button == SDL_BUTTON_RIGHT ? "mouse_right" : "mouse_middle";
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    input.keysHeld.insert(name);
                } else {
                    input.keysHeld.erase(name);
                    input.keysReleased.insert(name);
                }
                break;
            }
            if (event.button.button != SDL_BUTTON_LEFT) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            (down ? input.primaryPressed : input.primaryReleased) = true;
            input.primaryHeld = down;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            input.pointer = {event.tfinger.x * static_cast<float>(width), (1.0f - event.tfinger.y) * h};
            if (event.type == SDL_FINGERMOTION) break;
            const bool down = event.type == SDL_FINGERDOWN;
            (down ? input.primaryPressed : input.primaryReleased) = true;
            input.primaryHeld = down;
            break;
        }
        case SDL_MOUSEWHEEL: {
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.scrollDelta.x += event.wheel.preciseX * flip;
            input.scrollDelta.y += event.wheel.preciseY * flip;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const std::string name = KeyName(event.key.keysym.sym);
            if (name.empty()) break;
            if (event.type == SDL_KEYDOWN) {
                input.keysHeld.insert(name);
            } else {
                input.keysHeld.erase(name);
                input.keysReleased.insert(name);
            }
            break;
        }
        default: break;
    }
}

int PlayInWindow(const std::filesystem::path& game, const WindowOptions& options, std::ostream& err) {
    // SDL would fall back on a driver that shows nothing; without a display
    // (or a driver asked for by name) there is no window to play in.
    if (!WindowAvailable()) {
        err << "error: no window can be shown here: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";
        return kNoWindow;
    }
    SdlSession sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "error: no window can be shown here: " << SDL_GetError() << '\n';
        return kNoWindow;
    }
    // A game without sound still plays; the reason is said once.
    const bool audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioUp) err << "warning: no sound: " << SDL_GetError() << '\n';

    // The settings screen steps through the window's sizes from the first
    // frame on: the list is in place before it, and never changes under it.
    SessionOptions sessionOptions = options.run.ForSession();
    sessionOptions.screen.emplace();
    sessionOptions.screen->resolutions = WindowSizes();
    // Opening runs the game's first frame: host and runner start, the
    // settings apply (they may set the size and full screen the window
    // opens with).
    GameSession session;
    if (!OpenSession(session, game, sessionOptions, err)) return 1;
    World* world = &session.world();
    AssetStore* assets = GameProject::Assets();
    InputState input;

    ScreenInfo* screen = &world->screen();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (screen->fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window = SDL_CreateWindow(session.title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(screen->width, 1), std::max(screen->height, 1), flags);
    if (sdl.window == nullptr) {
        err << "error: no window can be made: " << SDL_GetError() << '\n';
        return 1;
    }
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl.renderer == nullptr) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (sdl.renderer == nullptr) {
        err << "error: no renderer for the window: " << SDL_GetError() << '\n';
        return 1;
    }
    MatchDrawableScale(sdl.window, sdl.renderer);
    SDL_StopTextInput();  // on only while an input field has the focus
    // What the window shows now; a change the game makes to the display
    // model is told from a change the player makes to the window by these.
    SDL_GetWindowSize(sdl.window, &screen->width, &screen->height);
    int shownWidth = screen->width, shownHeight = screen->height;
    bool shownFullScreen = screen->fullScreen;

    // Each save keeps a picture of the frame, drawn as the window draws it
    // (installed on the game's world, again after a reload).
    std::shared_ptr<FrameThumbnail> thumbnails;
    // V reads the game aloud (off until pressed; again turns it off).
    SelfVoicing voice;

    DrawList list, shown;
    bool repaint = true;
    // The painter and the sound are made for the game's assets, and made
    // again when a reload brings new ones.
    std::unique_ptr<SdlRenderer> painter;
    std::unique_ptr<SdlAudio> audio;
    auto attach = [&] {
        world = &session.world();
        screen = &world->screen();
        assets = GameProject::Assets();
        audio.reset();
        painter = std::make_unique<SdlRenderer>(sdl.renderer, *assets);
        thumbnails = FrameThumbnail::Install(*world, *assets);
        if (audioUp) {
            audio = std::make_unique<SdlAudio>(assets->root());
            if (!audio->ok()) err << "warning: no sound: " << audio->error() << '\n';
        }
    };
    attach();

    // The live reload: a change to the game's files, or Shift+R.
    FolderWatch watch(session.gameFolder());
    constexpr long long kWatchEveryFrames = 30;  // half a second
    bool reloadAsked = false;
    auto reload = [&] {
        std::vector<LoadProblem> problems;
        std::string report;
        if (session.Reload(problems, report)) {
            err << "reloaded " << session.gameFolder().string() << (report.empty() ? "" : ": " + report) << '\n';
            if (session.loaded()) attach();
        } else {
            err << "error: " << session.gameFolder().string() << " was not reloaded: its files do not read; "
                << "the game goes on as it was\n";
            for (const auto& p : problems) err << (p.warning ? "warning: " : "error: ") << p.ToString() << '\n';
        }
        repaint = true;
    };

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    for (long long frame = 0; options.maxFrames == 0 || frame < options.maxFrames; ++frame) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        bool closed = false;
        for (SDL_Event event; SDL_PollEvent(&event);) {
            if (event.type == SDL_QUIT) closed = true;
            // Shift+R reloads the game; the key is not the game's (but a
            // capital R typed into an input field is the field's).
            if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_r &&
                (event.key.keysym.mod & KMOD_SHIFT) != 0 && EventSystem::Of(*world).focused() == nullptr) {
                if (event.type == SDL_KEYDOWN && event.key.repeat == 0) reloadAsked = true;
                continue;
            }
            if (event.type == SDL_WINDOWEVENT) {
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    screen->width = shownWidth = event.window.data1;
                    screen->height = shownHeight = event.window.data2;
                    MatchDrawableScale(sdl.window, sdl.renderer);
                    repaint = true;
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
                    repaint = true;
                }
            }
            ApplyEvent(event, input, screen->width, screen->height);
            // Typed text (composed by the input method where there is one)
            // goes to the input field that has the focus.
            if (InputField* field = EventSystem::Of(*world).focused()) {
                if (event.type == SDL_TEXTINPUT) field->Type(event.text.text);
                if (event.type == SDL_KEYUP && (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
                    field->EndEdit();
            } else if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_v) {
                voice.Toggle(audio && audio->ok());
            }
        }
        // Text input (and the input method's window, placed under the field)
        // is on while a field has the focus.
        if (InputField* field = EventSystem::Of(*world).focused(); field != nullptr) {
            if (!SDL_IsTextInputActive()) {
                if (const auto* rt = field->gameObject().GetComponent<RectTransform>()) {
                    const Rect r = rt->ScreenRect();
                    SDL_Rect area{static_cast<int>(r.x), static_cast<int>(screen->height - r.y - r.height),
                                  static_cast<int>(r.width), static_cast<int>(r.height)};
                    SDL_SetTextInputRect(&area);
                }
                SDL_StartTextInput();
            }
        } else if (SDL_IsTextInputActive()) {
            SDL_StopTextInput();
        }
        if (closed) break;
        if (frame % kWatchEveryFrames == kWatchEveryFrames - 1 && watch.Changed()) reloadAsked = true;
        if (std::exchange(reloadAsked, false)) {
            reload();
            last = SDL_GetPerformanceCounter();  // the reload's time is not the game's
            continue;
        }

        const double dt = std::min(static_cast<double>(frameStart - last) / ticksPerSecond, kLongestFrame);
        last = frameStart;
        session.Step(static_cast<float>(dt), input);
        input.EndFrame();
        if (session.quitRequested()) break;

        // The game set a resolution or full screen: the window follows. The
        // size goes first: a window leaving full screen takes it, and one in
        // full screen keeps it for when full screen ends (the screen then
        // reads the display's size again).
        const bool modeAsked = screen->fullScreen != shownFullScreen;
        const bool sizeAsked = screen->width != shownWidth || screen->height != shownHeight;
        if (sizeAsked) SDL_SetWindowSize(sdl.window, std::max(screen->width, 1), std::max(screen->height, 1));
        if (modeAsked) {
            SDL_SetWindowFullscreen(sdl.window, screen->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            shownFullScreen = screen->fullScreen;
        }
        if (sizeAsked || modeAsked) {
            SDL_GetWindowSize(sdl.window, &shownWidth, &shownHeight);
            screen->width = shownWidth;
            screen->height = shownHeight;
            MatchDrawableScale(sdl.window, sdl.renderer);
            repaint = true;
        }

        if (audio) audio->Mirror(*world);
        voice.Step(*world);
        if (thumbnails) thumbnails->ShowSlotPictures();
        BuildDrawList(*world, list);
        // Nothing on screen changed: nothing is painted or presented.
        if (repaint || list != shown) {
            painter->Paint(list);
            SDL_RenderPresent(sdl.renderer);
            std::swap(list, shown);
            repaint = false;
        }
        // The rest of the frame is spent waiting for an event, not spinning.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond;
        if (spent < kFrameSeconds) SDL_WaitEventTimeout(nullptr, static_cast<int>((kFrameSeconds - spent) * 1000.0));
    }
    return 0;
}

}  // namespace taleon
