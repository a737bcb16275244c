/*
 * Compares the pose names in a story's actions with the children of the character templates.
 * CheckPoses goes over the story twice: first it collects, over all scenes, the templates each
 * character name enters with, then it checks each enter and pose action against them. The first
 * pass must be complete before the second begins, since a pose action may stand in an earlier
 * scene than the enter action of its character. The order in which scenes are played is not
 * considered.
 */
#include "content/PoseCheck.h"

#include "content/StoryPlaces.h"
#include "content/detail/ScriptText.h"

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

// " (did you mean ...)" for a pose of the template close to `pose`.
std::string ClosePose(const GameObject& templ, const std::string& pose) {
    // Views of the children's own names, which stay in place during the call.
    std::vector<std::string_view> poses;
    for (const GameObject* child : templ.children()) poses.push_back(child->name);
    return detail::DidYouMean(pose, poses);
}

}  // namespace

void CheckPoses(const TaleonDataAsset& story, const StoryPlaces& places, std::vector<LoadProblem>& problems) {
    // Every template each character name enters with.
    std::map<std::string, std::set<const GameObject*>> templates;
    for (const auto& scene : story.scenes)
        for (const auto& action : scene->actions) {
            // The action classes are final: the exact type tells, more
            // cheaply than a cast.
            if (!action || typeid(*action) != typeid(TA_CharaEnter)) continue;
            const auto& enter = static_cast<const TA_CharaEnter&>(*action);
            // An enter action without a template adds nothing here, so a character with only such
            // actions counts as never brought on. The set keeps a template used by several enter
            // actions from being reported several times.
            if (const GameObject* t = enter.characterFab.Get()) templates[enter.characterName].insert(t);
        }

    for (size_t s = 0; s < story.scenes.size(); ++s) {
        const auto& actions = story.scenes[s]->actions;
        for (size_t a = 0; a < actions.size(); ++a) {
            const TaleonAction* ac = actions[a].get();
            // Empty action slots are passed over, but every scene pointer must be set.
            if (ac == nullptr) continue;
            if (typeid(*ac) == typeid(TA_CharaEnter)) {
                const auto* enter = static_cast<const TA_CharaEnter*>(ac);
                const GameObject* t = enter->characterFab.Get();
                // An enter action is checked against its own template only, not against others its
                // character uses elsewhere.
                if (t != nullptr && !enter->poseName.empty() && !HasPose(*t, enter->poseName))
                    problems.push_back(places.Action(s, a,
                                                     "the template \"" + t->name + "\" has no pose \"" +
                                                         enter->poseName + "\"" + ClosePose(*t, enter->poseName),
                                                     true, ".poseName"));
            } else if (typeid(*ac) == typeid(TA_CharaPose)) {
                const auto* pose = static_cast<const TA_CharaPose*>(ac);
                if (pose->poseName.empty()) continue;
                // find, unlike operator[], adds no empty entry, so a character nobody brings on
                // stays distinguishable.
                auto it = templates.find(pose->characterName);
                if (it == templates.end()) {
                    problems.push_back(places.Action(
                        s, a, "no enter action brings on the character \"" + pose->characterName + "\"", true,
                        ".poseName"));
                    continue;
                }
                // One warning for each template that lacks the pose: with two templates of which
                // one has it, there is a single warning.
                for (const GameObject* t : it->second)
                    if (!HasPose(*t, pose->poseName))
                        problems.push_back(places.Action(s, a,
                                                         "the template \"" + t->name + "\" of the character \"" +
                                                             pose->characterName + "\" has no pose \"" +
                                                             pose->poseName + "\"" + ClosePose(*t, pose->poseName),
                                                         true, ".poseName"));
            }
        }
    }
}

}  // namespace taleon
