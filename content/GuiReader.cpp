/*
 * Builds the GUI part of a game from its parsed JSON: each component reader adds its component to
 * the given object and hands a list of named fields to ReadFields, which fills the members. Faults
 * in the input are collected in the reader's list of problems with the path where they were found,
 * so reading goes on past them. Work that needs the finished object tree, such as checking panel
 * names, placing slider parts or finding a missing text target, is pushed onto the reader's
 * deferred queue during reading. That queue must run after the whole tree is read and while the
 * reader still lives, since several entries hold it by reference.
 */
#include "content/detail/GuiReader.h"

#include <unordered_set>

#include "content/detail/ComponentFields.h"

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

// The names carry no values beside them, so a name's place in kNames is what ties it to an
// enumerator. Here and in the tables below, a member added or moved in the enumeration needs the
// same change at the same place in its list.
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
    // Row by row, three to a row: the place is row * 3 + column, so "MiddleRight" (row 1, column
    // 2) stands at 5.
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
    // An explicit null is a valid value that clears the font, and it counts as success.
    if (e.is_null()) {
        out = nullptr;
        return true;
    }
    FontFamily family;
    // Loads one face file into its slot and reports its own failures, so callers need not add a
    // problem. A reader without an asset store leaves the slot empty, and the font is then
    // reported as unreadable.
    auto face = [&](Element v, const PathFrame* f, FontFaceRef& slot) {
        std::string path;
        if (!r.Read(v, f, path)) return false;
        std::string error;
        slot = r.assets != nullptr ? r.assets->LoadFont(path, 0, error) : nullptr;
        // The loader's own message is preferred; the general one covers an empty slot that came
        // without an explanation.
        if (!slot) r.Problem(f, error.empty() ? "the font \"" + path + "\" could not be read" : error);
        return static_cast<bool>(slot);
    };
    if (e.is_string()) {
        if (!face(e, at, family.regular)) return false;
    } else if (e.is_object()) {
        r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
            // The callback's result says whether the key is known, not whether its value was good.
            // Hence the "|| true": a face that failed to load has been reported already and must
            // not be taken for an unknown key as well.
            if (key == "regular") return face(v, f, family.regular) || true;
            if (key == "bold") return face(v, f, family.bold) || true;
            if (key == "italic") return face(v, f, family.italic) || true;
            if (key == "boldItalic") return face(v, f, family.boldItalic) || true;
            return false;
        });
        // The regular face is the one the family cannot do without. A bold or italic face that
        // fails is reported, but the font is still made from the faces that did load.
        if (!family.regular) {
            r.Problem(at, "a font needs its \"regular\" face");
            return false;
        }
    } else {
        r.WrongType(at, "a font file path or {\"regular\": ..}", e);
        return false;
    }
    // Apart from the null case, this is the one place that writes the result, so a failed read
    // leaves the caller's font as it was.
    out = FontChain::WithFallback(std::move(family));
    return true;
}

// The GUI root among the roots, for checks of panel names.
GameObject* FindGuiRoot(World& world) {
    // Looks at the roots themselves, not below them, and takes the first one that has the
    // component. The result is null when no root has it.
    for (GameObject* root : world.Roots())
        if (root->GetComponent<TaleonGUI>() != nullptr) return root;
    return nullptr;
}

}  // namespace

// The panel names of the GUI, gathered once and kept in the reader so that all panel checks share
// one walk over the children. Without a GUI root, the pointer stays null and the set stays empty.
struct GuiPanelIndex {
    GameObject* gui = nullptr;
    std::unordered_set<std::string> names;  // of the GUI root's children
};

