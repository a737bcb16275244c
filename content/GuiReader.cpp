#include "content/detail/GuiReader.h"

#include "common/languages/Languages_Behaviour.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/stage/SpriteHelpers.h"
#include "platform/assets/AssetStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

template <>
struct EnumNames<Canvas::ScaleMode> {
    static constexpr std::string_view kTypeName = "Canvas.ScaleMode";
    static constexpr std::string_view kNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
};
template <>
struct EnumNames<Slider::Direction> {
    static constexpr std::string_view kTypeName = "Slider.Direction";
    static constexpr std::string_view kNames[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};
template <>
struct EnumNames<FontStyle> {
    static constexpr std::string_view kTypeName = "FontStyle";
    static constexpr std::string_view kNames[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::string_view kTypeName = "TextAnchor";
    static constexpr std::string_view kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                  "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                  "LowerLeft",  "LowerCenter",  "LowerRight"};
};
template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr std::string_view kTypeName = "HorizontalWrapMode";
    static constexpr std::string_view kNames[] = {"Wrap", "Overflow"};
};
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr std::string_view kTypeName = "VerticalWrapMode";
    static constexpr std::string_view kNames[] = {"Truncate", "Overflow"};
};
template <>
struct EnumNames<AutoPanelVisibility::Option> {
    static constexpr std::string_view kTypeName = "AutoPanelVisibility.Option";
    static constexpr std::string_view kNames[] = {"AlwaysVisible", "VisibleDuringGameScenes",
                                                  "VisibleDuringNotGameScenes", "RememberState"};
};

namespace detail {

namespace {

// A text's font: a font file of the game ("fonts/Serif.ttf") or its faces
// by style ({"regular": ..., "bold": ..., "italic": ..., "boldItalic": ...}),
// followed by the default chain for the characters it lacks.
bool ReadFont(const Reader& r, Element e, const PathFrame* at, FontChainRef& out) {
    if (e.is_null()) {
        out = nullptr;
        return true;
    }
    FontFamily family;
    auto face = [&](Element v, const PathFrame* f, FontFaceRef& slot) {
        std::string path;
        if (!r.Read(v, f, path)) return false;
        std::string error;
        slot = r.assets != nullptr ? r.assets->LoadFont(path, 0, error) : nullptr;
        if (!slot) r.Problem(f, error.empty() ? "the font \"" + path + "\" could not be read" : error);
        return static_cast<bool>(slot);
    };
    if (e.is_string()) {
        if (!face(e, at, family.regular)) return false;
    } else if (e.is_object()) {
        r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "regular") return face(v, f, family.regular) || true;
            if (key == "bold") return face(v, f, family.bold) || true;
            if (key == "italic") return face(v, f, family.italic) || true;
            if (key == "boldItalic") return face(v, f, family.boldItalic) || true;
            return false;
        });
        if (!family.regular) {
            r.Problem(at, "a font needs its \"regular\" face");
            return false;
        }
    } else {
        r.WrongType(at, "a font file path or {\"regular\": ..}", e);
        return false;
    }
    out = FontChain::WithFallback(std::move(family));
    return true;
}

// The GUI root among the roots, for checks of panel names.
GameObject* FindGuiRoot(World& world) {
    for (GameObject* root : world.Roots())
        if (root->GetComponent<TaleonGUI>() != nullptr) return root;
    return nullptr;
}

