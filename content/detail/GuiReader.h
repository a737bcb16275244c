#pragma once
// Reading the UI components of game projects: the canvas, rectangles,
// widgets, the GUI root and the components that show texts in widgets.
#include <string_view>

#include "content/detail/Reader.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon::detail {

// Reads a UI component of kind `type` onto `object`. Returns false when
// `type` is not a UI kind (nothing was read); problems go to the reader.
bool ReadUiComponent(const Reader& r, std::string_view type, Element e, const PathFrame* at, GameObject& object);

template <class T>
constexpr std::string_view WidgetName() {
    if constexpr (std::is_same_v<T, Text>) return "Text";
    else if constexpr (std::is_same_v<T, Button>) return "Button";
    else if constexpr (std::is_same_v<T, Toggle>) return "Toggle";
    else if constexpr (std::is_same_v<T, Slider>) return "Slider";
    else if constexpr (std::is_same_v<T, InputField>) return "InputField";
    else return "Image";
}

// A reference to the widget T on the object at a path. Objects exist when
// components are read, their components only once all are: the look-up is
// deferred to then.
template <class T>
bool ReadWidget(const Reader& r, Element e, const PathFrame* at, Handle<T>& out) {
    if (e.is_null()) {
        out = {};
        return true;
    }
    std::string path;
    if (!r.Read(e, at, path)) return false;
    r.deferred->push_back([&r, &out, path, where = PathText(at)] {
        GameObject* o = r.world->FindIncludingInactive(path);
        if (o == nullptr) {
            r.problems->push_back({r.file, where, "no scene object at the path \"" + path + "\""});
            return;
        }
        T* widget = o->GetComponent<T>();
        if (widget == nullptr) {
            r.problems->push_back(
                {r.file, where, "the object \"" + path + "\" has no " + std::string(WidgetName<T>()) + " component"});
            return;
        }
        out = widget;
    });
    return true;
}

// Whether the objects hold a GUI root (an object with a TaleonGUI).
bool HasGuiRoot(Element objects);

}  // namespace taleon::detail
