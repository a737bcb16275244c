/*
 * Turns the component entries of a game project into components on already created objects, and
 * fills the registry that maps a type name to the function reading it. A reader usually adds its
 * component first and then binds JSON keys to the component's members, so that reading writes
 * straight into it. Keys with a nested form pair a schema function with a reading function, and
 * the two must accept the same shape. Bad input is reported through the shared Reader, and reading
 * goes on to the next entry. RegisterComponentReaders has to run before the first component is
 * looked up by its type.
 */
#include "content/detail/ComponentSource.h"

#include "content/detail/ComponentFields.h"

#include "common/languages/Languages_Behaviour.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "content/ScriptTable.h"
#include "content/detail/DialogueReaders.h"
#include "content/detail/GuiReader.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/MouseOverDetect.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/gui/TaleonTypewriter.h"
#include "engine/gui/UIBindings.h"
#include "content/detail/StoryReader.h"
#include "engine/stage/Hotspots.h"
#include "engine/stage/SpriteHelpers.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Text.h"
#include "game/GameKinds.h"
#include "game/admobtest.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/PlatformKinds.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon::detail {

namespace {

bool ReadSpriteRenderer(ComponentSource& source, GameObject& object) {
    auto& sr = object.AddComponent<SpriteRenderer>();
    // The lambda binds references to members of the component just added, so a key missing from
    // the JSON leaves that member at its initial value.
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Value("sprite", sr.sprite)
            .Value("color", sr.color)
            .Value("sortingLayerName", sr.sortingLayerName)
            .Value("sortingOrder", sr.sortingOrder)
            .Value("flipX", sr.flipX)
            .Value("flipY", sr.flipY)
            .Enabled(sr);
    });
}

// Shared by the schema and by the reading of "padding", so that both know the same four keys. A
// side added here reaches both.
void PaddingFields(FieldSet& fs, FloatRectOffset& padding) {
    fs.Value("left", padding.left).Value("right", padding.right).Value("top", padding.top).Value("bottom", padding.bottom);
}

bool ReadSpritePadding(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& sp = object.AddComponent<SpritePadding>();
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Custom(
            "padding",
            [] {
                // Building the schema needs members to bind to but no component, so this throwaway
                // record stands in for one.
                FloatRectOffset unused;
                SchemaJson s = {{"type", "object"},
                                {"additionalProperties", false},
                                {"description", "the empty margin of the sprite on the same object, in world units"}};
                // Only the "properties" part of the generated record schema is taken over; the
                // type, the description and the ban on other keys are those set above.
                s["properties"] = RecordSchema([&](FieldSet& p) { PaddingFields(p, unused); })["properties"];
                return s;
            },
            [&](Element v, const PathFrame* f) { ReadRecord(r, v, f, [&](FieldSet& p) { PaddingFields(p, sp.padding); }); });
    });
}

bool ReadSizeGuide(ComponentSource& source, GameObject& object) {
    auto& guide = object.AddComponent<SizeGuide>();
    return ReadFields(source, [&](FieldSet& fs) {
        // The lambda edits only the schema. A missing scaleType leaves the value SizeGuide starts
        // with, so a change of that initial value has to be repeated in this text.
        fs.Value("scaleType", guide.scaleType, [](SchemaJson& s) { s["default"] = "FitToHeight"; });
    });
}

bool ReadSpriteToScreenScaler(ComponentSource& source, GameObject& object) {
    object.AddComponent<SpriteToScreenScaler>();
    // This kind has no settings of its own, but its entry still goes through ReadFields, with no
    // keys declared.
    return ReadFields(source, [](FieldSet&) {});
}

// "operations": {"name": [steps]}, each step one of {"log"|"warning"|"error":
// text}, {"activate"|"deactivate": object path}, {"send": {object, operation}}.
SchemaJson ScriptOperationsSchema() {
    // One reference serves "activate", "deactivate" and the "object" of "send", because all three
    // name an object by its path.
    const SchemaJson path = Ref("objectPath");
    // The minimum and maximum of one property make a step exactly one key, and that key is the
    // step's kind.
    const SchemaJson step = {
        {"type", "object"},
        {"minProperties", 1},
        {"maxProperties", 1},
        {"properties",
         {{"log", TypeSchema("string")},
          {"warning", TypeSchema("string")},
          {"error", TypeSchema("string")},
          {"activate", path},
          {"deactivate", path},
          {"send",
           {{"type", "object"},
            {"additionalProperties", false},
            {"properties", {{"object", path}, {"operation", TypeSchema("string")}}}}}}},
        {"additionalProperties", false}};
    // Operation names are chosen by the project, so they cannot be listed as properties;
    // "additionalProperties" gives the form of the value under whatever name is used.
    return {{"type", "object"}, {"additionalProperties", {{"type", "array"}, {"items", step}}}};
}

