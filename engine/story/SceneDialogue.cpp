// The scene runner's part in showing a line of dialogue: recording it as
// seen and localising it before the GUI's dialogue controller shows it.
#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"

namespace taleon {

void TaleonSceneController::ShowDialogue(TA_Dialogue& ac, Callback callback) {
    // The same line shown twice in a row (a jump back to it) is seen once.
    const int32_t s = activeSceneIdx;
    const int32_t a = RunningActionIdx();
    if (dialogueSeen.empty() || dialogueSeen.back().sceneIdx != s || dialogueSeen.back().actionIdx != a) {
        ObjectSaveData seen;
        seen.sceneIdx = s;
        seen.actionIdx = a;
        dialogueSeen.push_back(std::move(seen));
    }
    const Languages& languages = Languages::Instance();
    const std::string name = languages.GetString(ac.langId_characterName, ac.characterName);
    const std::string text = languages.GetString(ac.langId_text, ac.text);
    TaleonGUI* gui = TaleonGUI::Instance;
    if (TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr)
        dialogue->StartDialogue(name, text, ac.portrait, std::move(callback));
}

}  // namespace taleon