namespace {

// Fills the index on the first call and returns the same one afterwards. The first call must
// therefore wait until the tree is complete: a child added or renamed later would not be in the
// set.
const GuiPanelIndex& GuiPanels(const Reader& r) {
    if (!r.guiPanels) {
        r.guiPanels = std::make_shared<GuiPanelIndex>();
        r.guiPanels->gui = FindGuiRoot(*r.world);
        if (GameObject* gui = r.guiPanels->gui)
            for (GameObject* child : gui->children()) r.guiPanels->names.insert(child->name);
    }
    return *r.guiPanels;
}

// Reads one call object and returns true when it can be kept. The fields are gathered first and
// judged afterwards, because keys may come in any order and what "arg" may hold depends on both
// "call" and "target".
bool ReadCall(const Reader& r, Element e, const PathFrame* at, UiCall& call) {
    Element argElement;
    bool hasArg = false;
    // These two paths serve the problems found after the field loop, where the frames passed to
    // the callback are no longer at hand.
    PathFrame argFrame{at, "arg", -1};
    PathFrame callFrame{at, "call", -1};
    const bool ok = r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "call") return r.Read(v, f, call.call) || true;
        if (key == "target") return r.ReadObject(v, f, call.target) || true;
        if (key == "arg") {
            // Kept as raw JSON for now, since a number and a string are both allowed until the
            // operation is known.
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
        // The argument is stored as text either way: 3 and "3" both become "3". The JSON element
        // is kept for the checks below, which still have to tell the two apart. A value such as
        // 3.5 is neither a whole number nor a string, so the call is dropped.
        std::string text;
        int64_t whole = 0;
        if (argElement.get_int64().get(whole) == simdjson::SUCCESS) call.arg = std::to_string(whole);
        else if (r.Read(argElement, &argFrame, text)) call.arg = text;
        else return false;
    }
    // With a target, the name and the argument pass as read, because the table of entry points
    // below lists the GUI's own operations and says nothing about those of other scripts.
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
        // A toggle operation refuses an "arg" in the file just as one without arguments does.
        case Arg::Toggle:
            if (hasArg) {
                r.Problem(&argFrame, call.call + " takes no argument");
                return false;
            }
            break;
        case Arg::Int: {
            // The JSON type decides here, not the stored text: "3" in quotes was accepted above
            // but is refused for an operation that wants a number.
            if (!hasArg || !argElement.is_int64()) {
                if (hasArg) r.WrongType(&argFrame, "a whole number (a slot number)", argElement);
                else r.Problem(at, call.call + " needs an \"arg\": a slot number");
                return false;
            }
            // The click takes a 32-bit number, as every slot number is.
            int32_t slot = 0;
            // The value read is thrown away; the read is there for its range check. 3000000000
            // passes is_int64 but is beyond the 32-bit maximum of 2147483647. The call itself goes
            // on carrying the text form.
            if (!r.Read(argElement, &argFrame, slot)) return false;
            break;
        }
        case Arg::Text:
            if (!hasArg || !argElement.is_string()) {
                if (hasArg) r.WrongType(&argFrame, "a string", argElement);
                else r.Problem(at, call.call + " needs an \"arg\": a " +
                                       std::string(call.call == "SetLanguage" ? "language" : "panel name"));
                return false;
            }
            // Only these three operations have their text compared with the panels; another text
            // argument, such as a language, is accepted as it stands. The queued check owns copies
            // of the panel name and of the path as text, because the call and the path frames are
            // locals that are gone when it runs.
            if (call.call == "ShowPanel" || call.call == "ShowPanelAdditive" || call.call == "HidePanel") {
                // Panels are known once the whole tree is there.
                r.deferred->push_back([&r, panel = *call.arg, where = PathText(&argFrame)] {
                    const GuiPanelIndex& panels = GuiPanels(r);
                    // Without a GUI root there is nothing to compare with, so no problem is
                    // raised. By now the call is already in its widget's list, so an unknown name
                    // is reported but the call is not taken out.
                    if (panels.gui == nullptr || panels.names.contains(panel)) return;
                    r.problems->push_back({r.file, where,
                                           "the GUI " + panels.gui->name + " has no panel named \"" + panel + "\""});
                });
            }
            break;
    }
    return true;
}

// The fields every selectable widget has.
void SelectableFields(FieldSet& fs, Selectable& s) {
    // Called from inside the field lists of the button, toggle, slider and input field readers, so
    // a key added here is accepted by all four.
    fs.Value("interactable", s.interactable);
    fs.Enabled(s);
}

}  // namespace

// Appends the usable calls to the list without clearing it first. A bad item is reported and left
// out while the rest are kept: good, bad, good gives two calls. The result comes from the walk
// over the array, so a dropped item alone does not make it false.
bool ReadCalls(const Reader& r, Element e, const PathFrame* at, std::vector<UiCall>& out) {
    return r.ForEachItem(e, at, [&](Element item, const PathFrame* f) {
        UiCall call;
        if (ReadCall(r, item, f, call)) out.push_back(std::move(call));
    });
}

// Answers from the raw JSON, before any object is built, and reports nothing. A value that is no
// array gives false, and an entry without a "components" array is passed over. Nested children are
// not searched, which matches FindGuiRoot looking at roots alone.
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

