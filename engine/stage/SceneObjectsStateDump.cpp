/*
 * Turns what the scene controller currently holds into JSON: one function reports the shown
 * hotspot overlays, the other the objects and characters that story actions or transforms have
 * changed. Both read through TaleonSceneController::Instance, ignore the world they are handed and
 * return an empty array while there is no controller. The object dump first merges the
 * controller's change lists and motions into one entry per object or character, then adds the
 * present state of each object that still exists. Neither function changes the stage.
 */
#include "engine/stage/SceneObjectsStateDump.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/story/TaleonSceneController.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Text.h"

namespace taleon {

namespace {

double Round(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

nlohmann::ordered_json HotspotsStateDump(World&) {
    const TaleonSceneController* runner = TaleonSceneController::Instance;
    if (runner == nullptr) return nlohmann::ordered_json::array();
    const TaleonSceneController& ctrl = *runner;
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    World& world = ctrl.world();
    const Camera& camera = Camera::Main(world);
    const BoxCollider2D* hovered = ColliderPointer2D::Of(world).Hovered();
    // The records decide what is listed, not the objects: an overlay removed in this frame is
    // already gone here, although its object is only queued for destruction.
    ctrl.hotspots.ForEach([&](const int32_t& ident, const HotspotOverlayInfo& info) {
        // Stays empty when the overlay's object no longer exists; the overlay itself is still
        // reported.
        nlohmann::ordered_json spots = nlohmann::ordered_json::array();
        if (const GameObject* o = info.obj.Get())
            for (const GameObject* child : o->children()) {
                const auto* box = child->GetComponent<BoxCollider2D>();
                if (box == nullptr) continue;
                const Rect r = camera.WorldToScreenRect(box->WorldRect());
                const auto* sr = child->GetComponent<SpriteRenderer>();
                // The two hover values can differ: a hotspot gets a renderer only when it has a
                // hover image, so without one "hoverImage" is false even under the pointer.
                spots.push_back({{"name", child->name},
                                 {"rect", {Round(r.x), Round(r.y), Round(r.width), Round(r.height)}},
                                 {"hover", box == hovered},
                                 {"hoverImage", sr != nullptr && sr->enabled()}});
            }
        out.push_back({{"ident", ident},
                       {"name", info.overlay != nullptr ? info.overlay->name : std::string()},
                       {"autoDisable", info.autoDisable},
                       {"waiting", info.waiting},
                       {"hotspots", std::move(spots)}});
    });
    return out;
}

nlohmann::ordered_json ObjectsStateDump(World&) {
    const TaleonSceneController* runner = TaleonSceneController::Instance;
    if (runner == nullptr) return nlohmann::ordered_json::array();
    const TaleonSceneController& ctrl = *runner;
    // One changed thing, identified by its character name if it has one and otherwise by its
    // object handle, the same rule RecordChange uses.
    struct Entry {
        Handle<GameObject> target;
        std::optional<std::string> character;
        nlohmann::ordered_json changedBy = nlohmann::ordered_json::object();
        const StageMotion* motion = nullptr;
    };
    std::vector<Entry> entries;
    // Folds one change list into the entries, so an object whose image and text both changed
    // appears once with two keys under "changedBy". Entries keep the order in which they are first
    // met, which makes the order of the calls below the order of the output.
    auto add = [&](const std::vector<ObjectSaveData>& list, const char* kind) {
        for (const auto& d : list) {
            Entry* e = nullptr;
            for (auto& x : entries)
                if (d.charaName ? x.character == d.charaName : (!x.character && x.target == d.target)) e = &x;
            if (e == nullptr) {
                entries.push_back({d.charaName ? Handle<GameObject>() : d.target, d.charaName, {}});
                e = &entries.back();
            }
            // Written as an array: a change made by action 5 of scene 2 reads [2, 5].
            e->changedBy[kind] = {d.sceneIdx, d.actionIdx};
        }
    };
    add(ctrl.imageActionChanges, "image");
    add(ctrl.textActionChanges, "text");
    add(ctrl.animActionChanges, "animation");
    add(ctrl.moveActionChanges, "move");
    ctrl.motions.ForEach([&](const std::string&, const StageMotion& m) {
        // An empty name means the motion belongs to a plain object; as nullopt it matches the
        // entries made from the lists above.
        const std::optional<std::string> character =
            m.character.empty() ? std::nullopt : std::optional<std::string>(m.character);
        Entry* e = nullptr;
        for (auto& x : entries)
            if (character ? x.character == character : (!x.character && x.target == m.object)) e = &x;
        if (e == nullptr) {
            entries.push_back({character ? Handle<GameObject>() : m.object, character, {}});
            e = &entries.back();
        }
        e->changedBy["transform"] = {m.source.sceneIdx, m.source.actionIdx};
        // Points into the controller's own record, so the motions must stay untouched until the
        // output loop is done.
        e->motion = &m;
    });
    // What transforms set, and whether a sequence runs.
    const auto transform = [](const StageMotion& m) {
        // A channel appears only when its bit is set, so a motion that touched just scale and
        // alpha shows those two and "running".
        nlohmann::ordered_json t = nlohmann::ordered_json::object();
        if (m.channels & kChannelPosition) t["position"] = {Round(m.now.position.x), Round(m.now.position.y)};
        if (m.channels & kChannelScale) t["scale"] = Round(m.now.scale);
        if (m.channels & kChannelRotation) t["rotation"] = Round(m.now.rotation);
        if (m.channels & kChannelAlpha) t["alpha"] = Round(m.now.alpha);
        if (m.channels & kChannelFlip) t["flipped"] = m.now.flipped;
        t["running"] = m.running;
        return t;
    };

    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (auto& e : entries) {
        nlohmann::ordered_json item;
        // Characters are reported by name and changes alone; the path and component values below
        // are for plain objects.
        if (e.character) {
            item["character"] = *e.character;
            item["changedBy"] = std::move(e.changedBy);
            if (e.motion != nullptr) item["transform"] = transform(*e.motion);
            out.push_back(std::move(item));
            continue;
        }
        const GameObject* o = e.target.Get();
        // A destroyed target keeps its entry, with a null path and no component values.
        item["path"] = o != nullptr ? nlohmann::ordered_json(o->Path()) : nlohmann::ordered_json(nullptr);
        item["changedBy"] = std::move(e.changedBy);
        if (o != nullptr) {
            // Image is preferred to SpriteRenderer, as in SetImage, so the dump reads the
            // component that action writes. Both pointers are set together, so checking one is
            // enough.
            const SpriteRef* sprite = nullptr;
            const Color* color = nullptr;
            if (const auto* image = o->GetComponent<Image>()) {
                sprite = &image->sprite;
                color = &image->color;
            } else if (const auto* sr = o->GetComponent<SpriteRenderer>()) {
                sprite = &sr->sprite;
                color = &sr->color;
            }
            if (sprite != nullptr) {
                // Fading to no image leaves the old sprite in place, so its name is still shown
                // while "alpha" falls to 0; only an unfaded clear gives null.
                item["image"] = *sprite ? nlohmann::ordered_json((*sprite)->name) : nlohmann::ordered_json(nullptr);
                item["alpha"] = Round(color->a);
            }
            if (const auto* text = o->GetComponent<Text>()) item["text"] = text->text;
            if (const auto* animator = o->GetComponent<Animator>()) {
                item["animation"] = animator->currentState();
                item["animationTime"] = Round(animator->normalizedTime());
            }
            // The position at this moment, which during a move lies short of the destination.
            const Vector3 p = o->WorldPosition();
            item["position"] = {Round(p.x), Round(p.y)};
        }
        if (e.motion != nullptr) item["transform"] = transform(*e.motion);
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace taleon
