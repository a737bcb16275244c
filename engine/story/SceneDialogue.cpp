// The scene runner's part in showing a line of dialogue: recording it as
// seen and localising it before the GUI's dialogue controller shows it.
#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"

namespace taleon {

void TaleonSceneController::ShowDialogue(TA_Dialogue& ac, Callback callback) {
    // The same line shown twice in a row (a jump back to it) is seen once.
    const StoryPosition at = RunningPosition();
    // Read before: in this run, a game loaded or an earlier run of the
    // player's (the lines seen of the preference store).
    const bool seenBefore = LineReadBefore(at);
    NoteLineRead(at);
    if (dialogueSeen.empty() || dialogueSeen.back().sceneIdx != at.sceneIdx ||
        dialogueSeen.back().actionIdx != at.actionIdx) {
        dialogueSeen.push_back(at);
    }
    const Languages& languages = Languages::Instance();
    const std::string name = ShownSpeaker(ac, languages);
    const std::string text = ShownText(ac, languages);
    TaleonGUI* gui = TaleonGUI::Instance;
    if (TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr) {
        dialogue->UseSpeakerStyles(asset(), ac.characterName);
        dialogue->nextLine = at;
        dialogue->StartDialogue(name, text, ac.portrait, std::move(callback));
        dialogue->lineSeenBefore = seenBefore;
    }
    Checkpoint();
}

}  // namespace taleon
