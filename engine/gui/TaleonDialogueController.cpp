/*
 * Takes one dialogue line at a time and shows it page by page, on the dialogue panel or on the NVL
 * page, then runs the line's completion. StartDialogue just stores the line; the late phase cuts
 * the waiting _text into parts, and UpdateDialogue steps curr through them. Clicks, keys, auto
 * mode, no-wait pages and skipping all end in UpdateDialogue, and a step past the last page ends
 * the line. The completion may call StartDialogue again, so state is cleared before it runs and
 * _text is checked again after it. TaleonInputManager::MouseHandled is the shared mark that keeps
 * one input from advancing twice in a frame.
 */
#include "engine/gui/TaleonDialogueController.h"

#include <algorithm>
#include <utility>

#include "common/languages/Languages.h"
#include "common/values/Conversion.h"
#include "engine/gui/IDialogueTextHandler.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/MouseOverDetect.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonAction.h"
#include "engine/story/Actions.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"

namespace taleon {

// The controller handle is filled by TaleonDialogueController::Start; while it is empty the click
// does nothing here and is not marked as handled.
void MouseOverDetect::OnPointerClick(const PointerEventData&) {
    if (TaleonDialogueController* c = controller.Get()) c->TriggerClick();
}

namespace {

// The first descendant named `name`: a direct child first, else the first
// match under each child in child order.
GameObject* FindDescendant(const GameObject& parent, std::string_view name) {
    for (GameObject* child : parent.children())
        if (child->name == name) return child;
    for (GameObject* child : parent.children())
        if (GameObject* found = FindDescendant(*child, name)) return found;
    return nullptr;
}

// Without a scene controller the text comes back unchanged, variable references included.
std::string SubstituteVariables(const std::string& text) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    return ctrl != nullptr ? ctrl->ParseTextForVariables(text) : text;
}

}  // namespace

namespace {

// The returned function holds its own copy of the settings and the box size, so it goes on
// measuring the box as it was at this call even if the widget changes later. A given font replaces
// the widget's own in that copy, and the widget itself is not touched.
DialogueFitCount FitCountIn(const Text& widget, const FontChainRef* font) {
    // The box in canvas units, as the renderers lay the text out (Text.h):
    // the pages do not depend on the window's resolution.
    const std::optional<Vector2> box = widget.LayoutBox();
    // With no box to measure against, any text counts as complete, so nothing is cut for lack of
    // room.
    if (!box) {
        return [](std::string_view text) { return TextFit{utf8::Length(text), text.size(), true}; };
    }
    TextSettings settings = widget.Settings();
    if (font != nullptr) settings.font = *font;
    return [settings, size = *box](std::string_view text) { return MeasureTextFit(text, settings, size.x, size.y); };
}

}  // namespace

DialogueFitCount FitCountOf(const Text& widget) { return FitCountIn(widget, nullptr); }

// The font's address is used during this call alone, because FitCountIn copies what it points to
// into the settings.
DialogueFitCount FitCountOf(const Text& widget, FontChainRef font) { return FitCountIn(widget, &font); }

// The player's delay wins when it is above 0, then the story asset's speed, then 1. A setting of 0
// with an asset speed of 2.5 gives 2.5.
float TaleonDialogueController::AutoDialogueSpeed() const {
    if (TaleonGameGlobal::setting_autoForwardDelay > 0) return TaleonGameGlobal::setting_autoForwardDelay;
    const TaleonGameGlobal* host = TaleonGameGlobal::Instance;
    return host != nullptr && host->asset() != nullptr ? host->asset()->autoDialogueSpeed : 1.0f;
}

// Returns a reference into parts, so it holds until the pages change. With no page shown (curr is
// -1) it refers to a static empty string instead.
const std::string& TaleonDialogueController::PageText() const {
    static const std::string kNone;
    return curr >= 0 && curr < static_cast<int32_t>(parts.size()) ? parts[static_cast<size_t>(curr)].text : kNone;
}

