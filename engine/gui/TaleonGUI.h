#pragma once
// The GUI root: the one persistent component on the GUI canvas object. Its
// direct children are the UI panels (main menu, save and load screens,
// settings, in-game overlays), one of which is the active screen and one
// the screen to go back to. It holds the author's references to the
// settings, dialogue and choice widgets, and offers the entry points that
// the author binds to the GUI's buttons (see EntryPoints()).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/story/StoryTypes.h"
#include "platform/core/Delegate.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

class IDialogueTextHandler;
class LogTextUpdater;
class TaleonDialogueController;

// Put on a panel: what a panel reset (the start and the end of play) does
// to the panel's visibility. A panel without it keeps its visibility.
class AutoPanelVisibility final : public CloneableComponent<AutoPanelVisibility> {
public:
    enum class Option : int32_t {
        AlwaysVisible = 0,
        VisibleDuringGameScenes = 1,
        VisibleDuringNotGameScenes = 2,
        RememberState = 3,
    };
    Option option = Option::VisibleDuringGameScenes;
    std::string_view KindName() const override { return "AutoPanelVisibility"; }
};

class TaleonGUI final : public Component {
public:
    // One operation that widgets (and run scripts) may call by name.
    struct EntryPoint {
        enum class Argument { None, Int, Text, Toggle };
        std::string_view name;
        Argument argument;  // Toggle: the toggle widget that calls it
    };
    // Every entry point, in a fixed order.
    static std::span<const EntryPoint> EntryPoints();
    static const EntryPoint* FindEntryPoint(std::string_view name);

    static TaleonGUI* Instance;

    // Author's references.
    Handle<Text> resolutionLabel;  // optional
    Handle<Text> qualityLabel;     // optional
    Handle<Toggle> fullscreenToggle;
    Handle<Slider> mainVolumeSlider;
    Handle<Slider> sfxVolumeSlider;
    Handle<Slider> musicVolumeSlider;
    Handle<Slider> textSpeedSlider;      // optional: characters a second
    Handle<Slider> autoForwardSlider;    // optional: seconds a page in auto mode
    Handle<Toggle> skipAllToggle;        // optional: on, skipping passes unseen lines too
    // Save slots in pages: with slotsPerPage above 0 the save and load
    // screens' buttons stand for slots page * slotsPerPage + 1 on (the
    // PageSlot entry points), and their date labels and "Slot N" captions
    // follow the page; a text named "Page" in an object named "Pages" shows
    // "Page N".
    int32_t slotsPerPage = 0;
    int32_t slotPage = 0;  // 0-based
    // Optional: the panel that asks before an operation that loses or
    // overwrites something (Confirm), with the text that asks.
    Handle<GameObject> confirmPanel;
    Handle<Text> confirmText;
    Handle<GameObject> dialoguePanel;
    Handle<Text> conversationName;  // optional
    Handle<Text> conversationText;
    // Optional: the full-screen panel of NVL mode (TA_Nvl) and the text
    // that shows its page, the lines one under the other. Without them,
    // lines in NVL mode show in the dialogue panel as always.
    Handle<GameObject> nvlPanel;
    Handle<Text> nvlText;
    Handle<GameObject> responseButtonsPanel;
    std::vector<Handle<Button>> responseButtons = std::vector<Handle<Button>>(5);
    // Optional: shows the whole seconds left of a timed choice while it
    // waits; its object is hidden otherwise.
    Handle<Text> choiceCountdown;
    // On: a choice of more buttons than responseButtons holds gets more,
    // each a copy of the last one (named "Button" and its number, its click
    // calling OnResponseButton with that number), and the list shows as
    // many at a time as the GUI has places for (the places of the buttons
    // as authored), scrolled by ScrollChoices. Off: the buttons past the
    // last place are not shown, and a warning says which.
    bool moreResponseButtons = false;
    // Optional: shown while a scrolled choice has buttons above (up) or
    // below (down) the ones on screen; typically buttons that call
    // ScrollChoices -1 and 1.
    Handle<GameObject> choicesUpMark;
    Handle<GameObject> choicesDownMark;

    // Made at creation: the dialogue controller on this object, and the page
    // sink found on the conversation text's object (the typewriter), if any.
    Handle<TaleonDialogueController> dialogueController;
    IDialogueTextHandler* dialogueTextHandler = nullptr;

    // The choice on screen (see ShowButtons).
    std::optional<Callback> buttonsCallback;        // called when a choice makes no jump
    std::optional<std::vector<TaleonButtonDef>> buttonsDefs;  // none when no choice is open
    float buttonsTimer = 0;    // seconds before the default button is chosen; 0: no timeout
    int32_t defaultButton = -1;  // 0-based; -1 for none
    int32_t choiceScroll = 0;    // 0-based: the first button shown of a choice that scrolls

