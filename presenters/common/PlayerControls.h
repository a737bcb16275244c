#pragma once
// The player's comforts every presenter shares, kept with the game session:
// the keys of reading (skip, rollback, the game menu, hiding the interface,
// full screen, quick save and load, choices by number, moving between
// buttons) and the rollback history. A presenter only names its keys and
// buttons as the window does (InputState: "ctrl", "tab", "pageup",
// "mouse_right", ...); the session hands each frame's input here before the
// frame runs.
//
// Keys (released, unless said otherwise):
//   ctrl held            skip while held
//   tab                  skip on or off; with buttons to move between (a
//                        choice, a screen), the next button instead
//   wheel up, pageup     one line back (Rollback); the wheel scrolls a
//                        choice of more buttons than fit instead
//   wheel down, pagedown one line forward again, through lines rolled back
//   escape, mouse_right  close the open screen, or open the game menu
//                        (the GUI's "GameMenu" panel, else its "Save")
//   h, mouse_middle      hide the interface; any key or click shows it again
//   f11, alt + return    full screen on or off
//   f5, q                quick save (slot kQuickSlot)
//   f9, l                quick load
//   1 to 9               the choice of that number
//   up, left / down, right  the previous / next button on screen (or, with
//                        no screen open, hotspot or clickable object); past
//                        the first or last button on screen of a choice
//                        that scrolls, the one beyond it, scrolled in
//   return, keypadenter  press (click) what was moved to (else they advance the line)
//
// Rollback. Each line and each choice the story stops at is captured
// (TaleonSceneController::Checkpoint): the last kRollbackDepth of them are
// kept. Stepping back restores the one before, the stage, variables, music
// and choices as they were (the log is cut back to it; the lines read stay
// read); stepping forward restores the next one kept, as long as the player
// has not gone on from a line stepped back to: the story then goes its own
// way and what lay ahead is dropped. A save writes the kSlotDepth captures
// before the line it saves at into the slot (".rollback"), so that a load
// can step back as far; a slot without them (or whose captures do not end
// where the slot resumes) loads with nothing behind it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/story/PlayState.h"
#include "platform/core/Handle.h"
#include "platform/input/Input.h"

namespace taleon {

class Button;
class World;

class PlayerControls {
public:
    static constexpr size_t kRollbackDepth = 200;
    static constexpr size_t kSlotDepth = 100;
    static constexpr int32_t kQuickSlot = 0;
    // The slot value that holds a save's rollback captures.
    static constexpr const char* kRollbackSuffix = ".rollback";

    // Hooks the story runner, the save controller and the GUI of the world
    // that has just loaded (GameSession::Open).
    void Attach(World& world);
    // Acts on the keys of `input` and takes out of it what they used up (a
    // key that pressed a button, the click that showed the interface
    // again), before the frame runs with it.
    void BeforeFrame(World& world, InputState& input);

    // One line back / forward; false when there is none to go to.
    bool RollBack();
    bool RollForward();
    // The captures kept, and the place of the one on screen in them.
    size_t HistorySize() const { return history_.size(); }
    size_t HistoryAt() const { return at_; }

    void QuickSave(World& world);
    void QuickLoad(World& world);
    // Opens the game menu, or closes the screen that is open.
    void ToggleGameMenu(World& world);
    void ToggleInterface(World& world);
    void ToggleFullScreen(World& world);
    void ToggleSkip();
    bool interfaceHidden() const { return hidden_; }
    // Forgets what was moved to by key (a restore replaces the game it was in).
    void ForgetFocus() {
        focus_ = {};
        focusButton_ = {};
    }

    // The presenter moves between and presses the buttons itself (the
    // terminal: numbered choices, Tab, the arrows, Enter, Esc, and its own
    // q and l): those keys are left to it here (quick save and load are
    // F5 and F9 there).
    bool presenterNavigates = false;

private:
    struct Entry {
        PlayState state;
        size_t logLength = 0;  // the log's lines when it was captured
    };
    void OnCheckpoint();
    void OnSave(int32_t slot);
    void OnLoad(int32_t slot);
    bool StepTo(size_t target);
    // What a key may move to: the buttons of the GUI and, with no screen
    // open, the hotspots and clickable objects of the stage, in reading
    // order (top to bottom, then left to right), each with the point that
    // clicks it (screen pixels) and, for a button, the button.
    struct Target {
        GameObject* object = nullptr;
        Button* button = nullptr;
        Vector2 point;
    };
    std::vector<Target> Targets(World& world) const;
    void MoveFocus(World& world, int step, InputState& input);

    std::deque<Entry> history_;
    size_t at_ = 0;
    // The log lines cut off by stepping back, the latest first out (a
    // step forward puts them back).
    std::vector<StoryPosition> cutLog_;
    bool restoring_ = false;
    bool hidden_ = false;
    // What was moved to by key, the point the pointer is put at for it (its
    // hover look shows it), and where the presenter's pointer was then: once
    // that moves, the focus goes.
    Handle<GameObject> focus_;
    Handle<Button> focusButton_;
    Vector2 focusPoint_, presenterPointer_;
};

}  // namespace taleon
