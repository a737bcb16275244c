/*
 * Carries out what the UI widgets do when code or the pointer changes them. A changing method
 * stores the new state and updates the visuals first, then runs the author-bound calls through the
 * event system, then the code listeners, so both see the finished state. Either may destroy the
 * widget, so a handle is taken before the calls and looked up after them, and listeners run from a
 * copy. The WithoutNotify variants stop after the visuals. Input fields also share the focus with
 * the event system, and each side can end the edit.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Utf8.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace taleon {

GroupState GroupStateOf(const GameObject& object) {
    GroupState state;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (group == nullptr || !group->enabled()) continue;
            state.alpha *= group->alpha;
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        // Tested only after the whole object is read, so the group that ignores its parents still
        // counts itself; just the objects above are skipped.
        if (stop) break;
    }
    return state;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

void Selectable::RunCalls(const std::vector<UiCall>& calls) {
    // A copy: a call may change the widget's lists, or destroy the widget.
    const std::vector<UiCall> copy = calls;
    const Handle<Component> self(this);
    for (const UiCall& call : copy) {
        Component* sender = self.Get();
        // A destroyed sender drops the calls that are left.
        if (sender == nullptr) return;
        EventSystem::Of(sender->world()).Dispatch(call, *sender);
    }
}

void Button::Press() {
    if (!IsInteractable()) return;
    const Handle<Button> self(this);
    RunCalls(onClick);
    if (Button* b = self.Get()) {
        // Copied after the calls have run, so a listener they added is included. Interactability
        // is not tested again.
        const std::vector<Callback> listeners = b->onClickListeners;
        for (const auto& l : listeners) l.Invoke();
    }
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (GameObject* g = graphic.Get()) g->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    const Handle<Toggle> self(this);
    RunCalls(onValueChanged);
    if (Toggle* t = self.Get()) {
        const auto listeners = t->onValueChangedListeners;
        for (const auto& l : listeners) l.Invoke(on);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

// Accepts swapped bounds. NaN must go before the clamp, which would let it through, and NaN never
// equals the stored value, so SetValue would notify each time.
float Slider::Constrain(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Constrain(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float constrained = Constrain(v);
    // Compared after constraining, so dragging on past the end of the range notifies nobody again.
    if (constrained == value_) return;
    value_ = constrained;
    UpdateVisuals();
    const Handle<Slider> self(this);
    RunCalls(onValueChanged);
    if (Slider* s = self.Get()) {
        const auto listeners = s->onValueChangedListeners;
        for (const auto& l : listeners) l.Invoke(constrained);
    }
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    return (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

// With a rectangle from x 100, 200 wide, a pointer at 150 gives 0.25 left to right and 0.75 right
// to left. On a range of 0 to 10 the former is 2.5, or 3 with whole numbers. A rectangle without
// extent gives minValue.
float Slider::ValueAt(Vector2 p) const {
    Rect r;
    if (auto* rt = gameObject().GetComponent<RectTransform>()) r = rt->ScreenRect();
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight: t = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
        case Direction::RightToLeft: t = r.width > 0 ? (r.xMax() - p.x) / r.width : 0; break;
        case Direction::BottomToTop: t = r.height > 0 ? (p.y - r.y) / r.height : 0; break;
        case Direction::TopToBottom: t = r.height > 0 ? (r.yMax() - p.y) / r.height : 0; break;
    }
    return Constrain(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    const float t = std::clamp(NormalizedValue(), 0.0f, 1.0f);
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // The value's place along the axis, 0 at the slider's own start.
    const float at = reversed ? 1 - t : t;
    // Only the anchors on the slider's axis are written. Right to left at 0.25, the fill spans
    // 0.75 to 1 and the handle sits at 0.75.
    auto axis = [vertical](Vector2& v) -> float& { return vertical ? v.y : v.x; };
    if (RectTransform* fill = fillRect.Get()) {
        axis(fill->anchorMin) = reversed ? at : 0;
        axis(fill->anchorMax) = reversed ? 1 : at;
    }
    if (RectTransform* handle = handleRect.Get()) {
        axis(handle->anchorMin) = at;
        axis(handle->anchorMax) = at;
    }
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetValue(ValueAt(e.position));
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetValue(ValueAt(e.position));
}

void InputField::ShowText() {
    if (Text* t = textComponent.Get()) t->text = text_;
    if (GameObject* p = placeholder.Get()) p->SetActive(text_.empty());
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    const std::string_view cut =
        characterLimit > 0 ? utf8::Prefix(text, static_cast<size_t>(characterLimit)) : std::string_view(text);
    text_.assign(cut);
    ShowText();
}

void InputField::SetText(const std::string& text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    // Compared after the cut, so text trimmed back to what was there stays silent.
    if (text_ == before) return;
    const Handle<InputField> self(this);
    RunCalls(onValueChanged);
    if (InputField* f = self.Get()) {
        const auto listeners = f->onValueChangedListeners;
        // Read after the calls, so listeners get the text those left behind.
        const std::string now = f->text_;
        for (const auto& l : listeners) l.Invoke(now);
    }
}

void InputField::Focus() {
    if (!IsInteractable()) return;
    focused_ = true;
    EventSystem::Of(world()).SetFocus(this);
}

// Adds one character at a time through SetText, so each one notifies. With a limit of 3 and "ab"
// present, typing "cde" adds only "c".
void InputField::Type(std::string_view characters) {
    if (!focused_ || !IsInteractable()) return;
    const Handle<InputField> self(this);
    for (size_t i = 0; i < characters.size();) {
        const size_t n = utf8::SequenceLength(characters, i);
        InputField* f = self.Get();
        if (f == nullptr || !f->focused_) return;
        if (f->characterLimit > 0 && utf8::Length(f->text_) >= static_cast<size_t>(f->characterLimit)) return;
        f->SetText(f->text_ + std::string(characters.substr(i, n)));
        i += n;
    }
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before the event system is told: SetFocus calls EndEdit on the field losing focus,
    // and that nested call must return at once or the end would be reported twice.
    focused_ = false;
    EventSystem& events = EventSystem::Of(world());
    if (events.focused() == this) events.SetFocus(nullptr);
    const Handle<InputField> self(this);
    RunCalls(onEndEdit);
    if (InputField* f = self.Get()) {
        const auto listeners = f->onEndEditListeners;
        const std::string now = f->text_;
        for (const auto& l : listeners) l.Invoke(now);
    }
}

void InputField::OnPointerClick(const PointerEventData&) { Focus(); }

}  // namespace taleon
