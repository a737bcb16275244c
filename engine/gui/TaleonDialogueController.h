#pragma once
// The dialogue controller: opens the dialogue panel for one line, cuts the
// line into the pages that fit the conversation text box (late in the frame
// in which the line started, once the panel is open and cleared), shows them
// one by one, and closes the panel and calls the line's completion after the
// last.
//
// The player advances by clicking the panel (its MouseOverDetect) or the
// stage where no widget or hotspot takes the click, by releasing space,
// return or keypad enter, or, in auto mode, by waiting a delay per page
// that counts from the end of the page's reveal. A press while the page is
// still being revealed (the typewriter) shows the rest of it up to its next
// pause (<w>) instead, or goes on from the pause it waits at; once the page
// shows whole, the next one advances. A page with <nw> advances by itself
// once it shows whole; auto mode goes on from a <w> after its delay. A child of the panel named "ContinueMarker" is shown
// while a page is complete and waits for the player.
//
// Skipping (the skip toggle, or the skip key held) advances up to
// kSkipPagesPerFrame pages a frame with their reveal and every fade cut
// short, over lines seen before (TaleonSceneController::LineSeenBefore) or,
// with the skip-all setting, over every line. The toggle goes off at a line
// it may not skip, at a choice and at a wait for a hotspot click.
//
// While a screen of the GUI is open (TaleonGUI::ScreenOpen: the log, the
// settings, a menu), nothing advances: keys, stage clicks, auto mode and
// skipping wait for it to close.
//
// The GUI root adds it to its own object.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/DialoguePaging.h"
#include "engine/gui/TextStyles.h"
#include "engine/story/StoryTypes.h"
#include "platform/core/Delegate.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"
#include "platform/ui/Canvas.h"

namespace taleon {

class MouseOverDetect;
class TaleonDataAsset;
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
    bool skipOn = false;               // the skip toggle
    bool skipHeld = false;             // the skip key is held this frame (the presenter's part)
    bool lineSeenBefore = false;       // the running line was read before it was shown this time
    bool showWhole = false;            // the next line's first page shows whole (a line stepped back to)
    // The most pages skipping passes over in one frame.
    static constexpr int kSkipPagesPerFrame = 12;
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
    // The box GenerateDialogueParts cuts to now (none: unbounded), and its
    // fit count (the same settings and box give the same pages).
    const Text* PagingBox() const;
    DialogueFitCount PagingFit() const;
    // A click on the dialogue panel: Advance (and the pointer release is
    // marked handled) while a page is shown; nothing otherwise.
    void TriggerClick();
    // The player's advance: the rest of the page when it is still being
    // revealed, else the next page (or the end of the line). Nothing while
    // no page is shown.
    void Advance();
    // Whether a page is shown and wholly revealed (the marker's state).
    bool PageComplete() const;
    // Whether skipping is on now (the toggle or the held key) and no screen
    // of the GUI is open.
    bool Skipping() const;
    // Forgets the running line without calling its completion; the panel's
    // visibility is left to the caller.
    void ClearAll();
    // Ends the open line at once, as a click past its last page would: the
    // pages left are passed over, the panel closes and the line's completion
    // is called (which may start the next line). False, with nothing done,
    // when no line is open (none was started, or its start found no panel).
    bool FinishLine();
    void SetDialogueAuto(bool on) { autoOn = on; }
    // Shows the last page of a line, whole, as the question of the choice
    // that follows it, when no line is open: the panel opens, no completion
    // waits and a click on it advances nothing. The choice's answer closes
    // it (TaleonGUI::HideQuestion).
    void ShowQuestion(const std::string& name, const std::string& text, const SpriteRef& portrait);
    // Gives the conversation name and text widgets the styles of the lines
    // of `speaker` (a line's characterName as authored: the story's
    // speakerStyles), or their own look back when it has none. Called as a
    // line (or a question) is about to show; a story without styles costs
    // nothing here.
    void UseSpeakerStyles(const TaleonDataAsset* story, std::string_view speaker);
    // Shows a choice's own caption as its question, when no line is open:
    // in the dialogue panel as ShowQuestion does, or under the lines of the
    // NVL page, where it stays after the answer (`at`, the choice, is kept
    // in nvlLines; a choice put back with its page adds it once).
    void ShowCaption(const std::string& text, StoryPosition at);
    // Whether a line is open: shown, or waiting to be paged.
    bool LineRunning() const;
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

    // NVL mode (TA_Nvl). On, with the GUI's NVL panel and text, each page
    // is added under the ones before it on the NVL page (its speaker in
    // bold in front) instead of taking the dialogue panel's place, and the
    // page stays when its line ends; a page that would not fit starts a
    // fresh NVL page. Off, or without the panel, lines show in the
    // dialogue panel.
    bool nvlOn = false;
    // The pages on the NVL page, oldest first.
    std::vector<DialoguePart> nvlEntries;
    // The lines ended with a page on the NVL page, oldest first: what a
    // save keeps of it (the running line starts again).
    std::vector<StoryPosition> nvlLines;
    // The line the next StartDialogue shows, noted for nvlLines.
    StoryPosition nextLine{-1, -1};
    // Turns NVL mode on or off; off also empties the page and closes the panel.
    void SetNvl(bool on);
    // Empties the NVL page; NVL mode stays as it is.
    void ClearNvlPage();
    // Puts a kept NVL page back: NVL mode `on`, and the pages of `lines`
    // (TA_Dialogue positions of the running story, and TA_Buttons ones for
    // their captions; others are passed over), as they show now (the
    // active language, the variables now).
    void RestoreNvl(bool on, const std::vector<StoryPosition>& lines);
    // Whether lines show on the NVL page now (NVL mode, and the GUI has the
    // NVL panel and text).
    bool NvlShown() const;
    // The height (canvas units) the NVL page may take from its top, while
    // a choice stands below it: the page shows the last of its lines that
    // fit (the latest at least). None: the whole text box.
    void SetNvlRoom(std::optional<float> height);
    // How many of the last nvlEntries are pages of the running line.
    size_t NvlRunningPages() const { return nvlRunningPages_; }
    std::string_view KindName() const override { return "TaleonDialogueController"; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void _StartDialogue();
    void UpdateDialogue();
    float AutoDialogueSpeed() const;
    // Pages over what skipping may pass, up to kSkipPagesPerFrame.
    void SkipPages();
    // Whether skipping may pass over the page on screen; a line it may not
    // pass turns the toggle off.
    bool MaySkipPage();
    bool Revealing() const;
    void ShowMarker();
    Handle<GameObject> markerGo_;  // the panel's "ContinueMarker", found on the first frame
    // Adds a page under the others on the NVL page and shows the page; a
    // page that does not fit below them starts a fresh NVL page.
    void AddNvlEntry(const DialoguePart& page);
    // Shows the NVL panel with its page, or closes it outside NVL mode.
    void ShowNvlPage();
    size_t nvlRunningPages_ = 0;  // pages of the running line on the NVL page
    std::optional<float> nvlRoom_;  // see SetNvlRoom
    bool nvlPaging_ = false;  // GenerateDialogueParts cuts to the NVL page's box
    bool warnedNoClicks_ = false;  // the panel without a canvas group was reported
    bool pageGoesOn_ = false;      // the page on screen holds <nw>: it goes on once shown whole
    // The name and text widgets' own looks, kept the first time a style
    // changes them (to give them back for a line without one).
    std::optional<TextLook> nameLook_, textLook_;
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
