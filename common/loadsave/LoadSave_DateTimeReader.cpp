/*
 * Pulls a slot's date from the current controller into a text widget and keeps no copy, so the
 * label shows the state at the latest UpdateText.
 */
#include "common/loadsave/LoadSave_DateTimeReader.h"

#include "common/loadsave/LoadSaveController.h"

namespace taleon {

void LoadSave_DateTimeReader::Reset() { target = gameObject().GetComponent<Text>(); }

void LoadSave_DateTimeReader::UpdateText() {
    Text* text = target.Get();
    if (!text) return;
    // The note is added only when the slot has data.
    if (auto* controller = LoadSaveController::Instance())
        text->text = controller->SlotHasData(slot)
                         ? controller->GetSaveDateForSlot(slot, dateTimeFormat, emptyText) + controller->SlotNote(slot)
                         : emptyText;
    else
        text->text = emptyText;
}

}  // namespace taleon
