/*
 * Keeps widgets and the scene controller's variables and switches in step through shared templates
 * that each component calls from its own lifecycle methods. A value arrives at OnValueChanged by
 * two routes: read once from the controller on enable, or delivered by the link made in Start. In
 * the other direction, a two-way widget's change listener sends a Set, On or Off operation to the
 * controller. Both directions of a two-way component share its _lock, so whichever starts first
 * suppresses the other until it returns.
 */
#include "engine/gui/UIBindings.h"

#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"

namespace taleon {

namespace {

constexpr std::string_view kNoController =
    "The Taleon Scene Controller is not active. You should not use this component outside of a Taleon main scene.";

// Runs `step` under the component's lock; nothing when it is held.
template <class F>
void UnderLock(bool& lock, F&& step) {
    // A nested call is dropped, not queued. When the player moves a slider, OnSliderValueChanged
    // takes the lock and sets the variable; if that notifies OnValueChanged before returning, the
    // call ends here and the slider stays where the player put it.
    if (lock) return;
    lock = true;
    step();
    lock = false;
}

// The variable kinds: links on the first frame, shows the value when
// enabled, unlinks when destroyed.
template <class C>
void LinkVariable(C& c) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr) {
        Log::Error(kNoController);
        return;
    }
    ctrl->LinkToVariable(c.variableName, Delegate<const std::string&>::template Bind<&C::OnValueChanged>(&c));
}
template <class C>
void ShowVariable(C& c) {
    // Read only when the lookup succeeds, so a name the controller does not find leaves the widget
    // as it was instead of blanking it.
    std::string value;
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance;
        ctrl != nullptr && ctrl->TryGetVariableValue(c.variableName, value))
        c.OnValueChanged(value);
}
template <class C>
void UnlinkVariable(C& c) {
    // The delegate must match the one LinkVariable built, and variableName must still hold the
    // name it had then, or the link to the old name stays in place. Without a controller there is
    // nothing to unlink from, so this is silent.
    if (TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->UnlinkFromVariable(c.variableName, Delegate<const std::string&>::template Bind<&C::OnValueChanged>(&c));
}

template <class C>
void LinkSwitch(C& c) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr) {
        Log::Error(kNoController);
        return;
    }
    ctrl->LinkToSwitch(c.switchName, Delegate<bool>::template Bind<&C::OnValueChanged>(&c));
}
template <class C>
void ShowSwitch(C& c) {
    bool on = false;
    if (const TaleonSceneController* ctrl = TaleonSceneController::Instance;
        ctrl != nullptr && ctrl->TryGetSwitchState(c.switchName, on))
        c.OnValueChanged(on);
}
template <class C>
void UnlinkSwitch(C& c) {
    if (TaleonSceneController* ctrl = TaleonSceneController::Instance)
        ctrl->UnlinkFromSwitch(c.switchName, Delegate<bool>::template Bind<&C::OnValueChanged>(&c));
}

// Without a widget set, the one on the same object; the log line when none.
template <class W, class C>
void FindWidget(C& c, std::string_view missing) {
    // A target that is already set is kept. When none is found the component carries on, and its
    // OnValueChanged checks the handle on each call.
    if (!c.target) c.target = c.gameObject().template GetComponent<W>();
    if (!c.target) Log::Info(missing);
}

}  // namespace

// ---------------------------------------------------------------- active state

void UIActiveStateUpdater::Awake() {
    if (!target) target = &gameObject();
}
void UIActiveStateUpdater::OnEnable() { ShowSwitch(*this); }
void UIActiveStateUpdater::Start() { LinkSwitch(*this); }
void UIActiveStateUpdater::OnDestroy() { UnlinkSwitch(*this); }
void UIActiveStateUpdater::OnValueChanged(bool value) {
    // Hiding the object does not undo a link already made, since only OnDestroy unlinks. A
    // component that hid its own object can therefore show it again when the switch turns on.
    if (GameObject* o = target.Get()) o->SetActive(value);
}

// ---------------------------------------------------------------- text

void UITextUpdater::Awake() { FindWidget<Text>(*this, "[UITextUpdater] Could not find any Text component on the GameObject."); }
void UITextUpdater::OnEnable() { ShowVariable(*this); }
void UITextUpdater::Start() { LinkVariable(*this); }
void UITextUpdater::OnDestroy() { UnlinkVariable(*this); }
void UITextUpdater::OnValueChanged(const std::string& value) {
    if (Text* t = target.Get()) t->text = value;
}

// ---------------------------------------------------------------- input field

