#include "engine/story/StoryLoops.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/story/Actions.h"
#include "engine/story/StoryNames.h"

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

bool FinishesAtOnce(const TaleonAction& ac) {
    // Actions whose Run() always ends with Done() and starts nothing else.
    // The classes are final, so their exact type tells (a cheaper test
    // than a cast for each of them).
    static const std::type_info* const kAtOnce[] = {
        &typeid(TA_Label),       &typeid(TA_Console),   &typeid(TA_Variable),  &typeid(TA_Switch),
        &typeid(TA_GameObject),  &typeid(TA_UIPanel),   &typeid(TA_UIText),    &typeid(TA_PlaySound),
        &typeid(TA_StopSound),   &typeid(TA_StartMusic), &typeid(TA_StopMusic), &typeid(TA_MoveObj),
        &typeid(TA_Animation),
        &typeid(TA_Nvl)};
    const std::type_info& type = typeid(ac);
    for (const std::type_info* t : kAtOnce)
        if (type == *t) return true;
    return false;
}

// The action that certainly starts right after the one at `at`, if any.
std::optional<Position> CertainSuccessor(const TaleonDataAsset& story, StoryNames& names, Position at) {
    const TaleonScene& scene = *story.scenes[at.first];
    const TaleonAction& ac = *scene.actions[at.second];
    auto after = [&]() -> std::optional<Position> {
        if (at.second + 1 < static_cast<int32_t>(scene.actions.size())) return Position{at.first, at.second + 1};
        return SceneStart(story, at.first + 1);  // the last scene's end is the end of the game
    };
    if (!ac.active || FinishesAtOnce(ac)) return after();
    if (typeid(ac) != typeid(TA_Goto)) return std::nullopt;
    const auto& go = static_cast<const TA_Goto&>(ac);
    auto plain = [](const std::string& name) { return name.empty() || name[0] != '@'; };
    switch (go.gotoOpt) {
        case TaleonGotoOption::Label: {
            if (!plain(go.labelName)) return std::nullopt;
            const int32_t label = names.FindLabel(at.first, go.labelName);
            if (label < 0) return std::nullopt;
            return Position{at.first, label};
        }
        case TaleonGotoOption::Scene: {
            if (!plain(go.sceneName)) return std::nullopt;
            const int32_t target = names.FindScene(go.sceneName);
            if (target < 0) return std::nullopt;
            if (!go.gotoSceneLabel || go.labelName.empty()) return SceneStart(story, target);
            if (!plain(go.labelName)) return std::nullopt;
            const int32_t label = names.FindLabel(target, go.labelName);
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
    // `walkOf` holds the walk that reached each action first (0: none yet),
    // by its place in the story's actions laid end to end.
    std::vector<size_t> sceneBase(story.scenes.size() + 1, 0);
    for (size_t s = 0; s < story.scenes.size(); ++s) sceneBase[s + 1] = sceneBase[s] + story.scenes[s]->actions.size();
    std::vector<int> walkOf(sceneBase.back(), 0);
    const auto mark = [&](Position p) -> int& {
        return walkOf[sceneBase[static_cast<size_t>(p.first)] + static_cast<size_t>(p.second)];
    };
    StoryNames names(story);
    std::vector<StoryLoop> loops;
    std::vector<Position> path;
    int walk = 0;
    for (int32_t s = 0; s < story.SceneCount(); ++s)
        for (int32_t a = 0; a < static_cast<int32_t>(story.scenes[s]->actions.size()); ++a) {
            ++walk;
            path.clear();
            std::optional<Position> at = Position{s, a};
            while (at && mark(*at) == 0) {
                mark(*at) = walk;
                path.push_back(*at);
                at = CertainSuccessor(story, names, *at);
            }
            if (!at || mark(*at) != walk) continue;  // ended, or joined an earlier chain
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
