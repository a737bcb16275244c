#pragma once
// The dialogue controller: opens the dialogue panel for one line, cuts the
// line into the pages that fit the conversation text box (late in the frame
// in which the line started, once the panel is open and cleared), shows them
// one by one, and closes the panel and calls the line's completion after the
// last. The player advances by clicking the panel (its MouseOverDetect), by
// releasing the space key or, in auto mode, by waiting `autoDialogueSpeed`
// seconds per page. The GUI root adds it to its own object.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/DialoguePaging.h"
#include "platform/core/Delegate.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"
#include "platform/ui/Canvas.h"

namespace taleon {

class MouseOverDetect;
class Text;

class TaleonDialogueController final : public Component {
public:
    // The character that starts a markup tag.
    static constexpr std::array<char, 1> TagSplitter{'<'};

    Handle<GameObject> portraitGo;     // the dialogue panel's "Portrait", found on the first frame
    std::optional<Callback> callback;  // completion of the running line
    int32_t curr = -1;                 // the page on screen; -1 when none is
    std::vector<DialoguePart> parts;   // the pages of the running line
    std::optional<std::string> _name;  // speaker of the line waiting to be paged
    std::optional<std::string> _text;  // text waiting to be paged; none once paged
    bool autoOn = false;               // auto-advance mode
    float timer = 0;                   // seconds left before auto mode advances
    Handle<MouseOverDetect> pointerOverDetect;
    Handle<CanvasGroup> canvasGroup;

    // Opens a line: the panel is shown and emptied now, the pages are built
    // (and the first shown) in this frame's late phase. Replaces a running
    // line without calling its completion. Without a dialogue panel or a
    // conversation text in the GUI, logs an error and opens nothing: the
    // completion is then never called.
    void StartDialogue(const std::string& name, const std::string& text, const SpriteRef& portrait,
                       Callback onDone);
    // The pages of `text` said by `name`, cut to the conversation text box
    // with its font settings (see GenerateDialogueParts in DialoguePaging.h).
    // With `update_name`, a speaker named inside the text also becomes the
    // waiting line's speaker. Without a conversation text the box is
    // unbounded (one page per block).
    std::vector<DialoguePart> GenerateDialogueParts(const std::string& name, const std::string& text,
                                                    bool update_name);
    // A click on the dialogue panel: advances one page while a page is
    // shown (and marks the pointer release handled); nothing otherwise.
    void TriggerClick();
    // Forgets the running line without calling its completion; the panel's
    // visibility is left to the caller.
    void ClearAll();
    void SetDialogueAuto(bool on) { autoOn = on; }
    // Puts the running line back where a copy of the running game took it
    // (PlayMoment): its pages are cut now rather than late in the frame, page
    // `page` is shown (the last one when the line has fewer), auto mode
    // turns it in `autoLeft` seconds and the typewriter stands at `reveal`.
    // Nothing for a page below 0 (the line is cut late in the frame as
    // usual) or without a line waiting to be cut.
    void ResumeLine(int32_t page, float autoLeft, const std::optional<std::pair<size_t, float>>& reveal);

    // The text of the page on screen as handed to the text widget or the
    // typewriter; empty when no page is shown.
    const std::string& PageText() const;

    std::string_view KindName() const override { return "TaleonDialogueController"; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void _StartDialogue();
    void UpdateDialogue();
    float AutoDialogueSpeed() const;
    bool warnedNoClicks_ = false;  // the panel without a canvas group was reported
};

// The fit count of a text widget: how many leading raw characters of a text
// it shows in its rectangle (canvas units) with its own settings. A widget
// without a rectangle shows everything.
DialogueFitCount FitCountOf(const Text& widget);
// The same, laid out with `font` instead of the widget's own chain (a chain
// of faces of another thread's own, FontChainCopies): the widget is read
// now, the count may then run on that thread.
DialogueFitCount FitCountOf(const Text& widget, FontChainRef font);

}  // namespace taleon
