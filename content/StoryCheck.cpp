#include "content/StoryCheck.h"

#include "content/StoryPlaces.h"

#include <set>
#include <string>
#include <typeinfo>

#include "engine/story/TaleonSceneController.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Text.h"

namespace taleon {

namespace {

struct Checker {
    const TaleonDataAsset& story;
    const StoryPlaces& places;
    std::vector<LoadProblem>& problems;
    size_t scene = 0, action = 0;  // the action being checked

    void Problem(std::string_view type, const std::string& message, bool warning = false) {
        problems.push_back(places.Action(scene, action, std::string(type) + ": " + message, warning));
    }
    static std::string Quoted(const GameObject& o) { return "\"" + o.Path() + "\""; }

    void Check(const TA_Hotspots& a) {
        if (story.GetHotspotOverlay(a.overlayIdent) == nullptr)
            Problem(a.TypeName(), "there is no hotspot overlay with the ident " + std::to_string(a.overlayIdent) +
                                      " in story.hotspotOverlays");
    }
    void Check(const TA_SetImage& a) {
        const GameObject* o = a.target.Get();
        if (o == nullptr)
            Problem(a.TypeName(), "no target object");
        else if (o->GetComponent<Image>() == nullptr && o->GetComponent<SpriteRenderer>() == nullptr)
            Problem(a.TypeName(), "the target " + Quoted(*o) + " has neither an Image nor a SpriteRenderer");
    }
    void Check(const TA_UIText& a) {
        const GameObject* o = a.target.Get();
        if (o == nullptr)
            Problem(a.TypeName(), "no target object");
        else if (o->GetComponent<Text>() == nullptr)
            Problem(a.TypeName(), "the target " + Quoted(*o) + " has no Text");
    }
    void Check(const TA_Animation& a) {
        if (a.aniName.empty()) Problem(a.TypeName(), "no state name (aniName)");
        if (a.opt != TaleonTargetObject::Object) return;  // characters come on stage at run time
        const GameObject* o = a.targetObj.Get();
        if (o == nullptr) {
            Problem(a.TypeName(), "no target object");
            return;
        }
        const Animator* animator = o->GetComponent<Animator>();
        if (animator == nullptr)
            Problem(a.TypeName(), "the target " + Quoted(*o) + " has no Animator");
        else if (!a.aniName.empty() && !animator->HasState(a.aniName))
            Problem(a.TypeName(), "the Animator of " + Quoted(*o) + " has no state \"" + a.aniName + "\"");
    }
    void Check(const TA_MoveObj& a) {
        if (!a.targetObj) Problem(a.TypeName(), "no object to move (targetObj)");
        if (!a.targetTr) Problem(a.TypeName(), "no object to move onto (targetTr)");
    }
};

}  // namespace

void CheckStory(const TaleonDataAsset& story, const StoryPlaces& places, std::vector<LoadProblem>& problems) {
    Checker c{story, places, problems};
    std::set<int32_t> idents;
    for (size_t i = 0; i < story.hotspotOverlays.size(); ++i) {
        const auto& overlay = story.hotspotOverlays[i];
        if (!idents.insert(overlay.ident).second) {
            c.problems.push_back(places.Overlay(
                i, "the ident " + std::to_string(overlay.ident) + " is taken by an earlier overlay, which is the one shown",
                true));
        }
    }
    for (size_t s = 0; s < story.scenes.size(); ++s) {
        const auto& actions = story.scenes[s]->actions;
        for (size_t i = 0; i < actions.size(); ++i) {
            const TaleonAction* ac = actions[i].get();
            if (ac == nullptr) continue;
            // The action classes are final, so the exact type tells (most
            // actions of a long story are lines of dialogue).
            const std::type_info& type = typeid(*ac);
            const auto check = [&](const auto& action) {
                c.scene = s;
                c.action = i;
                c.Check(action);
            };
            if (type == typeid(TA_Hotspots)) check(static_cast<const TA_Hotspots&>(*ac));
            else if (type == typeid(TA_SetImage)) check(static_cast<const TA_SetImage&>(*ac));
            else if (type == typeid(TA_UIText)) check(static_cast<const TA_UIText&>(*ac));
            else if (type == typeid(TA_Animation)) check(static_cast<const TA_Animation&>(*ac));
            else if (type == typeid(TA_MoveObj)) check(static_cast<const TA_MoveObj&>(*ac));
        }
    }
}

}  // namespace taleon
