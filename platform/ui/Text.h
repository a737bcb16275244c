#pragma once
// A UI text widget. For now it holds only the text it shows; layout, fonts
// and rich text come with the GUI.
#include <string>

#include "platform/core/World.h"

namespace taleon {

class Text final : public CloneableComponent<Text> {
public:
    std::string text;

    std::string_view KindName() const override { return "Text"; }
};

}  // namespace taleon
