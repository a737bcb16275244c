#include "engine/gui/LogTextUpdater.h"

#include <vector>

#include "common/languages/Languages.h"
#include "common/loadsave/LoadSaveController.h"
#include "common/values/Conversion.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/text/Utf8.h"

namespace taleon {

void LogTextUpdater::Start() {
    t = gameObject().GetComponent<Text>();
    if (Text* text = t.Get()) text->text.clear();
    if (LoadSaveController* saves = LoadSaveController::Instance())
        saves->RegisterLoadSaveListener(LoadSaveListener::Bind<&LogTextUpdater::OnSave>(this),
                                        LoadSaveListener::Bind<&LogTextUpdater::OnLoad>(this));
    if (MaxCharacters <= 0) MaxCharacters = 5000;
}

void LogTextUpdater::OnSave(int32_t) {}

void LogTextUpdater::OnLoad(int32_t) {
    if (Text* text = t.Get()) text->text.clear();
}

void LogTextUpdater::LateUpdate() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    Text* widget = t.Get();
    if (ctrl == nullptr || widget == nullptr) return;
    // Another log (a loaded game's) starts the text again from its first line.
    if (ctrl->dialogueSeen.generation() != generation_) {
        generation_ = ctrl->dialogueSeen.generation();
        idx = -1;
        widget->text.clear();
    }
    const auto n = static_cast<int32_t>(ctrl->dialogueSeen.size());
    if (idx >= n - 1) return;

    TaleonGUI* gui = TaleonGUI::Instance;
    TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
    const Languages& languages = Languages::Instance();
    // The new entries from the newest back, until they alone fill the text:
    // what comes before them would be cut anyway, so a long log opened late
    // pages only the lines it keeps.
    std::vector<std::string> pieces;
    size_t length = 0;
    const size_t limit = static_cast<size_t>(MaxCharacters);
    for (int32_t i = n - 1; i > idx && length < limit; --i) {
        const ObjectSaveData& seen = ctrl->dialogueSeen[static_cast<size_t>(i)];
        const auto* line = dynamic_cast<const TA_Dialogue*>(ctrl->GetAction(seen.sceneIdx, seen.actionIdx));
        if (line == nullptr || dialogue == nullptr) continue;
        const std::string name = ShownSpeaker(*line, languages);
        const std::string text = ShownText(*line, languages);
        std::string piece;
        for (const DialoguePart& page : dialogue->GenerateDialogueParts(name, text, false)) {
            if (!page.name.empty()) {
                piece += "<b>";
                piece += TrimWhiteSpace(ctrl->ParseTextForVariables(page.name));
                piece += "</b>\n\n";
            }
            piece += ctrl->ParseTextForVariables(page.text);
            piece += "\n\n";
        }
        length += utf8::Length(piece);
        pieces.push_back(std::move(piece));
    }
    std::string out = length < limit ? widget->text : std::string();
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
    idx = n - 1;
    // Keep the last MaxCharacters characters (whole characters, never a
    // piece of one).
    const size_t total = utf8::Length(out);
    if (total > limit) {
        size_t drop = total - limit, at = 0;
        while (drop-- > 0) at += utf8::SequenceLength(out, at);
        out.erase(0, at);
    }
    widget->text = std::move(out);
}

}  // namespace taleon
