#include "engine/stage/StageStateDump.h"

#include <cmath>

#include "engine/story/TaleonSceneController.h"

namespace taleon {
namespace {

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

}  // namespace

nlohmann::ordered_json BackgroundStateDump(World&) {
    const TaleonSceneController* found = TaleonSceneController::Instance;
    if (found == nullptr) return nullptr;
    const TaleonSceneController& ctrl = *found;
    return {{"current", Layer(ctrl.background[0].Get())},
            {"incoming", Layer(ctrl.background[1].Get())},
            {"fading", ctrl.backgroundFadeTween.IsActive()}};
}

nlohmann::ordered_json CharactersStateDump(World&) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    const TaleonSceneController* found = TaleonSceneController::Instance;
    if (found == nullptr) return out;
    const TaleonSceneController& ctrl = *found;
    ctrl.characters.ForEach([&](const std::string&, const CharacterInfo& c) {
        const auto* fade = c.fadeGroup.empty() ? nullptr : c.fadeGroup[0].Get();
        const char* state = "standing";
        if (c.enterSlide.IsActive() || (fade != nullptr && fade->IsFading())) state = "entering";
        else if (c.moveTween.IsActive() || ctrl.MovedByTransform(c.name)) state = "moving";
        out.push_back(Character(c, state));
    });
    for (const CharacterInfo& c : ctrl.leavingCharacters)
        if (c.go) out.push_back(Character(c, "leaving"));
    return out;
}

}  // namespace taleon
