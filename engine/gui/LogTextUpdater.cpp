/*
 * Copies seen dialogue into a text widget, a few entries at a time. idx marks how far into the
 * scene runner's dialogueSeen the copy has come, and each late phase continues from there. Entries
 * are translated, cut by the dialogue controller's paging and have their variables filled in
 * before they are appended, and the result is then trimmed from the front.
 */
#include "engine/gui/LogTextUpdater.h"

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
    const auto n = static_cast<int32_t>(ctrl->dialogueSeen.size());
    // Signed arithmetic matters: an empty list gives n - 1 = -1, equal to the initial idx, so
    // nothing is done.
    if (idx >= n - 1) return;

    TaleonGUI* gui = TaleonGUI::Instance;
    TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
    const Languages& languages = Languages::Instance();
    // Works on a copy and stores it once at the end, so the widget never holds an untrimmed text.
    std::string out = widget->text;
    while (idx < n - 1) {
        // Advances before the checks below, so an entry that is skipped cannot hold the loop on
        // the same index.
        ++idx;
        const ObjectSaveData& seen = ctrl->dialogueSeen[static_cast<size_t>(idx)];
        const auto* line = dynamic_cast<const TA_Dialogue*>(ctrl->GetAction(seen.sceneIdx, seen.actionIdx));
        if (line == nullptr || dialogue == nullptr) continue;
        const std::string name = languages.GetString(line->langId_characterName, line->characterName);
        const std::string text = languages.GetString(line->langId_text, line->text);
        // The false keeps the controller's own speaker untouched: paging for the log must not
        // rename the line being shown.
        for (const DialoguePart& page : dialogue->GenerateDialogueParts(name, text, false)) {
            if (!page.name.empty()) {
                out += "<b>";
                out += TrimWhiteSpace(ctrl->ParseTextForVariables(page.name));
                out += "</b>\n\n";
            }
            out += ctrl->ParseTextForVariables(page.text);
            out += "\n\n";
        }
    }
    // Keep the last MaxCharacters characters (whole characters, never a
    // piece of one).
    const size_t length = utf8::Length(out);
    if (length > static_cast<size_t>(MaxCharacters)) {
        size_t drop = length - static_cast<size_t>(MaxCharacters), at = 0;
        while (drop-- > 0) at += utf8::SequenceLength(out, at);
        // `at` is a byte offset found by stepping over whole characters: with 5200 characters and
        // a limit of 5000, it lies just after the first 200.
        out.erase(0, at);
    }
    widget->text = std::move(out);
}

}  // namespace taleon
