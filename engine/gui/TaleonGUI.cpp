/*
 * Runs the GUI root: it registers its direct children as named panels, switches between them with
 * one step of history, and carries out operations that widgets request by name. Awake builds the
 * panel map and installs a dispatcher, so a widget's call goes through Call, which checks the name
 * and argument against the entry point table before running the matching method. Game operations
 * are passed on to the scene, save and host singletons, with null checks before use. Save slots
 * are shown in pages, and a destructive operation can be parked as text in pendingConfirm_ until
 * ConfirmYes sends it back through Call.
 */
#include "engine/gui/TaleonGUI.h"

#include <algorithm>

#include "common/languages/GuiTexts.h"
#include "common/languages/Languages.h"
#include "common/loadsave/LoadSaveController.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "engine/gui/IDialogueTextHandler.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/stage/SpriteHelpers.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/store/PreferenceStore.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/EventSystem.h"

namespace taleon {

// Set in Awake and cleared in OnDestroy, so it is null before the first GUI wakes and after the
// current one goes.
TaleonGUI* TaleonGUI::Instance = nullptr;

namespace {
using Arg = TaleonGUI::EntryPoint::Argument;
// The names a widget may call and the kind of argument each takes. Call looks a name up here first
// and then runs it through its own if-chain, so a new operation needs an entry in both: with only
// the table entry, Call would report success without doing anything.
constexpr TaleonGUI::EntryPoint kEntryPoints[] = {
    {"StartNewGame", Arg::None},
    {"LoadGameFromSlot", Arg::Int},
    {"SaveGameToSlot", Arg::Int},
    {"SaveGameToPageSlot", Arg::Int},
    {"LoadGameFromPageSlot", Arg::Int},
    {"NextSlotPage", Arg::None},
    {"PreviousSlotPage", Arg::None},
    {"DeleteAllSaveData", Arg::None},
    {"QuitGame", Arg::None},
    {"ReturnToMainMenu", Arg::None},
    {"Confirm", Arg::Text},
    {"ConfirmYes", Arg::None},
    {"ConfirmNo", Arg::None},
    {"SetLanguage", Arg::Text},
    {"ShowPanel", Arg::Text},
    {"ShowPanelAdditive", Arg::Text},
    {"HidePanel", Arg::Text},
    {"HideActivePanel", Arg::None},
    {"HideActiveAndShowPreviousPanel", Arg::None},
    {"HideAllPanels", Arg::None},
    {"IncreaseResolution", Arg::None},
    {"DecreaseResolution", Arg::None},
    {"IncreaseQuality", Arg::None},
    {"DecreaseQuality", Arg::None},
    {"ApplySettings", Arg::None},
    {"OnResponseButton", Arg::Int},
    {"ScrollChoices", Arg::Int},
    {"ToggleDialogueAuto", Arg::Toggle},
};
// The preference store key of the chosen language.
constexpr const char* kLanguageKey = "Language";
}  // namespace

std::span<const TaleonGUI::EntryPoint> TaleonGUI::EntryPoints() { return kEntryPoints; }

// Exact, case-sensitive match. The pointer returned leads into the constant table, so it stays
// valid for the life of the program; null means there is no such operation.
const TaleonGUI::EntryPoint* TaleonGUI::FindEntryPoint(std::string_view name) {
    for (const auto& e : kEntryPoints)
        if (e.name == name) return &e;
    return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void TaleonGUI::Awake() {
    Instance = this;
    gameObject().DontDestroyOnLoad();

    // Panels: the direct children, the first one being the start panel.
    GameObject* startPanel = nullptr;
    for (GameObject* child : gameObject().children()) {
        if (startPanel == nullptr) startPanel = child;
        // On a duplicate name the first child keeps the entry. The later one stays out of the map,
        // so neither the hiding below nor ShowPanel and HidePanel reach it.
        if (panels.Contains(child->name)) {
            Log::Error("The panel named [" + child->name +
                       "] was already added. You should not use duplicate names for the UI panels.");
            continue;
        }
        panels.Insert(child->name, Handle<GameObject>(child));
    }
    if (!panels.empty()) {
        // Everything registered is switched off first, whatever state it was authored in, and then
        // the start panel alone is switched on and becomes the active one.
        panels.ForEach([](const std::string&, Handle<GameObject>& p) {
            if (GameObject* o = p.Get()) o->SetActive(false);
        });
        activePanel = startPanel;
        previousPanel = {};
        if (startPanel != nullptr) startPanel->SetActive(true);
    }

    // Widgets call the entry points by name.
    const Handle<TaleonGUI> self(this);
    // The dispatcher captures a handle instead of the raw pointer and resolves it on each call, so
    // a widget call that arrives when the GUI no longer resolves is dropped.
    EventSystem::Of(world()).SetCallDispatcher([self](const UiCall& call, Component& sender) {
        if (TaleonGUI* gui = self.Get()) gui->Call(call.call, call.arg, &sender);
    });

    if (Text* text = conversationText.Get())
        dialogueTextHandler = text->gameObject().GetComponent<IDialogueTextHandler>();
    // Searches each panel's whole subtree, depth first with an explicit stack, for a log updater.
    // The first hit fills logPanel, which ends this walk and keeps the walks of the remaining
    // panels from starting. What is kept is the top-level panel, not the nested object that holds
    // the updater.
    panels.ForEach([this](const std::string&, Handle<GameObject>& p) {
        std::vector<GameObject*> stack;
        if (GameObject* panel = p.Get()) stack.push_back(panel);
        while (!stack.empty() && !logPanel) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (auto* log = o->GetComponent<LogTextUpdater>()) {
                logPanel = p;
                logUpdater = log;
            }
            for (GameObject* child : o->children()) stack.push_back(child);
        }
    });
    dialogueController = &gameObject().AddComponent<TaleonDialogueController>();
    RestoreLanguage();
}

// Applies the language SetLanguage stored, but only if it is still among the defined ones;
// otherwise the active language and chosenLanguage stay as they are. The slot captions need no
// refresh here, because the first Update fills them after this has run.
void TaleonGUI::RestoreLanguage() {
    const PreferenceStore& store = PreferenceStore::Current();
    if (!store.HasKey(kLanguageKey)) return;
    const std::string lang = store.GetString(kLanguageKey);
    Languages& languages = Languages::Instance();
    const std::vector<std::string>& offered = languages.DefinedLanguages();
    if (std::find(offered.begin(), offered.end(), lang) == offered.end()) return;
    chosenLanguage = lang;
    languages.SetActiveLanguage(lang);
}

void TaleonGUI::Update() {
    // The first frame's fill waits for the per-frame phase, after every
    // first-frame call: the host applies the stored settings on its first
    // frame and is made after the GUI, so filling earlier would show (and a
    // first apply would store) the screen as it was before them.
    if (!filled_) {
        // Set before the fill so that it runs once in the life of this GUI.
        filled_ = true;
        FillSettingsWidgets();
        ShowSlotPage(slotPage);
        // Without a background sprite only the margin from the design's aspect ratio counts; the
        // image margin is 0.
        ReziseUI(nullptr);
    }
    // A release over the GUI must not reach the stage or a click wait.
    if (world().IsPointerOverUI()) TaleonInputManager::MouseHandled = true;
    TickButtonsTimeout();
}

void TaleonGUI::OnDestroy() {
    // The comparison matters when another GUI has already taken over Instance: destroying the
    // older one must not clear the newer one's pointer.
    if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------- panels

GameObject* TaleonGUI::FindPanel(const std::string& name) const {
    // Null both for a name that was never registered and for a panel whose object is gone, so
    // callers need a single check.
    const Handle<GameObject>* p = panels.Find(name);
    return p != nullptr ? p->Get() : nullptr;
}

// Sets visibility from each panel's AutoPanelVisibility. Panels without that component, or with
// RememberState, keep their current state. Active and previous are forgotten all the same, so a
// panel left visible here is no longer the one a later ShowPanel hides.
void TaleonGUI::ResetPanels(bool gameScenesActive) {
    activePanel = {};
    previousPanel = {};
    panels.ForEach([&](const std::string&, Handle<GameObject>& p) {
        GameObject* panel = p.Get();
        if (panel == nullptr) return;
        const auto* auto_ = panel->GetComponent<AutoPanelVisibility>();
        if (auto_ == nullptr) return;
        switch (auto_->option) {
            case AutoPanelVisibility::Option::AlwaysVisible: panel->SetActive(true); break;
            case AutoPanelVisibility::Option::VisibleDuringGameScenes: panel->SetActive(gameScenesActive); break;
            case AutoPanelVisibility::Option::VisibleDuringNotGameScenes: panel->SetActive(!gameScenesActive); break;
            case AutoPanelVisibility::Option::RememberState: break;
        }
    });
}

void TaleonGUI::HideAllPanels() {
    activePanel = {};
    previousPanel = {};
    panels.ForEach([](const std::string&, Handle<GameObject>& p) {
        if (GameObject* o = p.Get()) o->SetActive(false);
    });
}

// Replaces the active panel and remembers it as the previous one: with A active, showing B leaves
// B active and A previous. An unknown name is logged and changes nothing, since the lookup comes
// before any hiding.
void TaleonGUI::ShowPanel(const std::string& panelName) {
    if (panelName.empty()) return;
    GameObject* panel = FindPanel(panelName);
    if (panel == nullptr) {
        Log::Error("ShowPanel failed. The panel [" + panelName + "] could not be found in the list of panels.");
        return;
    }
    const Handle<GameObject> former = activePanel;
    // Hiding comes before showing, so that asking for the panel that is already active still
    // leaves it visible.
    if (GameObject* active = former.Get()) active->SetActive(false);
    panel->SetActive(true);
    previousPanel = former;
    activePanel = panel;
}

// Shows a panel on top of the others without recording it as active or previous. HideActivePanel
// and the next ShowPanel therefore leave it open; it is closed by name or by HideAllPanels.
void TaleonGUI::ShowPanelAdditive(const std::string& panelName) {
    GameObject* panel = FindPanel(panelName);
    if (panel == nullptr) {
        Log::Error("ShowPanelAdditive failed. The panel [" + panelName +
                   "] could not be found in the list of panels.");
        return;
    }
    panel->SetActive(true);
}

void TaleonGUI::HidePanel(const std::string& panelName) {
    if (panelName.empty()) return;
    GameObject* panel = FindPanel(panelName);
    if (panel == nullptr) {
        Log::Error("HidePanel failed. The panel [" + panelName + "] could not be found in the list of panels.");
        return;
    }
    // Only hiding the active panel touches the history: it becomes the previous one, so
    // HideActiveAndShowPreviousPanel can bring it back. Hiding a panel that was shown additively
    // leaves both entries alone.
    if (activePanel == Handle<GameObject>(panel)) {
        previousPanel = panel;
        activePanel = {};
    }
    panel->SetActive(false);
}

// Drops the history as well, so there is nothing to go back to afterwards.
void TaleonGUI::HideActivePanel() {
    if (GameObject* active = activePanel.Get()) active->SetActive(false);
    activePanel = {};
    previousPanel = {};
}

// Goes back one step only. After A then B, the first call hides B and shows A with no previous
// panel left; a second call hides A and shows nothing.
void TaleonGUI::HideActiveAndShowPreviousPanel() {
    if (GameObject* active = activePanel.Get()) {
        active->SetActive(false);
        activePanel = {};
    }
    if (GameObject* previous = previousPanel.Get()) {
        previous->SetActive(true);
        activePanel = previous;
    }
    previousPanel = {};
}

// ---------------------------------------------------------------- game entry points

void TaleonGUI::StartNewGame() {
    if (auto* host = TaleonGameGlobal::Instance) host->StopMusic(zelEasing());
    if (auto* ctrl = TaleonSceneController::Instance) ctrl->StartNewGame();
}

void TaleonGUI::LoadGameFromSlot(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    // An empty slot is ignored silently, before the music or the panels are touched.
    if (saves == nullptr || !saves->SlotHasData(slot)) return;
    // A slot this story cannot resume is refused before anything of the
    // running game is hidden or stopped.
    if (auto* ctrl = TaleonSceneController::Instance; ctrl != nullptr && !ctrl->CheckSlotBeforeLoad(slot, false)) return;
    HideActivePanel();
    if (auto* host = TaleonGameGlobal::Instance) host->StopMusic(zelEasing());
    saves->LoadFromSlot(slot);
}

void TaleonGUI::SaveGameToSlot(int32_t slot) {
    if (LoadSaveController* saves = LoadSaveController::Instance()) saves->SaveToSlot(slot);
}

// Turns a row number on the page shown, counted from 1, into the real slot. With 6 slots per page
// and slotPage 2 (the third page), row 3 is 2 * 6 + 3 = slot 15. Without paging the number is the
// slot itself.
int32_t TaleonGUI::PageSlot(int32_t n) const { return slotsPerPage > 0 ? slotPage * slotsPerPage + n : n; }

void TaleonGUI::ShowSlotPage(int32_t page) {
    if (slotsPerPage <= 0) return;
    // Clamping lets the next and previous operations pass slotPage + 1 or - 1 unchecked: at either
    // end the page simply stays the same.
    slotPage = std::clamp(page, 0, kSlotPages - 1);
    const std::optional<std::string>& active = Languages::Instance().ActiveLanguage();
    auto translated = [&](const std::string& english) {
        return (active ? BuiltInGuiText(*active, english) : std::nullopt).value_or(english);
    };
    // Walks everything below the GUI object and not just the registered panels, so page labels and
    // slot rows are found at any depth.
    std::vector<GameObject*> stack{&gameObject()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (GameObject* child : o->children()) stack.push_back(child);
        if (o->name == "Page" && o->parent() != nullptr && o->parent()->name == "Pages")
            if (auto* label = o->GetComponent<Text>()) label->text = translated("Page " + std::to_string(slotPage + 1));
        auto* reader = o->GetComponent<LoadSave_DateTimeReader>();
        // Readers with a slot below 1 are not rows of the page and keep their value.
        if (reader == nullptr || reader->slot < 1) continue;
        // Recovers the row from whatever slot the reader shows now, then moves it to the new page,
        // so no authored row number has to be kept. With 6 per page, slot 15 gives (15 - 1) % 6 =
        // 2, which on page index 1 becomes 6 + 2 + 1 = 9. This relies on slotsPerPage staying the
        // same between calls.
        reader->slot = slotPage * slotsPerPage + (reader->slot - 1) % slotsPerPage + 1;
        reader->UpdateText();
        if (GameObject* row = o->parent())
            if (GameObject* caption = row->FindChild("Text"))
                if (auto* text = caption->GetComponent<Text>())
                    text->text = translated("Slot " + std::to_string(reader->slot));
    }
}

void TaleonGUI::DeleteAllSaveData() {
    if (LoadSaveController* saves = LoadSaveController::Instance()) saves->DeleteAll();
}

void TaleonGUI::QuitGame() { world().RequestQuit(); }

void TaleonGUI::ReturnToMainMenu() {
    if (auto* ctrl = TaleonSceneController::Instance) ctrl->ReturnToMainMenu();
}

namespace {
// The question Confirm asks before each operation it takes, in English (the
// built-in GUI texts: a translation stands in for it through Languages_UIText
// or the built-in table).
const char* ConfirmQuestion(std::string_view operation) {
    // Matches the bare operation name, without its argument. Null means Confirm does not take the
    // operation; SaveGameToPageSlot is absent because Confirm rewrites it to SaveGameToSlot first.
    if (operation == "QuitGame") return "Quit the game?";
    if (operation == "ReturnToMainMenu") return "Return to the main menu? What was not saved is lost.";
    if (operation == "SaveGameToSlot") return "Overwrite this save?";
    return nullptr;
}
}  // namespace

void TaleonGUI::Confirm(const std::string& asked) {
    // A slot of the page shown is asked about as the slot it is.
    std::string operation = asked;
    // The slot is fixed when the question is asked, so turning the page before answering does not
    // change what gets overwritten. On slotPage 2 with 6 per page, "SaveGameToPageSlot 3" becomes
    // "SaveGameToSlot 15". A number that does not parse leaves the text as it is, and it is then
    // refused below for having no question.
    if (operation.rfind("SaveGameToPageSlot ", 0) == 0)
        if (const auto n = numfmt::ParseInt32(operation.substr(operation.find(' ') + 1)))
            operation = "SaveGameToSlot " + std::to_string(PageSlot(*n));
    const size_t space = operation.find(' ');
    const std::string name = operation.substr(0, space);
    const std::optional<std::string> arg =
        space == std::string::npos ? std::nullopt : std::optional<std::string>(operation.substr(space + 1));
    const char* question = ConfirmQuestion(name);
    if (question == nullptr) {
        Log::Error("Confirm asks before QuitGame, ReturnToMainMenu or SaveGameToSlot N, not before \"" + operation +
                   "\".");
        return;
    }
    std::optional<int32_t> slot;
    if (name == "SaveGameToSlot") {
        // The argument is checked before asking, so a malformed request is logged now instead of
        // after the player has said yes.
        slot = arg ? numfmt::ParseInt32(*arg) : std::nullopt;
        if (!slot) {
            Log::Error("Confirm: SaveGameToSlot takes a slot number, as in \"SaveGameToSlot 2\".");
            return;
        }
    } else if (arg) {
        Log::Error("Confirm: " + name + " takes no argument.");
        return;
    }
    LoadSaveController* saves = LoadSaveController::Instance();
    // Saving to an empty slot overwrites nothing, so it runs without a question. The same direct
    // path serves a GUI that has no confirm panel.
    const bool nothingToLose = slot && (saves == nullptr || !saves->SlotHasData(*slot));
    GameObject* panel = confirmPanel.Get();
    if (panel == nullptr || nothingToLose) {
        Call(name, arg);
        return;
    }
    // Holds one operation only: asking again before an answer replaces the earlier one. It is kept
    // as text, name and argument together, for ConfirmYes to split.
    pendingConfirm_ = operation;
    if (Text* t = confirmText.Get()) {
        const std::optional<std::string>& active = Languages::Instance().ActiveLanguage();
        const std::optional<std::string> translated = active ? BuiltInGuiText(*active, question) : std::nullopt;
        t->text = translated.value_or(question);
    }
    panel->SetActive(true);
}

void TaleonGUI::ConfirmYes() {
    // The operation is taken out and the member cleared before Call runs, so a second yes finds
    // nothing to do and a new Confirm can store its own. The explicit clear is needed because a
    // moved-from string has no guaranteed content.
    const std::string operation = std::move(pendingConfirm_);
    pendingConfirm_.clear();
    if (GameObject* panel = confirmPanel.Get()) panel->SetActive(false);
    if (operation.empty()) return;
    const size_t space = operation.find(' ');
    Call(operation.substr(0, space),
         space == std::string::npos ? std::nullopt : std::optional<std::string>(operation.substr(space + 1)));
}

void TaleonGUI::ConfirmNo() {
    pendingConfirm_.clear();
    if (GameObject* panel = confirmPanel.Get()) panel->SetActive(false);
}

void TaleonGUI::SetLanguage(const std::string& lang) {
    chosenLanguage = lang;
    // Stored under the same key that RestoreLanguage reads at the next start.
    PreferenceStore::Current().SetString(kLanguageKey, lang);
    Languages::Instance().SetActiveLanguage(lang);
    ShowSlotPage(slotPage);  // its captions in the new language
}

// Computes two left margins in screen pixels, hands them to the panels that have a
// WidthAdaptController and returns them: the first from where the background image starts, the
// second from the design's aspect ratio. Without a background, or without an asset, the matching
// margin is 0.
std::pair<float, float> TaleonGUI::ReziseUI(const SpriteRenderer* back) {
    const ScreenInfo& screen = world().screen();
    float imgOffs = 0;
    if (back != nullptr) {
        // The screen x of the background image's left edge.
        const Rect bounds = back->WorldBounds();
        const float leftWorld = back->gameObject().WorldPosition().x - bounds.width * 0.5f;
        Camera& cam = Camera::Main(world());
        const float halfW = cam.orthographicSize * cam.aspect();
        const float camX = cam.gameObject().WorldPosition().x;
        // Maps the edge from world units to pixels, with the camera's centre at mid-screen. For a
        // half width of 8, an edge 6 units left of the camera and a screen 1600 wide: -6 / 16 *
        // 1600 + 800 = 200. The check avoids dividing by zero.
        if (halfW > 0)
            imgOffs = (leftWorld - camX) / (2 * halfW) * static_cast<float>(screen.width) +
                      static_cast<float>(screen.width) * 0.5f;
    }
    float designOffs = 0;
    if (const auto* host = TaleonGameGlobal::Instance; host != nullptr && host->asset() != nullptr) {
        const TaleonDataAsset& a = *host->asset();
        if (a.designHeight > 0) {
            // Half of the width left over when the design is scaled to the screen height. A
            // 1920x1080 design on a 2560x1080 screen leaves (2560 - 1920) / 2 = 320; a screen
            // narrower than the design would give a negative value, which is held at 0.
            const double aspect = static_cast<double>(a.designWidth) / static_cast<double>(a.designHeight);
            designOffs = static_cast<float>(
                std::max(0.0, (static_cast<double>(screen.width) - aspect * screen.height) * 0.5));
        }
    }
    // An image that reaches past the left edge of the screen gives a negative offset, which means
    // no margin.
    imgOffs = std::max(imgOffs, 0.0f);
    panels.ForEach([&](const std::string&, Handle<GameObject>& p) {
        if (GameObject* panel = p.Get())
            if (auto* adapt = panel->GetComponent<WidthAdaptController>()) adapt->UpdateWidth(imgOffs, designOffs);
    });
    return {imgOffs, designOffs};
}

// ---------------------------------------------------------------- calls by name

bool TaleonGUI::Call(std::string_view name, const std::optional<std::string>& arg, Component* sender) {
    // False means the call was refused: unknown name, unusable number, or no toggle behind
    // ToggleDialogueAuto. True only says that the operation was started; loading an empty slot,
    // for example, still returns true.
    const EntryPoint* entry = FindEntryPoint(name);
    if (entry == nullptr) {
        Log::Error("The GUI has no operation named " + std::string(name) + ".");
        return false;
    }
    int32_t number = 0;
    // Only integer arguments are checked here. A missing text argument becomes an empty string,
    // and an argument given to an operation that takes none is ignored.
    if (entry->argument == Arg::Int) {
        const auto parsed = arg ? numfmt::ParseInt32(*arg) : std::nullopt;
        if (!parsed) {
            Log::Error(std::string(name) + " takes a slot number, but was given " +
                       (arg ? "\"" + *arg + "\"" : std::string("nothing")) + ".");
            return false;
        }
        number = *parsed;
    }
    const std::string text = arg.value_or("");
    // The page variants resolve their slot through PageSlot at this moment, so they act on the
    // page shown when the call arrives.
    if (name == "StartNewGame") StartNewGame();
    else if (name == "LoadGameFromSlot") LoadGameFromSlot(number);
    else if (name == "SaveGameToSlot") SaveGameToSlot(number);
    else if (name == "SaveGameToPageSlot") SaveGameToSlot(PageSlot(number));
    else if (name == "LoadGameFromPageSlot") LoadGameFromSlot(PageSlot(number));
    else if (name == "NextSlotPage") ShowSlotPage(slotPage + 1);
    else if (name == "PreviousSlotPage") ShowSlotPage(slotPage - 1);
    else if (name == "DeleteAllSaveData") DeleteAllSaveData();
    else if (name == "QuitGame") QuitGame();
    else if (name == "ReturnToMainMenu") ReturnToMainMenu();
    else if (name == "Confirm") Confirm(text);
    else if (name == "ConfirmYes") ConfirmYes();
    else if (name == "ConfirmNo") ConfirmNo();
    else if (name == "SetLanguage") SetLanguage(text);
    else if (name == "ShowPanel") ShowPanel(text);
    else if (name == "ShowPanelAdditive") ShowPanelAdditive(text);
    else if (name == "HidePanel") HidePanel(text);
    else if (name == "HideActivePanel") HideActivePanel();
    else if (name == "HideActiveAndShowPreviousPanel") HideActiveAndShowPreviousPanel();
    else if (name == "HideAllPanels") HideAllPanels();
    else if (name == "IncreaseResolution") IncreaseResolution();
    else if (name == "DecreaseResolution") DecreaseResolution();
    else if (name == "IncreaseQuality") IncreaseQuality();
    else if (name == "DecreaseQuality") DecreaseQuality();
    else if (name == "ApplySettings") ApplySettings();
    else if (name == "OnResponseButton") OnResponseButton(number);
    else if (name == "ScrollChoices") ScrollChoices(number);
    else if (name == "ToggleDialogueAuto") {
        // It follows the toggle that calls it; without one there is no state
        // to follow (a button's onClick, or a call by name).
        const auto* toggle = dynamic_cast<const Toggle*>(sender);
        // The cast gives null both for a missing sender and for a sender of another type, so one
        // check covers the two cases.
        if (toggle == nullptr) {
            Log::Error("ToggleDialogueAuto follows the toggle that calls it: put it on a Toggle's onValueChanged.");
            return false;
        }
        ToggleDialogueAuto(toggle);
    }
    return true;
}

}  // namespace taleon
