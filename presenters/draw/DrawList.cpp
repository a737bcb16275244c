#include "presenters/draw/DrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/SpriteTransition.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

namespace {

// The rank shared by all layer names without a place of their own. The sort compares names only at
// this rank, so a newly ranked layer must stay below it.
constexpr int kOtherLayers = 3;

struct Keyed {
    int layer;
    const std::string* layerName;  // tells apart layers above the known ones
    int order;
    size_t sequence;  // tree order: the tie-break that keeps the sort stable
    DrawItem item;
    // In the middle of a transition: its look, and how far the sprite is on.
    const SpriteTransition* transition = nullptr;
    float presence = 1;
    const SpriteRenderer* renderer = nullptr;
};

void Collect(const GameObject& object, const std::vector<GameObject*>& children, std::vector<Keyed>& out,
             size_t& sequence) {
    // One walk of the components: a transition is looked for on the way and
    // applied to this object's sprites after it, so that objects without one
    // cost no more than before.
    const size_t first = out.size();
    const SpriteTransition* transition = nullptr;
    for (const auto& component : object.components()) {
        const auto* sr = dynamic_cast<const SpriteRenderer*>(component.get());
        if (sr == nullptr) {
            if (auto* t = dynamic_cast<const SpriteTransition*>(component.get()); t != nullptr && t->enabled())
                transition = t;
            continue;
        }
        if (!sr->enabled() || !sr->sprite || sr->color.a <= 0) continue;
        Keyed k{SortingLayerRank(sr->sortingLayerName), &sr->sortingLayerName, sr->sortingOrder, sequence++, {}};
        k.renderer = sr;
        k.item.sprite = sr->sprite.get();
        k.item.color = sr->color;
        // A negative scale mirrors the sprite, as flipping does; both cancel.
        const Vector3 scale = object.WorldScale();
        k.item.flipX = sr->flipX != (scale.x < 0);
        k.item.flipY = sr->flipY != (scale.y < 0);
        // Keep the world bounds in `dest` for now; mapped below.
        const Rect b = sr->WorldBounds();
        k.item.dest = {b.x, b.y, b.width, b.height};
        if (const float turn = object.WorldRotation(); turn != 0) {
            // The pivot in world units for now; mapped with `dest` below.
            const Vector3 at = object.WorldPosition();
            k.item.rotation = turn;
            k.item.pivotX = at.x;
            k.item.pivotY = at.y;
        }
        out.push_back(k);
    }
    if (transition != nullptr && transition->look.kind != TransitionKind::CrossFade) {
        size_t kept = first;
        for (size_t i = first; i < out.size(); ++i) {
            Keyed& k = out[i];
            k.presence = transition->Presence(*k.renderer);
            if (k.presence <= 0) continue;  // not on at all
            if (k.presence < 1) k.transition = transition;
            out[kept++] = k;
        }
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(kept), out.end());
    }
    for (const GameObject* child : children)
        if (child->activeSelf()) Collect(*child, child->children(), out, sequence);
}

// The largest block of a pixellation, as a part of the screen's height.
constexpr float kPixellateBlocksPerHeight = 24;

// World units to draw space through the main camera: it shows
// 2 * orthographicSize units of height around its position, and the
// screen's aspect across.
struct Projection {
    float cx = 0, cy = 0, pixelsPerUnit = 1;
    Vector3 eye;
    PixelRect Map(const Rect& w) const {
        return {cx + (w.x - eye.x) * pixelsPerUnit, cy - (w.y + w.height - eye.y) * pixelsPerUnit,
                w.width * pixelsPerUnit, w.height * pixelsPerUnit};
    }
};