// Finds the panel's optional pieces and hooks up its clicks. The portrait and the marker start
// hidden, and are shown later by StartDialogue or ShowQuestion and by ShowMarker.
void TaleonDialogueController::Start() {
    TaleonGUI* gui = TaleonGUI::Instance;
    GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    if (panel == nullptr) return;  // StartDialogue reports it
    if (GameObject* portrait = FindDescendant(*panel, "Portrait")) {
        portraitGo = portrait;
        portrait->SetActive(false);
    }
    if (GameObject* marker = FindDescendant(*panel, "ContinueMarker")) {
        markerGo_ = marker;
        marker->SetActive(false);
    }
    auto* group = panel->GetComponent<CanvasGroup>();
    // Leaving here keeps pointerOverDetect empty, which is what StartDialogue tests for its
    // one-time warning.
    if (group == nullptr) return;  // said when the first line is shown
    canvasGroup = group;
    group->blocksRaycasts = true;
    group->interactable = true;
    auto* detect = panel->GetComponent<MouseOverDetect>();
    // A detector already on the panel is reused, so a click reaches TriggerClick through one
    // component and does not advance twice.
    if (detect == nullptr) detect = &panel->AddComponent<MouseOverDetect>();
    pointerOverDetect = detect;
    detect->PointerOver = false;
    detect->controller = this;
}

// Prepares a line without showing a page of it: the widgets are emptied and _text is set, which
// tells the next late phase to cut it into pages. A line still running is replaced, and its
// completion is dropped without being run.
void TaleonDialogueController::StartDialogue(const std::string& name, const std::string& text,
                                             const SpriteRef& portrait, Callback onDone) {
    timer = AutoDialogueSpeed();
    TaleonGUI* gui = TaleonGUI::Instance;
    GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    if (panel == nullptr) {
        Log::Error("The Dialogue Panel is not set in the TaleonGUI component.");
        return;
    }
    Text* textWidget = gui->conversationText.Get();
    if (textWidget == nullptr) {
        Log::Error("The Conversation Text is not set in the TaleonGUI component.");
        return;
    }
    if (!pointerOverDetect && !warnedNoClicks_) {
        warnedNoClicks_ = true;
        Log::Warning("The Dialogue Panel has no CanvasGroup component, so clicks on it do not advance the "
                     "dialogue (the space key and auto mode still do).");
    }
    GameObject* portraitObject = portraitGo.Get();
    // Hidden first, so a line without a portrait does not keep the picture of the line before.
    if (portraitObject != nullptr) portraitObject->SetActive(false);
    if (portrait) {
        if (portraitObject == nullptr) {
            Log::Warning("You specified a portrait to show but the Dialogue Panel has no Image object named "
                         "'Portrait' in it. The portrait can't be shown.");
        } else if (auto* image = portraitObject->GetComponent<Image>()) {
            image->sprite = portrait;
            portraitObject->SetActive(true);
        } else {
            Log::Warning("You specified a portrait to show but the Dialogue Panel's Portrait object has no Image "
                         "component on it. The portrait can't be shown.");
        }
    }
    // Trimmed after the variables are put in, so a speaker whose variable holds just spaces counts
    // as no speaker.
    _name = std::string(TrimWhiteSpace(SubstituteVariables(name)));
    _text = SubstituteVariables(text);
    // No page is shown yet; the first UpdateDialogue steps this from -1 to page 0.
    curr = -1;
    callback = std::move(onDone);
    parts.clear();

    panel->SetActive(!NvlShown());
    // Counts the pages of the running line already put on the NVL page, so it starts again with
    // the line.
    nvlRunningPages_ = 0;
    if (gui->dialogueTextHandler != nullptr) gui->dialogueTextHandler->Clear();
    else textWidget->text.clear();
    if (Text* nameWidget = gui->conversationName.Get()) nameWidget->text.clear();
}

// nvlPaging_ is set just around the calls that cut pages, so outside them this gives the
// conversation text. The result is null when the GUI or the widget is not there, and PagingFit
// then treats any text as fitting.
const Text* TaleonDialogueController::PagingBox() const {
    const TaleonGUI* gui = TaleonGUI::Instance;
    // The page of NVL mode is the box its lines are cut to (a line's pages
    // are cut alike when they are put back on it).
    return gui == nullptr ? nullptr : nvlPaging_ ? gui->nvlText.Get() : gui->conversationText.Get();
}

DialogueFitCount TaleonDialogueController::PagingFit() const {
    if (const Text* box = PagingBox()) return FitCountOf(*box);
    return [](std::string_view t) { return TextFit{utf8::Length(t), t.size(), true}; };
}

