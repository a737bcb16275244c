// The GUI's choice buttons: showing a choice, its timeout and the choice.
#include <algorithm>
#include <cmath>

#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace taleon {

// Setup runs in a fixed order: record the choice, grow the button list if allowed, hide the old
// buttons, fill the new ones, then lay out. The layout calls at the end read the state written
// here, so they must stay last.
void TaleonGUI::ShowButtons(const std::vector<TaleonButtonDef>& defs, int32_t defaultButtonIdx, float buttonsTimeout,
                            Callback callback) {
    buttonsCallback = std::move(callback);
    buttonsDefs = defs;
    float timeout = 0;
    // The cast keeps the comparison signed. An index of -1 therefore takes this branch as "no
    // default", with a timeout of 0, where an unsigned comparison would send it to the warning.
    if (defaultButtonIdx < static_cast<int32_t>(defs.size())) {
        defaultButton = defaultButtonIdx;
        timeout = defaultButtonIdx >= 0 ? buttonsTimeout : 0;
    } else {
        Log::Warning(
            "A timeout was chosen for the buttons but the selected button is not in the set of defined buttons. "
            "Please check that one of the buttons are marked as the one to use when the timeout is reached.");
        defaultButton = -1;
    }
    buttonsTimer = timeout;
    choiceScroll = 0;
    // MakeResponseButtons is tried only when the option is on, and when it succeeds the list is
    // long enough and nothing is logged. Otherwise, with 5 buttons and 7 definitions, the warning
    // quotes defs[5], the first one left out.
    if (defs.size() > responseButtons.size() && !(moreResponseButtons && MakeResponseButtons(defs.size())))
        Log::Warning("The choice has " + std::to_string(defs.size()) + " buttons but the GUI has " +
                     std::to_string(responseButtons.size()) + " response buttons: the buttons from [" +
                     defs[responseButtons.size()].text + "] on are not shown.");

    // An earlier choice may have used more buttons than this one, copies included, so each is
    // hidden before the loop below turns on those needed.
    for (const Handle<Button>& b : responseButtons)
        if (Button* button = b.Get()) button->gameObject().SetActive(false);
    // The panel has to be active before LayOutNvlChoice runs, because that method treats an
    // inactive panel as no choice to lay out.
    if (GameObject* panel = responseButtonsPanel.Get()) panel->SetActive(true);

    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    setUpButtons_ = 0;
    for (size_t i = 0; i < defs.size() && i < responseButtons.size(); ++i) {
        Button* button = responseButtons[i].Get();
        if (button == nullptr) break;  // an empty slot: nothing to show the choice on
        button->gameObject().SetActive(true);
        setUpButtons_ = i + 1;
        GameObject* label = nullptr;
        for (GameObject* child : button->gameObject().children())
            if (child->name == "Text") {
                label = child;
                break;
            }
        Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr;
        if (text == nullptr) {
            Log::Error("The Button should have a child object called Text that has a Text component on it.");
            break;
        }
        // The language's caption is picked first and variables are substituted into the result, so
        // a translation can contain variables of its own. Without a scene controller the caption
        // is shown unsubstituted.
        const std::string caption = ShownCaption(defs[i], Languages::Instance());
        text->text = ctrl != nullptr ? ctrl->ParseTextForVariables(caption) : caption;
    }
    // LayOutChoice comes first because LayOutNvlChoice measures the buttons where they stand on
    // screen.
    LayOutChoice();
    LayOutNvlChoice();
    ShowChoiceTimeout();
}

void TaleonGUI::LayOutNvlChoice() {
    GameObject* panel = responseButtonsPanel.Get();
    auto* rt = panel != nullptr ? panel->GetComponent<RectTransform>() : nullptr;
    TaleonDialogueController* dialogue = dialogueController.Get();
    if (rt == nullptr || dialogue == nullptr) return;
    // The former shift is undone before anything is measured, so repeated calls start from the
    // authored position and do not add up. This is also what puts the panel back when the choice
    // or NVL mode is over.
    if (nvlChoiceShift_ != 0) {
        rt->offsetMin.y += nvlChoiceShift_;
        rt->offsetMax.y += nvlChoiceShift_;
        nvlChoiceShift_ = 0;
    }
    const Text* page = nvlText.Get();
    const RectTransform* pageRt = page != nullptr ? page->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!buttonsDefs || !dialogue->NvlShown() || pageRt == nullptr || !panel->activeInHierarchy()) {
        dialogue->SetNvlRoom(std::nullopt);
        return;
    }
    const Rect area = rt->ScreenRect();
    const float height = rt->Size().y;
    if (area.height <= 0 || height <= 0) return;
    // Screen rectangles are in pixels but the offsets are in canvas units, so distances measured
    // on screen are divided by this before use.
    const float scale = area.height / height;  // pixels per canvas unit
    const auto shownButtons = [&](auto&& visit) {
        for (const Handle<Button>& b : responseButtons)
            if (const Button* button = b.Get(); button != nullptr && button->gameObject().activeSelf())
                if (const auto* brt = button->gameObject().GetComponent<RectTransform>()) visit(brt->ScreenRect());
    };
    float lowest = area.yMax();
    shownButtons([&](const Rect& r) { lowest = std::min(lowest, r.y); });
    constexpr float kMargin = 20;  // canvas units
    // Distance from the panel's lower edge to the lowest button, less the margin. With a scale of
    // 2, a panel bottom at 100 and a lowest button at 300 pixels, it is 200 / 2 - 20 = 80 units,
    // which leaves that button 20 units above the old panel edge.
    const float shift = (lowest - area.y) / scale - kMargin;
    if (shift > 0) {
        rt->offsetMin.y -= shift;
        rt->offsetMax.y -= shift;
        nvlChoiceShift_ = shift;
    }
    float top = area.y;
    // The buttons are measured again because the move above changed their position. The room given
    // to the page runs from its top down to the highest button, less the margin, and is never
    // negative.
    shownButtons([&](const Rect& r) { top = std::max(top, r.yMax()); });
    dialogue->SetNvlRoom(std::max(0.0f, (pageRt->ScreenRect().yMax() - top) / scale - kMargin));
}

