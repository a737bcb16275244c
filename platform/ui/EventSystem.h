#pragma once
// The UI event system of a world: finds the widget under the pointer and
// sends it pointer events, keeps the input field that has the focus, and
// runs the author-bound calls of widgets through the dispatcher the game
// installs.
//
// Hit order. Canvases are tried from the top: higher sortingOrder first,
// and of two equal ones the one enabled later. Inside a canvas the objects
// are drawn depth first in child order, so a later sibling and a child are
// above their earlier siblings and their parent; the topmost raycast target
// (an enabled Graphic with raycastTarget, on an object active in the
// hierarchy, whose rectangle holds the point, under no canvas group that
// blocks raycasts off) is the hit. Pointer events then go to the nearest
// object, from the hit one upward, with a UIBehaviour that handles them
// (every such UIBehaviour on it gets them).
//
// Each frame (World::Step, after the per-frame calls, as a world service),
// from the input snapshot: exit and enter when the handler under the
// pointer changed; on a press, down to the handler that was under the
// pointer as the frame began, before the per-frame calls (and a focused
// input field elsewhere ends its edit): a widget that the frame's own code
// shows under the pointer was not there to be pressed, so one click that
// ends a wait in Update does not also press a button that the end of the
// wait brought up; while the button is held
// after a press (or in the frame it is let go), drag to the pressed handler
// when the pointer moved; on a
// release, up to the pressed handler and, when the pointer is still over
// it, click. A press and a release in the same frame make a whole click.
#include <functional>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace taleon {

class Canvas;

class EventSystem final : public WorldService {
public:
    static constexpr std::string_view kServiceName = "ui events";
    static constexpr int kServiceOrder = 50;  // before routines and tweens

    explicit EventSystem(World& world);
    // The world's event system, made on first use. Making it installs the
    // world's pointer-over-UI test.
    static EventSystem& Of(World& world);

    // Processes this frame's pointer input (see the top of the file).
    void Step(float dt) override;
    // Notes the handler under the pointer for this frame's press; the
    // input phase (before Update) calls it, see EventSystem.cpp.
    void NotePressTarget();

    // The topmost raycast target under `screenPoint`, or nullptr.
    GameObject* Raycast(Vector2 screenPoint) const;
    // The object that would get pointer events at `screenPoint`, or nullptr.
    GameObject* HandlerAt(Vector2 screenPoint) const;
    // Whether the world's pointer is over a raycast target.
    bool IsPointerOverUI() const;

    // The object the pointer is over (its events handler), none when over
    // no widget.
    GameObject* hovered() const { return hovered_.Get(); }
    InputField* focused() const { return focused_.Get(); }
    void SetFocus(InputField* field);

    // Runs one author-bound call with `sender` as the widget that made it.
    // A call with a target runs the target's parameterless operation of that
    // name; otherwise the installed dispatcher gets it. Without a dispatcher
    // the call is reported as an error in the log.
    using Dispatcher = std::function<void(const UiCall& call, Component& sender)>;
    void SetCallDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }
    void Dispatch(const UiCall& call, Component& sender);

    // Canvases register themselves while enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    // Sends an event to every enabled UIBehaviour on `target` that handles
    // pointer events; the target may die inside any of them.
    template <class F>
    void Send(GameObject* target, F&& event);
    std::vector<Canvas*> CanvasesTopFirst() const;

    World& world_;
    std::vector<Handle<Canvas>> canvases_;  // in the order they were enabled
    Handle<GameObject> hovered_;
    Handle<GameObject> pressed_;
    // The handler under the pointer as this frame's press came in, and
    // the frame it was noted in.
    Handle<GameObject> pressTarget_;
    std::int64_t pressFrame_ = -1;
    Handle<InputField> focused_;
    Vector2 lastPointer_;
    Dispatcher dispatcher_;
};

}  // namespace taleon
