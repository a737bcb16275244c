/*
 * Reports the GUI as JSON at three levels: the registered panels, the settings, and any object
 * with its subtree. Panels and the settings screen's selection come from the TaleonGUI singleton,
 * while the settings values are static members of TaleonGameGlobal and can be read without a GUI.
 * ObjectStateDump needs neither: it looks at the components of the object it is given and calls
 * itself for the children.
 */
#include "engine/gui/GuiStateDump.h"

#include <cmath>

#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

namespace {
// Floats are widened to double before rounding, so 0.7f, about 0.699999988, is written as 0.7.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }
nlohmann::json NameOf(const Handle<GameObject>& h) {
    return h ? nlohmann::json(h->name) : nlohmann::json(nullptr);
}
}  // namespace

nlohmann::json PanelsStateDump(World&) {
    const TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return nullptr;
    // Starts as an empty object because a default json value is null: with no panels registered,
    // "visible" is still an object.
    nlohmann::json visible = nlohmann::json::object();
    gui->panels.ForEach([&](const std::string& name, const Handle<GameObject>& p) {
        // The NVL panel is listed while it is shown: a story that never
        // goes to NVL mode dumps as it did before the panel was there.
        if (p && p == gui->nvlPanel && !p->activeSelf()) return;
        // This is the panel's own flag, so a panel under an inactive parent can read true here. A
        // registered name whose handle is unset is listed as false.
        visible[name] = p && p->activeSelf();
    });
    return {{"active", NameOf(gui->activePanel)}, {"previous", NameOf(gui->previousPanel)}, {"visible", visible}};
}

nlohmann::json SettingsStateDump(World& world) {
    // The values as last applied, whereas the two selected entries follow the settings screen.
    // After IncreaseQuality moves the selection from 2 to 3, "quality" stays 2 and
    // "selectedQuality" names level 3 until ApplySettings copies it over.
    nlohmann::json out = {{"mainVolume", Round3(TaleonGameGlobal::setting_mainVolume)},
                          {"sfxVolume", Round3(TaleonGameGlobal::setting_sfxVolume)},
                          {"musicVolume", Round3(TaleonGameGlobal::setting_musicVolume)},
                          {"fullscreen", TaleonGameGlobal::setting_fullscreen},
                          {"width", TaleonGameGlobal::setting_width},
                          {"height", TaleonGameGlobal::setting_height},
                          {"quality", TaleonGameGlobal::setting_quality},
                          {"skipAll", TaleonGameGlobal::setting_skipAll},
                          {"textSpeed", Round3(TaleonGameGlobal::setting_textSpeed)},
                          {"autoForwardDelay", Round3(TaleonGameGlobal::setting_autoForwardDelay)},
                          {"selectedResolution", nullptr},
                          {"selectedQuality", nullptr}};
    if (const TaleonGUI* gui = TaleonGUI::Instance) {
        const ScreenInfo& screen = world.screen();
        // The index can lie outside the list: FillSettingsWidgets leaves currRes alone when the
        // screen's size is not among the resolutions. The test for a negative value must come
        // before the cast to size_t, and out of range the entry stays null.
        if (gui->currRes >= 0 && gui->currRes < static_cast<int32_t>(screen.resolutions.size())) {
            const auto& [w, h] = screen.resolutions[static_cast<size_t>(gui->currRes)];
            out["selectedResolution"] = std::to_string(w) + "x" + std::to_string(h);
        }
        // currQlt is taken from the screen's quality level unchecked, so it needs the same two
        // bounds.
        if (gui->currQlt >= 0 && gui->currQlt < static_cast<int32_t>(screen.qualityNames.size()))
            out["selectedQuality"] = screen.qualityNames[static_cast<size_t>(gui->currQlt)];
    }
    return out;
}

nlohmann::json ObjectStateDump(const GameObject& o) {
    nlohmann::json out = {{"name", o.name}, {"active", o.activeSelf()}};
    // Without a canvas above it, an object gets no "rect" key, even if it has a RectTransform.
    if (const auto* rt = o.GetComponent<RectTransform>(); rt != nullptr && FindCanvas(o) != nullptr) {
        const Rect r = rt->ScreenRect();
        out["rect"] = {Round3(r.x), Round3(r.y), Round3(r.width), Round3(r.height)};
    }
    // From here on each component found adds its own key, so one object can carry several, such as
    // "image" and "button". A missing key means the component is not there, while a null sprite
    // means an Image with none set.
    if (const auto* t = o.GetComponent<Text>()) out["text"] = t->text;
    if (const auto* img = o.GetComponent<Image>())
        out["image"] = {{"sprite", img->sprite ? nlohmann::json(img->sprite->path) : nlohmann::json(nullptr)},
                        {"raycastTarget", img->raycastTarget}};
    if (const auto* b = o.GetComponent<Button>()) out["button"] = {{"interactable", b->IsInteractable()}};
    if (const auto* t = o.GetComponent<Toggle>())
        out["toggle"] = {{"isOn", t->isOn()}, {"interactable", t->IsInteractable()}};
    if (const auto* s = o.GetComponent<Slider>())
        out["slider"] = {{"value", Round3(s->value())}, {"interactable", s->IsInteractable()}};
    if (const auto* f = o.GetComponent<InputField>())
        out["input"] = {{"text", f->text()}, {"focused", f->isFocused()}, {"interactable", f->IsInteractable()}};
    if (const auto* g = o.GetComponent<CanvasGroup>())
        out["group"] = {{"alpha", Round3(g->alpha)},
                        {"interactable", g->interactable},
                        {"blocksRaycasts", g->blocksRaycasts}};
    // A leaf has no "children" key at all. Inactive children are not filtered out; their "active"
    // value tells them apart.
    if (o.childCount() > 0) {
        nlohmann::json children = nlohmann::json::array();
        for (const GameObject* child : o.children()) children.push_back(ObjectStateDump(*child));
        // Moved because the array holds the whole subtree below this object: copying would repeat
        // that work at each level on the way up.
        out["children"] = std::move(children);
    }
    return out;
}

}  // namespace taleon