void UIInputUpdater::Awake() {
    FindWidget<InputField>(*this, "[UIInputUpdater] Could not find any InputField component on the GameObject.");
}
void UIInputUpdater::OnEnable() { ShowVariable(*this); }
void UIInputUpdater::Start() {
    LinkVariable(*this);
    // LinkVariable reports a missing controller only in the log, so it is tested again here to
    // avoid registering a listener with nothing to write to.
    if (TaleonSceneController::Instance == nullptr) return;
    // twoWayLink is read once, here; changing it after Start neither adds nor removes the
    // listener.
    if (InputField* field = target.Get(); field != nullptr && twoWayLink)
        field->onValueChangedListeners.push_back(
            Delegate<const std::string&>::Bind<&UIInputUpdater::OnInputValueChanged>(this));
}
void UIInputUpdater::OnDestroy() { UnlinkVariable(*this); }
void UIInputUpdater::OnValueChanged(const std::string& value) {
    UnderLock(_lock, [&] {
        if (InputField* field = target.Get()) field->SetText(value);
    });
}
void UIInputUpdater::OnInputValueChanged(const std::string& v) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    // The listener can outlive the controller that was there at Start, so the instance is looked
    // up on each event.
    if (ctrl == nullptr) return;
    UnderLock(_lock, [&] { ctrl->PerformOperationOnVariable(variableName, v, "", TaleonVarOperation::Set); });
}

// ---------------------------------------------------------------- slider

void UISliderUpdater::Awake() {
    FindWidget<Slider>(*this, "[UISliderUpdater] Could not find any Slider component on the GameObject.");
}
void UISliderUpdater::OnEnable() { ShowVariable(*this); }
void UISliderUpdater::Start() {
    LinkVariable(*this);
    if (TaleonSceneController::Instance == nullptr) return;
    if (Slider* slider = target.Get(); slider != nullptr && twoWayLink)
        slider->onValueChangedListeners.push_back(Delegate<float>::Bind<&UISliderUpdater::OnSliderValueChanged>(this));
}
void UISliderUpdater::OnDestroy() { UnlinkVariable(*this); }
void UISliderUpdater::OnValueChanged(const std::string& value) {
    UnderLock(_lock, [&] {
        Slider* slider = target.Get();
        if (slider == nullptr) return;
        // Stays empty when the text does not parse, which keeps a failed parse apart from a real
        // 0: "0" moves the slider to 0, while a failure only logs.
        std::optional<float> number;
        if (slider->wholeNumbers) {
            // With wholeNumbers the text must parse as a 32-bit integer; it is not parsed as a
            // decimal and then rounded.
            if (const auto whole = numfmt::ParseInt32(value)) number = static_cast<float>(*whole);
        } else {
            number = numfmt::ParseDecimal(value);
        }
        if (number) slider->SetValue(*number);
        else Log::Info("Could not convert the variable [" + variableName + "] value [" + value + "] to a number.");
    });
}
void UISliderUpdater::OnSliderValueChanged(float v) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr) return;
    UnderLock(_lock, [&] {
        ctrl->PerformOperationOnVariable(variableName, numfmt::General(v), "", TaleonVarOperation::Set);
    });
}

// ---------------------------------------------------------------- toggle

void UIToggleUpdater::Awake() {
    FindWidget<Toggle>(*this, "[UIToggleUpdater] Could not find any Toggle component on the GameObject.");
}
void UIToggleUpdater::OnEnable() { ShowSwitch(*this); }
void UIToggleUpdater::Start() {
    LinkSwitch(*this);
    if (TaleonSceneController::Instance == nullptr) return;
    if (Toggle* toggle = target.Get(); toggle != nullptr && twoWayLink)
        toggle->onValueChangedListeners.push_back(Delegate<bool>::Bind<&UIToggleUpdater::OnToggleValueChanged>(this));
}
void UIToggleUpdater::OnDestroy() { UnlinkSwitch(*this); }
void UIToggleUpdater::OnValueChanged(bool value) {
    UnderLock(_lock, [&] {
        if (Toggle* toggle = target.Get()) toggle->SetIsOn(value);
    });
}
void UIToggleUpdater::OnToggleValueChanged(bool v) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr) return;
    UnderLock(_lock, [&] {
        // The new state is sent explicitly instead of as a flip, so a repeated event with the same
        // value leaves the switch as it is.
        ctrl->PerformOperationOnSwitch(switchName, v ? TaleonSwitchOperation::On : TaleonSwitchOperation::Off);
    });
}

}  // namespace taleon
