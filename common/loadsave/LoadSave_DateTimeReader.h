#pragma once
// A label that shows when a slot was last saved.
#include <cstdint>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace taleon {

class LoadSave_DateTimeReader final : public CloneableComponent<LoadSave_DateTimeReader> {
public:
    Handle<Text> target;  // the text widget written into; unset: nothing happens
    std::int32_t slot = 0;
    std::string dateTimeFormat = "MMM d, HH:mm";
    std::string emptyText = "-empty-";

    // What attaching the component at authoring time does: `target` becomes
    // the text widget on the same object (or stays unset when there is none).
    void Reset();

    // Writes the slot's save date into `target` (see
    // LoadSaveController::GetSaveDateForSlot), `emptyText` when there is no
    // controller. Runs each time the component is enabled.
    void UpdateText();

    std::string_view KindName() const override { return "LoadSave_DateTimeReader"; }

protected:
    void OnEnable() override { UpdateText(); }
};

}  // namespace taleon
