#include "engine/story/StoryStateDump.h"

#include <cassert>

#include "engine/story/TaleonSceneController.h"

namespace taleon {

namespace {

// The running scene, or nullptr.
const TaleonScene* RunningScene() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonDataAsset* asset = ctrl != nullptr ? ctrl->asset() : nullptr;
    if (asset == nullptr || ctrl->activeSceneIdx < 0 || ctrl->activeSceneIdx >= asset->SceneCount()) return nullptr;
    return asset->scenes[static_cast<size_t>(ctrl->activeSceneIdx)].get();
}

}  // namespace

nlohmann::ordered_json SceneStateDump(World&) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    return ctrl != nullptr ? ctrl->activeSceneIdx : -1;
}

nlohmann::ordered_json SceneNameStateDump(World&) {
    const TaleonScene* scene = RunningScene();
    return scene != nullptr ? nlohmann::ordered_json(scene->name) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json ActionStateDump(World&) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonAction* running = ctrl != nullptr ? ctrl->RunningAction() : nullptr;
    if (running == nullptr) return nullptr;
    nlohmann::json action = {{"index", ctrl->RunningActionIdx()}, {"label", running->ToString()}};
    return action;
}

void AppendNewKey(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
    assert(object.is_object());  // that `key` is new is the caller's word: a check would be the walk
    auto& pairs = *object.get_ptr<nlohmann::ordered_json::object_t*>();
    static_cast<nlohmann::ordered_json::object_t::Container&>(pairs).emplace_back(std::move(key), std::move(value));
}

nlohmann::ordered_json VariablesStateDump(World&) {
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->variables.ForEach(
            [&](const std::string& name, const std::string& value) { AppendNewKey(variables, name, value); });
    return variables;
}

nlohmann::ordered_json SwitchesStateDump(World&) {
    nlohmann::ordered_json switches = nlohmann::ordered_json::object();
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->switches.ForEach([&](const std::string& name, bool on) { AppendNewKey(switches, name, on); });
    return switches;
}

}  // namespace taleon
