#pragma once
// Reading the UI components of game projects: the canvas, rectangles,
// widgets, the GUI root and the components that show texts in widgets.
#include <string_view>

#include "content/detail/Reader.h"

namespace taleon::detail {

// Reads a UI component of kind `type` onto `object`. Returns false when
// `type` is not a UI kind (nothing was read); problems go to the reader.
bool ReadUiComponent(const Reader& r, std::string_view type, Element e, const PathFrame* at, GameObject& object);

// Whether the objects hold a GUI root (an object with a TaleonGUI).
bool HasGuiRoot(Element objects);

}  // namespace taleon::detail