// Three nested walks: over the operation names, over the steps of one operation, and over the key
// of one step. For example, {"open": [{"log": "hi"}, {"activate": "GUI/Menu"}]} becomes one
// operation "open" with a Log step holding the text "hi" and an Activate step holding the target,
// in that order.
bool ReadScriptTable(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& table = object.AddComponent<ScriptTable>();
    return ReadFields(source, [&](FieldSet& fs) {
        fs.Custom("operations", &ScriptOperationsSchema, [&](Element v, const PathFrame* f) {
            r.ForEachField(v, f, [&](std::string_view opName, Element steps, const PathFrame* of) {
                ScriptTable::Operation op;
                op.name.assign(opName);
                r.ForEachItem(steps, of, [&](Element step, const PathFrame* sf) {
                    // The callback returns true once a key has been dealt with, even when its
                    // value was bad, and false for a key it does not know.
                    r.ForEachField(step, sf, [&](std::string_view kind, Element sv, const PathFrame* kf) {
                        ScriptTable::Step s;
                        using K = ScriptTable::Step::Kind;
                        if (kind == "log" || kind == "warning" || kind == "error") {
                            s.kind = kind == "log" ? K::Log : kind == "warning" ? K::Warning : K::Error;
                            // Returning before the push at the end leaves a step with an
                            // unreadable value out of the operation, while the steps after it are
                            // still read.
                            if (!r.Read(sv, kf, s.text)) return true;
                        } else if (kind == "activate" || kind == "deactivate") {
                            s.kind = kind == "activate" ? K::Activate : K::Deactivate;
                            if (!r.ReadObject(sv, kf, s.target)) return true;
                        } else if (kind == "send") {
                            // A Send step uses both members: target is the receiving object and
                            // text holds the name of the operation, not a message.
                            s.kind = K::Send;
                            r.ForEachField(sv, kf, [&](std::string_view k, Element x, const PathFrame* xf) {
                                // The "|| true" keeps a known key known when its value cannot be
                                // read; without it a failed read would look the same as an unknown
                                // key.
                                if (k == "object") return r.ReadObject(x, xf, s.target) || true;
                                if (k == "operation") return r.Read(x, xf, s.text) || true;
                                return false;
                            });
                        } else {
                            // The unknown kind is reported here with the list of accepted ones, so
                            // the callback then returns true to mark the key as dealt with.
                            r.Problem(kf, "unknown script step \"" + std::string(kind) +
                                              "\" (expected log, warning, error, activate, deactivate or send)");
                            return true;
                        }
                        op.steps.push_back(std::move(s));
                        return true;
                    });
                });
                // The operation is handed over only after its steps are complete, because it is
                // moved from here. An empty step array still adds the operation, with no steps.
                table.AddOperation(std::move(op));
                return true;
            });
        });
    });
}

// Unlike the other readers here, this one reads into locals and adds its component last, so that
// the SDK settings are in place before the component exists.
bool Readadmobtest(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    // The simulated ads SDK's settings come first: the script starts its
    // load when the object becomes active.
    SimulatedLoadBehaviour behaviour;
    // Set by either simulated key, so that a project giving neither does not overwrite the SDK's
    // present behaviour with defaults.
    bool hasBehaviour = false;
    std::string adUnitId;
    ReadFields(source, [&](FieldSet& fs) {
        fs.Value("adUnitId", adUnitId)
            .Custom(
                "simulatedLoadDelay",
                [] {
                    return SchemaJson{{"type", "number"},
                                      {"description", "seconds of frame time before the simulated SDK's load ends"}};
                },
                [&](Element v, const PathFrame* f) {
                    // With only a delay given, say 2, delaySeconds becomes 2 and the outcome keeps
                    // the default of SimulatedLoadBehaviour; both keys fill the same record.
                    float seconds = 0;
                    // The comma joins both assignments into the one statement under the if, so a
                    // failed read changes neither of them.
                    if (r.Read(v, f, seconds)) behaviour.delaySeconds = seconds, hasBehaviour = true;
                })
            .Custom("simulatedLoadFails", [] { return TypeSchema("boolean"); },
                    [&](Element v, const PathFrame* f) {
                        bool fails = false;
                        if (r.Read(v, f, fails))
                            behaviour.outcome = fails ? SimulatedLoadOutcome::Fails : SimulatedLoadOutcome::Loads,
                            hasBehaviour = true;
                    });
    });
    // Both keys are applied in one call after all fields are read, so their order in the JSON does
    // not matter. Without an installed simulated SDK the settings are dropped.
    if (hasBehaviour)
        if (SimulatedAdsSdk* sdk = SimulatedAdsSdk::Installed()) sdk->SetLoadBehaviour(behaviour);
    object.AddComponent<admobtest>().adUnitId = adUnitId;
    return true;
}