// As in the other component readers here, the component is added before its fields are read, so a
// false result still leaves it on the object, with whatever was read up to then.
bool ReadCanvas(ComponentSource& source, GameObject& object) {
    auto& c = object.AddComponent<Canvas>();
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Value("scaleMode", c.scaleMode)
            .Value("referenceResolution", c.referenceResolution)
            .Value("matchWidthOrHeight", c.matchWidthOrHeight)
            .Value("scaleFactor", c.scaleFactor)
            .Value("sortingOrder", c.sortingOrder);
    });
}

bool ReadRectTransform(ComponentSource& source, GameObject& object) {
    auto& rt = object.AddComponent<RectTransform>();
    Vector2 position, size;
    // The flags record that the key was given; the value cannot show it, because a position or
    // size of zero is valid.
    bool hasPosition = false, hasSize = false;
    const bool ok = ReadFields(source, [&](FieldSet& fs) {
        fs.Value("anchorMin", rt.anchorMin)
            .Value("anchorMax", rt.anchorMax)
            .Value("offsetMin", rt.offsetMin)
            .Value("offsetMax", rt.offsetMax)
            .Value("pivot", rt.pivot)
            .Value("position", position, hasPosition)
            .Value("size", size, hasSize);
    });
    // Position and size place the pivot and give the size beyond the
    // anchors' rectangle; they take the place of the offsets.
    if (hasPosition || hasSize) {
        // The missing half is taken from the offsets as they stand, so both lines must come before
        // the offsets are overwritten. With "position" alone, the rectangle moves and keeps its
        // size beyond the anchors.
        if (!hasSize) size = rt.offsetMax - rt.offsetMin;
        if (!hasPosition) position = rt.AnchoredPosition();
        // The pivot divides the size between the two sides. Position (100, 50), size (200, 80) and
        // pivot (0, 1) give offsetMin (100, -30) and offsetMax (300, 50), whose difference is the
        // size again. This runs after all the fields are read, so the pivot may stand anywhere in
        // the object.
        rt.offsetMin = {position.x - size.x * rt.pivot.x, position.y - size.y * rt.pivot.y};
        rt.offsetMax = {position.x + size.x * (1 - rt.pivot.x), position.y + size.y * (1 - rt.pivot.y)};
    }
    return ok;
}

bool ReadCanvasGroup(ComponentSource& source, GameObject& object) {
    auto& g = object.AddComponent<CanvasGroup>();
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Value("alpha", g.alpha)
            .Value("interactable", g.interactable)
            .Value("blocksRaycasts", g.blocksRaycasts)
            .Value("ignoreParentGroups", g.ignoreParentGroups);
    });
}

// Describes to editors the two forms ReadFont takes, a path or an object of faces, so a change to
// the accepted keys has to be made in both. Extra properties are ruled out because ReadFont treats
// other keys as unknown.
SchemaJson FontSchema() {
    const SchemaJson file = {{"type", "string"}, {"description", "a font file of the game"}};
    // The arrays are spelled out with SchemaJson::array because the JSON library turns a brace
    // list of pairs that start with a string into an object.
    return {{"oneOf", SchemaJson::array({file, {{"type", "object"},
                                                {"required", SchemaJson::array({"regular"})},
                                                {"additionalProperties", false},
                                                {"properties", {{"regular", file}, {"bold", file},
                                                                {"italic", file}, {"boldItalic", file}}}}})}};
}

bool ReadText(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& t = object.AddComponent<Text>();
    return ReadFields(source, [&](FieldSet& fs) {
        // The result of ReadFont is dropped on purpose: it has reported its own problem, t.font
        // keeps its former value, and the fields after it are still read.
        fs.Value("text", t.text)
            .Custom("font", &FontSchema, [&](Element v, const PathFrame* f) { ReadFont(r, v, f, t.font); })
            .Value("fontSize", t.fontSize)
            .Value("fontStyle", t.fontStyle)
            .Value("lineSpacing", t.lineSpacing)
            .Value("supportRichText", t.supportRichText)
            .Value("alignment", t.alignment)
            .Value("horizontalOverflow", t.horizontalOverflow)
            .Value("bestFit", t.bestFit, "the font shrinks, down to half its size, until the whole text fits")
            .Value("verticalOverflow", t.verticalOverflow)
            .Value("color", t.color)
            .Value("outlineWidth", t.outlineWidth, "an outline around every glyph, canvas units wide; 0: none")
            .Value("outlineColor", t.outlineColor)
            .Value("shadowOffset", t.shadowOffset, "a drop shadow's offset, canvas units, x right and y down")
            .Value("shadowColor", t.shadowColor, "the drop shadow's colour; no alpha: no shadow")
            .Value("style", t.style, "a text style of the story by its name: its font, size, colour, outline, shadow");
    });
}

