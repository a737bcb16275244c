/*
 * Builds the JSON values that describe the running story, each read afresh from the one
 * TaleonSceneController::Instance; the World argument is not used. Without a controller each dump
 * still returns a value: -1, null, an empty object or, for the calls, a discarded value.
 */
#include "engine/story/StoryStateDump.h"

#include <cassert>

#include "engine/story/TaleonSceneController.h"

namespace taleon {

namespace {

// The running scene, or nullptr.
const TaleonScene* RunningScene() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const TaleonDataAsset* asset = ctrl != nullptr ? ctrl->asset() : nullptr;
    // An index outside the story counts as no scene here, while SceneStateDump gives
    // activeSceneIdx as it stands.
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
    // A plain json object sorts its keys, so a key added here lands in alphabetical order, not
    // where it is written.
    nlohmann::json action = {{"index", ctrl->RunningActionIdx()}, {"label", running->ToString()}};
    return action;
}

void AppendNewKey(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
    assert(object.is_object());  // that `key` is new is the caller's word: a check would be the walk
    // get_ptr gives null for a value that is not an object, and the assert above is gone in NDEBUG
    // builds.
    auto& pairs = *object.get_ptr<nlohmann::ordered_json::object_t*>();
    // The cast reaches the vector beneath ordered_map, whose own emplace would search for the key
    // first. A key already present would end up in the object twice.
    static_cast<nlohmann::ordered_json::object_t::Container&>(pairs).emplace_back(std::move(key), std::move(value));
}

nlohmann::ordered_json VariablesStateDump(World&) {
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->variables.ForEach(
            [&](const std::string& name, const std::string& value) { AppendNewKey(variables, name, value); });
    return variables;
}

nlohmann::ordered_json CallsStateDump(World&) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    // A missing controller is treated like an empty stack.
    if (ctrl == nullptr || ctrl->callStack.empty()) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    const TaleonDataAsset* asset = ctrl->asset();
    nlohmann::ordered_json calls = nlohmann::ordered_json::array();
    for (const StoryPosition& at : ctrl->callStack) {
        nlohmann::ordered_json call = nlohmann::ordered_json::object();
        // A saved position may lie outside the story; "scene" is then the bare index, a number in
        // place of a name.
        const bool inStory = asset != nullptr && at.sceneIdx >= 0 && at.sceneIdx < asset->SceneCount();
        call["scene"] = inStory ? nlohmann::ordered_json(asset->scenes[static_cast<size_t>(at.sceneIdx)]->name)
                                : nlohmann::ordered_json(at.sceneIdx);
        call["action"] = at.actionIdx;
        const TaleonAction* ac = asset != nullptr ? asset->ActionAt(at.sceneIdx, at.actionIdx) : nullptr;
        // Null where the story has no action at this position, so each call keeps its three keys.
        call["label"] = ac != nullptr ? nlohmann::ordered_json(ac->ToString()) : nlohmann::ordered_json(nullptr);
        calls.push_back(std::move(call));
    }
    return calls;
}

nlohmann::ordered_json SwitchesStateDump(World&) {
    nlohmann::ordered_json switches = nlohmann::ordered_json::object();
    // Values go in as JSON booleans, unlike the variables, which are texts.
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->switches.ForEach([&](const std::string& name, bool on) { AppendNewKey(switches, name, on); });
    return switches;
}

}  // namespace taleon
