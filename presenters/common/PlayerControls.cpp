#include "presenters/common/PlayerControls.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/stage/Hotspots.h"
#include "engine/story/SavedGame.h"
#include "engine/story/SlotCodec.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace taleon {

namespace {

TaleonDialogueController* Dialogue() {
    TaleonGUI* gui = TaleonGUI::Instance;
    return gui != nullptr ? gui->dialogueController.Get() : nullptr;
}

// The slot's rollback value: "1:" then, per capture, its log length, scene
// and action and its slot values, each piece written as its length, ':' and
// its bytes (values hold any bytes).
void Put(std::string& out, std::string_view piece) {
    out += std::to_string(piece.size());
    out += ':';
    out += piece;
}
bool Take(std::string_view& in, std::string_view& piece) {
    size_t length = 0;
    const auto [end, ec] = std::from_chars(in.data(), in.data() + in.size(), length);
    if (ec != std::errc() || end == in.data() + in.size() || *end != ':') return false;
    const size_t head = static_cast<size_t>(end - in.data()) + 1;
    if (length > in.size() - head) return false;
    piece = in.substr(head, length);
    in.remove_prefix(head + length);
    return true;
}
bool TakeNumber(std::string_view& in, int64_t& number) {
    std::string_view piece;
    if (!Take(in, piece)) return false;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    return ec == std::errc() && end == piece.data() + piece.size();
}

// "2:": each capture holds the values that differ from the capture before
// it (the first one every value that is not empty); "1:", which a slot
// written before holds, every value of every capture.
constexpr std::string_view kRollbackHead = "2:";
constexpr std::string_view kWholeCapturesHead = "1:";

}  // namespace

void PlayerControls::Attach(World&) {
    if (TaleonSceneController* ctrl = TaleonSceneController::Instance) {
        ctrl->onCheckpoint = [this] { OnCheckpoint(); };
        // No step back from a new game into the one before it.
        ctrl->onNewGame = [this] {
            history_.clear();
            cutLog_.clear();
            at_ = 0;
        };
    }
    // After the runner's own listeners (made on the first frame): the
    // slot's play state is written, or loaded, when these run.
    if (LoadSaveController* saves = LoadSaveController::Instance())
        saves->RegisterLoadSaveListener(LoadSaveListener::FromClosure([this](int32_t slot) { OnSave(slot); }),
                                        LoadSaveListener::FromClosure([this](int32_t slot) { OnLoad(slot); }));
}

// ---------------------------------------------------------------- rollback

void PlayerControls::OnCheckpoint() {
    if (restoring_) return;
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr) return;
    // Going on from a line stepped back to: what lay ahead is another story now.
    if (!history_.empty()) history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(at_) + 1, history_.end());
    cutLog_.clear();
    history_.push_back({ctrl->CaptureWithoutSeenLines(), ctrl->dialogueSeen.size()});
    while (history_.size() > kRollbackDepth) history_.pop_front();
    at_ = history_.size() - 1;
}

bool PlayerControls::StepTo(size_t target) {
    TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr || target >= history_.size()) return false;
    const Entry& entry = history_[target];
    SeenLines& seen = ctrl->dialogueSeen;
    if (entry.logLength < seen.size()) {
        for (size_t i = seen.size(); i-- > entry.logLength;) cutLog_.push_back({seen[i].sceneIdx, seen[i].actionIdx});
        seen.TruncateLog(entry.logLength);
    } else {
        while (seen.size() < entry.logLength && !cutLog_.empty()) {
            ObjectSaveData line;
            line.sceneIdx = cutLog_.back().sceneIdx;
            line.actionIdx = cutLog_.back().actionIdx;
            seen.push_back(std::move(line));
            cutLog_.pop_back();
        }
    }
    if (TaleonDialogueController* dialogue = Dialogue()) {
        dialogue->skipOn = false;
        dialogue->showWhole = true;  // a line read already is not typed again
    }
    restoring_ = true;
    ctrl->RestoreKeepingSeenLines(entry.state);
    restoring_ = false;
    at_ = target;
    return true;
}

bool PlayerControls::RollBack() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr || history_.empty()) return false;
    // The story went on past the last stop (a wait, a hotspot search): back
    // to that stop first.
    if (ctrl->RunningPosition() != history_[at_].state.position) return StepTo(at_);
    return at_ > 0 && StepTo(at_ - 1);
}

bool PlayerControls::RollForward() { return at_ + 1 < history_.size() && StepTo(at_ + 1); }

