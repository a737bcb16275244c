/*
 * Turns the running dialogue, the choice buttons and the dialogue log into JSON by reading the
 * TaleonGUI and TaleonSceneController singletons. The World argument is not used. Each of the
 * three functions first checks its singleton and returns JSON null without it, then fills one
 * object from the live widgets and controllers. Optional keys are added only while the feature
 * behind them is in use, so a reader has to test for them.
 */
#include "engine/gui/DialogueStateDump.h"

#include <cmath>

#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"

namespace taleon {

namespace {
// Works in double, so a widened float loses its tail: 0.1f is about 0.10000000149 and comes out as
// 0.1.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }
// Asks for activeInHierarchy, not the object's own flag, so a panel under an inactive parent
// counts as hidden. An unset handle does too.
bool Visible(const Handle<GameObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

nlohmann::json DialogueStateDump(World&) {
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return nullptr;
    const TaleonDialogueController* d = gui->dialogueController.Get();
    // These defaults are the whole answer while no page runs, since the early returns below leave
    // them as they are. "auto" is read here so that it is reported in that case too.
    nlohmann::json out = {{"visible", Visible(gui->dialoguePanel)}, {"speaker", nullptr}, {"text", nullptr},
                          {"page", -1},  {"pages", 0}, {"shown", 0}, {"auto", d != nullptr && d->autoOn}};
    // NVL mode, only while it is used: whether it is on and its page, each
    // page of a line "speaker: text" (or the text alone), the last
    // runningPages of them the running line's.
    if (d != nullptr && (d->nvlOn || !d->nvlEntries.empty())) {
        nlohmann::json page = nlohmann::json::array();
        for (const DialoguePart& e : d->nvlEntries) page.push_back(e.name.empty() ? e.text : e.name + ": " + e.text);
        out["nvl"] = {{"on", d->nvlOn},
                      {"visible", Visible(gui->nvlPanel)},
                      {"page", page},
                      {"runningPages", d->NvlRunningPages()}};
    }
    // Has to come before the plain curr test below, which would return without the texts. Here
    // page stays -1 and pages and shown stay 0 although a text is given.
    if (d != nullptr && d->curr < 0 && out["visible"] == true) {
        // The line kept on screen as a choice's question: what the widgets show.
        if (const Text* n = gui->conversationName.Get()) out["speaker"] = n->text;
        if (const Text* t = gui->conversationText.Get()) out["text"] = t->text;
        return out;
    }
    // A negative curr must not get past this point: cast to size_t it would index far beyond
    // parts. That curr is below parts.size() is relied on, not checked.
    if (d == nullptr || d->curr < 0) return out;
    out["speaker"] = d->parts[static_cast<size_t>(d->curr)].name;
    out["text"] = d->PageText();
    out["page"] = d->curr;
    out["pages"] = d->parts.size();
    // Counted on the widget, not on the page, and in characters instead of bytes: an "é" of two
    // bytes adds 1.
    if (const Text* t = gui->conversationText.Get()) out["shown"] = utf8::Length(t->text);
    return out;
}

nlohmann::json ButtonsStateDump(World&) {
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return nullptr;
    nlohmann::json captions = nlohmann::json::array();
    const bool visible = Visible(gui->responseButtonsPanel);
    // A choice that scrolls lists every button of it, the ones scrolled
    // away too, and the first shown ("scroll", from 0).
    const bool scrolls = gui->ChoiceScrolls();
    if (visible)
        for (size_t i = 0; i < gui->responseButtons.size(); ++i) {
            const Button* button = gui->responseButtons[i].Get();
            if (button == nullptr) continue;
            // Buttons scrolled away still belong to the choice, so a scrolling choice goes by
            // index: with 12 definitions, buttons 0 to 11 are listed. Otherwise the button's own
            // active flag decides. Skipped buttons leave no gap, so with only buttons 0 and 2
            // active, captions[1] is that of button 2.
            if (scrolls ? i >= gui->buttonsDefs->size() : !button->gameObject().activeSelf()) continue;
            const GameObject* label = button->gameObject().FindChild("Text");
            const Text* text = label != nullptr ? label->GetComponent<Text>() : nullptr;
            // A button without a "Text" child or Text component gives null, which keeps the later
            // captions in their places.
            captions.push_back(text != nullptr ? nlohmann::json(text->text) : nlohmann::json(nullptr));
        }
    nlohmann::json out = {{"visible", visible},
                          {"captions", captions},
                          {"defaultButton", gui->defaultButton},
                          {"timeLeft", Round3(std::max(0.0f, gui->buttonsTimer))}};
    if (scrolls) out["scroll"] = gui->choiceScroll;
    return out;
}

nlohmann::json LogStateDump(World&) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr) return nullptr;
    nlohmann::json last = nlohmann::json::array();
    const size_t n = ctrl->dialogueSeen.size();
    const Languages& languages = Languages::Instance();
    // The test keeps the unsigned subtraction from wrapping: 5 lines start at index 2, while 2
    // lines start at 0.
    for (size_t i = n > 3 ? n - 3 : 0; i < n; ++i) {
        const StoryPosition& seen = ctrl->dialogueSeen[i];
        // The cast gives null for an action of another kind as well as for no action. Either way a
        // null entry is added, so "last" still has one entry per line looked at.
        const auto* line = dynamic_cast<const TA_Dialogue*>(ctrl->GetAction(seen.sceneIdx, seen.actionIdx));
        if (line == nullptr) {
            last.push_back(nullptr);
            continue;
        }
        // Variable references stay as written: LogTextUpdater::MakeEntry puts their values in as a
        // separate step, which is not done here.
        last.push_back({{"speaker", ShownSpeaker(*line, languages)},
                        {"text", WithoutPaceTags(ShownText(*line, languages))}});
    }
    return {{"lines", n}, {"last", last}};
}

}  // namespace taleon