// With update_name false the waiting line's _name is left alone, which lets questions, captions
// and restored NVL lines be paged without changing the speaker. With it true, the speaker starts
// as the current _name, so it stays when the text names no other.
std::vector<DialoguePart> TaleonDialogueController::GenerateDialogueParts(const std::string& name,
                                                                          const std::string& text,
                                                                          bool update_name) {
    const DialogueFitCount fit = PagingFit();
    // A speaker that a block names becomes the waiting line's speaker.
    std::string named = _name.value_or("");
    std::vector<DialoguePart> out = taleon::GenerateDialogueParts(name, text, fit, update_name ? &named : nullptr);
    if (update_name) _name = std::move(named);
    return out;
}

// The order matters: a waiting line gets its pages first, then a click may advance it, then
// skipping runs, and the marker is set last so that it matches what the frame ends with.
void TaleonDialogueController::LateUpdate() {
    if (_text) _StartDialogue();
    // A click on the stage that nothing else took: the hotspots and click
    // objects have seen it before the per-frame calls, the widgets after
    // them, and each marks what it takes.
    const TaleonGUI* gui = TaleonGUI::Instance;
    const bool screenOpen = gui != nullptr && gui->ScreenOpen();
    if (curr >= 0 && !screenOpen && world().input().primaryReleased && !TaleonInputManager::MouseHandled &&
        !world().IsPointerOverUI()) {
        TaleonInputManager::MouseHandled = true;
        Advance();
        // The click may have ended the line and its completion started the next one; cutting it
        // now shows its first page in this same frame instead of an emptied panel.
        if (_text) _StartDialogue();
    }
    if (Skipping()) SkipPages();
    ShowMarker();
    // The log's entries are made as their lines are seen, in the language
    // active then, also while the log is closed.
    if (gui != nullptr)
        if (LogTextUpdater* log = gui->logUpdater.Get(); log != nullptr && !log->gameObject().activeInHierarchy())
            log->CatchUp();
}

// Without a text handler nothing is revealed gradually, so a page counts as complete as soon as it
// is set.
bool TaleonDialogueController::Revealing() const {
    const TaleonGUI* gui = TaleonGUI::Instance;
    return gui != nullptr && gui->dialogueTextHandler != nullptr && gui->dialogueTextHandler->Revealing();
}

bool TaleonDialogueController::PageComplete() const { return curr >= 0 && !Revealing(); }

// An open screen holds skipping back without clearing skipOn, so it goes on once the screen
// closes.
bool TaleonDialogueController::Skipping() const {
    const TaleonGUI* gui = TaleonGUI::Instance;
    return (skipOn || skipHeld) && !(gui != nullptr && gui->ScreenOpen());
}

// Not a plain query: at a line not seen before, with the skip-all setting off, it turns the toggle
// off. A held skip key (skipHeld) is left as it is and is simply refused at that page.
bool TaleonDialogueController::MaySkipPage() {
    if (TaleonGameGlobal::setting_skipAll || lineSeenBefore) return true;
    skipOn = false;
    return false;
}

// Goes through up to kSkipPagesPerFrame pages in one frame. The limit matters because completions
// run inside the loop and may start line after line; without it a story that loops back through
// seen lines would never let the frame end.
void TaleonDialogueController::SkipPages() {
    TweenManager::Of(world()).CompleteAll();
    for (int pages = 0; pages < kSkipPagesPerFrame; ++pages) {
        if (_text) _StartDialogue();
        if (curr < 0 || !MaySkipPage()) break;
        // Called directly and not through Advance, which would stop at the pauses of a page still
        // being revealed.
        UpdateDialogue();
        // The line's completion ran the story on: a choice or a wait for a
        // hotspot click ends the toggle's skipping there.
        if (const TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->buttonsDefs) skipOn = false;
        if (const TaleonSceneController* ctrl = TaleonSceneController::Instance;
            ctrl != nullptr && ctrl->WaitsForHotspotClick())
            skipOn = false;
        if (!Skipping()) break;
    }
    // The last step may have started a line after the loop's own check, for example when the page
    // limit is reached, so it is cut and shown here.
    if (_text) _StartDialogue();
    // What shows at the end of the frame shows whole.
    if (curr >= 0)
        if (const TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->dialogueTextHandler != nullptr)
            gui->dialogueTextHandler->Finish();
}

void TaleonDialogueController::ShowMarker() {
    GameObject* marker = markerGo_.Get();
    if (marker == nullptr) return;
    // It shows where the player is waited for: a page shown whole (but
    // one that goes on by itself) and a <w> in the reveal.
    const TaleonGUI* gui = TaleonGUI::Instance;
    const bool atPause = curr >= 0 && gui != nullptr && gui->dialogueTextHandler != nullptr &&
                         gui->dialogueTextHandler->AtPause();
    const bool show = (PageComplete() && !pageGoesOn_) || atPause;
    if (marker->activeSelf() != show) marker->SetActive(show);
}