// One state of an Animator: its name and its clip of frames.
void AnimatorStateFields(FieldSet& fs, AnimatorState& state, AnimationClip& clip) {
    // The keys of one state spread over two objects: the name goes to the state, the rest to its
    // clip. The schema and the reader both call this, which keeps their keys alike.
    fs.Value("name", state.name)
        .Value("frames", clip.frames)
        .Value("frameRate", clip.frameRate,
               [](SchemaJson& s) {
                   // This bound is for the schema; ReadAnimator makes the same check on the value
                   // it has read, and the two must agree.
                   s["exclusiveMinimum"] = 0;
                   s["default"] = 12;
                   s["description"] = "frames per second";
               })
        .Value("loop", clip.loop, [](SchemaJson& s) { s["default"] = true; });
}

// The state and clip here only give the field list something to bind to. "name" is marked as
// required because the reader rejects a state without one.
SchemaJson AnimatorStatesSchema() {
    AnimatorState state;
    AnimationClip clip;
    SchemaJson item = {{"type", "object"}, {"required", SchemaJson::array({"name"})}, {"additionalProperties", false}};
    item["properties"] = RecordSchema([&](FieldSet& fs) { AnimatorStateFields(fs, state, clip); })["properties"];
    return {{"type", "array"}, {"items", std::move(item)}};
}

// "states": [{"name", "frames": [images], "frameRate", "loop"}], "defaultState".
bool ReadAnimator(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& animator = object.AddComponent<Animator>();
    return ReadFields(
        source,
        [&](FieldSet& fs) {
            fs.Value("defaultState", animator.defaultState,
                     "the state entered on the first frame; the first state when not given")
                .Custom("states", &AnimatorStatesSchema, [&](Element v, const PathFrame* f) {
                    r.ForEachItem(v, f, [&](Element x, const PathFrame* sf) {
                        AnimatorState state;
                        // Each state gets its own clip, which is filled first and attached to the
                        // state only after the checks below.
                        auto clip = std::make_shared<AnimationClip>();
                        ReadRecord(r, x, sf, [&](FieldSet& s) { AnimatorStateFields(s, state, *clip); });
                        // A missing name and an empty one both end here. The state is left out,
                        // since states are looked up by name.
                        if (state.name.empty()) {
                            r.Problem(sf, "an Animator state needs a \"name\"");
                            return;
                        }
                        // Earlier states are already in the animator, so of two states named
                        // "idle" the first stays and the second is reported and skipped.
                        if (animator.HasState(state.name)) {
                            r.Problem(sf, "the state \"" + state.name + "\" is already defined");
                            return;
                        }
                        // Unlike the two checks above, this one does not return: the state is
                        // still added, so a later check of its name does not report it as missing
                        // too.
                        if (clip->frameRate <= 0) r.Problem(sf, "a frameRate above 0 is needed (frames per second)");
                        // The name is copied to the clip while state still holds it; the push
                        // below moves the state away.
                        clip->name = state.name;
                        state.clip = std::move(clip);
                        animator.states.push_back(std::move(state));
                    });
                    // Placed after the loop so that the lookup sees the whole list. An empty
                    // defaultState is accepted, as it stands for the first state.
                    if (!animator.defaultState.empty() && !animator.HasState(animator.defaultState))
                        r.Problem(f, "the defaultState \"" + animator.defaultState + "\" is not one of the states");
                });
        },
        "plays one named state at a time; its frames show on the object's SpriteRenderer");
}

