/*
 * Answers where the story stands and what its tables hold by reading the scene controller's
 * current state into JSON. The name and action queries share one range-checked lookup of the
 * running scene, and each query still gives a value when no controller exists.
 */
#include "engine/story/StoryStateDump.h"

#include "engine/story/TaleonSceneController.h"

namespace taleon {

namespace {

// The running scene, or nullptr.
const TaleonScene* RunningScene() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonDataAsset* asset = ctrl != nullptr ? ctrl->asset() : nullptr;
    // With 3 scenes, indices 0 to 2 pass; -1 and 3 return here, before the index is cast to
    // unsigned and used.
    if (asset == nullptr || ctrl->activeSceneIdx < 0 || ctrl->activeSceneIdx >= asset->SceneCount()) return nullptr;
    return asset->scenes[static_cast<size_t>(ctrl->activeSceneIdx)].get();
}

}  // namespace

nlohmann::ordered_json SceneStateDump() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    // Passed on without a range check, so an index past the last scene still shows here while the
    // scene's name is null.
    return ctrl != nullptr ? ctrl->activeSceneIdx : -1;
}

nlohmann::ordered_json SceneNameStateDump() {
    const TaleonScene* scene = RunningScene();
    return scene != nullptr ? nlohmann::ordered_json(scene->name) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json ActionStateDump() {
    const TaleonScene* scene = RunningScene();
    if (scene == nullptr || scene->activeAction == nullptr) return nullptr;
    nlohmann::json action = {{"index", scene->GetActiveActionIdx()}, {"label", scene->activeAction->ToString()}};
    return action;
}

nlohmann::ordered_json VariablesStateDump() {
    // Starting from an object makes an empty table dump as {} rather than null; the ordered type
    // keeps the order of insertion.
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->variables.ForEach([&](const std::string& name, const std::string& value) { variables[name] = value; });
    return variables;
}

nlohmann::ordered_json SwitchesStateDump() {
    nlohmann::ordered_json switches = nlohmann::ordered_json::object();
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->switches.ForEach([&](const std::string& name, bool on) { switches[name] = on; });
    return switches;
}

}  // namespace taleon
