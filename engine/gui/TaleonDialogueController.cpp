#include "engine/gui/TaleonDialogueController.h"

#include <algorithm>
#include <utility>

#include "common/values/Conversion.h"
#include "engine/gui/IDialogueTextHandler.h"
#include "engine/gui/MouseOverDetect.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"

namespace taleon {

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

std::string SubstituteVariables(const std::string& text) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    return ctrl != nullptr ? ctrl->ParseTextForVariables(text) : text;
}

}  // namespace

namespace {

DialogueFitCount FitCountIn(const Text& widget, const FontChainRef* font) {
    // The box in canvas units, as the renderers lay the text out (Text.h):
    // the pages do not depend on the window's resolution.
    const std::optional<Vector2> box = widget.LayoutBox();
    if (!box) {
        return [](std::string_view text) { return TextFit{utf8::Length(text), text.size(), true}; };
    }
    TextSettings settings = widget.Settings();
    if (font != nullptr) settings.font = *font;
    return [settings, size = *box](std::string_view text) { return MeasureTextFit(text, settings, size.x, size.y); };
}

}  // namespace

DialogueFitCount FitCountOf(const Text& widget) { return FitCountIn(widget, nullptr); }

DialogueFitCount FitCountOf(const Text& widget, FontChainRef font) { return FitCountIn(widget, &font); }

float TaleonDialogueController::AutoDialogueSpeed() const {
    const TaleonGameGlobal* host = TaleonGameGlobal::Instance;
    return host != nullptr && host->asset() != nullptr ? host->asset()->autoDialogueSpeed : 1.0f;
}

const std::string& TaleonDialogueController::PageText() const {
    static const std::string kNone;
    return curr >= 0 && curr < static_cast<int32_t>(parts.size()) ? parts[static_cast<size_t>(curr)].text : kNone;
}

void TaleonDialogueController::Start() {
    TaleonGUI* gui = TaleonGUI::Instance;
    GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    if (panel == nullptr) return;  // StartDialogue reports it
    if (GameObject* portrait = FindDescendant(*panel, "Portrait")) {
        portraitGo = portrait;
        portrait->SetActive(false);
    }
    auto* group = panel->GetComponent<CanvasGroup>();
    if (group == nullptr) return;  // said when the first line is shown
    canvasGroup = group;
    group->blocksRaycasts = true;
    group->interactable = true;
    auto* detect = panel->GetComponent<MouseOverDetect>();
    if (detect == nullptr) detect = &panel->AddComponent<MouseOverDetect>();
    pointerOverDetect = detect;
    detect->PointerOver = false;
    detect->controller = this;
}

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
    _name = std::string(TrimWhiteSpace(SubstituteVariables(name)));
    _text = SubstituteVariables(text);
    curr = -1;
    callback = std::move(onDone);
    parts.clear();

    panel->SetActive(true);
    if (gui->dialogueTextHandler != nullptr) gui->dialogueTextHandler->Clear();
    else textWidget->text.clear();
    if (Text* nameWidget = gui->conversationName.Get()) nameWidget->text.clear();
}

std::vector<DialoguePart> TaleonDialogueController::GenerateDialogueParts(const std::string& name,
                                                                          const std::string& text,
                                                                          bool update_name) {
    const TaleonGUI* gui = TaleonGUI::Instance;
    const Text* box = gui != nullptr ? gui->conversationText.Get() : nullptr;
    const DialogueFitCount fit = box != nullptr
                                     ? FitCountOf(*box)
                                     : DialogueFitCount([](std::string_view t) {
                                           return TextFit{utf8::Length(t), t.size(), true};
                                       });
    // A speaker that a block names becomes the waiting line's speaker.
    std::string named = _name.value_or("");
    std::vector<DialoguePart> out = taleon::GenerateDialogueParts(name, text, fit, update_name ? &named : nullptr);
    if (update_name) _name = std::move(named);
    return out;
}

void TaleonDialogueController::LateUpdate() {
    if (_text) _StartDialogue();
}

void TaleonDialogueController::_StartDialogue() {
    const std::string text = std::move(*_text);
    _text.reset();
    parts = GenerateDialogueParts(_name.value_or(""), text, true);
    UpdateDialogue();
}

void TaleonDialogueController::ResumeLine(int32_t page, float autoLeft,
                                          const std::optional<std::pair<size_t, float>>& reveal) {
    if (page < 0 || !_text) return;
    const std::string text = std::move(*_text);
    _text.reset();
    parts = GenerateDialogueParts(_name.value_or(""), text, true);
    curr = std::max(std::min(page, static_cast<int32_t>(parts.size()) - 1), 0) - 1;  // UpdateDialogue steps on
    UpdateDialogue();
    timer = autoLeft;
    if (TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->dialogueTextHandler != nullptr && reveal)
        gui->dialogueTextHandler->SetRevealed(reveal->first, reveal->second);
}

void TaleonDialogueController::UpdateDialogue() {
    timer = AutoDialogueSpeed();
    ++curr;
    TaleonGUI* gui = TaleonGUI::Instance;
    GameObject* panel = gui != nullptr ? gui->dialoguePanel.Get() : nullptr;
    if (curr >= static_cast<int32_t>(parts.size())) {
        curr = -1;
        parts.clear();
        if (panel != nullptr) panel->SetActive(false);
        // The completion may start the next line at once: take it first.
        std::optional<Callback> done = std::move(callback);
        callback.reset();
        if (done) done->Invoke();
        return;
    }
    if (panel != nullptr) panel->SetActive(true);
    const DialoguePart& page = parts[static_cast<size_t>(curr)];
    if (gui != nullptr) {
        if (gui->dialogueTextHandler != nullptr) gui->dialogueTextHandler->SetText(page.text);
        else if (Text* t = gui->conversationText.Get()) t->text = page.text;
        if (Text* nameWidget = gui->conversationName.Get()) nameWidget->text = page.name;
    }
}

void TaleonDialogueController::Update() {
    if (curr < 0) return;
    if (autoOn) {
        timer -= world().deltaTime();
        if (timer <= 0) {
            TaleonInputManager::MouseHandled = true;
            UpdateDialogue();
            return;
        }
    }
    if (world().input().KeyReleased("space")) {
        TaleonInputManager::MouseHandled = true;
        UpdateDialogue();
    }
}

void TaleonDialogueController::TriggerClick() {
    if (curr < 0) return;
    TaleonInputManager::MouseHandled = true;
    UpdateDialogue();
}

void TaleonDialogueController::ClearAll() {
    if (GameObject* portrait = portraitGo.Get()) portrait->SetActive(false);
    curr = -1;
    callback.reset();
    _name.reset();
    _text.reset();
    parts.clear();
    if (MouseOverDetect* detect = pointerOverDetect.Get()) detect->PointerOver = false;
}

}  // namespace taleon