bool TaleonGUI::MakeResponseButtons(size_t count) {
    if (choiceSlots_.empty()) {
        // Places are gathered in a local list so that a failure halfway leaves choiceSlots_ empty;
        // a partly filled one would count as the real number of places.
        std::vector<Vector2> slots;
        for (const Handle<Button>& b : responseButtons) {
            const Button* button = b.Get();
            const RectTransform* rt = button != nullptr ? button->gameObject().GetComponent<RectTransform>() : nullptr;
            if (rt == nullptr) return false;  // an empty place: nothing to copy the places from
            slots.push_back(rt->AnchoredPosition());
        }
        if (slots.empty()) return false;
        choiceSlots_ = std::move(slots);
    }
    // Copies are made from the last authored button, which the number of places identifies even
    // after the list has grown. The reference is to the object, not to the list's element, so
    // growing the list below does not disturb it.
    const GameObject& last = responseButtons[choiceSlots_.size() - 1]->gameObject();
    // Copies are kept for later choices, so only the difference is made: going from 5 to 8 adds
    // Button6, Button7 and Button8.
    while (responseButtons.size() < count) {
        const std::string number = std::to_string(responseButtons.size() + 1);
        GameObject& copy = world().Instantiate(last, last.parent());
        copy.name = "Button" + number;
        copy.SetActive(false);
        Button* button = copy.GetComponent<Button>();
        // The copy inherits the original's click calls, so its number must be replaced or it would
        // choose the original's entry. Other calls on the click are left alone.
        for (UiCall& call : button->onClick)
            if (call.call == "OnResponseButton") call.arg = number;
        responseButtons.emplace_back(button);
    }
    return true;
}

void TaleonGUI::LayOutChoice() {
    const size_t places = choiceSlots_.size();
    const bool scrolls = ChoiceScrolls();
    // Without recorded places the buttons keep the position and visibility ShowButtons gave them.
    if (places > 0)
        for (size_t i = 0; i < responseButtons.size(); ++i) {
            Button* button = responseButtons[i].Get();
            if (button == nullptr) continue;
            const auto first = static_cast<size_t>(choiceScroll);
            // With 5 places, 8 buttons and choiceScroll 2, indices 2 to 6 are shown and button 2
            // takes place 0. The lower mark shows too, as 2 + 5 is less than 8.
            const bool shown = buttonsDefs.has_value() && i < setUpButtons_ && i >= first && i < first + places;
            button->gameObject().SetActive(shown);
            if (shown)
                if (auto* rt = button->gameObject().GetComponent<RectTransform>())
                    rt->SetAnchoredPosition(choiceSlots_[i - first]);
        }
    if (GameObject* up = choicesUpMark.Get()) up->SetActive(scrolls && choiceScroll > 0);
    if (GameObject* down = choicesDownMark.Get())
        down->SetActive(scrolls && static_cast<size_t>(choiceScroll) + places < setUpButtons_);
}

void TaleonGUI::ScrollChoices(int32_t step) {
    if (!ChoiceScrolls() || setUpButtons_ <= choiceSlots_.size()) return;
    const auto last = static_cast<int64_t>(setUpButtons_ - choiceSlots_.size());
    // The sum is made in 64 bits so that a very large step cannot overflow before it is clamped.
    // With 8 buttons and 5 places the result lies between 0 and 3.
    const int64_t to = std::clamp<int64_t>(int64_t{choiceScroll} + step, 0, last);
    if (to == choiceScroll) return;
    choiceScroll = static_cast<int32_t>(to);
    LayOutChoice();
}

void TaleonGUI::ScrollChoiceTo(size_t index) {
    const auto first = static_cast<size_t>(choiceScroll);
    if (index < first) ScrollChoices(-static_cast<int32_t>(first - index));
    else if (index >= first + ChoicePlaces()) ScrollChoices(static_cast<int32_t>(index + 1 - first - ChoicePlaces()));
}