bool ReadBoxCollider2D(ComponentSource& source, GameObject& object) {
    auto& box = object.AddComponent<BoxCollider2D>();
    // The texts beside the keys and the one after the lambda describe the fields and the kind;
    // they have no part in the values read.
    return ReadFields(
        source,
        [&](FieldSet& fs) {
            fs.Value("size", box.size, "world units, before the object's scale")
                .Value("offset", box.offset, "of the box centre from the object's position")
                .Enabled(box);
        },
        "a box around the object's position that the pointer can enter and click");
}

// Adds the click actions only. The collider that takes the click is a component entry of its own
// on the same object.
bool ReadTaleonClickObj(ComponentSource& source, GameObject& object) {
    auto& clickable = object.AddComponent<TaleonClickObj>();
    return ReadFields(source, [&](FieldSet& fs) { fs.Value("actions", clickable.actions); },
                      "a click on the object's collider performs the actions");
}

}  // namespace

// Called on each project load that gets past parsing, before any component is read, so registering
// the same kinds again has to stay possible.
void RegisterComponentReaders() {
    // The kinds each module registers, then the reader of each kind a game
    // project may name: adding a kind is its module's registration and, when
    // game.json may name it, one row here.
    ComponentRegistry& registry = ComponentRegistry::Instance();
    // These two calls come first because SetReader below only attaches a reader to a kind and
    // passes no name or module for it.
    RegisterPlatformKinds(registry);
    RegisterGameKinds(registry);
    const std::string game(kGameModule);
    // A kind that is registered but has no reader is reported as an unknown component type when a
    // project names it, just like a name that was never registered.
    registry.SetReader<SpriteRenderer>(&ReadSpriteRenderer);
    registry.SetReader<Animator>(&ReadAnimator);
    registry.SetReader<BoxCollider2D>(&ReadBoxCollider2D);
    registry.SetReader<admobtest>(&Readadmobtest);
    // The UI model.
    registry.SetReader<Canvas>(&ReadCanvas);
    registry.SetReader<RectTransform>(&ReadRectTransform);
    registry.SetReader<CanvasGroup>(&ReadCanvasGroup);
    registry.SetReader<Text>(&ReadText);
    registry.SetReader<Image>(&ReadImage);
    registry.SetReader<Button>(&ReadButton);
    registry.SetReader<Toggle>(&ReadToggle);
    registry.SetReader<Slider>(&ReadSlider);
    registry.SetReader<InputField>(&ReadInputField);
    // The engine's kinds, which its game-level code names (module kGameModule).
    registry.Register<SpritePadding>("SpritePadding", "", game, &ReadSpritePadding);
    // The first string is what a component's "type" is matched against, so changing it breaks the
    // projects that use the old name.
    registry.Register<SizeGuide>("SizeGuide", "", game, &ReadSizeGuide);
    registry.Register<SpriteToScreenScaler>("SpriteToScreenScaler", "", game, &ReadSpriteToScreenScaler);
    registry.Register<ScriptTable>("ScriptTable", "", game, &ReadScriptTable);
    registry.Register<TaleonGUI>("TaleonGUI", "", game, &ReadTaleonGUI);
    registry.Register<AutoPanelVisibility>("AutoPanelVisibility", "", game, &ReadAutoPanelVisibility);
    registry.Register<Languages_UIText>("Languages_UIText", "", game, &ReadLanguages_UIText);
    registry.Register<LoadSave_DateTimeReader>("LoadSave_DateTimeReader", "", game, &ReadLoadSave_DateTimeReader);
    // Dialogue, its log and the widget bindings.
    registry.Register<TaleonTypewriter>("TaleonTypewriter", "", game, &ReadTaleonTypewriter);
    registry.Register<LogTextUpdater>("LogTextUpdater", "", game, &ReadLogTextUpdater);
    registry.Register<MouseOverDetect>("MouseOverDetect", "", game, &ReadMouseOverDetect);
    registry.Register<UIActiveStateUpdater>("UIActiveStateUpdater", "", game, &ReadUIActiveStateUpdater);
    registry.Register<UITextUpdater>("UITextUpdater", "", game, &ReadUITextUpdater);
    registry.Register<UIInputUpdater>("UIInputUpdater", "", game, &ReadUIInputUpdater);
    registry.Register<UISliderUpdater>("UISliderUpdater", "", game, &ReadUISliderUpdater);
    registry.Register<UIToggleUpdater>("UIToggleUpdater", "", game, &ReadUIToggleUpdater);
    registry.Register<TaleonClickObj>("TaleonClickObj", "", game, &ReadTaleonClickObj);
}

}  // namespace taleon::detail