bool ReadImage(ComponentSource& source, GameObject& object) {
    auto& img = object.AddComponent<Image>();
    return ReadFields(source, [&](FieldSet& fs) {
        // An image is not a selectable widget, so it takes Enabled directly instead of going
        // through SelectableFields, and has no "interactable" key.
        fs.Value("sprite", img.sprite)
            .Value("color", img.color)
            .Value("raycastTarget", img.raycastTarget)
            .Value("preserveAspect", img.preserveAspect)
            .Enabled(img);
    });
}

bool ReadButton(ComponentSource& source, GameObject& object) {
    auto& b = object.AddComponent<Button>();
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Value("onClick", b.onClick);
        SelectableFields(fs, b);
    });
}

bool ReadToggle(ComponentSource& source, GameObject& object) {
    auto& t = object.AddComponent<Toggle>();
    // A toggle whose JSON does not give "isOn" starts switched on.
    bool isOn = true;
    const bool ok = ReadFields(source, [&](FieldSet& fs) {
        fs.Value("isOn", isOn).Value("graphic", t.graphic).Value("onValueChanged", t.onValueChanged);
        SelectableFields(fs, t);
    });
    // The state goes through the setter that does not notify, so loading a game does not run the
    // toggle's own onValueChanged calls.
    t.SetIsOnWithoutNotify(isOn);
    return ok;
}

bool ReadSlider(ComponentSource& source, GameObject& object) {
    auto& s = object.AddComponent<Slider>();
    // Held in a local until the field list is done, since the slider's range may come later in the
    // JSON than its value.
    float value = 0;
    const bool ok = ReadFields(source, [&](FieldSet& fs) {
        fs.Value("minValue", s.minValue)
            .Value("maxValue", s.maxValue)
            .Value("value", value)
            .Value("wholeNumbers", s.wholeNumbers)
            .Value("direction", s.direction)
            .Value("fillRect", s.fillRect)
            .Value("handleRect", s.handleRect)
            .Value("onValueChanged", s.onValueChanged);
        SelectableFields(fs, s);
    });
    // By now minValue, maxValue and wholeNumbers hold what the file gave, so the value is set
    // against the final range. The setter without notification keeps the onValueChanged calls from
    // running during loading.
    s.SetValueWithoutNotify(value);
    // The fill and the handle are placed once they are known.
    source.r.deferred->push_back([h = Handle<Slider>(&s)] {
        // The queue holds a handle, not a pointer, so a slider that is gone by then is skipped.
        // The entry is pushed after ReadFields and thus stands behind anything the field list
        // queued for fillRect and handleRect.
        if (Slider* slider = h.Get()) slider->UpdateVisuals();
    });
    return ok;
}

bool ReadInputField(ComponentSource& source, GameObject& object) {
    auto& in = object.AddComponent<InputField>();
    std::string text;
    const bool ok = ReadFields(source, [&](FieldSet& fs) {
        fs.Value("text", text)
            .Value("characterLimit", in.characterLimit)
            .Value("textComponent", in.textComponent)
            .Value("placeholder", in.placeholder)
            .Value("onValueChanged", in.onValueChanged)
            .Value("onEndEdit", in.onEndEdit);
        SelectableFields(fs, in);
    });
    // The shown text follows once the text widget is known.
    source.r.deferred->push_back([h = Handle<InputField>(&in), text] {
        // The closure has its own copy of the text, as the local is gone when it runs. Setting it
        // this late also means that characterLimit and textComponent have been read, and no
        // onValueChanged call is run for the initial text.
        if (InputField* f = h.Get()) f->SetTextWithoutNotify(text);
    });
    return ok;
}

bool ReadAutoPanelVisibility(ComponentSource& source, GameObject& object) {
    auto& a = object.AddComponent<AutoPanelVisibility>();
    return ReadFields(source, [&](FieldSet& fs) { fs.Value("option", a.option); });
}

bool ReadWidthAdaptController(ComponentSource& source, GameObject& object) {
    auto& a = object.AddComponent<WidthAdaptController>();
    return ReadFields(source, [&](FieldSet& fs) { fs.Value("widthAdap", a.widthAdap); });
}