// The items of a sprite `item` (placed on the screen, its colour the
// renderer's) that is `q` on (0 < q < 1) in transition `t`.
void AddTransitioned(DrawItem item, const SpriteTransition& t, float q, const ScreenInfo& screen,
                     const Projection& projection, std::vector<DrawItem>& out) {
    const TransitionLook& look = t.look;
    PixelRect frame =
        t.screenFrame ? PixelRect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)} : item.dest;
    if (const SpriteRenderer* by = t.frameOf.Get(); !t.screenFrame && by != nullptr && by->sprite &&
                                                    by->gameObject().activeInHierarchy())
        frame = projection.Map(by->WorldBounds());
    const bool coming = !t.leaving;
    // The alpha is the transition's progress: the picture itself is whole.
    const float ownAlpha = item.color.a;
    item.color.a = 1;
    switch (look.kind) {
        case TransitionKind::Fade: {
            // Two pictures handing over meet in the plain colour halfway;
            // one alone comes out of (or goes into) its own shape in it.
            DrawItem shape = item;
            shape.silhouette = true;
            shape.color = look.color;
            if (q < 0.5f) {
                if (t.paired) return;
                shape.color.a *= 2 * q;
                out.push_back(shape);
                return;
            }
            out.push_back(item);
            shape.color.a *= 2 * (1 - q);
            if (shape.color.a > 0) out.push_back(shape);
            return;
        }
        case TransitionKind::Wipe: {
            PixelRect clip = frame;
            const float w = frame.width * q, h = frame.height * q;
            // Coming on, the picture shows behind the moving edge; going,
            // ahead of it.
            switch (look.direction) {
                case TransitionDirection::Right:
                    if (!coming) clip.x += frame.width - w;
                    clip.width = w;
                    break;
                case TransitionDirection::Up:
                    if (coming) clip.y += frame.height - h;  // draw space grows downwards
                    clip.height = h;
                    break;
                case TransitionDirection::Down:
                    if (!coming) clip.y += frame.height - h;
                    clip.height = h;
                    break;
                default:  // Left
                    if (coming) clip.x += frame.width - w;
                    clip.width = w;
                    break;
            }
            item.clipped = true;
            item.clip = clip;
            out.push_back(item);
            return;
        }
        case TransitionKind::Slide:
        case TransitionKind::Push: {
            // A slide moves the new picture in over the old, which stays; a
            // push moves both; a picture alone moves in or out either way.
            if (!coming && t.paired && look.kind == TransitionKind::Slide) {
                out.push_back(item);
                return;
            }
            const float d = coming ? 1 - q : -(1 - q);
            switch (look.direction) {
                case TransitionDirection::Right: item.dest.x -= d * frame.width; break;
                case TransitionDirection::Up: item.dest.y += d * frame.height; break;
                case TransitionDirection::Down: item.dest.y -= d * frame.height; break;
                default: item.dest.x += d * frame.width; break;  // Left: in from the right
            }
            item.clipped = true;
            item.clip = frame;
            out.push_back(item);
            return;
        }
        case TransitionKind::Iris: {
            // Out opens a circle on what comes, In closes one on what goes.
            const bool opening = look.direction != TransitionDirection::In;
            const float full = std::hypot(frame.width, frame.height) * 0.5f;
            item.effect = DrawItem::Effect::Iris;
            item.centerX = frame.x + frame.width * 0.5f;
            item.centerY = frame.y + frame.height * 0.5f;
            const bool inside = coming == opening;
            item.outside = !inside;
            item.radius = full * (inside ? q : 1 - q);
            out.push_back(item);
            return;
        }
        case TransitionKind::Pixellate: {
            float amount = 1 - q;
            if (t.paired) {
                if (q < 0.5f) return;
                amount = 2 * (1 - q);
            }
            const float largest = std::max(2.0f, static_cast<float>(screen.height) / kPixellateBlocksPerHeight);
            const float block = std::round(1 + amount * (largest - 1));
            if (block > 1) {
                item.effect = DrawItem::Effect::Pixellate;
                item.block = block;
            }
            out.push_back(item);
            return;
        }
        case TransitionKind::Dissolve: {
            if (!look.mask) {  // nothing drives it: a cross-fade
                item.color.a = ownAlpha;
                out.push_back(item);
                return;
            }
            // The resting background lies whole under the one dissolving in.
            if (!coming && t.paired && t.screenFrame) {
                out.push_back(item);
                return;
            }
            const float soft = std::clamp(look.softness, 1.0f / 255, 1.0f);
            item.effect = DrawItem::Effect::Dissolve;
            item.mask = look.mask.get();
            item.softness = soft;
            item.outside = !coming;
            item.threshold = (coming ? q : 1 - q) * (1 + soft);
            out.push_back(item);
            return;
        }
        case TransitionKind::CrossFade: break;
    }
    item.color.a = ownAlpha;
    out.push_back(item);
}

