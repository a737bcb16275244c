/*
 * Reads the stage's present state into ordered JSON and changes nothing on it. Both dumps take the
 * scene controller from its static Instance, not from the world passed in. They build their
 * entries with the helpers above them and add the "transition" key only while a fade runs and a
 * look other than the cross-fade is found, so a reader must expect the key to be absent.
 */
#include "engine/stage/StageStateDump.h"

#include <cmath>

#include "engine/story/TaleonSceneController.h"
#include "platform/render/SpriteTransition.h"

namespace taleon {
namespace {

// 1.23456 gives 1.235; -0.0004 rounds to -0.0, which compares equal to 0 and is replaced by plain
// 0.0.
double Round3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // never "-0.0"
}

nlohmann::ordered_json Layer(const SpriteRenderer* r) {
    if (r == nullptr) return nullptr;
    const Vector3 scale = r->gameObject().transform.localScale;
    return {{"sprite", r->sprite ? nlohmann::ordered_json(r->sprite->path) : nlohmann::ordered_json(nullptr)},
            {"visible", r->gameObject().activeInHierarchy()},
            {"alpha", Round3(r->color.a)},
            {"scale", {Round3(scale.x), Round3(scale.y)}}};
}

// The alpha a character shows: its measuring sprite's, else the first
// visible renderer's.
double Alpha(const CharacterInfo& c) {
    if (const SpriteRenderer* s = c.sprite.Get()) return s->color.a;
    if (const GameObject* go = c.go.Get())
        if (const auto* r = go->GetComponentInChildren<SpriteRenderer>()) return r->color.a;
    return 0;
}

nlohmann::ordered_json Character(const CharacterInfo& c, const char* state) {
    const GameObject* go = c.go.Get();
    // The live object is preferred because a slide or transform moves it while `pos` may still
    // hold the place in the row.
    const Vector3 at = go != nullptr ? go->WorldPosition() : c.pos;
    return {{"name", c.name},
            {"pose", c.poseName},
            {"x", Round3(at.x)},
            {"y", Round3(at.y)},
            {"sortOrder", c.sortOrder},
            {"alpha", Round3(Alpha(c))},
            {"mirror", go != nullptr && go->transform.localScale.x < 0},
            {"state", state}};
}

// The kind of the transition shown on `o` or below it, named as the
// story names it; empty when none shows (the plain cross-fade).
std::string_view TransitionShown(const GameObject* o) {
    // Testing the object's own flag is enough below the starting object, as the walk never
    // descends through an inactive parent. Parents above the start are not looked at.
    if (o == nullptr || !o->activeSelf()) return {};
    if (const auto* t = o->GetComponent<SpriteTransition>();
        t != nullptr && t->enabled() && t->look.kind != TransitionKind::CrossFade)
        return EnumName(static_cast<TaleonTransition>(t->look.kind));
    for (const GameObject* child : o->children())
        if (auto kind = TransitionShown(child); !kind.empty()) return kind;
    return {};
}

}  // namespace

nlohmann::ordered_json BackgroundStateDump(World&) {
    const TaleonSceneController* found = TaleonSceneController::Instance;
    if (found == nullptr) return nullptr;
    const TaleonSceneController& ctrl = *found;
    nlohmann::ordered_json out = {{"current", Layer(ctrl.background[0].Get())},
                                  {"incoming", Layer(ctrl.background[1].Get())},
                                  {"fading", ctrl.backgroundFadeTween.IsActive()}};
    // Only while a fade shows a transition other than the cross-fade.
    if (ctrl.backgroundFadeTween.IsActive())
        for (const auto& layer : ctrl.background)
            if (const SpriteRenderer* r = layer.Get())
                if (auto kind = TransitionShown(&r->gameObject()); !kind.empty()) {
                    // The current layer is asked before the incoming one, and the first kind found
                    // is kept.
                    out["transition"] = std::string(kind);
                    break;
                }
    return out;
}

nlohmann::ordered_json CharactersStateDump(World&) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    const TaleonSceneController* found = TaleonSceneController::Instance;
    if (found == nullptr) return out;
    const TaleonSceneController& ctrl = *found;
    ctrl.characters.ForEach([&](const std::string&, const CharacterInfo& c) {
        const auto* fade = c.fadeGroup.empty() ? nullptr : c.fadeGroup[0].Get();
        const char* state = "standing";
        bool fading = fade != nullptr && fade->IsFading();
        // The groups after the first belong to poses. They count for "transition" but not for the
        // state, so a standing character that changes its pose stays "standing" and may still show
        // a transition.
        for (size_t i = 1; i < c.fadeGroup.size() && !fading; ++i)
            if (const auto* pose = c.fadeGroup[i].Get()) fading = pose->IsFading();
        // Entering wins over moving when both apply.
        if (c.enterSlide.IsActive() || (fade != nullptr && fade->IsFading())) state = "entering";
        else if (c.moveTween.IsActive() || ctrl.MovedByTransform(c.name)) state = "moving";
        out.push_back(Character(c, state));
        // Only while its fade or a pose's shows a transition.
        if (fading)
            if (auto kind = TransitionShown(c.go.Get()); !kind.empty()) out.back()["transition"] = std::string(kind);
    });
    // An entry whose object is already gone is skipped. Only the first fade group is asked here.
    for (const CharacterInfo& c : ctrl.leavingCharacters)
        if (c.go) {
            out.push_back(Character(c, "leaving"));
            const auto* fade = c.fadeGroup.empty() ? nullptr : c.fadeGroup[0].Get();
            if (fade != nullptr && fade->IsFading())
                if (auto kind = TransitionShown(c.go.Get()); !kind.empty()) out.back()["transition"] = std::string(kind);
        }
    return out;
}

}  // namespace taleon
