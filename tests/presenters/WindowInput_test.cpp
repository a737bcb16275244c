// The window's events as the input snapshot sees them: pointer positions
// with the origin at the lower-left corner, the primary button from the
// mouse and from touch (never both), the wheel and key names.
#include <gtest/gtest.h>

#include <SDL.h>

#include "presenters/sdl/WindowPlayer.h"

namespace taleon {
namespace {

// Three small builders make zeroed SDL events, setting only the fields the tests need. The tests
// pass them straight to ApplyEvent with an InputState and a window size, then compare the state's
// fields. The state carries over from one call to the next, so the pointer table starts a fresh
// one for each case, while the key test builds on one state step by step up to EndFrame.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the member filled in has to be the one that goes with the type.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// Touch positions are fractions of the window, not pixels as in Mouse: 0.25 across a width of 800
// is expected at 200.
SDL_Event Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

TEST(WindowInput, PointerAndPrimaryButtonFromMouseAndTouch) {
    constexpr int kW = 800, kH = 600;
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        Vector2 pointer;
        // Pressed and released are marks that stay for the frame, held is the state after the last
        // event: a down and an up in one list leave both marks set and held false.
        bool pressed, released, held;
    };
    // Expected y is the height less the event's y: 600 - 20 = 580, and for the tap 600 - 0.25 *
    // 600 = 450. In the last case the mouse event at 0, 0 would put the pointer at (0, 600), so
    // (400, 300) shows it was passed over whole.
    const Case cases[] = {
        {"motion near the top-left corner", {Mouse(SDL_MOUSEMOTION, 10, 20)}, {10, 580}, false, false, false},
        {"a left click", {Mouse(SDL_MOUSEBUTTONDOWN, 400, 0), Mouse(SDL_MOUSEBUTTONUP, 400, 0)}, {400, 600}, true, true,
         false},
        {"the left button held", {Mouse(SDL_MOUSEBUTTONDOWN, 0, 600)}, {0, 0}, true, false, true},
        {"a right click moves the pointer (and is a key, below)",
         {Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), Mouse(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT)},
         {5, 595}, false, false, false},
        {"a tap (0..1 across the screen)", {Finger(SDL_FINGERDOWN, 0.25f, 0.25f), Finger(SDL_FINGERUP, 0.25f, 0.25f)},
         {200, 450}, true, true, false},
        {"the mouse events SDL makes from a touch are not a second click",
         {Finger(SDL_FINGERDOWN, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {400, 300}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputState input;
        for (const SDL_Event& e : c.events) ApplyEvent(e, input, kW, kH);
        EXPECT_EQ(input.pointer, c.pointer);
        EXPECT_EQ(input.primaryPressed, c.pressed);
        EXPECT_EQ(input.primaryReleased, c.released);
        EXPECT_EQ(input.primaryHeld, c.held);
    }
}

TEST(WindowInput, KeysAndWheel) {
    InputState input;
    ApplyEvent(Key(SDL_KEYDOWN, SDLK_SPACE), input, 100, 100);
    ApplyEvent(Key(SDL_KEYDOWN, SDLK_a), input, 100, 100);
    EXPECT_EQ(input.keysHeld, (std::set<std::string>{"space", "a"}));
    EXPECT_TRUE(input.keysReleased.empty());
    ApplyEvent(Key(SDL_KEYUP, SDLK_SPACE), input, 100, 100);
    EXPECT_EQ(input.keysHeld, (std::set<std::string>{"a"}));
    EXPECT_TRUE(input.KeyReleased("space"));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    ApplyEvent(wheel, input, 100, 100);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way
    wheel.wheel.preciseY = -2;
    ApplyEvent(wheel, input, 100, 100);
    // The flipped -2 counts as +2 and adds to the 1 before it.
    EXPECT_FLOAT_EQ(input.scrollDelta.y, 3);
    // Ending the frame drops the scroll and the releases but keeps "a" held, as its key-up has not
    // come.
    input.EndFrame();
    EXPECT_EQ(input.scrollDelta, Vector2());
    EXPECT_TRUE(input.keysReleased.empty());
    EXPECT_EQ(input.keysHeld, (std::set<std::string>{"a"}));

    // Both Ctrl keys share one name, while the keypad's Enter stays distinct from Return.
    const std::pair<SDL_Keycode, const char*> names[] = {
        {SDLK_RETURN, "return"}, {SDLK_ESCAPE, "escape"},  {SDLK_LEFT, "left"},   {SDLK_RIGHT, "right"},
        {SDLK_LCTRL, "ctrl"},    {SDLK_RCTRL, "ctrl"},     {SDLK_LALT, "alt"},    {SDLK_PAGEUP, "pageup"},
        {SDLK_PAGEDOWN, "pagedown"}, {SDLK_KP_ENTER, "keypadenter"}, {SDLK_F11, "f11"}, {SDLK_TAB, "tab"},
    };
    for (const auto& [key, name] : names) EXPECT_EQ(KeyName(key), name);

    // The right and the middle button are keys of their own.
    InputState buttons;
    for (Uint8 b : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)}) {
        ApplyEvent(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, b), buttons, 100, 100);
        ApplyEvent(Mouse(SDL_MOUSEBUTTONUP, 5, 5, b), buttons, 100, 100);
    }
    EXPECT_EQ(buttons.keysReleased, (std::set<std::string>{"mouse_right", "mouse_middle"}));
    EXPECT_TRUE(buttons.keysHeld.empty());
    EXPECT_FALSE(buttons.primaryReleased);
}

}  // namespace
}  // namespace taleon