constexpr float kHoverShade = 0.8f;
constexpr float kPressedShade = 0.62f;
constexpr float kHoverLighten = 0.22f;
constexpr float kPressedLighten = 0.4f;
constexpr float kDisabledShade = 0.72f;
constexpr float kDisabledAlpha = 0.5f;

}  // namespace

bool IsDark(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b < 0.5f; }

Color LookColor(const Color& c, WidgetLook look, bool dark) {
    auto shade = [&c](float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; };
    auto lighten = [&c](float f) { return Color{c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a}; };
    switch (look) {
        case WidgetLook::Hover: return dark ? lighten(kHoverLighten) : shade(kHoverShade);
        case WidgetLook::Pressed: return dark ? lighten(kPressedLighten) : shade(kPressedShade);
        case WidgetLook::Disabled: {
            Color d = shade(kDisabledShade);
            d.a *= kDisabledAlpha;
            return d;
        }
        case WidgetLook::Normal: break;
    }
    return c;
}

namespace {

// The caret of a focused input field: on for half of each second.
constexpr double kCaretPeriod = 1.0;
constexpr float kCaretWidth = 2;

struct UiWalk {
    DrawList& out;
    float screenHeight;
    double time;
    std::span<const GameObject* const> leftOut;

    // Lower-left-origin screen rectangle to draw space.
    PixelRect ToDraw(const Rect& r) const { return {r.x, screenHeight - r.y - r.height, r.width, r.height}; }

