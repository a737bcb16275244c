// Readers of the dialogue kinds: the typewriter, the dialogue log, the
// panel's pointer watcher and the widget bindings.
#include "content/detail/DialogueReaders.h"

#include "content/detail/ComponentFields.h"
#include "content/detail/GuiReader.h"
#include "engine/gui/LogTextUpdater.h"
#include "engine/gui/MouseOverDetect.h"
#include "engine/gui/TaleonTypewriter.h"
#include "engine/gui/UIBindings.h"

namespace taleon::detail {

namespace {

// A binding: its widget (or object), its name field and twoWayLink. Without
// a widget given, the one on its own object (as when attached in an editor),
// looked up once every component is there.
template <class C>
bool ReadBinding(ComponentSource& source, GameObject& object, std::string C::*nameField, std::string_view nameKey) {
    // The component is added before its fields are read, and the member pointer picks which string
    // of C the name key fills. UITextUpdater, for instance, passes variableName for both the
    // member and the key.
    auto& c = object.AddComponent<C>();
    bool hasTarget = false;
    ReadFields(source, [&](FieldSet& fs) {
        fs.Value("target", c.target, hasTarget).Value(nameKey, c.*nameField).Value("twoWayLink", c.twoWayLink);
    });
    // An explicit target is kept as read; only without one is Reset queued, because the widget may
    // be listed after this binding in the same components array.
    if (!hasTarget)
        source.r.deferred->push_back([h = Handle<C>(&c)] {
            // The handle is checked when the step runs, so a component that is gone by then is
            // skipped.
            if (C* b = h.Get()) b->Reset();
        });
    return true;
}

}  // namespace

bool ReadTaleonTypewriter(ComponentSource& source, GameObject& object) {
    const Reader& r = source.r;
    auto& tw = object.AddComponent<TaleonTypewriter>();
    bool hasTarget = false;
    ReadFields(source, [&](FieldSet& fs) {
        fs.Value("targetUIText", tw.targetUIText, hasTarget).Value("delay", tw.delay).Value("perWord", tw.perWord);
    });
    // The path is turned into text now because source.at points at frames that exist only while
    // this component is read, and the step runs later. The reader r outlives the queue, so a
    // reference to it is enough.
    if (!hasTarget)
        r.deferred->push_back([&r, h = Handle<TaleonTypewriter>(&tw), where = PathText(source.at)] {
            TaleonTypewriter* t = h.Get();
            if (t == nullptr) return;
            t->Reset();
            // Checked after Reset, which has its chance to find a Text first. Deferred steps run
            // before the load looks through its problems, so this one is still seen.
            if (!t->targetUIText)
                r.problems->push_back(
                    {r.file, where, "TaleonTypewriter has no \"targetUIText\" and its object has no Text component"});
        });
    return true;
}

bool ReadLogTextUpdater(ComponentSource& source, GameObject& object) {
    auto& log = object.AddComponent<LogTextUpdater>();
    ReadFields(source, [&](FieldSet& fs) { fs.Value("MaxCharacters", log.MaxCharacters); });
    return true;
}

// No settings to read: naming the kind is enough to attach it.
bool ReadMouseOverDetect(ComponentSource& source, GameObject& object) {
    object.AddComponent<MouseOverDetect>();
    return ReadFields(source, [](FieldSet&) {});
}

// This binding and the toggle's store their name in switchName; the other three use variableName.
bool ReadUIActiveStateUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UIActiveStateUpdater>(s, o, &UIActiveStateUpdater::switchName, "switchName");
}
bool ReadUITextUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UITextUpdater>(s, o, &UITextUpdater::variableName, "variableName");
}
bool ReadUIInputUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UIInputUpdater>(s, o, &UIInputUpdater::variableName, "variableName");
}
bool ReadUISliderUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UISliderUpdater>(s, o, &UISliderUpdater::variableName, "variableName");
}
bool ReadUIToggleUpdater(ComponentSource& s, GameObject& o) {
    return ReadBinding<UIToggleUpdater>(s, o, &UIToggleUpdater::switchName, "switchName");
}

}  // namespace taleon::detail