void PlayerControls::OnSave(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (saves == nullptr || ctrl == nullptr) return;
    const StoryPosition now = ctrl->RunningPosition();
    // The captures before the stop on screen (with it when the story has
    // gone past it), newest kept when the value grows too large.
    size_t hi = history_.empty() ? 0 : (history_[at_].state.position == now ? at_ : at_ + 1);
    size_t lo = hi > kSlotDepth ? hi - kSlotDepth : 0;
    std::vector<std::string> pieces;
    std::map<std::string_view, std::string> before;  // the values of the capture before, by suffix
    for (size_t i = lo; i < hi; ++i) {
        std::string piece;
        const Entry& e = history_[i];
        Put(piece, std::to_string(e.logLength));
        Put(piece, std::to_string(e.state.position.sceneIdx));
        Put(piece, std::to_string(e.state.position.actionIdx));
        for (auto& [suffix, value] : savedgame::EncodeSlot(e.state, {}, {})) {
            std::string& was = before[suffix];
            if (value == was) continue;  // "" before the first capture
            Put(piece, suffix);
            Put(piece, value);
            was = std::move(value);
        }
        pieces.push_back(std::move(piece));
    }
    // The stop the slot resumes at, which a load checks the captures against.
    std::string head(kRollbackHead);
    Put(head, std::to_string(ctrl->dialogueSeen.size()));
    Put(head, std::to_string(now.sceneIdx));
    Put(head, std::to_string(now.actionIdx));
    size_t first = 0, bytes = head.size();
    for (const auto& p : pieces) bytes += p.size() + 24;
    while (bytes > savedgame::kMaxValueBytes / 2 && first < pieces.size()) bytes -= pieces[first++].size() + 24;
    std::string value = head;
    for (size_t i = first; i < pieces.size(); ++i) Put(value, pieces[i]);
    saves->SetString(savedgame::Key(slot, kRollbackSuffix), value);
}

void PlayerControls::OnLoad(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (saves == nullptr || ctrl == nullptr) return;
    const StoryPosition now = ctrl->RunningPosition();
    const size_t logNow = ctrl->dialogueSeen.size();
    const std::string value = saves->GetString(savedgame::Key(slot, kRollbackSuffix), "");
    std::string_view in = value;
    int64_t log = 0, scene = 0, action = 0;
    // Captures that do not end where the game now is were written for
    // another save of the slot (an older build wrote over it), or the load
    // was refused and the running game goes on: none is used.
    const bool whole = in.starts_with(kWholeCapturesHead);
    if (!whole && !in.starts_with(kRollbackHead)) return;
    in.remove_prefix(kRollbackHead.size());
    if (!TakeNumber(in, log) || !TakeNumber(in, scene) || !TakeNumber(in, action) ||
        log != static_cast<int64_t>(logNow) || scene != now.sceneIdx || action != now.actionIdx)
        return;
    // The load resumed at a stop when it is the newest capture now.
    std::optional<Entry> current;
    if (!history_.empty() && history_.back().state.position == now && history_.back().logLength == logNow)
        current = std::move(history_.back());
    history_.clear();
    cutLog_.clear();
    std::map<std::string, std::string, std::less<>> values;  // a value left out is the capture before's
    for (std::string_view piece; Take(in, piece);) {
        int64_t length = 0, s = 0, a = 0;
        if (!TakeNumber(piece, length) || !TakeNumber(piece, s) || !TakeNumber(piece, a) || length < 0 ||
            length > log) {
            history_.clear();
            break;
        }
        if (whole) values.clear();
        for (std::string_view suffix, text; Take(piece, suffix) && Take(piece, text);)
            if (whole) values.emplace(std::string(suffix), std::string(text));
            else values.insert_or_assign(std::string(suffix), std::string(text));
        const auto read = [&](std::string_view suffix) {
            const auto it = values.find(suffix);
            return it != values.end() ? it->second : std::string();
        };
        history_.push_back({savedgame::DecodeValues(read, {static_cast<int32_t>(s), static_cast<int32_t>(a)}),
                            static_cast<size_t>(length)});
    }
    if (current) history_.push_back(std::move(*current));
    at_ = history_.empty() ? 0 : history_.size() - 1;
}

// ---------------------------------------------------------------- keys

void PlayerControls::QuickSave(World&) {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (ctrl == nullptr || !ctrl->GameInProgress()) return;
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->SaveGameToSlot(kQuickSlot);
}

void PlayerControls::QuickLoad(World&) {
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->LoadGameFromSlot(kQuickSlot);
}

