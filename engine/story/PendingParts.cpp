// Controller operations whose subsystems are not part of this build yet. Each
// one says so in the log and lets the story go on: an action that waits for
// a completion gets it at once.
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"

namespace taleon {

namespace {
void Unsupported(std::string_view actionType) {
    Log::Error("This build does not support the action " + std::string(actionType) + " yet.");
}
}  // namespace

void TaleonSceneController::SetBackground(TA_ChangeBackground&) { Unsupported("TA_ChangeBackground"); }
void TaleonSceneController::EnterCharacter(TA_CharaEnter&) { Unsupported("TA_CharaEnter"); }
void TaleonSceneController::ExitCharacter(const std::string&, TaleonSceneSide, const zelEasing&, const zelEasing&) {
    Unsupported("TA_CharaExit");
}
void TaleonSceneController::SetCharacterPose(TA_CharaPose&) { Unsupported("TA_CharaPose"); }
void TaleonSceneController::ShowDialogue(TA_Dialogue&, Callback callback) {
    Unsupported("TA_Dialogue");
    callback.Invoke();
}

}  // namespace taleon
