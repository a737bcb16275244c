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

void TaleonSceneController::SetUIText(TA_UIText&) { Unsupported("TA_UIText"); }
void TaleonSceneController::SetImage(TA_SetImage&) { Unsupported("TA_SetImage"); }
void TaleonSceneController::PlayAnimation(TA_Animation&) { Unsupported("TA_Animation"); }
void TaleonSceneController::MoveObject(TA_MoveObj&) { Unsupported("TA_MoveObj"); }
void TaleonSceneController::SetHotspotsOverlay(TA_Hotspots& ac, Callback callback) {
    Unsupported("TA_Hotspots");
    if (ac.wait) callback.Invoke();
}

}  // namespace taleon
