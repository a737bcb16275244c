/*
 * Turns an object's path into what a pointer or keyboard would do to it. The click and drag
 * functions only compute screen points, which the caller must feed into its own input; the typing
 * function acts on the field at once. All of them start from the same lookup of an active object,
 * and a failed check fills the error text and returns before anything in the world is changed.
 */
#include "presenters/common/UiInput.h"

#include <algorithm>

#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace taleon {

namespace {
GameObject* ActiveAt(World& world, const std::string& path, std::string& error) {
    GameObject* o = world.Find(path);
    if (o == nullptr) error = "no active object at the path " + path;
    return o;
}
}  // namespace

std::optional<Vector2> ClickPointOf(World& world, const std::string& path, std::string& error) {
    GameObject* target = ActiveAt(world, path, error);
    if (target == nullptr) return std::nullopt;
    // Both a rectangle and a canvas are needed here; with either absent the object goes through
    // the camera mapping below.
    if (const auto* rt = target->GetComponent<RectTransform>(); rt != nullptr && FindCanvas(*target) != nullptr) {
        const Rect r = rt->ScreenRect();
        return Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    // A scene object is clicked where the camera shows its centre: that of
    // its collider when it has one.
    Vector3 centre = target->WorldPosition();
    if (const auto* box = target->GetComponent<BoxCollider2D>()) {
        const Rect r = box->WorldRect();
        centre = {r.x + r.width * 0.5f, r.y + r.height * 0.5f, centre.z};
    }
    return Camera::Main(world).WorldToScreenPoint(centre);
}

std::optional<SliderDrag> SliderDragFor(World& world, const std::string& path, float value, std::string& error) {
    GameObject* target = ActiveAt(world, path, error);
    if (target == nullptr) return std::nullopt;
    const Slider* slider = target->GetComponent<Slider>();
    const RectTransform* rt = target->GetComponent<RectTransform>();
    if (slider == nullptr || rt == nullptr) {
        error = "the object " + path + " is not a slider";
        return std::nullopt;
    }
    const Rect r = rt->ScreenRect();
    // The point at fraction t along the slider's direction, in the middle
    // across it; `inside` keeps it off the far edge, which is not part of
    // the rectangle.
    auto at = [&](float t, bool inside) {
        // With x 100 and width 200, fraction 1 gives 299.99 when inside and 300 otherwise. The max
        // keeps a rectangle thinner than 0.01 from getting a negative length.
        const float w = inside ? std::max(r.width - 0.01f, 0.0f) : r.width;
        const float h = inside ? std::max(r.height - 0.01f, 0.0f) : r.height;
        switch (slider->direction) {
            case Slider::Direction::LeftToRight: return Vector2{r.x + w * t, r.y + r.height * 0.5f};
            case Slider::Direction::RightToLeft: return Vector2{r.x + w * (1 - t), r.y + r.height * 0.5f};
            case Slider::Direction::BottomToTop: return Vector2{r.x + r.width * 0.5f, r.y + h * t};
            case Slider::Direction::TopToBottom: break;
        }
        return Vector2{r.x + r.width * 0.5f, r.y + h * (1 - t)};
    };
    const float range = slider->maxValue - slider->minValue;
    // For a slider from 10 to 30, the value 15 gives 0.25 and 50 is held at 1. Equal ends give 0
    // instead of a division by zero.
    auto fraction = [&](float v) { return range != 0 ? std::clamp((v - slider->minValue) / range, 0.0f, 1.0f) : 0.0f; };
    return SliderDrag{at(fraction(slider->value()), true), at(fraction(value), false)};
}

bool TypeInto(World& world, const std::string& path, const std::string& text, std::string& error) {
    GameObject* target = ActiveAt(world, path, error);
    if (target == nullptr) return false;
    InputField* field = target->GetComponent<InputField>();
    if (field == nullptr) {
        error = "the object " + path + " is not an input field";
        return false;
    }
    // Taking the focus or typing may run game code that destroys the field, so the handle is asked
    // again before each later step. A field gone by then is skipped and the result is still true.
    const Handle<InputField> h(field);
    field->Focus();
    if (InputField* f = h.Get()) f->Type(text);
    if (InputField* f = h.Get()) f->EndEdit();
    return true;
}

}  // namespace taleon