    // Panel state: always registered panels or none.
    Handle<GameObject> activePanel;
    Handle<GameObject> previousPanel;
    OrderedMap<std::string, Handle<GameObject>> panels;  // never changes after creation

    // Settings screen state: indices into the display's resolutions and
    // quality levels.
    int32_t currRes = 0;
    int32_t currQlt = 0;

    // The language last chosen with SetLanguage (none: the game's default),
    // in this run or, when the game still offers it, in an earlier one.
    std::optional<std::string> chosenLanguage;

    // Panels.
    // Active and previous become none; each registered panel with an
    // AutoPanelVisibility gets the visibility its option gives for play
    // (`gameScenesActive`) or the menu.
    void ResetPanels(bool gameScenesActive);
    // Active and previous become none; every registered panel is hidden.
    void HideAllPanels();
    // Hides the active panel, shows `panelName`, which becomes the active
    // one, the former active becoming the previous. An empty name does
    // nothing; an unknown one logs an error and changes nothing.
    void ShowPanel(const std::string& panelName);
    // Shows the panel; active and previous stay. Unknown (or empty): error.
    void ShowPanelAdditive(const std::string& panelName);
    // Hides the panel; when it was the active one it becomes the previous
    // and there is no active panel. Empty: nothing; unknown: error.
    void HidePanel(const std::string& panelName);
    // Hides the active panel; active and previous become none.
    void HideActivePanel();
    // Hides the active panel and shows the previous one, which becomes the
    // active one; previous becomes none.
    void HideActiveAndShowPreviousPanel();
    // Whether a screen is open over the game: an active panel is shown (the
    // log, the settings, a save screen; the panels a reset shows for play
    // are not active ones). The dialogue, its auto mode, skipping and a
    // choice's countdown wait while one is.
    bool ScreenOpen() const {
        const GameObject* active = activePanel.Get();
        return (active != nullptr && active->activeInHierarchy()) || LogShown();
    }
    // Whether the panel that holds the dialogue log (a LogTextUpdater) is
    // shown, however it was opened.
    bool LogShown() const {
        const GameObject* log = logPanel.Get();
        return log != nullptr && log->activeInHierarchy();
    }
    // The registered panel that holds the dialogue log, if any, and the log
    // (creation).
    Handle<GameObject> logPanel;
    Handle<LogTextUpdater> logUpdater;

    // Game entry points.
    // Stops the music (one-second fade) and starts a new game.
    void StartNewGame();
    // A slot that holds a save: hides the active panel, stops the music
    // and loads it. A slot without data: nothing.
    void LoadGameFromSlot(int32_t slot);
    void SaveGameToSlot(int32_t slot);
    // Slot `n` (from 1) of the page shown (see slotsPerPage).
    int32_t PageSlot(int32_t n) const;
    // Shows slot page `page` (0-based; none below 0, at most kSlotPages):
    // every date label under the GUI takes its place's slot on that page,
    // with the caption "Slot N" beside it.
    void ShowSlotPage(int32_t page);
    static constexpr int32_t kSlotPages = 50;
    // Erases every save and the stored settings (the whole store).
    void DeleteAllSaveData();
    void QuitGame();
    // Ends the game in progress without saving it: the running action stops,
    // the stage is cleared and the menu comes back with its music, as at the
    // end of the story. Nothing when no game is in progress.
    void ReturnToMainMenu();
    // Asks before running `operation` ("Name" or "Name argument", an entry
    // point of its own: QuitGame, ReturnToMainMenu, SaveGameToSlot N, or
    // SaveGameToPageSlot N, asked as the slot it stands for now): the
    // confirm panel shows over the screen with the question for it, and
    // ConfirmYes runs it, ConfirmNo drops it. Without a confirm panel it runs
    // at once; so does a save to a slot that holds nothing (nothing is
    // overwritten). Any other operation, or an argument that does not fit,
    // is refused with an error and nothing is asked.
    void Confirm(const std::string& operation);
    void ConfirmYes();
    void ConfirmNo();
    // The operation waiting on the confirm panel; empty when none is.
    const std::string& pendingConfirm() const { return pendingConfirm_; }
    // Makes `lang` the active language and stores the choice ("Language"
    // in the preference store), which the GUI's creation in the next run
    // takes up again.
    void SetLanguage(const std::string& lang);

    // Keeps panels with a width adapter (WidthAdaptController) clear of the
    // side bars of a screen wider than the design: each registered panel
    // that has one is narrowed. `back` is the background renderer whose left
    // edge bounds them, optional. Returns the two offsets in screen pixels:
    // left of the background image (never below 0) and left of the design
    // area (never below 0).
    std::pair<float, float> ReziseUI(const SpriteRenderer* back);