bool ReadCall(const Reader& r, Element e, const PathFrame* at, UiCall& call) {
    Element argElement;
    bool hasArg = false;
    PathFrame argFrame{at, "arg", -1};
    PathFrame callFrame{at, "call", -1};
    const bool ok = r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "call") return r.Read(v, f, call.call) || true;
        if (key == "target") return r.ReadObject(v, f, call.target) || true;
        if (key == "arg") {
            argElement = v;
            hasArg = true;
            return true;
        }
        return false;
    });
    if (!ok) return false;
    if (call.call.empty()) {
        r.Problem(at, "a call needs a \"call\": the name of a GUI operation (for example \"StartNewGame\")");
        return false;
    }
    if (hasArg) {
        std::string text;
        int64_t whole = 0;
        if (argElement.get_int64().get(whole) == simdjson::SUCCESS) call.arg = std::to_string(whole);
        else if (r.Read(argElement, &argFrame, text)) call.arg = text;
        else return false;
    }
    if (!call.target.Id().IsNone()) return true;  // an operation of the target's scripts
    const TaleonGUI::EntryPoint* entry = TaleonGUI::FindEntryPoint(call.call);
    if (entry == nullptr) {
        std::string known;
        for (const auto& ep : TaleonGUI::EntryPoints()) known += (known.empty() ? "" : ", ") + std::string(ep.name);
        r.Problem(&callFrame, "no GUI operation is named \"" + call.call + "\" (expected one of " + known +
                                  "; give a \"target\" to call an operation of that object's scripts)");
        return false;
    }
    using Arg = TaleonGUI::EntryPoint::Argument;
    switch (entry->argument) {
        case Arg::None:
        case Arg::Toggle:
            if (hasArg) {
                r.Problem(&argFrame, call.call + " takes no argument");
                return false;
            }
            break;
        case Arg::Int:
            if (!hasArg || !argElement.is_int64()) {
                if (hasArg) r.WrongType(&argFrame, "a whole number (a slot number)", argElement);
                else r.Problem(at, call.call + " needs an \"arg\": a slot number");
                return false;
            }
            break;
        case Arg::Text:
            if (!hasArg || !argElement.is_string()) {
                if (hasArg) r.WrongType(&argFrame, "a string", argElement);
                else r.Problem(at, call.call + " needs an \"arg\": a " +
                                       std::string(call.call == "SetLanguage" ? "language" : "panel name"));
                return false;
            }
            if (call.call == "ShowPanel" || call.call == "ShowPanelAdditive" || call.call == "HidePanel") {
                // Panels are known once the whole tree is there.
                r.deferred->push_back([&r, panel = *call.arg, where = PathText(&argFrame)] {
                    GameObject* gui = FindGuiRoot(*r.world);
                    if (gui == nullptr) return;
                    for (GameObject* child : gui->children())
                        if (child->name == panel) return;
                    r.problems->push_back({r.file, where,
                                           "the GUI " + gui->name + " has no panel named \"" + panel + "\""});
                });
            }
            break;
    }
    return true;
}

bool ReadCalls(const Reader& r, Element e, const PathFrame* at, std::vector<UiCall>& out) {
    return r.ForEachItem(e, at, [&](Element item, const PathFrame* f) {
        UiCall call;
        if (ReadCall(r, item, f, call)) out.push_back(std::move(call));
    });
}

bool ReadSelectableField(const Reader& r, Selectable& s, std::string_view key, Element v, const PathFrame* f) {
    if (key == "interactable") return r.Read(v, f, s.interactable) || true;
    if (key == "enabled") {
        bool enabled = true;
        if (r.Read(v, f, enabled)) s.SetEnabled(enabled);
        return true;
    }
    return false;
}

bool ReadGraphicField(const Reader& r, Graphic& g, std::string_view key, Element v, const PathFrame* f) {
    if (key == "color") return r.Read(v, f, g.color) || true;
    if (key == "raycastTarget") return r.Read(v, f, g.raycastTarget) || true;
    if (key == "enabled") {
        bool enabled = true;
        if (r.Read(v, f, enabled)) g.SetEnabled(enabled);
        return true;
    }
    return false;
}

}  // namespace

bool HasGuiRoot(Element objects) {
    Array arr;
    if (objects.get_array().get(arr) != simdjson::SUCCESS) return false;
    for (Element o : arr) {
        Array components;
        if (o["components"].get_array().get(components) != simdjson::SUCCESS) continue;
        for (Element c : components) {
            std::string_view type;
            if (c["type"].get_string().get(type) == simdjson::SUCCESS && type == "TaleonGUI") return true;
        }
    }
    return false;
}