// Turns the waiting text into pages and shows the first. If no pages come out, UpdateDialogue
// finds curr 0 not below size 0 and ends the line at once, running its completion.
void TaleonDialogueController::_StartDialogue() {
    const std::string text = std::move(*_text);
    // Emptied before UpdateDialogue, whose completion may set _text for the next line; clearing it
    // afterwards would lose that line.
    _text.reset();
    nvlPaging_ = NvlShown();
    parts = GenerateDialogueParts(_name.value_or(""), text, true);
    nvlPaging_ = false;
    UpdateDialogue();
    if (showWhole && curr >= 0)
        if (TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->dialogueTextHandler != nullptr)
            gui->dialogueTextHandler->Finish();
    showWhole = false;
}

// Starts the waiting line at a later page, with the auto timer and the reveal as they were. A
// negative page leaves the line for the late phase to start normally. StartDialogue must have been
// called before, since the text is taken from _text.
void TaleonDialogueController::ResumeLine(int32_t page, float autoLeft,
                                          const std::optional<std::pair<size_t, float>>& reveal) {
    if (page < 0 || !_text) return;
    const std::string text = std::move(*_text);
    _text.reset();
    nvlPaging_ = NvlShown();
    parts = GenerateDialogueParts(_name.value_or(""), text, true);
    nvlPaging_ = false;
    // The page is kept within the pages there are now, as the line may be cut into fewer. Page 5
    // of 3 becomes 2, then curr is 1 and UpdateDialogue steps to 2. With no pages curr becomes -1
    // and the step ends the line.
    curr = std::max(std::min(page, static_cast<int32_t>(parts.size()) - 1), 0) - 1;  // UpdateDialogue steps on
    UpdateDialogue();
    // Set after UpdateDialogue, which restarts the timer; the reveal below comes after it too,
    // because the page's text is set there.
    timer = autoLeft;
    if (TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->dialogueTextHandler != nullptr && reveal)
        gui->dialogueTextHandler->SetRevealed(reveal->first, reveal->second);
}

// Steps to the next page, or ends the line when there is none. Callers must allow for the
// completion having run by the time it returns: curr may be -1 and _text may hold a new line.
void TaleonDialogueController::UpdateDialogue() {
    timer = AutoDialogueSpeed();
    ++curr;
    TaleonGUI* gui = TaleonGUI::Instance;
    GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    if (curr >= static_cast<int32_t>(parts.size())) {
        curr = -1;
        parts.clear();
        pageGoesOn_ = false;
        // A line joins nvlLines when it ends, not while it runs, and just when it put at least one
        // page on the NVL page.
        if (nvlRunningPages_ > 0) {
            nvlLines.push_back(nextLine);
            nvlRunningPages_ = 0;
        }
        // The completion may start the next line at once: take it first.
        std::optional<Callback> done = std::move(callback);
        // Moving out of an optional leaves it holding a value, so without this reset LineRunning
        // would still report the old line. It also has to come before Invoke, or it would wipe the
        // callback of a line started there.
        callback.reset();
        if (done) done->Invoke();
        // A choice that follows the line at once keeps the line on screen
        // (it is the question) until it is answered; a next line has opened
        // the panel again. Otherwise the panel closes with the line.
        const bool choiceShown = gui != nullptr && gui->buttonsDefs.has_value();
        // A line started by the completion has already set the panel through StartDialogue, so it
        // is left as it is.
        if (LineRunning()) return;
        if (!choiceShown) {
            if (panel != nullptr) panel->SetActive(false);
        } else if (gui->dialogueTextHandler != nullptr) {
            gui->dialogueTextHandler->Finish();  // the question is read whole
        }
        return;
    }
    if (NvlShown()) {
        if (panel != nullptr) panel->SetActive(false);
        // A line resumed at a later page has its earlier pages above it.
        while (nvlRunningPages_ <= static_cast<size_t>(curr)) AddNvlEntry(parts[nvlRunningPages_++]);
        return;
    }
    if (panel != nullptr) panel->SetActive(true);
    const DialoguePart& page = parts[static_cast<size_t>(curr)];
    pageGoesOn_ = false;
    // The tags are worked out just for text with a '<' in it. One no-wait tag anywhere on the page
    // makes the whole page go on by itself.
    if (page.text.find('<') != std::string::npos)
        for (const PaceTag& tag : PaceTags(page.text)) pageGoesOn_ = pageGoesOn_ || tag.kind == PaceTag::Kind::NoWait;
    if (gui != nullptr) {
        if (gui->dialogueTextHandler != nullptr) gui->dialogueTextHandler->SetText(page.text);
        else if (Text* t = gui->conversationText.Get()) t->text = page.text;
        if (Text* nameWidget = gui->conversationName.Get()) nameWidget->text = page.name;
    }
}