void PlayerControls::ToggleGameMenu(World&) {
    TaleonGUI* gui = TaleonGUI::Instance;
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    if (gui == nullptr) return;
    // The log, opened over the game as it may be (beside the active panel).
    if (GameObject* log = gui->logPanel.Get(); log != nullptr && gui->LogShown() && !(gui->activePanel == gui->logPanel)) {
        gui->HidePanel(log->name);
        return;
    }
    if (gui->ScreenOpen()) {
        // The main menu is not closed: it is where the game starts.
        if (!ctrl || !ctrl->GameInProgress()) {
            if (gui->previousPanel) gui->HideActiveAndShowPreviousPanel();
            return;
        }
        gui->HideActiveAndShowPreviousPanel();
        return;
    }
    if (ctrl == nullptr || !ctrl->GameInProgress()) return;
    gui->ShowPanel(gui->panels.Contains("GameMenu") ? "GameMenu" : "Save");
}

void PlayerControls::ToggleInterface(World&) {
    TaleonGUI* gui = TaleonGUI::Instance;
    Canvas* canvas = gui != nullptr ? gui->gameObject().GetComponent<Canvas>() : nullptr;
    if (canvas == nullptr) return;
    hidden_ = !hidden_;
    canvas->SetEnabled(!hidden_);
}

void PlayerControls::ToggleFullScreen(World& world) {
    ScreenInfo& screen = world.screen();
    screen.SetResolution(screen.width, screen.height, !screen.fullScreen);
    TaleonGameGlobal::setting_fullscreen = screen.fullScreen;
}

void PlayerControls::ToggleSkip() {
    if (TaleonDialogueController* dialogue = Dialogue()) dialogue->skipOn = !dialogue->skipOn;
}

std::vector<PlayerControls::Target> PlayerControls::Targets(World& world) const {
    std::vector<Target> found;
    TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return {};
    std::vector<GameObject*> stack{&gui->gameObject()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (auto* b = o->GetComponent<Button>(); b != nullptr && b->IsInteractable())
            if (const auto* rt = o->GetComponent<RectTransform>()) {
                const Rect r = rt->ScreenRect();
                found.push_back({o, b, {r.x + r.width * 0.5f, r.y + r.height * 0.5f}});
            }
        for (GameObject* child : o->children()) stack.push_back(child);
    }
    // The stage's own: under no open screen, where the pointer reaches them.
    if (!gui->ScreenOpen())
        for (GameObject* root : world.Roots()) {
            stack.assign(1, root);
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                if (!o->activeInHierarchy() || o == &gui->gameObject()) continue;
                if (o->GetComponent<TaleonHotspotObj>() != nullptr || o->GetComponent<TaleonClickObj>() != nullptr)
                    if (const auto* box = o->GetComponent<BoxCollider2D>()) {
                        const Rect r = box->WorldRect();
                        const Vector3 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0};
                        const Vector2 at = Camera::Main(world).WorldToScreenPoint(centre);
                        if (EventSystem::Of(world).Raycast(at) == nullptr) found.push_back({o, nullptr, at});
                    }
                for (GameObject* child : o->children()) stack.push_back(child);
            }
        }
    // Reading order: the higher first (screen y grows upward), then left to right.
    std::stable_sort(found.begin(), found.end(), [](const Target& a, const Target& b) {
        if (std::abs(a.point.y - b.point.y) > 1) return a.point.y > b.point.y;
        return a.point.x < b.point.x;
    });
    return found;
}

void PlayerControls::MoveFocus(World& world, int step, InputState& input) {
    std::vector<Target> targets = Targets(world);
    if (targets.empty()) return;
    auto it = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.object == focus_.Get(); });
    // A step past the first or last button on screen of a choice that
    // scrolls brings in the one beyond, which takes the focus.
    if (TaleonGUI* gui = TaleonGUI::Instance; gui != nullptr && gui->ChoiceScrolls() && it != targets.end()) {
        const auto& buttons = gui->responseButtons;
        const auto at = std::find_if(buttons.begin(), buttons.end(),
                                     [&](const Handle<Button>& b) { return b.Get() == it->button; });
        const auto beyond = static_cast<int64_t>(at - buttons.begin()) + step;
        if (at != buttons.end() && beyond >= 0 && static_cast<size_t>(beyond) < gui->buttonsDefs->size() &&
            buttons[static_cast<size_t>(beyond)].Get() != nullptr &&
            !buttons[static_cast<size_t>(beyond)]->gameObject().activeSelf()) {
            gui->ScrollChoiceTo(static_cast<size_t>(beyond));
            targets = Targets(world);
            const Button* wanted = buttons[static_cast<size_t>(beyond)].Get();
            it = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.button == wanted; });
            if (it != targets.end()) step = 0;
        }
    }
    size_t next;
    if (it == targets.end()) next = step > 0 ? 0 : targets.size() - 1;
    else next = (static_cast<size_t>(it - targets.begin()) + targets.size() + static_cast<size_t>(step)) % targets.size();
    if (!focus_) presenterPointer_ = input.pointer;
    focus_ = targets[next].object;
    focusButton_ = targets[next].button != nullptr ? Handle<Button>(targets[next].button) : Handle<Button>();
    // The pointer goes to it, which shows it as the pointer would.
    focusPoint_ = targets[next].point;
    input.pointer = focusPoint_;
}

