#pragma once
// UI widgets: images, buttons, toggles, sliders and input fields. Each sits
// on an object with a RectTransform under a Canvas. The event system
// (EventSystem.h) finds the widget under the pointer and sends it pointer
// events; widgets turn them into clicks and value changes.
//
// A widget's author-made listeners are UiCall entries (an entry point named
// in the game project, with an optional argument), run by the call
// dispatcher that the game installs on the event system. Code adds plain
// listeners (delegates) next to them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Delegate.h"
#include "platform/core/World.h"
#include "platform/render/Sprite.h"

namespace taleon {

class RectTransform;
class Text;

// One author-bound listener: an entry point by name, with an optional
// argument written as text ("2", "fr"). With a target, the call is the
// parameterless operation of that name on the target's scripts instead.
struct UiCall {
    std::string call;
    std::optional<std::string> arg;
    Handle<GameObject> target;
};

// What a pointer event carries.
struct PointerEventData {
    Vector2 position;              // screen pixels, origin lower-left
    Handle<GameObject> hit;        // the topmost raycast target under the pointer
};

// Base of every UI component that the event system talks to.
class UIBehaviour : public Component {
public:
    // Whether pointer events stop at this object (the event system sends
    // them to the nearest object, from the hit one upward, that has a
    // UIBehaviour answering true).
    virtual bool HandlesPointer() const { return false; }
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    // The pointer moved while the button is held after a press on this object.
    virtual void OnDrag(const PointerEventData&) {}
};

// Something drawn in a rectangle; a raycast target can be hit by the pointer.
class Graphic : public UIBehaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image final : public CloneableComponent<Image, Graphic> {
public:
    SpriteRef sprite;  // none: a plain rectangle in `color`
    bool preserveAspect = false;
    std::string_view KindName() const override { return "Image"; }
};

// A widget that takes input. Not interactable (itself or through a canvas
// group): pointer events reach it but it does nothing with them.
class Selectable : public UIBehaviour {
public:
    bool interactable = true;

    bool HandlesPointer() const override { return true; }
    // Whether it reacts now: interactable, enabled on an active object, and
    // every canvas group above allows it.
    bool IsInteractable() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerEnter(const PointerEventData&) override { pointerInside_ = true; }
    void OnPointerExit(const PointerEventData&) override { pointerInside_ = false; }
    void OnPointerDown(const PointerEventData&) override { pointerDown_ = true; }
    void OnPointerUp(const PointerEventData&) override { pointerDown_ = false; }

protected:
    // Runs the author's calls in order, then the delegates, with this widget
    // as the sender. A listener whose object died is skipped.
    void RunCalls(const std::vector<UiCall>& calls);

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

class Button final : public CloneableComponent<Button, Selectable> {
public:
    std::vector<UiCall> onClick;
    std::vector<Callback> onClickListeners;

    // Clicks the button as a pointer would (nothing when not interactable).
    void Press();
    void OnPointerClick(const PointerEventData&) override { Press(); }
    std::string_view KindName() const override { return "Button"; }
};

class Toggle final : public CloneableComponent<Toggle, Selectable> {
public:
    std::vector<UiCall> onValueChanged;
    std::vector<Delegate<bool>> onValueChangedListeners;
    // Shown while the toggle is on (a check mark), optional.
    Handle<GameObject> graphic;

    bool isOn() const { return isOn_; }
    // Sets the state; a change runs the listeners.
    void SetIsOn(bool on);
    // Sets the state without running any listener (filling a form).
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEventData&) override;
    std::string_view KindName() const override { return "Toggle"; }

private:
    bool isOn_ = true;
};

class Slider final : public CloneableComponent<Slider, Selectable> {
public:
    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    std::vector<UiCall> onValueChanged;
    std::vector<Delegate<float>> onValueChangedListeners;
    // Optional parts that show the value, usually children of the slider:
    // the fill reaches from the slider's start to the value, the handle
    // stands at the value. Their anchors along the slider's direction follow
    // every change of the value (the other axis stays as authored), so they
    // are drawn and hit like any other UI rectangle.
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); a change runs
    // the listeners. Both place the fill and the handle.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    // The value a pointer at `screenPoint` selects (the fraction of the
    // slider's rectangle in its direction).
    float ValueAt(Vector2 screenPoint) const;
    // Places the fill and the handle for the value as it is (after they
    // were set or the direction changed).
    void UpdateVisuals();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    std::string_view KindName() const override { return "Slider"; }

private:
    float Constrain(float v) const;
    float value_ = 0;
};

class InputField final : public CloneableComponent<InputField, Selectable> {
public:
    Handle<Text> textComponent;          // shows the text, optional
    Handle<GameObject> placeholder;      // shown while the text is empty, optional
    int32_t characterLimit = 0;          // in characters; 0: no limit
    std::vector<UiCall> onValueChanged;
    std::vector<UiCall> onEndEdit;
    std::vector<Delegate<const std::string&>> onValueChangedListeners;
    std::vector<Delegate<const std::string&>> onEndEditListeners;

    const std::string& text() const { return text_; }
    // Sets the text, cut to the character limit; a change runs the listeners.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool isFocused() const { return focused_; }
    // Focus comes with a click on the field and goes with a click elsewhere
    // (the event system) or the end of editing.
    void Focus();
    // Types characters at the end, one value change per accepted character;
    // nothing when not focused and interactable.
    void Type(std::string_view characters);
    // Ends editing: loses focus and runs the end-edit listeners.
    void EndEdit();

    void OnPointerClick(const PointerEventData&) override;
    std::string_view KindName() const override { return "InputField"; }

private:
    void ShowText();
    std::string text_;
    bool focused_ = false;
};

// The effective alpha, interactable and raycast states that the canvas
// groups above an object (and on it) give it.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);

}  // namespace taleon