    // Settings screen.
    void IncreaseResolution();
    void DecreaseResolution();
    void IncreaseQuality();
    void DecreaseQuality();
    // Takes the widgets' values into the settings, stores and applies them.
    // The screen size is the entry the player stepped to since the last
    // apply; without a step it is the size the screen has now, so that an
    // apply of the volumes alone leaves a window as it is (the player may
    // have resized it, and the screen's size need not be in the list).
    void ApplySettings();
    // Fills the settings widgets from the current settings (first frame).
    void FillSettingsWidgets();

    // Choices.
    // Shows one response button per definition, in order, labelled with its
    // localised, substituted text (the button's "Text" child), and waits.
    // The line just before it stays in the dialogue panel (the question)
    // while the choice waits.
    // `defaultButtonIdx` (0-based, -1 for none) is chosen by itself after
    // `buttonsTimeout` seconds, and is marked: a child named "Default" of
    // each response button shows on the default one only. The countdown
    // (choiceCountdown) shows the seconds left; an index beyond the definitions logs a
    // warning and runs no timeout.
    void ShowButtons(const std::vector<TaleonButtonDef>& defs, int32_t defaultButtonIdx, float buttonsTimeout,
                     Callback callback);
    // The choice of button `id` (from 1): hides the panel, performs the
    // button's variable operations in order, then makes its first jump or,
    // without one, calls the choice's callback. Cancels the timeout in any
    // case; an id that is not shown (or a second press) logs an error.
    void OnResponseButton(int32_t id);
    // Hides the response-button panel and forgets the choice on it: its
    // definitions, its callback and its timeout. The scene runner calls it
    // when it clears the stage, as the action that showed the choice is
    // gone then (a load, a new game, another scene): a later press, or the
    // timeout, would otherwise perform that choice inside the new story.
    void HideButtons();
    // Moves the choice on screen by `step` buttons (negative: up), within
    // its buttons; nothing when it fits its places (see moreResponseButtons).
    void ScrollChoices(int32_t step);
    // Whether the choice on screen has more buttons than places, so that it
    // scrolls.
    bool ChoiceScrolls() const {
        return buttonsDefs.has_value() && !choiceSlots_.empty() && buttonsDefs->size() > choiceSlots_.size();
    }
    // How many buttons of the choice on screen the GUI shows at a time.
    size_t ChoicePlaces() const { return choiceSlots_.empty() ? responseButtons.size() : choiceSlots_.size(); }
    // Scrolls a choice that scrolls so that button `index` (0-based) is on
    // screen, as few steps as that takes.
    void ScrollChoiceTo(size_t index);
    // Sets the dialogue controller's auto mode to the toggle's state.
    void ToggleDialogueAuto(const Toggle* toggle);
    // Closes the dialogue panel kept open for a choice's question, unless a
    // line is open in it now.
    void HideQuestion();
    // Sets the dialogue's auto mode as a restored game had it, and every
    // toggle that calls ToggleDialogueAuto shows it (without calling).
    void SetDialogueAuto(bool on);

    // Runs entry point `name` as a widget would: `arg` is its argument as
    // text, `sender` the widget that calls (a toggle for Toggle entry
    // points). Logs an error and returns false for an unknown entry point,
    // an argument that does not fit it, or a Toggle entry point called by
    // anything but a toggle.
    bool Call(std::string_view name, const std::optional<std::string>& arg, Component* sender = nullptr);

    std::string_view KindName() const override { return "TaleonGUI"; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    GameObject* FindPanel(const std::string& name) const;
    // The language stored by SetLanguage in an earlier run becomes the
    // active one, if it is one of the game's translations (the default is
    // where every run starts; a language the game no longer offers is
    // passed over).
    void RestoreLanguage();
    void ShowResolutionLabel(int32_t width, int32_t height);
    // The choice timeout's share of the GUI's frame (after the pointer check).
    void TickButtonsTimeout();
    // Shows the countdown and the default button's mark as the choice on
    // screen has them (none once it is gone).
    void ShowChoiceTimeout();
    // Makes the buttons a choice of `count` needs (moreResponseButtons),
    // keeping the places of the authored ones; false when it cannot.
    bool MakeResponseButtons(size_t count);
    // Shows the buttons of the choice on screen from choiceScroll on, at the
    // places, and the marks.
    void LayOutChoice();
    // In NVL mode a choice stands below the page: the response-button
    // panel moves down until its lowest button is near the bottom, and the
    // NVL page shows the last of its lines that fit above the buttons.
    // Out of NVL mode, or with no choice, the panel is back where it was.
    void LayOutNvlChoice();
    float nvlChoiceShift_ = 0;  // canvas units the panel is moved down by
    // The places (anchored positions) of the buttons as authored; empty
    // until a choice needs more buttons than there are.
    std::vector<Vector2> choiceSlots_;
    size_t setUpButtons_ = 0;  // the buttons of the choice on screen that show it
    bool filled_ = false;  // the settings widgets were filled (first frame)
    bool resolutionStepped_ = false;  // a resolution step since the last apply
    std::string pendingConfirm_;      // see Confirm
};

}  // namespace taleon
