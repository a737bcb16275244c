/*
 * Goes over the story twice: the first pass gathers, for each character name, the templates its
 * enter actions use; the second tests the pose names against the children of the template or
 * templates concerned. The map has to be complete before the second pass, since an enter action
 * may stand after the pose action that needs it. Findings are added as warnings and stop nothing.
 */
#include "content/PoseCheck.h"

#include <map>
#include <set>
#include <typeinfo>

#include "engine/story/Actions.h"

namespace taleon {
namespace {

bool HasPose(const GameObject& templ, const std::string& pose) {
    for (const GameObject* child : templ.children())
        if (child->name == pose) return true;
    return false;
}

// The indices count from zero: the third action of the first scene gives
// story.scenes[0].actions[2].poseName.
std::string PosePath(size_t scene, size_t action) {
    return "story.scenes[" + std::to_string(scene) + "].actions[" + std::to_string(action) + "].poseName";
}

}  // namespace

void CheckPoses(const TaleonDataAsset& story, const std::string& file, std::vector<LoadProblem>& problems) {
    // Every template each character name enters with.
    std::map<std::string, std::set<const GameObject*>> templates;
    for (const auto& scene : story.scenes)
        for (const auto& action : scene->actions) {
            // The action classes are final: the exact type tells, more
            // cheaply than a cast.
            if (!action || typeid(*action) != typeid(TA_CharaEnter)) continue;
            const auto& enter = static_cast<const TA_CharaEnter&>(*action);
            // A set, so a template used by ten enter actions yields one warning per pose action,
            // not ten.
            if (const GameObject* t = enter.characterFab.Get()) templates[enter.characterName].insert(t);
        }

    for (size_t s = 0; s < story.scenes.size(); ++s) {
        const auto& actions = story.scenes[s]->actions;
        for (size_t a = 0; a < actions.size(); ++a) {
            const TaleonAction* ac = actions[a].get();
            if (ac == nullptr) continue;
            if (typeid(*ac) == typeid(TA_CharaEnter)) {
                const auto* enter = static_cast<const TA_CharaEnter*>(ac);
                const GameObject* t = enter->characterFab.Get();
                // An empty pose name is not checked, and without a template there are no children
                // to look through.
                if (t != nullptr && !enter->poseName.empty() && !HasPose(*t, enter->poseName))
                    problems.push_back({file, PosePath(s, a),
                                        "the template \"" + t->name + "\" has no pose \"" + enter->poseName + "\"",
                                        true});
            } else if (typeid(*ac) == typeid(TA_CharaPose)) {
                const auto* pose = static_cast<const TA_CharaPose*>(ac);
                if (pose->poseName.empty()) continue;
                auto it = templates.find(pose->characterName);
                if (it == templates.end()) {
                    problems.push_back({file, PosePath(s, a),
                                        "no enter action brings on the character \"" + pose->characterName + "\"",
                                        true});
                    continue;
                }
                // The pose has to exist in every template of the name, because the order of the
                // actions is not followed here. With two templates lacking it, two warnings arise,
                // in the order of the templates' addresses.
                for (const GameObject* t : it->second)
                    if (!HasPose(*t, pose->poseName))
                        problems.push_back({file, PosePath(s, a),
                                            "the template \"" + t->name + "\" of the character \"" +
                                                pose->characterName + "\" has no pose \"" + pose->poseName + "\"",
                                            true});
            }
        }
    }
}

}  // namespace taleon
