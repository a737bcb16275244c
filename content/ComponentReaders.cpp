#include "content/detail/ComponentSource.h"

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
#include "game/admobtest.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon::detail {

namespace {

bool ReadSpriteRenderer(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    const Element e = source.e;
    const PathFrame* at = source.at;
    auto& sr = object.AddComponent<SpriteRenderer>();
    return r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key == "sprite") return r.Read(v, f, sr.sprite) || true;
        if (key == "color") return r.Read(v, f, sr.color) || true;
        if (key == "sortingLayerName") return r.Read(v, f, sr.sortingLayerName) || true;
        if (key == "sortingOrder") return r.Read(v, f, sr.sortingOrder) || true;
        if (key == "flipX") return r.Read(v, f, sr.flipX) || true;
        if (key == "flipY") return r.Read(v, f, sr.flipY) || true;
        if (key == "enabled") {
            bool enabled = true;
            if (r.Read(v, f, enabled)) sr.SetEnabled(enabled);
            return true;
        }
        return false;
    });
}

bool ReadSpritePadding(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& sp = object.AddComponent<SpritePadding>();
    return r.ForEachField(source.e, source.at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key != "padding") return false;
        r.ForEachField(v, f, [&](std::string_view side, Element x, const PathFrame* sf) {
            if (side == "left") return r.Read(x, sf, sp.padding.left) || true;
            if (side == "right") return r.Read(x, sf, sp.padding.right) || true;
            if (side == "top") return r.Read(x, sf, sp.padding.top) || true;
            if (side == "bottom") return r.Read(x, sf, sp.padding.bottom) || true;
            return false;
        });
        return true;
    });
}

bool ReadSizeGuide(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& guide = object.AddComponent<SizeGuide>();
    return r.ForEachField(source.e, source.at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key == "scaleType") return r.ReadEnum(v, f, guide.scaleType) || true;
        return false;
    });
}

bool ReadSpriteToScreenScaler(ComponentSource& source, GameObject& object) {
    object.AddComponent<SpriteToScreenScaler>();
    return source.r.ForEachField(source.e, source.at,
                                 [](std::string_view key, Element, const PathFrame*) { return key == "type"; });
}

bool ReadScriptTable(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    const Element e = source.e;
    const PathFrame* at = source.at;
    auto& table = object.AddComponent<ScriptTable>();
    return r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key != "operations") return false;
        r.ForEachField(v, f, [&](std::string_view opName, Element steps, const PathFrame* of) {
            ScriptTable::Operation op;
            op.name.assign(opName);
            r.ForEachItem(steps, of, [&](Element step, const PathFrame* sf) {
                r.ForEachField(step, sf, [&](std::string_view kind, Element sv, const PathFrame* kf) {
                    ScriptTable::Step s;
                    using K = ScriptTable::Step::Kind;
                    if (kind == "log" || kind == "warning" || kind == "error") {
                        s.kind = kind == "log" ? K::Log : kind == "warning" ? K::Warning : K::Error;
                        if (!r.Read(sv, kf, s.text)) return true;
                    } else if (kind == "activate" || kind == "deactivate") {
                        s.kind = kind == "activate" ? K::Activate : K::Deactivate;
                        if (!r.ReadObject(sv, kf, s.target)) return true;
                    } else if (kind == "send") {
                        s.kind = K::Send;
                        r.ForEachField(sv, kf, [&](std::string_view k, Element x, const PathFrame* xf) {
                            if (k == "object") return r.ReadObject(x, xf, s.target) || true;
                            if (k == "operation") return r.Read(x, xf, s.text) || true;
                            return false;
                        });
                    } else {
                        r.Problem(kf, "unknown script step \"" + std::string(kind) +
                                          "\" (expected log, warning, error, activate, deactivate or send)");
                        return true;
                    }
                    op.steps.push_back(std::move(s));
                    return true;
                });
            });
            table.AddOperation(std::move(op));
            return true;
        });
        return true;
    });
}

bool Readadmobtest(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    const Element e = source.e;
    const PathFrame* at = source.at;
    // The simulated ads SDK's settings come first: the script starts its
    // load when the object becomes active.
    SimulatedLoadBehaviour behaviour;
    bool hasBehaviour = false;
    std::string adUnitId;
    r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key == "adUnitId") return r.Read(v, f, adUnitId) || true;
        if (key == "simulatedLoadDelay") {
            float seconds = 0;
            if (r.Read(v, f, seconds)) behaviour.delaySeconds = seconds, hasBehaviour = true;
            return true;
        }
        if (key == "simulatedLoadFails") {
            bool fails = false;
            if (r.Read(v, f, fails))
                behaviour.outcome = fails ? SimulatedLoadOutcome::Fails : SimulatedLoadOutcome::Loads,
                hasBehaviour = true;
            return true;
        }
        return false;
    });
    if (hasBehaviour)
        if (SimulatedAdsSdk* sdk = SimulatedAdsSdk::Installed()) sdk->SetLoadBehaviour(behaviour);
    object.AddComponent<admobtest>().adUnitId = adUnitId;
    return true;
}

// The UI kinds share one reader that goes by the kind's name.
bool ReadUi(ComponentSource& source, GameObject& object) {
    std::string_view type;
    if (source.e["type"].get_string().get(type) != simdjson::SUCCESS) return false;
    return ReadUiComponent(source.r, type, source.e, source.at, object);
}