// Takes at most one step a frame, tried in this order: a no-wait page, auto mode, then the keys.
// An open screen stops all three, and the auto timer with them.
void TaleonDialogueController::Update() {
    if (curr < 0) return;
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (gui != nullptr && gui->ScreenOpen()) return;
    // A page with <nw> goes on by itself once it shows whole (a frame
    // after it was shown, at the soonest: it is seen).
    if (pageGoesOn_ && !Revealing()) {
        UpdateDialogue();
        return;
    }
    // Auto mode counts from the end of the page's reveal, and from where
    // the reveal waits at a <w> (it then goes on from there).
    IDialogueTextHandler* handler = gui != nullptr ? gui->dialogueTextHandler : nullptr;
    const bool atPause = handler != nullptr && handler->AtPause();
    if (autoOn && (!Revealing() || atPause)) {
        // The timer stands still during the reveal. With a delay of 2 and frames of 0.5, the page
        // turns on the fourth frame after it shows whole.
        timer -= world().deltaTime();
        if (timer <= 0) {
            // Marked although no mouse was used: LateUpdate looks at this, so a click released in
            // the same frame does not advance a second time. The keys below do the same.
            TaleonInputManager::MouseHandled = true;
            if (atPause) {
                handler->Continue();
                // Continue does not pass through UpdateDialogue, which otherwise restarts the
                // timer, so it is restarted here.
                timer = AutoDialogueSpeed();
            } else {
                UpdateDialogue();
            }
            return;
        }
    }
    const InputState& input = world().input();
    if (input.KeyReleased("space") || input.KeyReleased("return") || input.KeyReleased("keypadenter")) {
        TaleonInputManager::MouseHandled = true;
        Advance();
    }
}

// Marks the click so that LateUpdate does not advance on it again. With no page shown the click is
// left unmarked for others to take.
void TaleonDialogueController::TriggerClick() {
    if (curr < 0) return;
    TaleonInputManager::MouseHandled = true;
    Advance();
}

// While a page is being revealed the first call moves the reveal on, and a later one turns the
// page.
void TaleonDialogueController::Advance() {
    if (curr < 0) return;
    TaleonGUI* gui = TaleonGUI::Instance;
    if (gui != nullptr && gui->dialogueTextHandler != nullptr && gui->dialogueTextHandler->Revealing()) {
        gui->dialogueTextHandler->Continue();  // up to the page's next pause
        timer = AutoDialogueSpeed();
        return;
    }
    UpdateDialogue();
}

// Ends the line at once wherever it stands, also while its text still waits to be cut, and runs
// its completion. Returns false when there is no completion left to run.
bool TaleonDialogueController::FinishLine() {
    if (!callback) return false;
    _text.reset();
    parts.clear();
    curr = -1;
    UpdateDialogue();  // past the last of no pages: the line's end
    return true;
}

// Shows a question without making it a running line: curr stays -1 and no callback is set, so
// clicks do not advance it. For that reason it is shown whole, and a text of several pages shows
// its last one, where it ends.
void TaleonDialogueController::ShowQuestion(const std::string& name, const std::string& text,
                                            const SpriteRef& portrait) {
    TaleonGUI* gui = TaleonGUI::Instance;
    GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    if (panel == nullptr || LineRunning() || NvlShown()) return;  // the NVL page shows it already
    const std::vector<DialoguePart> pages =
        GenerateDialogueParts(std::string(TrimWhiteSpace(SubstituteVariables(name))), SubstituteVariables(text), false);
    if (pages.empty()) return;
    panel->SetActive(true);
    if (GameObject* portraitObject = portraitGo.Get()) {
        auto* image = portraitObject->GetComponent<Image>();
        if (image != nullptr && portrait) image->sprite = portrait;
        portraitObject->SetActive(image != nullptr && portrait);
    }
    if (gui->dialogueTextHandler != nullptr) {
        gui->dialogueTextHandler->SetText(pages.back().text);
        gui->dialogueTextHandler->Finish();
    } else if (Text* t = gui->conversationText.Get()) {
        t->text = pages.back().text;
    }
    if (Text* nameWidget = gui->conversationName.Get()) nameWidget->text = pages.back().name;
}