void PlayerControls::BeforeFrame(World& world, InputState& input) {
    TaleonGUI* gui = TaleonGUI::Instance;
    if (gui == nullptr) return;
    const auto released = [&](std::string_view key) { return input.keysReleased.count(std::string(key)) != 0; };
    const auto take = [&](std::string_view key) { input.keysReleased.erase(std::string(key)); };

    // A hidden interface comes back at any key or click, which does nothing else.
    if (hidden_) {
        if (!input.keysReleased.empty() || input.primaryReleased) {
            ToggleInterface(world);
            input.keysReleased.clear();
            input.primaryPressed = input.primaryReleased = false;
        }
        return;
    }
    if (released("h") || released("mouse_middle")) {
        ToggleInterface(world);
        return;
    }

    // A button moved to by key keeps the pointer on it until the real
    // pointer moves (or the button goes).
    if (GameObject* focused = focus_.Get()) {
        if (!(input.pointer == presenterPointer_) || !focused->activeInHierarchy()) focus_ = {};
        else input.pointer = focusPoint_;
    }
    const bool choiceShown = gui->buttonsDefs.has_value();
    const bool screenOpen = gui->ScreenOpen();
    const bool navigate = !presenterNavigates && !gui->LogShown();  // the log scrolls by them
    if (navigate && (released("up") || released("left"))) MoveFocus(world, -1, input);
    if (navigate && (released("down") || released("right") || (released("tab") && (choiceShown || screenOpen))))
        MoveFocus(world, 1, input);
    else if (released("tab") && !choiceShown && !screenOpen && !presenterNavigates)
        ToggleSkip();
    if (GameObject* focused = focus_.Get(); navigate && focused != nullptr &&
                                            (released("return") || released("keypadenter")) &&
                                            input.keysHeld.count("alt") == 0) {
        take("return");
        take("keypadenter");
        focus_ = {};
        if (Button* button = focusButton_.Get()) {
            if (button->IsInteractable()) button->Press();
        } else {
            // A hotspot or a clickable object: a click where the pointer is on it.
            input.pointer = focusPoint_;
            input.primaryPressed = input.primaryReleased = true;
        }
    }

    if (TaleonDialogueController* dialogue = Dialogue()) dialogue->skipHeld = input.keysHeld.count("ctrl") != 0;

    if ((!presenterNavigates && released("escape")) || released("mouse_right")) ToggleGameMenu(world);
    if (released("f11") || (released("return") && input.keysHeld.count("alt") != 0)) {
        take("return");
        ToggleFullScreen(world);
    }
    // (The terminal's q quits and its l opens the load screen.)
    if (released("f5") || (released("q") && !presenterNavigates)) QuickSave(world);
    if (released("f9") || (released("l") && !presenterNavigates)) QuickLoad(world);
    if (navigate && choiceShown && !screenOpen)
        for (int n = 1; n <= 9; ++n)
            if (released(std::to_string(n)) && static_cast<size_t>(n) <= gui->buttonsDefs->size()) {
                gui->OnResponseButton(n);
                break;
            }
    // The wheel scrolls an open screen (the log); over the game it steps
    // through the lines.
    if (!gui->ScreenOpen() && gui->ChoiceScrolls() && input.scrollDelta.y != 0) {
        // Over a choice of more buttons than fit, the wheel scrolls them.
        gui->ScrollChoices(input.scrollDelta.y > 0 ? -1 : 1);
    } else if (!gui->ScreenOpen()) {
        if (input.scrollDelta.y > 0 || released("pageup")) RollBack();
        else if (input.scrollDelta.y < 0 || released("pagedown")) RollForward();
    }
}

}  // namespace taleon