bool ReadTaleonGUI(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& g = object.AddComponent<TaleonGUI>();
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Value("resolutionLabel", g.resolutionLabel)
            .Value("qualityLabel", g.qualityLabel)
            .Value("fullscreenToggle", g.fullscreenToggle)
            .Value("mainVolumeSlider", g.mainVolumeSlider)
            .Value("sfxVolumeSlider", g.sfxVolumeSlider)
            .Value("musicVolumeSlider", g.musicVolumeSlider)
            .Value("textSpeedSlider", g.textSpeedSlider)
            .Value("autoForwardSlider", g.autoForwardSlider)
            .Value("skipAllToggle", g.skipAllToggle)
            .Value("choiceCountdown", g.choiceCountdown)
            .Value("moreResponseButtons", g.moreResponseButtons)
            .Value("nvlPanel", g.nvlPanel)
            .Value("nvlText", g.nvlText)
            .Value("choicesUpMark", g.choicesUpMark)
            .Value("choicesDownMark", g.choicesDownMark)
            .Value("slotsPerPage", g.slotsPerPage)
            .Value("confirmPanel", g.confirmPanel)
            .Value("confirmText", g.confirmText)
            .Value("dialoguePanel", g.dialoguePanel)
            .Value("conversationName", g.conversationName)
            .Value("conversationText", g.conversationText)
            .Value("responseButtonsPanel", g.responseButtonsPanel)
            .Custom(
                "responseButtons",
                [] { return SchemaJson{{"type", "array"}, {"items", WidgetPathSchema("Button")}}; },
                [&](Element v, const PathFrame* f) {
                    Array arr;
                    // The array is opened by hand, before ForEachItem walks it, because its length
                    // is needed to size the vector.
                    if (v.get_array().get(arr) != simdjson::SUCCESS) {
                        r.WrongType(f, "an array of object paths of buttons", v);
                        return;
                    }
                    // The handles must not move once their look-ups are queued.
                    g.responseButtons.assign(arr.size(), Handle<Button>());
                    r.ForEachItem(v, f, [&](Element item, const PathFrame* bf) {
                        // The slot comes from the item's index in the JSON, not from a count of
                        // successes. A bad second path therefore leaves slot 1 empty, and the
                        // third button still lands in slot 2.
                        ReadWidget(r, item, bf, g.responseButtons[static_cast<size_t>(bf->index)]);
                    });
                });
    });
}

namespace {

// Without a target, the text widget on the same object (as when the
// component is attached in an editor); an object without one is reported,
// as the component would show nothing.
template <class C>
void TargetOnOwnObject(const ComponentSource& source, C& c, std::string_view type) {
    const Reader& r = source.r;
    r.deferred->push_back([&r, h = Handle<C>(&c), type = std::string(type), where = PathText(source.at)] {
        // Queued because the Text component may stand after this one in the object's list and not
        // exist yet. The template asks two things of C: a Reset that may fill in the target, and a
        // target that can be tested for being set.
        C* component = h.Get();
        if (component == nullptr) return;
        component->Reset();
        if (!component->target)
            r.problems->push_back({r.file, where, type + " has no \"target\" and its object has no Text component"});
    });
}

}  // namespace

bool ReadLanguages_UIText(ComponentSource& source, GameObject& object) {
    auto& l = object.AddComponent<Languages_UIText>();
    // Tells a missing key from a target that was given but is not looked up yet. Testing the
    // handle itself right after reading could take the second for the first.
    bool hasTarget = false;
    const bool ok = ReadFields(source, [&](FieldSet& fs) {
        fs.Value("target", l.target, hasTarget).Value("langId_text", l.langId_text);
    });
    // A target named in the file is left alone here: Reset is queued just for a component without
    // one, so it cannot replace the author's choice.
    if (!hasTarget) TargetOnOwnObject(source, l, "Languages_UIText");
    return ok;
}

bool ReadLoadSave_DateTimeReader(ComponentSource& source, GameObject& object) {
    auto& d = object.AddComponent<LoadSave_DateTimeReader>();
    bool hasTarget = false;
    const bool ok = ReadFields(source, [&](FieldSet& fs) {
        fs.Value("target", d.target, hasTarget)
            .Value("slot", d.slot)
            .Value("dateTimeFormat", d.dateTimeFormat)
            .Value("emptyText", d.emptyText);
    });
    // The type's name is passed as text because the template cannot spell C by itself in the
    // problem it reports.
    if (!hasTarget) TargetOnOwnObject(source, d, "LoadSave_DateTimeReader");
    return ok;
}

}  // namespace detail
}  // namespace taleon