// Gives the two widgets the looks of this speaker, or their own looks back when the speaker has no
// style.
void TaleonDialogueController::UseSpeakerStyles(const TaleonDataAsset* story, std::string_view speaker) {
    const TaleonSpeakerStyle* styles =
        story != nullptr && !story->speakerStyles.empty() ? story->FindSpeakerStyle(speaker) : nullptr;
    // No style now and none applied before: the widgets still have their own looks.
    if (styles == nullptr && !nameLook_ && !textLook_) return;
    TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return;
    const auto use = [&](Text* widget, std::optional<TextLook>& own, const std::string* name) {
        if (widget == nullptr) return;
        const TaleonTextStyle* style = name != nullptr && !name->empty() ? story->FindStyle(*name) : nullptr;
        if (style == nullptr && !own) return;
        // The widget's own look is saved once, before the first style changes it. It is put back
        // before a style is applied, so what one speaker's style sets does not carry over to the
        // next.
        if (!own) own = LookOf(*widget);
        SetLook(*widget, *own);
        if (style != nullptr) ApplyTextStyle(*widget, *style);
    };
    use(gui->conversationName.Get(), nameLook_, styles != nullptr ? &styles->nameStyle : nullptr);
    use(gui->conversationText.Get(), textLook_, styles != nullptr ? &styles->textStyle : nullptr);
}

// Outside NVL mode the caption is shown like a question without a speaker; in NVL mode it becomes
// entries of the page, and its position is noted so that RestoreNvl can make them again.
void TaleonDialogueController::ShowCaption(const std::string& text, StoryPosition at) {
    if (LineRunning()) return;
    if (!NvlShown()) {
        ShowQuestion("", text, SpriteRef());
        return;
    }
    if (!nvlLines.empty() && nvlLines.back() == at) return;  // put back with the page
    nvlLines.push_back(at);
    nvlPaging_ = true;
    const std::vector<DialoguePart> pages = GenerateDialogueParts("", SubstituteVariables(text), false);
    nvlPaging_ = false;
    for (const DialoguePart& page : pages) AddNvlEntry(page);
}

// A line passes through several states: its text waits with curr still -1, then a page is shown,
// and the completion is held until the end. Any one of them counts as running.
bool TaleonDialogueController::LineRunning() const { return curr >= 0 || _text.has_value() || callback.has_value(); }

// Drops the line without running its completion, unlike FinishLine. The entries of the NVL page
// stay.
void TaleonDialogueController::ClearAll() {
    if (GameObject* portrait = portraitGo.Get()) portrait->SetActive(false);
    curr = -1;
    pageGoesOn_ = false;
    callback.reset();
    _name.reset();
    _text.reset();
    parts.clear();
    if (MouseOverDetect* detect = pointerOverDetect.Get()) detect->PointerOver = false;
}

// ---------------------------------------------------------------- NVL mode

bool TaleonDialogueController::NvlShown() const {
    // The mode can be on without its panel or text widget; lines then go to the dialogue panel.
    const TaleonGUI* gui = TaleonGUI::Instance;
    return nvlOn && gui != nullptr && gui->nvlPanel && gui->nvlText;
}

void TaleonDialogueController::SetNvl(bool on) {
    nvlOn = on;
    if (!on) {
        nvlEntries.clear();
        nvlLines.clear();
    }
    ShowNvlPage();
}

void TaleonDialogueController::ClearNvlPage() {
    nvlEntries.clear();
    nvlLines.clear();
    nvlRunningPages_ = 0;
    ShowNvlPage();
}