bool ReadUiComponent(const Reader& r, std::string_view type, Element e, const PathFrame* at, GameObject& object) {
    auto fields = [&](auto&& field) {
        r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
            return key == "type" || field(key, v, f);
        });
    };
    if (type == "Canvas") {
        auto& c = object.AddComponent<Canvas>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "scaleMode") return r.ReadEnum(v, f, c.scaleMode) || true;
            if (key == "referenceResolution") return r.Read(v, f, c.referenceResolution) || true;
            if (key == "matchWidthOrHeight") return r.Read(v, f, c.matchWidthOrHeight) || true;
            if (key == "scaleFactor") return r.Read(v, f, c.scaleFactor) || true;
            if (key == "sortingOrder") return r.Read(v, f, c.sortingOrder) || true;
            return false;
        });
        return true;
    }
    if (type == "RectTransform") {
        auto& rt = object.AddComponent<RectTransform>();
        Vector2 position, size;
        bool hasPosition = false, hasSize = false;
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "anchorMin") return r.Read(v, f, rt.anchorMin) || true;
            if (key == "anchorMax") return r.Read(v, f, rt.anchorMax) || true;
            if (key == "offsetMin") return r.Read(v, f, rt.offsetMin) || true;
            if (key == "offsetMax") return r.Read(v, f, rt.offsetMax) || true;
            if (key == "pivot") return r.Read(v, f, rt.pivot) || true;
            if (key == "position") return (hasPosition = r.Read(v, f, position)) || true;
            if (key == "size") return (hasSize = r.Read(v, f, size)) || true;
            return false;
        });
        // Position and size place the pivot and give the size beyond the
        // anchors' rectangle; they take the place of the offsets.
        if (hasPosition || hasSize) {
            if (!hasSize) size = rt.offsetMax - rt.offsetMin;
            if (!hasPosition) position = rt.AnchoredPosition();
            rt.offsetMin = {position.x - size.x * rt.pivot.x, position.y - size.y * rt.pivot.y};
            rt.offsetMax = {position.x + size.x * (1 - rt.pivot.x), position.y + size.y * (1 - rt.pivot.y)};
        }
        return true;
    }
    if (type == "CanvasGroup") {
        auto& g = object.AddComponent<CanvasGroup>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "alpha") return r.Read(v, f, g.alpha) || true;
            if (key == "interactable") return r.Read(v, f, g.interactable) || true;
            if (key == "blocksRaycasts") return r.Read(v, f, g.blocksRaycasts) || true;
            if (key == "ignoreParentGroups") return r.Read(v, f, g.ignoreParentGroups) || true;
            return false;
        });
        return true;
    }
    if (type == "Text") {
        auto& t = object.AddComponent<Text>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "text") return r.Read(v, f, t.text) || true;
            if (key == "font") return ReadFont(r, v, f, t.font) || true;
            if (key == "fontSize") return r.Read(v, f, t.fontSize) || true;
            if (key == "fontStyle") return r.ReadEnum(v, f, t.fontStyle) || true;
            if (key == "lineSpacing") return r.Read(v, f, t.lineSpacing) || true;
            if (key == "supportRichText") return r.Read(v, f, t.supportRichText) || true;
            if (key == "alignment") return r.ReadEnum(v, f, t.alignment) || true;
            if (key == "horizontalOverflow") return r.ReadEnum(v, f, t.horizontalOverflow) || true;
            if (key == "verticalOverflow") return r.ReadEnum(v, f, t.verticalOverflow) || true;
            if (key == "color") return r.Read(v, f, t.color) || true;
            return false;
        });
        return true;
    }
    if (type == "Image") {
        auto& img = object.AddComponent<Image>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "sprite") return r.Read(v, f, img.sprite) || true;
            if (key == "preserveAspect") return r.Read(v, f, img.preserveAspect) || true;
            return ReadGraphicField(r, img, key, v, f);
        });
        return true;
    }
    if (type == "Button") {
        auto& b = object.AddComponent<Button>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "onClick") return ReadCalls(r, v, f, b.onClick) || true;
            return ReadSelectableField(r, b, key, v, f);
        });
        return true;
    }
    if (type == "Toggle") {
        auto& t = object.AddComponent<Toggle>();
        bool isOn = true;
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "isOn") return r.Read(v, f, isOn) || true;
            if (key == "graphic") return r.ReadObject(v, f, t.graphic) || true;
            if (key == "onValueChanged") return ReadCalls(r, v, f, t.onValueChanged) || true;
            return ReadSelectableField(r, t, key, v, f);
        });
        t.SetIsOnWithoutNotify(isOn);
        return true;
    }
    if (type == "Slider") {
        auto& s = object.AddComponent<Slider>();
        float value = 0;
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "minValue") return r.Read(v, f, s.minValue) || true;
            if (key == "maxValue") return r.Read(v, f, s.maxValue) || true;
            if (key == "wholeNumbers") return r.Read(v, f, s.wholeNumbers) || true;
            if (key == "direction") return r.ReadEnum(v, f, s.direction) || true;
            if (key == "value") return r.Read(v, f, value) || true;
            if (key == "fillRect") return ReadWidget(r, v, f, s.fillRect) || true;
            if (key == "handleRect") return ReadWidget(r, v, f, s.handleRect) || true;
            if (key == "onValueChanged") return ReadCalls(r, v, f, s.onValueChanged) || true;
            return ReadSelectableField(r, s, key, v, f);
        });
        s.SetValueWithoutNotify(value);
        // The fill and the handle are placed once they are known.
        r.deferred->push_back([h = Handle<Slider>(&s)] {
            if (Slider* slider = h.Get()) slider->UpdateVisuals();
        });
        return true;
    }
    if (type == "InputField") {
        auto& in = object.AddComponent<InputField>();
        std::string text;
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "text") return r.Read(v, f, text) || true;
            if (key == "characterLimit") return r.Read(v, f, in.characterLimit) || true;
            if (key == "textComponent") return ReadWidget(r, v, f, in.textComponent) || true;
            if (key == "placeholder") return r.ReadObject(v, f, in.placeholder) || true;
            if (key == "onValueChanged") return ReadCalls(r, v, f, in.onValueChanged) || true;
            if (key == "onEndEdit") return ReadCalls(r, v, f, in.onEndEdit) || true;
            return ReadSelectableField(r, in, key, v, f);
        });
        // The shown text follows once the text widget is known.
        r.deferred->push_back([h = Handle<InputField>(&in), text] {
            if (InputField* f = h.Get()) f->SetTextWithoutNotify(text);
        });
        return true;
    }
    if (type == "AutoPanelVisibility") {
        auto& a = object.AddComponent<AutoPanelVisibility>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "option") return r.ReadEnum(v, f, a.option) || true;
            return false;
        });
        return true;
    }
    if (type == "WidthAdaptController") {
        auto& a = object.AddComponent<WidthAdaptController>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "widthAdap") return r.ReadEnum(v, f, a.widthAdap) || true;
            return false;
        });
        return true;
    }
    if (type == "TaleonGUI") {
        auto& g = object.AddComponent<TaleonGUI>();
        fields([&](std::string_view key, Element v, const PathFrame* f) {
            if (key == "resolutionLabel") return ReadWidget(r, v, f, g.resolutionLabel) || true;
            if (key == "qualityLabel") return ReadWidget(r, v, f, g.qualityLabel) || true;
            if (key == "fullscreenToggle") return ReadWidget(r, v, f, g.fullscreenToggle) || true;
            if (key == "mainVolumeSlider") return ReadWidget(r, v, f, g.mainVolumeSlider) || true;
            if (key == "sfxVolumeSlider") return ReadWidget(r, v, f, g.sfxVolumeSlider) || true;
            if (key == "musicVolumeSlider") return ReadWidget(r, v, f, g.musicVolumeSlider) || true;
            if (key == "dialoguePanel") return r.ReadObject(v, f, g.dialoguePanel) || true;
            if (key == "conversationName") return ReadWidget(r, v, f, g.conversationName) || true;
            if (key == "conversationText") return ReadWidget(r, v, f, g.conversationText) || true;
            if (key == "responseButtonsPanel") return r.ReadObject(v, f, g.responseButtonsPanel) || true;
            if (key == "responseButtons") {
                Array arr;
                if (v.get_array().get(arr) != simdjson::SUCCESS) {
                    r.WrongType(f, "an array of object paths of buttons", v);
                    return true;
                }
                // The handles must not move once their look-ups are queued.
                g.responseButtons.assign(arr.size(), Handle<Button>());
                r.ForEachItem(v, f, [&](Element item, const PathFrame* bf) {
                    ReadWidget(r, item, bf, g.responseButtons[static_cast<size_t>(bf->index)]);
                });
                return true;
            }
            return false;
        });
        return true;
    }
    if (type == "Languages_UIText" || type == "LoadSave_DateTimeReader") {
        bool hasTarget = false;
        Handle<Text>* target = nullptr;
        std::function<void()> reset;
        if (type == "Languages_UIText") {
            auto& l = object.AddComponent<Languages_UIText>();
            target = &l.target;
            fields([&](std::string_view key, Element v, const PathFrame* f) {
                if (key == "target") return (hasTarget = ReadWidget(r, v, f, l.target)) || true;
                if (key == "langId_text") return r.Read(v, f, l.langId_text) || true;
                return false;
            });
            reset = [h = Handle<Languages_UIText>(&l)] {
                if (auto* c = h.Get()) c->Reset();
            };
        } else {
            auto& d = object.AddComponent<LoadSave_DateTimeReader>();
            target = &d.target;
            fields([&](std::string_view key, Element v, const PathFrame* f) {
                if (key == "target") return (hasTarget = ReadWidget(r, v, f, d.target)) || true;
                if (key == "slot") return r.Read(v, f, d.slot) || true;
                if (key == "dateTimeFormat") return r.Read(v, f, d.dateTimeFormat) || true;
                if (key == "emptyText") return r.Read(v, f, d.emptyText) || true;
                return false;
            });
            reset = [h = Handle<LoadSave_DateTimeReader>(&d)] {
                if (auto* c = h.Get()) c->Reset();
            };
        }
        // Without a target, the text widget on the same object (as when the
        // component is attached in an editor); an object without one is
        // reported, as the component would show nothing.
        if (!hasTarget)
            r.deferred->push_back([&r, reset = std::move(reset), target, type = std::string(type), where = PathText(at)] {
                reset();
                if (!*target)
                    r.problems->push_back({r.file, where,
                                           type + " has no \"target\" and its object has no Text component"});
            });
        return true;
    }
    return false;
}

}  // namespace detail
}  // namespace taleon
