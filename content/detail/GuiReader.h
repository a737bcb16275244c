#pragma once
// Reading the UI components of game projects: the canvas, rectangles,
// widgets, the GUI root and the components that show texts in widgets.
#include <string_view>

#include "content/detail/ComponentSource.h"
#include "content/detail/Reader.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon::detail {

// The readers of the UI kinds (see ComponentKind::read).
bool ReadCanvas(ComponentSource& source, GameObject& object);
bool ReadRectTransform(ComponentSource& source, GameObject& object);
bool ReadCanvasGroup(ComponentSource& source, GameObject& object);
bool ReadText(ComponentSource& source, GameObject& object);
bool ReadImage(ComponentSource& source, GameObject& object);
bool ReadButton(ComponentSource& source, GameObject& object);
bool ReadToggle(ComponentSource& source, GameObject& object);
bool ReadSlider(ComponentSource& source, GameObject& object);
bool ReadInputField(ComponentSource& source, GameObject& object);
bool ReadAutoPanelVisibility(ComponentSource& source, GameObject& object);
bool ReadTaleonGUI(ComponentSource& source, GameObject& object);
bool ReadLanguages_UIText(ComponentSource& source, GameObject& object);
bool ReadLoadSave_DateTimeReader(ComponentSource& source, GameObject& object);

// A list of widget calls ({"call", "arg", "target"}); calls with a problem
// are reported and left out.
bool ReadCalls(const Reader& r, Element e, const PathFrame* at, std::vector<UiCall>& out);

template <class T>
constexpr std::string_view WidgetName() {
    if constexpr (std::is_same_v<T, Text>) return "Text";
    else if constexpr (std::is_same_v<T, Button>) return "Button";
    else if constexpr (std::is_same_v<T, Toggle>) return "Toggle";
    else if constexpr (std::is_same_v<T, Slider>) return "Slider";
    else if constexpr (std::is_same_v<T, InputField>) return "InputField";
    else if constexpr (std::is_same_v<T, RectTransform>) return "RectTransform";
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
