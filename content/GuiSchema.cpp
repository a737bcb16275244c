// The JSON Schema of the UI components, added to the schema of game.json.
#include "content/GuiSchema.h"

#include "engine/gui/TaleonGUI.h"

namespace taleon {

namespace {

using Json = nlohmann::ordered_json;

Json Object(const std::string& type, Json properties) {
    Json p = {{"type", {{"const", type}}}};
    for (auto& [key, value] : properties.items()) p[key] = value;
    return {{"type", "object"}, {"required", Json::array({"type"})}, {"additionalProperties", false}, {"properties", p}};
}
Json Ref(const std::string& def) { return {{"$ref", "#/$defs/" + def}}; }
Json Type(const std::string& type) { return {{"type", type}}; }
Json Enum(std::initializer_list<const char*> names) {
    Json list = Json::array();
    for (const char* n : names) list.push_back(n);
    return {{"oneOf", Json::array({{{"enum", list}}, {{"type", "integer"}, {"minimum", 0}}})}};
}
Json Calls() { return {{"type", "array"}, {"items", Ref("uiCall")}}; }
Json WidgetPath(const std::string& widget) {
    return {{"$ref", "#/$defs/objectPath"}, {"description", "object path of an object with a " + widget}};
}

}  // namespace

void AddGuiSchema(nlohmann::ordered_json& defs) {
    Json calls = Json::array();
    for (const auto& e : TaleonGUI::EntryPoints()) calls.push_back(std::string(e.name));
    defs["uiCall"] = {
        {"type", "object"},
        {"required", Json::array({"call"})},
        {"additionalProperties", false},
        {"properties",
         {{"call", {{"type", "string"}, {"description", "a GUI operation, or with a target an operation of its scripts"},
                    {"anyOf", Json::array({{{"enum", calls}}, Type("string")})}}},
          {"arg", {{"type", Json::array({"integer", "string"})}, {"description", "slot number, panel or language name"}}},
          {"target", Ref("objectPath")}}}};
    Json& choices = defs["component"]["oneOf"];
    const Json selectable = {{"interactable", Type("boolean")}, {"enabled", Type("boolean")}};
    auto with = [](Json a, const Json& b) {
        for (auto& [k, v] : b.items()) a[k] = v;
        return a;
    };
    choices.push_back(Object("Canvas", {{"scaleMode", Enum({"ConstantPixelSize", "ScaleWithScreenSize"})},
                                        {"referenceResolution", Ref("vector")},
                                        {"matchWidthOrHeight", Type("number")},
                                        {"scaleFactor", Type("number")},
                                        {"sortingOrder", Type("integer")}}));
    choices.push_back(Object("RectTransform", {{"anchorMin", Ref("vector")}, {"anchorMax", Ref("vector")},
                                               {"offsetMin", Ref("vector")}, {"offsetMax", Ref("vector")},
                                               {"pivot", Ref("vector")}, {"position", Ref("vector")},
                                               {"size", Ref("vector")}}));
    choices.push_back(Object("CanvasGroup", {{"alpha", Type("number")}, {"interactable", Type("boolean")},
                                             {"blocksRaycasts", Type("boolean")},
                                             {"ignoreParentGroups", Type("boolean")}}));
    const Json fontFile = {{"type", "string"}, {"description", "a font file of the game"}};
    const Json font = {{"oneOf", Json::array({fontFile, {{"type", "object"},
                                                         {"required", Json::array({"regular"})},
                                                         {"additionalProperties", false},
                                                         {"properties", {{"regular", fontFile}, {"bold", fontFile},
                                                                         {"italic", fontFile},
                                                                         {"boldItalic", fontFile}}}}})}};
    choices.push_back(Object(
        "Text", {{"text", Type("string")}, {"font", font}, {"fontSize", Type("number")},
                 {"fontStyle", Enum({"Normal", "Bold", "Italic", "BoldAndItalic"})}, {"lineSpacing", Type("number")},
                 {"supportRichText", Type("boolean")},
                 {"alignment", Enum({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                     "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"})},
                 {"horizontalOverflow", Enum({"Wrap", "Overflow"})}, {"verticalOverflow", Enum({"Truncate", "Overflow"})},
                 {"color", Ref("color")}}));
    choices.push_back(Object("Image", {{"sprite", Ref("image")}, {"color", Ref("color")},
                                       {"raycastTarget", Type("boolean")}, {"preserveAspect", Type("boolean")},
                                       {"enabled", Type("boolean")}}));
    choices.push_back(Object("Button", with({{"onClick", Calls()}}, selectable)));
    choices.push_back(Object("Toggle", with({{"isOn", Type("boolean")}, {"graphic", Ref("objectPath")},
                                             {"onValueChanged", Calls()}},
                                            selectable)));
    choices.push_back(Object("Slider", with({{"minValue", Type("number")}, {"maxValue", Type("number")},
                                             {"value", Type("number")}, {"wholeNumbers", Type("boolean")},
                                             {"direction", Enum({"LeftToRight", "RightToLeft", "BottomToTop",
                                                                 "TopToBottom"})},
                                             {"fillRect", WidgetPath("RectTransform")},
                                             {"handleRect", WidgetPath("RectTransform")},
                                             {"onValueChanged", Calls()}},
                                            selectable)));
    choices.push_back(Object("InputField", with({{"text", Type("string")}, {"characterLimit", Type("integer")},
                                                 {"textComponent", WidgetPath("Text")},
                                                 {"placeholder", Ref("objectPath")},
                                                 {"onValueChanged", Calls()}, {"onEndEdit", Calls()}},
                                                selectable)));
    choices.push_back(Object("AutoPanelVisibility",
                             {{"option", Enum({"AlwaysVisible", "VisibleDuringGameScenes",
                                               "VisibleDuringNotGameScenes", "RememberState"})}}));
    choices.push_back(Object("WidthAdaptController",
                             {{"widthAdap", {{"$ref", "#/$defs/TaleonWidthAdapt"}, {"default", "Design"}}}}));
    choices.push_back(Object(
        "TaleonGUI",
        {{"resolutionLabel", WidgetPath("Text")}, {"qualityLabel", WidgetPath("Text")},
         {"fullscreenToggle", WidgetPath("Toggle")}, {"mainVolumeSlider", WidgetPath("Slider")},
         {"sfxVolumeSlider", WidgetPath("Slider")}, {"musicVolumeSlider", WidgetPath("Slider")},
         {"dialoguePanel", Ref("objectPath")}, {"conversationName", WidgetPath("Text")},
         {"conversationText", WidgetPath("Text")}, {"responseButtonsPanel", Ref("objectPath")},
         {"responseButtons", {{"type", "array"}, {"items", WidgetPath("Button")}}}}));
    choices.push_back(Object("Languages_UIText", {{"target", WidgetPath("Text")}, {"langId_text", Type("integer")}}));
    choices.push_back(Object("LoadSave_DateTimeReader",
                             {{"target", WidgetPath("Text")}, {"slot", Type("integer")},
                              {"dateTimeFormat", Type("string")}, {"emptyText", Type("string")}}));
    choices.push_back(Object("TaleonTypewriter", {{"targetUIText", WidgetPath("Text")}, {"delay", Type("number")},
                                                  {"perWord", Type("boolean")}}));
    choices.push_back(Object("LogTextUpdater", {{"MaxCharacters", Type("integer")}}));
    choices.push_back(Object("MouseOverDetect", Json::object()));
    const auto binding = [&](const char* kind, Json target, const char* nameKey) {
        choices.push_back(Object(kind, {{"target", std::move(target)}, {nameKey, Type("string")},
                                        {"twoWayLink", Type("boolean")}}));
    };
    binding("UIActiveStateUpdater", Ref("objectPath"), "switchName");
    binding("UITextUpdater", WidgetPath("Text"), "variableName");
    binding("UIInputUpdater", WidgetPath("InputField"), "variableName");
    binding("UISliderUpdater", WidgetPath("Slider"), "variableName");
    binding("UIToggleUpdater", WidgetPath("Toggle"), "switchName");
}

}  // namespace taleon
