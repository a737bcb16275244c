#pragma once
// Sits on the dialogue panel: watches whether the pointer is over it and
// passes clicks on it to the dialogue controller.
#include "platform/ui/Widgets.h"

namespace taleon {

class TaleonDialogueController;

class MouseOverDetect final : public CloneableComponent<MouseOverDetect, UIBehaviour> {
public:
    bool PointerOver = false;  // written here, read by nobody in the runtime
    Handle<TaleonDialogueController> controller;

    bool HandlesPointer() const override { return true; }
    void OnPointerEnter(const PointerEventData&) override { PointerOver = true; }
    void OnPointerExit(const PointerEventData&) override { PointerOver = false; }
    void OnPointerClick(const PointerEventData&) override;

    std::string_view KindName() const override { return "MouseOverDetect"; }

protected:
    void Start() override { PointerOver = false; }
};

}  // namespace taleon
