#include "presenters/draw/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"

namespace taleon {

namespace {

constexpr int kOtherLayers = 3;

struct Keyed {
    int layer;
    const std::string* layerName;  // tells apart layers above the known ones
    int order;
    size_t sequence;  // tree order: the tie-break that keeps the sort stable
    DrawItem item;
};

void Collect(const GameObject& object, const std::vector<GameObject*>& children, std::vector<Keyed>& out,
             size_t& sequence) {
    for (const auto& component : object.components()) {
        const auto* sr = dynamic_cast<const SpriteRenderer*>(component.get());
        if (sr == nullptr || !sr->enabled() || !sr->sprite || sr->color.a <= 0) continue;
        Keyed k{SortingLayerRank(sr->sortingLayerName), &sr->sortingLayerName, sr->sortingOrder, sequence++, {}};
        k.item.sprite = sr->sprite.get();
        k.item.color = sr->color;
        // A negative scale mirrors the sprite, as flipping does; both cancel.
        const Vector3 scale = object.WorldScale();
        k.item.flipX = sr->flipX != (scale.x < 0);
        k.item.flipY = scale.y < 0;
        // Keep the world bounds in `dest` for now; mapped below.
        const Rect b = sr->WorldBounds();
        k.item.dest = {b.x, b.y, b.width, b.height};
        out.push_back(k);
    }
    for (const GameObject* child : children)
        if (child->activeSelf()) Collect(*child, child->children(), out, sequence);
}

}  // namespace

int SortingLayerRank(const std::string& layerName) {
    if (layerName == "Background") return 0;
    if (layerName == "Default") return 1;
    if (layerName == "Character") return 2;
    return kOtherLayers;  // ordered by name among themselves in BuildDrawList
}

void BuildDrawList(World& world, DrawList& out) {
    const ScreenInfo& screen = world.screen();
    out.width = screen.width;
    out.height = screen.height;
    out.items.clear();

    // Reused from frame to frame, so that a frame allocates nothing once the
    // stage has been seen at its fullest.
    thread_local std::vector<Keyed> keyed;
    keyed.clear();
    size_t sequence = 0;
    for (const GameObject* root : world.Roots())
        if (root->activeSelf()) Collect(*root, root->children(), keyed, sequence);

    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.layer == kOtherLayers && *a.layerName != *b.layerName) return *a.layerName < *b.layerName;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });

    // World units to pixels: the camera shows 2 * orthographicSize units of
    // height around its position, and the screen's aspect across.
    Camera& camera = Camera::Main(world);
    const Vector3 eye = camera.gameObject().WorldPosition();
    const float halfH = camera.orthographicSize > 0 ? camera.orthographicSize : 1.0f;
    const float pixelsPerUnit = static_cast<float>(screen.height) / (2 * halfH);
    const float cx = static_cast<float>(screen.width) * 0.5f, cy = static_cast<float>(screen.height) * 0.5f;
    for (Keyed& k : keyed) {
        const PixelRect w = k.item.dest;
        PixelRect& d = k.item.dest;
        d.x = cx + (w.x - eye.x) * pixelsPerUnit;
        d.y = cy - (w.y + w.height - eye.y) * pixelsPerUnit;  // top edge
        d.width = w.width * pixelsPerUnit;
        d.height = w.height * pixelsPerUnit;
        if (d.x >= static_cast<float>(screen.width) || d.y >= static_cast<float>(screen.height) || d.x + d.width <= 0 ||
            d.y + d.height <= 0 || d.width <= 0 || d.height <= 0)
            continue;
        out.items.push_back(k.item);
    }
}

}  // namespace taleon
