/*
 * Declares eight readers that share one signature, taking a component source and a game object and
 * returning a bool, the same shape as the UI readers in GuiReader.h, so one function-pointer type
 * fits them all.
 */
#pragma once
// Readers of the dialogue kinds (see RegisterComponentReaders).
#include "content/detail/ComponentSource.h"

namespace taleon::detail {

bool ReadTaleonTypewriter(ComponentSource& source, GameObject& object);
bool ReadLogTextUpdater(ComponentSource& source, GameObject& object);
bool ReadMouseOverDetect(ComponentSource& source, GameObject& object);
bool ReadUIActiveStateUpdater(ComponentSource& source, GameObject& object);
bool ReadUITextUpdater(ComponentSource& source, GameObject& object);
bool ReadUIInputUpdater(ComponentSource& source, GameObject& object);
bool ReadUISliderUpdater(ComponentSource& source, GameObject& object);
bool ReadUIToggleUpdater(ComponentSource& source, GameObject& object);

}  // namespace taleon::detail
