#include "engine/story/StoryLoops.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/story/Actions.h"

namespace taleon {

namespace {

using Position = std::pair<int32_t, int32_t>;  // scene, action

// The first action a scene start reaches: its first action, or that of the
// next scene that has one (empty scenes are passed over).
std::optional<Position> SceneStart(const TaleonDataAsset& story, int32_t sceneIdx) {
    for (int32_t s = sceneIdx; s >= 0 && s < story.SceneCount(); ++s)
        if (!story.scenes[s]->actions.empty()) return Position{s, 0};
    return std::nullopt;
}

int32_t FindScene(const TaleonDataAsset& story, const std::string& name) {
    if (name.empty()) return -1;
    for (int32_t s = 0; s < story.SceneCount(); ++s)
        if (story.scenes[s]->name == name) return s;
    return -1;
}

int32_t FindLabel(const TaleonScene& scene, const std::string& name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < scene.actions.size(); ++i)
        if (const auto* l = dynamic_cast<const TA_Label*>(scene.actions[i].get()); l && l->labelName == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool FinishesAtOnce(const TaleonAction& ac) {
    // Actions whose Run() always ends with Done() and starts nothing else.
    return dynamic_cast<const TA_Label*>(&ac) || dynamic_cast<const TA_Console*>(&ac) ||
           dynamic_cast<const TA_Variable*>(&ac) || dynamic_cast<const TA_Switch*>(&ac) ||
           dynamic_cast<const TA_GameObject*>(&ac) || dynamic_cast<const TA_UIPanel*>(&ac) ||
           dynamic_cast<const TA_UIText*>(&ac) || dynamic_cast<const TA_PlaySound*>(&ac) ||
           dynamic_cast<const TA_StopSound*>(&ac) || dynamic_cast<const TA_StartMusic*>(&ac) ||
           dynamic_cast<const TA_StopMusic*>(&ac) || dynamic_cast<const TA_MoveObj*>(&ac) ||
           dynamic_cast<const TA_Animation*>(&ac);
}

// The action that certainly starts right after the one at `at`, if any.
std::optional<Position> CertainSuccessor(const TaleonDataAsset& story, Position at) {
    const TaleonScene& scene = *story.scenes[at.first];
    const TaleonAction& ac = *scene.actions[at.second];
    auto after = [&]() -> std::optional<Position> {
        if (at.second + 1 < static_cast<int32_t>(scene.actions.size())) return Position{at.first, at.second + 1};
        return SceneStart(story, at.first + 1);  // the last scene's end is the end of the game
    };
    if (!ac.active || FinishesAtOnce(ac)) return after();
    const auto* go = dynamic_cast<const TA_Goto*>(&ac);
    if (go == nullptr) return std::nullopt;
    auto plain = [](const std::string& name) { return name.empty() || name[0] != '@'; };
    switch (go->gotoOpt) {
        case TaleonGotoOption::Label: {
            if (!plain(go->labelName)) return std::nullopt;
            const int32_t label = FindLabel(scene, go->labelName);
            if (label < 0) return std::nullopt;
            return Position{at.first, label};
        }
        case TaleonGotoOption::Scene: {
            if (!plain(go->sceneName)) return std::nullopt;
            const int32_t target = FindScene(story, go->sceneName);
            if (target < 0) return std::nullopt;
            if (!go->gotoSceneLabel || go->labelName.empty()) return SceneStart(story, target);
            if (!plain(go->labelName)) return std::nullopt;
            const int32_t label = FindLabel(*story.scenes[target], go->labelName);
            if (label < 0) return std::nullopt;
            return Position{target, label};
        }
        case TaleonGotoOption::SceneTop: return Position{at.first, 0};
        case TaleonGotoOption::SceneEnd: return SceneStart(story, at.first + 1);
    }
    return std::nullopt;
}

std::string Describe(const TaleonDataAsset& story, Position p) {
    const TaleonScene& scene = *story.scenes[p.first];
    const TaleonAction& ac = *scene.actions[p.second];
    std::string text = scene.name + "[" + std::to_string(p.second) + "] " + std::string(ac.TypeName());
    if (const auto* l = dynamic_cast<const TA_Label*>(&ac)) text += " '" + l->labelName + "'";
    return text;
}

}  // namespace

std::vector<StoryLoop> FindLoopsWithoutWait(const TaleonDataAsset& story) {
    // Every action has at most one certain successor, so the paths form
    // chains that end or run into a cycle. Walk each chain once, colouring
    // it with the walk's number: meeting the current colour closes a cycle.
    std::map<Position, int> walkOf;
    std::vector<StoryLoop> loops;
    int walk = 0;
    for (int32_t s = 0; s < story.SceneCount(); ++s)
        for (int32_t a = 0; a < static_cast<int32_t>(story.scenes[s]->actions.size()); ++a) {
            ++walk;
            std::vector<Position> path;
            std::optional<Position> at = Position{s, a};
            while (at && !walkOf.contains(*at)) {
                walkOf[*at] = walk;
                path.push_back(*at);
                at = CertainSuccessor(story, *at);
            }
            if (!at || walkOf[*at] != walk) continue;  // ended, or joined an earlier chain
            StoryLoop loop;
            // Report the cycle from its first action in story order.
            auto first = std::find(path.begin(), path.end(), *at);
            auto entry = std::min_element(first, path.end());
            loop.sceneIdx = entry->first;
            loop.actionIdx = entry->second;
            std::vector<Position> cycle(entry, path.end());
            cycle.insert(cycle.end(), first, entry);
            for (const Position& p : cycle) loop.description += Describe(story, p) + " -> ";
            loop.description += Describe(story, cycle.front());
            loops.push_back(std::move(loop));
        }
    return loops;
}

}  // namespace taleon