// "states": [{"name", "frames": [images], "frameRate", "loop"}], "defaultState".
bool ReadAnimator(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& animator = object.AddComponent<Animator>();
    return r.ForEachField(source.e, source.at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key == "defaultState") return r.Read(v, f, animator.defaultState) || true;
        if (key != "states") return false;
        r.ForEachItem(v, f, [&](Element x, const PathFrame* sf) {
            AnimatorState state;
            auto clip = std::make_shared<AnimationClip>();
            r.ForEachField(x, sf, [&](std::string_view k, Element sv, const PathFrame* kf) {
                if (k == "name") return r.Read(sv, kf, state.name) || true;
                if (k == "frameRate") return r.Read(sv, kf, clip->frameRate) || true;
                if (k == "loop") return r.Read(sv, kf, clip->loop) || true;
                if (k == "frames") {
                    r.ForEachItem(sv, kf, [&](Element fe, const PathFrame* ff) {
                        SpriteRef frame;
                        if (r.Read(fe, ff, frame)) clip->frames.push_back(std::move(frame));
                    });
                    return true;
                }
                return false;
            });
            if (state.name.empty()) {
                r.Problem(sf, "an Animator state needs a \"name\"");
                return;
            }
            if (animator.HasState(state.name)) {
                r.Problem(sf, "the state \"" + state.name + "\" is already defined");
                return;
            }
            if (clip->frameRate <= 0) r.Problem(sf, "a frameRate above 0 is needed (frames per second)");
            clip->name = state.name;
            state.clip = std::move(clip);
            animator.states.push_back(std::move(state));
        });
        if (!animator.defaultState.empty() && !animator.HasState(animator.defaultState))
            r.Problem(f, "the defaultState \"" + animator.defaultState + "\" is not one of the states");
        return true;
    });
}

bool ReadBoxCollider2D(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& box = object.AddComponent<BoxCollider2D>();
    return r.ForEachField(source.e, source.at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key == "size") return r.Read(v, f, box.size) || true;
        if (key == "offset") return r.Read(v, f, box.offset) || true;
        if (key == "enabled") {
            bool enabled = true;
            if (r.Read(v, f, enabled)) box.SetEnabled(enabled);
            return true;
        }
        return false;
    });
}

bool ReadTaleonClickObj(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& clickable = object.AddComponent<TaleonClickObj>();
    return r.ForEachField(source.e, source.at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "type") return true;
        if (key == "actions") return ReadOptDefs(r, v, f, clickable.actions) || true;
        return false;
    });
}

}  // namespace

void RegisterComponentReaders() {
    // Each kind a game project may name, with its reader: adding a kind is
    // one row here (and its class).
    ComponentRegistry& registry = ComponentRegistry::Instance();
    const std::string engine(kEngineModule), game(kGameModule);
    registry.Register<SpriteRenderer>("SpriteRenderer", engine, engine, &ReadSpriteRenderer);
    registry.Register<SpritePadding>("SpritePadding", "", game, &ReadSpritePadding);
    registry.Register<SizeGuide>("SizeGuide", "", game, &ReadSizeGuide);
    registry.Register<SpriteToScreenScaler>("SpriteToScreenScaler", "", game, &ReadSpriteToScreenScaler);
    registry.Register<ScriptTable>("ScriptTable", "", game, &ReadScriptTable);
    // The game's scripts live in no namespace: the full name is the name.
    registry.Register<admobtest>("admobtest", "", game, &Readadmobtest);
    // The UI model and the GUI.
    registry.Register<Canvas>("Canvas", engine, engine, &ReadUi);
    registry.Register<RectTransform>("RectTransform", engine, engine, &ReadUi);
    registry.Register<CanvasGroup>("CanvasGroup", engine, engine, &ReadUi);
    registry.Register<Text>("Text", engine, engine, &ReadUi);
    registry.Register<Image>("Image", engine, engine, &ReadUi);
    registry.Register<Button>("Button", engine, engine, &ReadUi);
    registry.Register<Toggle>("Toggle", engine, engine, &ReadUi);
    registry.Register<Slider>("Slider", engine, engine, &ReadUi);
    registry.Register<InputField>("InputField", engine, engine, &ReadUi);
    registry.Register<TaleonGUI>("TaleonGUI", "", game, &ReadUi);
    registry.Register<AutoPanelVisibility>("AutoPanelVisibility", "", game, &ReadUi);
    registry.Register<WidthAdaptController>("WidthAdaptController", "", game, &ReadUi);
    registry.Register<Languages_UIText>("Languages_UIText", "", game, &ReadUi);
    registry.Register<LoadSave_DateTimeReader>("LoadSave_DateTimeReader", "", game, &ReadUi);
    // Dialogue, its log and the widget bindings.
    registry.Register<TaleonTypewriter>("TaleonTypewriter", "", game, &ReadTaleonTypewriter);
    registry.Register<LogTextUpdater>("LogTextUpdater", "", game, &ReadLogTextUpdater);
    registry.Register<MouseOverDetect>("MouseOverDetect", "", game, &ReadMouseOverDetect);
    registry.Register<UIActiveStateUpdater>("UIActiveStateUpdater", "", game, &ReadUIActiveStateUpdater);
    registry.Register<UITextUpdater>("UITextUpdater", "", game, &ReadUITextUpdater);
    registry.Register<UIInputUpdater>("UIInputUpdater", "", game, &ReadUIInputUpdater);
    registry.Register<UISliderUpdater>("UISliderUpdater", "", game, &ReadUISliderUpdater);
    registry.Register<UIToggleUpdater>("UIToggleUpdater", "", game, &ReadUIToggleUpdater);
    registry.Register<Animator>("Animator", engine, engine, &ReadAnimator);
    registry.Register<BoxCollider2D>("BoxCollider2D", engine, engine, &ReadBoxCollider2D);
    registry.Register<TaleonClickObj>("TaleonClickObj", "", game, &ReadTaleonClickObj);
}

}  // namespace taleon::detail
