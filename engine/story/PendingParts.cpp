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

void TaleonSceneController::ShowDialogue(TA_Dialogue&, Callback callback) {
    Unsupported("TA_Dialogue");
    callback.Invoke();
}

}  // namespace taleon