// Makes the page again from story positions, so its text is in the language active now and with
// the variables' present values. The lines are finished ones, so none of their pages count as
// running.
void TaleonDialogueController::RestoreNvl(bool on, const std::vector<StoryPosition>& lines) {
    nvlOn = on;
    nvlEntries.clear();
    nvlLines.clear();
    nvlRunningPages_ = 0;
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl != nullptr && NvlShown()) {
        const Languages& languages = Languages::Instance();
        for (const StoryPosition& at : lines) {
            const TaleonAction* ac = ctrl->GetAction(at.sceneIdx, at.actionIdx);
            const auto* line = dynamic_cast<const TA_Dialogue*>(ac);
            const auto* choice = dynamic_cast<const TA_Buttons*>(ac);
            // Skips a position that no longer leads to a dialogue line or to a choice with a
            // caption; a null action fails both casts and is skipped as well.
            if (line == nullptr && (choice == nullptr || choice->caption.empty())) continue;
            nvlPaging_ = true;
            const std::vector<DialoguePart> pages =
                line != nullptr
                    ? GenerateDialogueParts(std::string(TrimWhiteSpace(SubstituteVariables(ShownSpeaker(*line, languages)))),
                                            SubstituteVariables(ShownText(*line, languages)), false)
                    : GenerateDialogueParts("", SubstituteVariables(ShownQuestion(*choice, languages)), false);
            nvlPaging_ = false;
            for (const DialoguePart& page : pages) AddNvlEntry(page);
            // Noted after its entries are added, because AddNvlEntry empties nvlLines when it
            // begins a fresh page; noted earlier, a line that carries over to that page would be
            // lost from the list.
            if (!pages.empty()) nvlLines.push_back(at);
        }
    }
    ShowNvlPage();
}

namespace {

// The NVL page as its text widget shows it: each page under the one before,
// a blank line between, its speaker in bold in front.
std::string NvlPageText(const std::vector<DialoguePart>& entries) {
    // An entry by Ann saying Hi and one without a speaker saying Rain give Ann in bold, three
    // spaces, Hi, an empty line, then Rain.
    std::string text;
    for (const DialoguePart& e : entries) {
        if (!text.empty()) text += "\n\n";
        if (!e.name.empty()) text += "<b>" + e.name + "</b>   ";
        text += e.text;
    }
    return text;
}

}  // namespace

void TaleonDialogueController::AddNvlEntry(const DialoguePart& page) {
    TaleonGUI* gui = TaleonGUI::Instance;
    Text* widget = gui != nullptr ? gui->nvlText.Get() : nullptr;
    if (widget == nullptr) return;
    nvlEntries.push_back(page);
    // The page is measured with the new entry on it. If three entries fit and the fourth does not,
    // the fourth is left alone on a fresh page. A single entry stays even when it is too long for
    // the box, as there is nothing to clear for it.
    if (nvlEntries.size() > 1 && !FitCountOf(*widget)(NvlPageText(nvlEntries)).complete) {
        // A fresh page: the lines ended on the full one go with it.
        nvlEntries.erase(nvlEntries.begin(), nvlEntries.end() - 1);
        nvlLines.clear();
    }
    ShowNvlPage();
}

// Brings the panel and its text in line with the present state, so it is called after each change
// to the mode, the entries or the room.
void TaleonDialogueController::ShowNvlPage() {
    TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return;
    GameObject* panel = gui->nvlPanel.Get();
    Text* widget = gui->nvlText.Get();
    if (panel == nullptr || widget == nullptr) return;
    const bool shown = NvlShown();
    if (panel->activeSelf() != shown) panel->SetActive(shown);
    std::string text = shown ? NvlPageText(nvlEntries) : std::string();
    // Above a choice: the last lines that fit its room.
    if (const std::optional<Vector2> box = widget->LayoutBox(); shown && nvlRoom_ && box) {
        const TextSettings settings = widget->Settings();
        // Drops the oldest entry from the shown text until the rest fits, keeping at least the
        // newest. Four entries may shrink to the last three, two or one. nvlEntries itself is not
        // cut, so the full page returns when the room does. A room taller than the box counts as
        // the box.
        for (size_t first = 1; first < nvlEntries.size() &&
                               !MeasureTextFit(text, settings, box->x, std::min(*nvlRoom_, box->y)).complete;
             ++first)
            text = NvlPageText({nvlEntries.begin() + static_cast<std::ptrdiff_t>(first), nvlEntries.end()});
    }
    if (widget->text != text) widget->text = std::move(text);
}

// Sets the height left for the page above a choice; an empty value gives it the whole box again.
// An unchanged height returns early and spares measuring the page anew.
void TaleonDialogueController::SetNvlRoom(std::optional<float> height) {
    if (nvlRoom_ == height) return;
    nvlRoom_ = height;
    ShowNvlPage();
}

}  // namespace taleon
