// Readers of the dialogue kinds: the typewriter, the dialogue log, the
// panel's pointer watcher and the widget bindings.
#include "content/detail/DialogueReaders.h"

#include "content/detail/GuiReader.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/MouseOverDetect.h"
#include "engine/gui/TaleonTypewriter.h"
#include "engine/gui/UIBindings.h"

namespace taleon::detail {

namespace {

template <class F>
bool Fields(ComponentSource& source, F&& field) {
    return source.r.ForEachField(source.e, source.at, [&](std::string_view key, Element v, const PathFrame* f) {
        return key == "type" || field(key, v, f);
    });
}

// A binding: its widget (or object), its name field and twoWayLink. Without
// a widget given, the one on its own object (as when attached in an editor),
// looked up once every component is there.
template <class C, class W>
bool ReadBinding(ComponentSource& source, GameObject& object, std::string C::*nameField, std::string_view nameKey) {
    const Reader& r = source.r;
    auto& c = object.AddComponent<C>();
    bool hasTarget = false;
    Fields(source, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "target") {
            if constexpr (std::is_same_v<W, GameObject>) hasTarget = r.ReadObject(v, f, c.target);
            else hasTarget = ReadWidget(r, v, f, c.target);
            return true;
        }
        if (key == nameKey) return r.Read(v, f, c.*nameField) || true;
        if (key == "twoWayLink") return r.Read(v, f, c.twoWayLink) || true;
        return false;
    });
    if (!hasTarget)
        r.deferred->push_back([h = Handle<C>(&c)] {
            if (C* b = h.Get()) b->Reset();
        });
    return true;
}

}  // namespace

bool ReadTaleonTypewriter(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& tw = object.AddComponent<TaleonTypewriter>();
    bool hasTarget = false;
    Fields(source, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "targetUIText") return (hasTarget = ReadWidget(r, v, f, tw.targetUIText)) || true;
        if (key == "delay") return r.Read(v, f, tw.delay) || true;
        if (key == "perWord") return r.Read(v, f, tw.perWord) || true;
        return false;
    });
    if (!hasTarget)
        r.deferred->push_back([&r, h = Handle<TaleonTypewriter>(&tw), where = PathText(source.at)] {
            TaleonTypewriter* t = h.Get();
            if (t == nullptr) return;
            t->Reset();
            if (!t->targetUIText)
                r.problems->push_back(
                    {r.file, where, "TaleonTypewriter has no \"targetUIText\" and its object has no Text component"});
        });
    return true;
}

bool ReadLogTextUpdater(ComponentSource& source, GameObject& object) {
    auto& log = object.AddComponent<LogTextUpdater>();
    Fields(source, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "MaxCharacters") return source.r.Read(v, f, log.MaxCharacters) || true;
        return false;
    });
    return true;
}

bool ReadMouseOverDetect(ComponentSource& source, GameObject& object) {
    object.AddComponent<MouseOverDetect>();
    return Fields(source, [](std::string_view, Element, const PathFrame*) { return false; });
}

bool ReadUIActiveStateUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UIActiveStateUpdater, GameObject>(s, o, &UIActiveStateUpdater::switchName, "switchName");
}
bool ReadUITextUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UITextUpdater, Text>(s, o, &UITextUpdater::variableName, "variableName");
}
bool ReadUIInputUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UIInputUpdater, InputField>(s, o, &UIInputUpdater::variableName, "variableName");
}
bool ReadUISliderUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UISliderUpdater, Slider>(s, o, &UISliderUpdater::variableName, "variableName");
}
bool ReadUIToggleUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UIToggleUpdater, Toggle>(s, o, &UIToggleUpdater::switchName, "switchName");
}

}  // namespace taleon::detail
