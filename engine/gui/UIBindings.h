#pragma once
// Widgets bound to the story's variables and switches: a label that shows a
// variable, an input field or a slider that shows one and (two-way) writes
// the player's changes back, a toggle bound to a switch, and an object shown
// only while a switch is on. Each links itself to its variable or switch on
// its first frame and unlinks when destroyed; every operation on the
// variable or switch then updates the widget, also one that changes nothing.
//
// The two-way kinds hold a lock while they update, so that the widget's
// change event does not write the value back, and the variable's
// notification does not move the widget again.
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

// Shows `target` while switch `switchName` is on, hides it while off.
class UIActiveStateUpdater final : public CloneableComponent<UIActiveStateUpdater> {
public:
    Handle<GameObject> target;  // none: the component's own object
    std::string switchName;
    bool twoWayLink = false;  // no widget to write back from
    bool _lock = false;

    // What attaching the component in an editor does: target = own object.
    void Reset() { target = &gameObject(); }
    void OnValueChanged(bool value);
    std::string_view KindName() const override { return "UIActiveStateUpdater"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

// Writes the value of variable `variableName` into a text widget, as it is
// (references in it are not substituted).
class UITextUpdater final : public CloneableComponent<UITextUpdater> {
public:
    Handle<Text> target;
    std::string variableName;
    bool twoWayLink = false;  // a label has nothing to write back
    bool _lock = false;

    void Reset() { target = gameObject().GetComponent<Text>(); }
    void OnValueChanged(const std::string& value);
    std::string_view KindName() const override { return "UITextUpdater"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

// An input field showing variable `variableName`; two-way, what the player
// types sets the variable.
class UIInputUpdater final : public CloneableComponent<UIInputUpdater> {
public:
    Handle<InputField> target;
    std::string variableName;
    bool twoWayLink = false;
    bool _lock = false;

    void Reset() { target = gameObject().GetComponent<InputField>(); }
    void OnValueChanged(const std::string& value);
    void OnInputValueChanged(const std::string& v);
    std::string_view KindName() const override { return "UIInputUpdater"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

// A slider showing variable `variableName` as a number (whole with
// wholeNumbers); two-way, moving it sets the variable to the value in the
// general form. A value that is not a number is logged and leaves the
// slider where it is.
class UISliderUpdater final : public CloneableComponent<UISliderUpdater> {
public:
    Handle<Slider> target;
    std::string variableName;
    bool twoWayLink = false;
    bool _lock = false;

    void Reset() { target = gameObject().GetComponent<Slider>(); }
    void OnValueChanged(const std::string& value);
    void OnSliderValueChanged(float v);
    std::string_view KindName() const override { return "UISliderUpdater"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

// A toggle showing switch `switchName`; two-way, switching it turns the
// switch on or off.
class UIToggleUpdater final : public CloneableComponent<UIToggleUpdater> {
public:
    Handle<Toggle> target;
    std::string switchName;
    bool twoWayLink = false;
    bool _lock = false;

    void Reset() { target = gameObject().GetComponent<Toggle>(); }
    void OnValueChanged(bool value);
    void OnToggleValueChanged(bool v);
    std::string_view KindName() const override { return "UIToggleUpdater"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace taleon