void TaleonGUI::ShowChoiceTimeout() {
    const bool timed = buttonsDefs.has_value() && buttonsTimer > 0 && defaultButton >= 0;
    for (size_t i = 0; i < responseButtons.size(); ++i)
        if (Button* button = responseButtons[i].Get())
            if (GameObject* mark = button->gameObject().FindChild("Default"))
                mark->SetActive(buttonsDefs.has_value() && static_cast<int32_t>(i) == defaultButton);
    if (Text* countdown = choiceCountdown.Get()) {
        countdown->gameObject().SetActive(timed);
        // Rounded up, so 2.1 seconds left reads 3 and the count does not show 0 while time
        // remains.
        if (timed) countdown->text = std::to_string(static_cast<int>(std::ceil(buttonsTimer)));
    }
}

void TaleonGUI::TickButtonsTimeout() {
    // A screen opened over the choice (the log, a menu) stops its clock.
    if (buttonsTimer > 0 && defaultButton >= 0 && !ScreenOpen()) {
        buttonsTimer -= world().deltaTime();
        // The default index counts from 0 and button ids from 1. A timeout thus takes the same
        // path as a press.
        if (buttonsTimer <= 0) OnResponseButton(defaultButton + 1);
        else ShowChoiceTimeout();
    }
}

void TaleonGUI::OnResponseButton(int32_t id) {
    buttonsTimer = 0;
    defaultButton = -1;
    const int32_t i = id - 1;
    if (i < 0 || !buttonsDefs || i >= static_cast<int32_t>(buttonsDefs->size())) {
        Log::Error("The button ID is invalid, it should be from 1 to the number of buttons shown.");
        return;
    }
    if (GameObject* panel = responseButtonsPanel.Get()) {
        panel->SetActive(false);
        // If the response panel was itself the active screen, both references are dropped so that
        // no hidden panel stays recorded as active.
        if (activePanel == Handle<GameObject>(panel)) {
            activePanel = {};
            previousPanel = {};
        }
    }
    HideQuestion();
    // The actions are moved out because the definitions are cleared next, and the jump pointer
    // below points into this local list. Clearing the choice before any action runs means a second
    // press finds nothing to choose.
    const std::vector<TaleonActionOptDef> actions = std::move((*buttonsDefs)[static_cast<size_t>(i)].actions);
    buttonsDefs.reset();
    choiceScroll = 0;
    LayOutNvlChoice();
    ShowChoiceTimeout();

    // Every variable operation comes first, also those listed after a jump.
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonActionOptDef* jump = nullptr;
    size_t jumps = 0;
    for (const TaleonActionOptDef& entry : actions) {
        if (entry.act == Action::Variable) {
            if (ctrl != nullptr) ctrl->PerformVariableEntry(entry);
        } else if (entry.act == Action::Goto || entry.act == Action::Call) {
            if (jump == nullptr) jump = &entry;
            ++jumps;
        }
    }
    if (jump == nullptr) {
        // The callback may open the next choice at once: take it first.
        std::optional<Callback> done = std::move(buttonsCallback);
        // A moved-from optional still counts as holding a value, so it is reset explicitly, and
        // before the call, since the callback may store a new one.
        buttonsCallback.reset();
        if (done) done->Invoke();
        return;
    }
    if (jumps > 1)
        Log::Warning(
            "There can be only one goto action in a button. The first one will now be performed and the rest "
            "ignored.");
    if (ctrl != nullptr) ctrl->PerformJumpEntry(*jump);
}

void TaleonGUI::HideQuestion() {
    const TaleonDialogueController* dialogue = dialogueController.Get();
    if (dialogue != nullptr && dialogue->LineRunning()) return;
    if (GameObject* panel = dialoguePanel.Get()) panel->SetActive(false);
}

void TaleonGUI::HideButtons() {
    if (GameObject* panel = responseButtonsPanel.Get()) panel->SetActive(false);
    // Only an open choice keeps its question in the dialogue panel, so without one that panel is
    // left untouched. The test must come before the definitions are cleared.
    if (buttonsDefs) HideQuestion();
    buttonsDefs.reset();
    buttonsCallback.reset();
    buttonsTimer = 0;
    defaultButton = -1;
    choiceScroll = 0;
    LayOutChoice();
    LayOutNvlChoice();
    ShowChoiceTimeout();
}

void TaleonGUI::ToggleDialogueAuto(const Toggle* toggle) {
    if (toggle == nullptr) return;
    if (TaleonDialogueController* dialogue = dialogueController.Get()) dialogue->SetDialogueAuto(toggle->isOn());
}

namespace {

// Walks the object and its descendants. The state is set without notifying, so the toggle does not
// call ToggleDialogueAuto in turn.
void ShowOnAutoToggles(GameObject& object, bool on) {
    if (auto* toggle = object.GetComponent<Toggle>())
        for (const UiCall& call : toggle->onValueChanged)
            if (call.call == "ToggleDialogueAuto") toggle->SetIsOnWithoutNotify(on);
    for (GameObject* child : object.children()) ShowOnAutoToggles(*child, on);
}

}  // namespace

void TaleonGUI::SetDialogueAuto(bool on) {
    if (TaleonDialogueController* dialogue = dialogueController.Get()) dialogue->SetDialogueAuto(on);
    ShowOnAutoToggles(gameObject(), on);
}

}  // namespace taleon