    void Image(const taleon::Image& image, const PixelRect& rect, float alpha, WidgetLook look) {
        DrawItem item;
        // A picture shows hover and press on its own pixels (the renderer's
        // part); a fill, and a picture that takes no input, by its colour.
        const bool byPixels = image.sprite && (look == WidgetLook::Hover || look == WidgetLook::Pressed);
        item.color = byPixels ? image.color : LookColor(image.color, look, IsDark(image.color));
        if (byPixels) item.look = look;
        item.color.a *= alpha;
        if (item.color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
        item.dest = rect;
        if (!image.sprite) {
            item.kind = DrawItem::Kind::Fill;
        } else {
            item.sprite = image.sprite.get();
            if (image.preserveAspect && image.sprite->pixelWidth > 0 && image.sprite->pixelHeight > 0) {
                // The whole image, as large as fits, centred.
                const float aspect = static_cast<float>(image.sprite->pixelWidth) / image.sprite->pixelHeight;
                const float w = std::min(rect.width, rect.height * aspect), h = w / aspect;
                item.dest = {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
            }
        }
        out.items.push_back(item);
    }

    // The layout of a text drawn in `rect`: made in canvas units, in the box
    // the pager and the project check measure (Text::LayoutBox), and scaled
    // to pixels by the canvas scale when drawn, so that what they cut to fit
    // is what shows at every screen size.
    static const TextLayoutResult& LaidOut(Text& text, const PixelRect& rect, float scale) {
        const Vector2 box = text.LayoutBox().value_or(Vector2{rect.width / scale, rect.height / scale});
        return text.Layout(box.x, box.y);
    }

    void Glyphs(Text& text, const PixelRect& rect, float scale, float alpha) {
        const TextLayoutResult& layout = LaidOut(text, rect, scale);
        // Each glyph of the text, moved by (dx, dy) pixels and grown by
        // `grow`, in `over` (its alpha times the glyph's) or its own colour.
        const auto pass = [&](float dx, float dy, float grow, const Color* over) {
            for (const LaidOutGlyph& g : layout.glyphs) {
                if (g.face == nullptr) continue;
                DrawItem item;
                item.kind = DrawItem::Kind::Glyph;
                item.face = g.face;
                item.glyph = g.glyph;
                item.size = g.size * scale;
                item.synthetic = g.synthetic;
                item.outline = grow;
                item.color = over != nullptr ? Color{over->r, over->g, over->b, over->a * g.color.a * alpha}
                                             : Color{g.color.r, g.color.g, g.color.b, g.color.a * alpha};
                item.dest = {rect.x + g.x * scale + dx, rect.y + g.y * scale + dy, 0, 0};
                if (item.color.a > 0) out.items.push_back(item);
            }
        };
        // The shadow is the outlined shape's, under the whole outline, which
        // lies under every glyph (a neighbour's outline never covers a glyph).
        const float outline = text.outlineColor.a > 0 ? std::max(text.outlineWidth, 0.0f) * scale : 0;
        if (text.shadowColor.a > 0 && (text.shadowOffset.x != 0 || text.shadowOffset.y != 0))
            pass(text.shadowOffset.x * scale, text.shadowOffset.y * scale, outline, &text.shadowColor);
        if (outline > 0) pass(0, 0, outline, &text.outlineColor);
        pass(0, 0, 0, nullptr);
    }

    void Walk(GameObject& object, const Rect& parentRect, float scale, float parentAlpha, bool parentInteractable) {
        if (!object.activeSelf()) return;
        if (std::find(leftOut.begin(), leftOut.end(), &object) != leftOut.end()) return;
        Rect rect = parentRect;
        float alpha = parentAlpha;
        bool interactable = parentInteractable;
        const taleon::Image* image = nullptr;
        Text* text = nullptr;
        const Selectable* selectable = nullptr;
        const InputField* field = nullptr;
        for (const auto& c : object.components()) {
            Component* component = c.get();
            if (auto* rt = dynamic_cast<RectTransform*>(component)) {
                rect = rt->ScreenRectIn(parentRect, scale);
            } else if (auto* group = dynamic_cast<CanvasGroup*>(component)) {
                alpha = (group->ignoreParentGroups ? 1.0f : alpha) * group->alpha;
                interactable = (group->ignoreParentGroups || interactable) && group->interactable;
            } else if (!component->enabled()) {
                continue;
            } else if (auto* i = dynamic_cast<taleon::Image*>(component)) {
                image = image ? image : i;
            } else if (auto* t = dynamic_cast<Text*>(component)) {
                text = text ? text : t;
            } else if (auto* s = dynamic_cast<Selectable*>(component)) {
                selectable = selectable ? selectable : s;
                if (auto* f = dynamic_cast<InputField*>(component)) field = f;
            }
        }
        if (alpha <= 0) return;  // nothing below shows
        const PixelRect drawRect = ToDraw(rect);
        if (image != nullptr) {
            WidgetLook look = WidgetLook::Normal;
            if (selectable != nullptr) {
                if (!selectable->interactable || !interactable) {
                    look = WidgetLook::Disabled;
                } else if (selectable->isPointerDown() && selectable->isPointerInside()) {
                    look = WidgetLook::Pressed;
                } else if (selectable->isPointerInside()) {
                    look = WidgetLook::Hover;
                }
            }
            Image(*image, drawRect, alpha, look);
        }
        if (text != nullptr && !text->text.empty()) Glyphs(*text, drawRect, scale, alpha);
        for (GameObject* child : object.children()) Walk(*child, rect, scale, alpha, interactable);
        // The caret stands after the field's text, drawn over it.
        if (field != nullptr && field->isFocused() && std::fmod(time, kCaretPeriod) < kCaretPeriod / 2) {
            if (Text* shown = field->textComponent.Get(); shown && shown->gameObject().activeInHierarchy()) {
                const RectTransform* rt = shown->gameObject().GetComponent<RectTransform>();
                const PixelRect textRect = ToDraw(rt ? rt->ScreenRect() : rect);
                const TextLayoutResult& layout = LaidOut(*shown, textRect, scale);
                PixelRect end{textRect.x, textRect.y, 0, shown->fontSize * 1.2f * scale};
                if (!layout.lines.empty() && !shown->text.empty()) {
                    const TextLine& last = layout.lines.back();
                    end = {textRect.x + (last.left + last.width) * scale, textRect.y + last.top * scale, 0,
                           last.height * scale};
                }
                DrawItem caret;
                caret.kind = DrawItem::Kind::Fill;
                caret.color = {shown->color.r, shown->color.g, shown->color.b, shown->color.a * alpha};
                caret.dest = {end.x, end.y, kCaretWidth, end.height};
                out.items.push_back(caret);
            }
        }
    }
};

// Finds the outermost enabled canvases in tree order. A disabled canvas does not end the search:
// its children are still looked at.
void CollectCanvases(GameObject& object, std::vector<Canvas*>& out) {
    if (!object.activeSelf()) return;
    if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
        out.push_back(canvas);
        return;  // a canvas inside a canvas is drawn as part of it
    }
    for (GameObject* child : object.children()) CollectCanvases(*child, out);
}

}  // namespace

int SortingLayerRank(const std::string& layerName) {
    if (layerName == "Background") return 0;
    if (layerName == "Default") return 1;
    if (layerName == "Character") return 2;
    return kOtherLayers;  // ordered by name among themselves in BuildDrawList
}

void BuildDrawList(World& world, DrawList& out, std::span<const GameObject* const> leftOut) {
    const ScreenInfo& screen = world.screen();
    out.width = screen.width;
    out.height = screen.height;
    out.items.clear();

    // Reused from frame to frame, so that a frame allocates nothing once the
    // stage has been seen at its fullest.
    thread_local std::vector<Keyed> keyed;
    keyed.clear();
    size_t sequence = 0;
    // Templates are roots too, but only their copies are on stage.
    for (const GameObject* root : world.Roots())
        if (root->activeSelf() && !root->isTemplate()) Collect(*root, root->children(), keyed, sequence);

    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.layer == kOtherLayers && *a.layerName != *b.layerName) return *a.layerName < *b.layerName;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });

    // World units to pixels.
    Camera& camera = Camera::Main(world);
    Projection projection;
    projection.eye = camera.gameObject().WorldPosition();
    const float halfH = camera.orthographicSize > 0 ? camera.orthographicSize : 1.0f;
    projection.pixelsPerUnit = static_cast<float>(screen.height) / (2 * halfH);
    projection.cx = static_cast<float>(screen.width) * 0.5f;
    projection.cy = static_cast<float>(screen.height) * 0.5f;
    for (Keyed& k : keyed) {
        const PixelRect w = k.item.dest;
        PixelRect& d = k.item.dest;
        d = projection.Map({w.x, w.y, w.width, w.height});  // its top edge at d.y
        if (d.width <= 0 || d.height <= 0) continue;
        float reach = 0;  // how far a turned image may stand out of `dest`
        if (k.item.rotation != 0) {
            k.item.pivotX = projection.cx + (k.item.pivotX - projection.eye.x) * projection.pixelsPerUnit - d.x;
            k.item.pivotY = projection.cy - (k.item.pivotY - projection.eye.y) * projection.pixelsPerUnit - d.y;
            reach = std::hypot(std::max(std::abs(k.item.pivotX), std::abs(d.width - k.item.pivotX)),
                               std::max(std::abs(k.item.pivotY), std::abs(d.height - k.item.pivotY)));
        }
        if (d.x - reach >= static_cast<float>(screen.width) || d.y - reach >= static_cast<float>(screen.height) ||
            d.x + d.width + reach <= 0 || d.y + d.height + reach <= 0)
            continue;
        if (k.transition != nullptr) {
            AddTransitioned(k.item, *k.transition, k.presence, screen, projection, out.items);
            continue;
        }
        out.items.push_back(k.item);
    }

    // The UI over the stage.
    thread_local std::vector<Canvas*> canvases;
    canvases.clear();
    for (GameObject* root : world.Roots()) CollectCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    UiWalk walk{out, static_cast<float>(screen.height), world.time(), leftOut};
    for (Canvas* canvas : canvases) {
        GameObject& root = canvas->gameObject();
        const Rect rect = canvas->ScreenRect();
        const float scale = canvas->Scale();
        float alpha = 1;
        bool interactable = true;
        if (const auto* group = root.GetComponent<CanvasGroup>()) {
            alpha = group->alpha;
            interactable = group->interactable;
        }
        if (alpha <= 0) continue;
        for (GameObject* child : root.children()) walk.Walk(*child, rect, scale, alpha, interactable);
    }
}

}  // namespace taleon
