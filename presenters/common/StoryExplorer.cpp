#include "presenters/common/StoryExplorer.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/stage/Hotspots.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/Widgets.h"

namespace taleon {

std::string ExplorePlace::ToString() const {
    std::string out = "scene '" + scene + "'";
    if (actionIdx < 0) return out;
    if (!label.empty()) out += ", label '" + label + "'";
    out += ", action " + std::to_string(actionIdx) + " (" + type + ")";
    if (!text.empty()) out += " " + nlohmann::json(text).dump();  // quoted: a line may hold line feeds
    return out;
}

namespace {

// The runner's own line when the story has ended after its last scene
// (TaleonSceneController::EndOfStory): an end, not a story that stopped.
constexpr std::string_view kEndOfStoryLine = "Reached end of game.";

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// What the story waits for where it stopped.
enum class StopKind : uint8_t { Menu, Line, Choice, Clicks, Pass, End, DeadEnd };

// One way on from a stop, found when the stop is first reached and taken
// then or after a restore of that stop's state.
struct Option {
    enum class Kind : uint8_t { NewGame, Line, Button, Pass, Hotspot, ClickObject };
    Kind kind = Kind::Pass;
    int32_t number = 0;   // Button: its id (from 1); Hotspot: its place in the overlay
    int32_t overlay = 0;  // Hotspot: the overlay's ident
    uint32_t path = 0;    // ClickObject: the object's path (in Walker::labels_)
    uint32_t label = 0;   // in Walker::labels_
};

struct Stop {
    StopKind kind = StopKind::DeadEnd;
    std::vector<Option> options;
    std::string deadKind, message;
};

struct Edge {
    uint32_t to = kNone;
    uint32_t option = 0;
    int32_t draws = 0;  // 0: the seed's draws; n: those of the n-th other seed
    uint32_t picks = 0;  // the small whole numbers picked first (Walker::picks_; 0: the lowest)
};

struct Node {
    const PlayState* key = nullptr;  // in Walker::index_, which keeps it in place
    StoryPosition position;
    StopKind kind = StopKind::DeadEnd;
    uint32_t optionCount = 0;
    int32_t depth = 0;       // choices on the path that first walked it
    bool walked = false;     // its options were taken (or are to be)
    bool random = false;     // a step from it drew random numbers: taken with several seeds
    std::vector<Edge> edges;
    // The options' labels (in Walker::labels_), when there is a choice.
    std::vector<uint32_t> labels;
    uint32_t deadEnd = kNone;  // what is wrong here (Walker::deadEnds_), for a dead end
};

// A stop whose options are not all taken yet: what to go back to is its
// state as walked (Node::key) with the random source it had.
struct Pending {
    std::shared_ptr<const RandomState> random;
    std::vector<Option> options;
    size_t left = 0;  // work items still to take from it
};

struct Work {
    uint32_t node = kNone;
    uint32_t option = 0;
    int32_t draws = 0;
    bool fromPending = false;  // its option is in the stop's Pending, else in liveOption_
    uint32_t picks = 0;
};

// Where a logged problem was met: the step from `node` with `option`.
struct Meeting {
    uint32_t node = kNone;  // 0: the menu, whose step starts a new game
    uint32_t option = 0;
    int32_t draws = 0;
    uint32_t picks = 0;
};

struct ProblemRecord {
    bool warning = false;
    std::string message;
    std::vector<Meeting> met;
    size_t times = 0;
};

// The random source's state after seeding it with `seed`.
RandomState SeededState(uint32_t seed) {
    Random source;
    source.Seed(seed);
    return source.State();
}

class Walker {
public:
    Walker(GameSession& session, const ExploreOptions& options) : session_(session), options_(options) {}

    ExploreReport Run();

private:
    GameSession& session_;
    const ExploreOptions& options_;
    TaleonSceneController* ctrl_ = nullptr;
    TaleonDataAsset* story_ = nullptr;

    std::vector<Node> nodes_;
    // The options' labels and the dead ends' kinds and messages, each once:
    // many states offer the same options.
    std::vector<std::string> labels_;
    std::unordered_map<std::string, uint32_t> labelIds_;
    std::vector<std::pair<std::string, std::string>> deadEnds_;
    uint32_t LabelId(const std::string& label) {
        auto [it, fresh] = labelIds_.try_emplace(label, static_cast<uint32_t>(labels_.size()));
        if (fresh) labels_.push_back(label);
        return it->second;
    }
    // Every state walked, by its play state without the random source (and
    // without the log, which the walk empties).
    std::unordered_map<PlayState, uint32_t> index_;
    std::unordered_map<uint32_t, Pending> pending_;
    std::vector<Work> stack_;
    PlayState arrived_;  // the whole state of the stop reached last
    Option liveOption_;  // the one way on from it, when it has one
    size_t steps_ = 0;
    bool stopped_ = false;
    std::string stoppedBy_;

    // Which actions ran: their place in `actionIds_`' numbering.
    std::unordered_map<const TaleonAction*, uint32_t> actionIds_;
    std::vector<bool> ran_;

    // The step under way, for the problems it logs.
    Meeting step_;
    bool collecting_ = false;
    bool ended_ = false;  // the story ended during the step
    std::vector<ProblemRecord> problems_;
    std::map<std::pair<bool, std::string>, size_t> problemIndex_;

    // The variables and switches on the menu, which every new game of the
    // walk starts from.
    OrderedMap<std::string, std::string> menuVariables_;
    OrderedMap<std::string, bool> menuSwitches_;

    // Values of every variable and switch over the states.
    std::map<std::string, std::set<std::string>> variableValues_;
    std::map<std::string, std::set<bool>> switchValues_;

    void OnLog(LogLevel level, std::string_view message);
    // One more meeting of a problem, at the step under way.
    void Record(bool warning, std::string_view message);
    // The walk runs no frames of time, but the runner's budget of actions
    // for one frame must stay for a loop of the story to spend: a frame of
    // no time starts a new budget once half of it is spent.
    void KeepBudget() {
        if (ctrl_->cursor().started > TaleonSceneController::kActionsPerFrame / 2) session_.Step(0, InputState{});
    }
    Stop ReadStop();
    void AddClickOptions(std::vector<Option>& out);
    // The random source of a state, shared with the last one kept when it
    // is the same (it is, unless the story draws).
    std::shared_ptr<const RandomState> SharedRandom(const RandomState& random) {
        if (!lastRandom_ || !(*lastRandom_ == random)) lastRandom_ = std::make_shared<const RandomState>(random);
        return lastRandom_;
    }
    std::shared_ptr<const RandomState> lastRandom_;
    bool Take(const Option& option);
    // Records the stop the story is at, reached by the step from `from`;
    // returns the work to take at once from it (the first of its options,
    // on the live game), if any.
    std::optional<Work> Arrive(const Work& from);
    // The stop of `work` is gone back to for more steps from it.
    Pending& KeepToGoBack(const Work& work, const Option& option, const RandomState& random);
    // The small whole numbers of each step, picked in turn: the picks made
    // first (of Work::picks) and the lowest after them; each pick of a range
    // of no more than kSmallRange values is one more way to take the step.
    static constexpr int64_t kSmallRange = 16;
    static constexpr size_t kMostPickings = 256;  // more ways to take one step are left to the seeds
    struct Pick {
        int32_t min = 0, max = 0, value = 0;
    };
    std::vector<std::vector<int32_t>> picks_{{}};
    std::vector<int32_t> forced_;
    std::vector<Pick> pickLog_;
    std::optional<Work> Walk(uint32_t id, Stop stop);
    ExplorePlace PlaceOf(StoryPosition at) const;
    ExploreReport Report();
};

void Walker::OnLog(LogLevel level, std::string_view message) {
    if (!collecting_) return;
    if (level == LogLevel::Plain) {
        if (message == kEndOfStoryLine) ended_ = true;
        return;
    }
    Record(level == LogLevel::Warning, message);
}

void Walker::Record(bool warning, std::string_view message) {
    auto key = std::make_pair(warning, std::string(message));
    auto [it, fresh] = problemIndex_.try_emplace(key, problems_.size());
    if (fresh) problems_.push_back({warning, std::string(message), {}, 0});
    ProblemRecord& record = problems_[it->second];
    ++record.times;
    // One meeting per step is enough to find the shortest path to it.
    if (record.met.empty() || record.met.back().node != step_.node || record.met.back().option != step_.option ||
        record.met.back().draws != step_.draws || record.met.back().picks != step_.picks)
        record.met.push_back(step_);
}

void Walker::AddClickOptions(std::vector<Option>& out) {
    ctrl_->hotspots.ForEach([&](const int32_t& ident, const HotspotOverlayInfo& info) {
        const GameObject* overlay = info.obj.Get();
        if (overlay == nullptr) return;
        const std::string name = info.overlay != nullptr ? info.overlay->name : std::string();
        for (size_t i = 0; i < overlay->childCount(); ++i) {
            const auto* hotspot = overlay->GetChild(i)->GetComponent<TaleonHotspotObj>();
            if (hotspot == nullptr || !hotspot->hs || !hotspot->onClick) continue;
            Option o;
            o.kind = Option::Kind::Hotspot;
            o.overlay = ident;
            o.number = static_cast<int32_t>(i);
            o.label = LabelId("click hotspot " + std::to_string(i + 1) + " of '" + name + "'");
            out.push_back(std::move(o));
        }
    });
    // The author's clickable objects on the stage, in tree order.
    std::vector<const GameObject*> todo;
    for (const Handle<GameObject>& root : {ctrl_->gameObjectsRoot, ctrl_->charactersRoot})
        if (const GameObject* o = root.Get(); o != nullptr && o->activeInHierarchy()) todo.push_back(o);
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        const auto* click = o->GetComponent<TaleonClickObj>();
        if (click != nullptr && click->enabled() && !click->actions.empty()) {
            Option c;
            c.kind = Option::Kind::ClickObject;
            const std::string path = o->Path();
            c.path = LabelId(path);
            c.label = LabelId("click " + path);
            out.push_back(std::move(c));
        }
        const auto& children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->activeSelf()) todo.push_back(*it);
    }
}

Stop Walker::ReadStop() {
    Stop stop;
    TaleonAction* ac = ctrl_->RunningAction();
    auto deadEnd = [&](std::string kind, std::string message) {
        stop.kind = StopKind::DeadEnd;
        stop.deadKind = std::move(kind);
        stop.message = std::move(message);
        return stop;
    };
    if (ac == nullptr) {
        const RunnerCursor& cursor = ctrl_->cursor();
        if (cursor.started > TaleonSceneController::kActionsPerFrame)
            return deadEnd("spin", "actions that neither end nor wait: the runner stopped the story");
        if (ended_) {
            stop.kind = StopKind::End;
            return stop;
        }
        return deadEnd("stands", "no action runs and the story has not ended");
    }
    TaleonGUI* gui = TaleonGUI::Instance;
    if (dynamic_cast<TA_Dialogue*>(ac) != nullptr) {
        const TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
        if (dialogue == nullptr || !dialogue->callback)
            return deadEnd("line", "a line that is not shown (the GUI has no dialogue panel), so nothing ends it");
        stop.kind = StopKind::Line;
        stop.options.push_back({Option::Kind::Line, 0, 0, 0, LabelId("end the line")});
        return stop;
    }
    if (dynamic_cast<TA_Buttons*>(ac) != nullptr) {
        stop.kind = StopKind::Choice;
        if (gui != nullptr && gui->buttonsDefs) {
            const size_t shown = std::min(gui->buttonsDefs->size(), gui->responseButtons.size());
            bool defaultShown = false;
            for (size_t i = 0; i < shown; ++i) {
                const Button* button = gui->responseButtons[i].Get();
                // (A choice that scrolls has buttons scrolled away, there all the same.)
                if (button == nullptr || !(button->gameObject().activeInHierarchy() || gui->ChoiceScrolls())) continue;
                std::string caption = (*gui->buttonsDefs)[i].text;
                if (const GameObject* label = button->gameObject().FindChild("Text"))
                    if (const Text* text = label->GetComponent<Text>()) caption = text->text;
                const auto id = static_cast<int32_t>(i + 1);
                stop.options.push_back(
                    {Option::Kind::Button, id, 0, 0, LabelId("choose " + std::to_string(id) + ": " + caption)});
                defaultShown = defaultShown || static_cast<int32_t>(i) == gui->defaultButton;
            }
            // The timeout picks its button even when that one is not shown.
            if (gui->buttonsTimer > 0 && gui->defaultButton >= 0 && !defaultShown) {
                const int32_t id = gui->defaultButton + 1;
                stop.options.push_back(
                    {Option::Kind::Button, id, 0, 0, LabelId("let the time run out: button " + std::to_string(id))});
            }
        }
        if (stop.options.empty()) return deadEnd("choice", "a choice without a button to press");
        return stop;
    }
    if (dynamic_cast<TA_Hotspots*>(ac) != nullptr) {
        stop.kind = StopKind::Clicks;
        AddClickOptions(stop.options);
        if (stop.options.empty()) return deadEnd("hotspots", "a wait for a hotspot with nothing to click");
        return stop;
    }
    if (const auto* wait = dynamic_cast<TA_Wait*>(ac)) {
        const bool counting = ctrl_->cursor().timerActive;
        if (wait->opt == WaitOption::Seconds && counting) {
            stop.kind = StopKind::Pass;
            stop.options.push_back({Option::Kind::Pass, 0, 0, 0, LabelId("wait")});
            return stop;
        }
        stop.kind = StopKind::Clicks;
        if (wait->opt == WaitOption::MouseClick || wait->opt == WaitOption::AnyButton)
            stop.options.push_back({Option::Kind::Pass, 0, 0, 0, LabelId("click to go on")});
        AddClickOptions(stop.options);
        if (stop.options.empty())
            return deadEnd("wait", wait->opt == WaitOption::Forever ? "a wait for ever with nothing to click"
                                                                    : "a wait of no time, which nothing ends");
        return stop;
    }
    if (ctrl_->cursor().timerActive) {
        stop.kind = StopKind::Pass;
        stop.options.push_back({Option::Kind::Pass, 0, 0, 0, LabelId("wait")});
        return stop;
    }
    return deadEnd("stands", "the story stands at an action that waits for nothing (a jump that went nowhere?)");
}

bool Walker::Take(const Option& option) {
    TaleonAction* ac = ctrl_->RunningAction();
    switch (option.kind) {
        case Option::Kind::NewGame: {
            // From the menu, as after an ending: the variables and switches
            // of the menu again (a new game keeps those it finds).
            ctrl_->variables = menuVariables_;
            ctrl_->switches = menuSwitches_;
            std::string error;
            return session_.Call("StartNewGame", std::nullopt, error);
        }
        case Option::Kind::Line: {
            TaleonGUI* gui = TaleonGUI::Instance;
            TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
            return dialogue != nullptr && dialogue->FinishLine();
        }
        case Option::Kind::Button: {
            std::string error;
            return session_.Call("OnResponseButton", std::to_string(option.number), error);
        }
        case Option::Kind::Pass:
            if (ac == nullptr) return false;
            ctrl_->FinishAction(*ac);
            return true;
        case Option::Kind::Hotspot: {
            const HotspotOverlayInfo* info = ctrl_->hotspots.Find(option.overlay);
            const GameObject* overlay = info != nullptr ? info->obj.Get() : nullptr;
            if (overlay == nullptr || option.number >= static_cast<int32_t>(overlay->childCount())) return false;
            auto* hotspot = overlay->GetChild(static_cast<size_t>(option.number))->GetComponent<TaleonHotspotObj>();
            if (hotspot == nullptr || !hotspot->hs) return false;
            // What the click runs once it has passed the pointer checks.
            return hotspot->onClick.Invoke(option.overlay, &*hotspot->hs);
        }
        case Option::Kind::ClickObject: {
            const GameObject* o = session_.world().FindIncludingInactive(labels_[option.path]);
            const auto* click = o != nullptr ? o->GetComponent<TaleonClickObj>() : nullptr;
            if (click == nullptr) return false;
            const std::vector<TaleonActionOptDef> actions = click->actions;  // the jump may change the object
            ctrl_->PerformActions(actions);
            return true;
        }
    }
    return false;
}

Pending& Walker::KeepToGoBack(const Work& work, const Option& option, const RandomState& random) {
    nodes_[work.node].random = true;
    Pending& p = pending_[work.node];
    if (!work.fromPending) {
        p.random = SharedRandom(random);
        p.options = {option};
    }
    return p;
}

std::optional<Work> Walker::Arrive(const Work& step) {
    const uint32_t from = step.node;
    std::optional<PlayState> whole;
    if (TaleonSceneController::Instance == ctrl_) {
        // The log never changes where the story goes; emptied, no capture copies it.
        ctrl_->dialogueSeen.clear();
        whole = session_.Capture();
    }
    if (!whole) {
        // The runner is gone (the game's objects were destroyed): nothing more to walk.
        Record(false, "the story runner went away during the walk");
        stack_.clear();
        ctrl_ = nullptr;
        story_ = nullptr;
        return std::nullopt;
    }
    Stop stop = ReadStop();
    arrived_ = std::move(*whole);
    PlayState key = arrived_;
    key.random.reset();
    const int32_t depth =
        from == kNone ? 0 : nodes_[from].depth + (nodes_[from].optionCount > 1 || nodes_[from].random ? 1 : 0);
    auto [it, fresh] = index_.try_emplace(std::move(key), static_cast<uint32_t>(nodes_.size()));
    const uint32_t id = it->second;
    if (fresh) {
        Node node;
        node.key = &it->first;
        node.position = arrived_.position;
        node.kind = stop.kind;
        node.depth = depth;
        if (stop.kind == StopKind::DeadEnd) {
            node.deadEnd = static_cast<uint32_t>(deadEnds_.size());
            deadEnds_.emplace_back(stop.deadKind, stop.message);
        }
        node.optionCount = static_cast<uint32_t>(stop.options.size());
        if (node.optionCount > 1)
            for (const Option& o : stop.options) node.labels.push_back(o.label);
        nodes_.push_back(std::move(node));
        for (const auto& [name, value] : arrived_.variables) variableValues_[name].insert(value);
        for (const auto& [name, on] : arrived_.switches) switchValues_[name].insert(on);
    }
    if (from != kNone) nodes_[from].edges.push_back({id, step.option, step.draws, step.picks});
    Node& node = nodes_[id];
    if (node.walked) {
        return std::nullopt;
    }
    if (options_.depth && depth > *options_.depth) return std::nullopt;
    node.depth = depth;  // a path shorter than the one that found it past the bound
    return Walk(id, std::move(stop));
}

std::optional<Work> Walker::Walk(uint32_t id, Stop stop) {
    nodes_[id].walked = true;
    if (stop.options.empty()) return std::nullopt;
    if (stop.options.size() == 1) {
        // One way on, taken at once on the live game: nothing to go back to.
        liveOption_ = std::move(stop.options.front());
        return Work{id, 0, 0, false};
    }
    Pending& p = pending_[id];
    p.random = SharedRandom(session_.random().State());  // as the capture took it
    p.options = std::move(stop.options);
    p.left = p.options.size() - 1;
    for (size_t i = p.options.size() - 1; i >= 1; --i) stack_.push_back({id, static_cast<uint32_t>(i), 0, true});
    return Work{id, 0, 0, true};
}

ExplorePlace Walker::PlaceOf(StoryPosition at) const {
    ExplorePlace place;
    place.sceneIdx = at.sceneIdx;
    place.actionIdx = at.actionIdx;
    if (story_ == nullptr || at.sceneIdx < 0 || at.sceneIdx >= story_->SceneCount()) return place;
    place.scene = story_->scenes[static_cast<size_t>(at.sceneIdx)]->name;
    if (const TaleonAction* ac = story_->ActionAt(at.sceneIdx, at.actionIdx)) {
        place.type = std::string(ac->TypeName());
        place.text = ac->ToString();
        for (const TaleonAction* p = ac; p != nullptr; p = p->prev)
            if (const auto* label = dynamic_cast<const TA_Label*>(p)) {
                place.label = label->labelName;
                break;
            }
    }
    return place;
}

ExploreReport Walker::Run() {
    ExploreReport report;
    ctrl_ = TaleonSceneController::Instance;
    story_ = ctrl_ != nullptr ? ctrl_->asset() : nullptr;
    if (story_ == nullptr) {
        report.why = "the game has no story to walk";
        return report;
    }
    report.started = true;
    for (const auto& scene : story_->scenes)
        for (const auto& action : scene->actions)
            actionIds_.emplace(action.get(), static_cast<uint32_t>(actionIds_.size()));
    ran_.assign(actionIds_.size(), false);
    ctrl_->actionStarted = [this](const TaleonAction& ac) {
        if (auto it = actionIds_.find(&ac); it != actionIds_.end()) ran_[it->second] = true;
    };
    const LogCapture capture([this](LogLevel level, std::string_view message) { OnLog(level, message); });

    auto begin = [&](Meeting step) {
        step_ = step;
        ended_ = false;
        collecting_ = true;
    };
    session_.random().Seed(options_.seed);
    // The menu is the first state: its one way on starts a new game.
    menuVariables_ = ctrl_->variables;
    menuSwitches_ = ctrl_->switches;
    Node menu;
    menu.kind = StopKind::Menu;
    menu.optionCount = 1;
    menu.walked = true;
    menu.labels = {LabelId("start a new game")};
    nodes_.push_back(std::move(menu));
    liveOption_ = {Option::Kind::NewGame, 0, 0, 0, LabelId("start a new game")};
    std::optional<Work> next = Work{0, 0, 0, false, 0};
    const int32_t tries = std::max(options_.randomTries, 1);
    while (true) {
        bool restored = false;
        if (!next) {
            if (stack_.empty()) break;
            next = stack_.back();
            stack_.pop_back();
            restored = true;
            KeepBudget();
            std::optional<RandomState> seeded;
            if (next->draws > 0) seeded = SeededState(0x9E3779B9u * static_cast<uint32_t>(next->draws) + 1u);
            if (next->node == 0) {
                // The new game starts from there, or from where the first one did.
                if (seeded) session_.random().SetState(*seeded);
                else if (const auto& random = pending_.at(0).random) session_.random().SetState(*random);
            } else {
                PlayState state = *nodes_[next->node].key;
                if (seeded) state.random = *seeded;
                else if (const auto& random = pending_.at(next->node).random) state.random = *random;
                session_.Restore(state);
                // The frame's end takes the objects the restore removed.
                session_.Step(0, InputState{});
            }
        }
        if (nodes_.size() >= options_.maxStates) {
            stopped_ = true;
            stoppedBy_ = "max-states";
            break;
        }
        const Work work = *next;
        next.reset();
        KeepBudget();
        if (steps_ % 1024 == 1023) session_.Step(0, InputState{});  // and objects destroyed on the way go
        Option option;
        if (work.fromPending) {
            option = pending_.at(work.node).options.at(work.option);
        } else {
            option = std::move(liveOption_);
        }
        const RandomState randomBefore = session_.random().State();
        begin({work.node, work.option, work.draws, work.picks});
        forced_ = picks_[work.picks];
        pickLog_.clear();
        Random::SetChooser([this](int32_t min, int32_t max) -> std::optional<int32_t> {
            if (static_cast<int64_t>(max) - min + 1 > kSmallRange) return std::nullopt;
            const size_t k = pickLog_.size();
            const int32_t value = k < forced_.size() ? std::clamp(forced_[k], min, max) : min;
            pickLog_.push_back({min, max, value});
            return value;
        });
        const bool taken = Take(option);
        Random::SetChooser({});
        collecting_ = false;
        ++steps_;
        if (!taken) Record(true, "the option '" + labels_[option.label] + "' could not be taken again after going back");
        // A step that drew random numbers is taken with other seeds too.
        if (work.draws == 0 && work.picks == 0 && tries > 1 && session_.random().State() != randomBefore) {
            Pending& p = KeepToGoBack(work, option, randomBefore);
            p.left += static_cast<size_t>(tries - 1);
            for (int32_t t = tries - 1; t >= 1; --t) stack_.push_back({work.node, work.option, t, true, 0});
        }
        // And with every other pick of each small range after those it was told to make.
        std::vector<Work> pickings;
        for (size_t j = forced_.size(); j < pickLog_.size() && pickings.size() < kMostPickings; ++j) {
            std::vector<int32_t> prefix;
            for (size_t i = 0; i < j; ++i) prefix.push_back(pickLog_[i].value);
            for (int64_t v = static_cast<int64_t>(pickLog_[j].value) + 1; v <= pickLog_[j].max; ++v) {
                if (pickings.size() >= kMostPickings) break;
                prefix.push_back(static_cast<int32_t>(v));
                picks_.push_back(prefix);
                prefix.pop_back();
                pickings.push_back({work.node, work.option, work.draws, true, static_cast<uint32_t>(picks_.size() - 1)});
            }
        }
        if (!pickings.empty()) {
            Pending& p = KeepToGoBack(work, option, randomBefore);
            p.left += pickings.size();
            stack_.insert(stack_.end(), pickings.rbegin(), pickings.rend());
        }
        // Forget the state of a stop once nothing is left to take from it.
        if (restored)
            if (auto it = pending_.find(work.node); it != pending_.end() && --it->second.left == 0) pending_.erase(it);
        if (taken) next = Arrive(work);
        if (options_.progress && options_.progressEvery > 0 && steps_ % options_.progressEvery == 0)
            options_.progress(nodes_.size(), stack_.size());
    }
    if (ctrl_ != nullptr) ctrl_->actionStarted = nullptr;
    return Report();
}

// The shortest paths, counted in choices, from the first stop to every
// stop walked, with the step each was last reached by.
struct Paths {
    std::vector<uint32_t> dist;
    std::vector<std::pair<uint32_t, uint32_t>> parent;  // (node, edge of that node)
};

uint32_t CostOf(const Node& from) { return from.optionCount > 1 || from.random ? 1 : 0; }

ExploreReport Walker::Report() {
    ExploreReport report;
    report.started = true;
    report.states = nodes_.size();
    report.steps = steps_;
    if (stopped_) {
        report.complete = false;
        report.stoppedBy = stoppedBy_;
    } else {
        // Past the bound: states reached but not walked on (and not reached
        // again on a shorter path).
        for (const Node& node : nodes_)
            if (!node.walked) {
                report.complete = false;
                report.stoppedBy = "depth";
                break;
            }
    }

    // 0-1 breadth first: a step from a stop with one way on costs nothing.
    Paths paths;
    paths.dist.assign(nodes_.size(), kNone);
    paths.parent.assign(nodes_.size(), {kNone, 0});
    std::deque<uint32_t> queue;
    if (!nodes_.empty()) {
        paths.dist[0] = 0;
        queue.push_back(0);
    }
    while (!queue.empty()) {
        const uint32_t u = queue.front();
        queue.pop_front();
        const uint32_t cost = CostOf(nodes_[u]);
        for (size_t e = 0; e < nodes_[u].edges.size(); ++e) {
            const uint32_t v = nodes_[u].edges[e].to;
            if (paths.dist[u] + cost >= paths.dist[v]) continue;
            paths.dist[v] = paths.dist[u] + cost;
            paths.parent[v] = {u, static_cast<uint32_t>(e)};
            if (cost == 0) queue.push_front(v);
            else queue.push_back(v);
        }
    }
    auto stepOf = [&](uint32_t u, const Edge& e) {
        const Node& from = nodes_[u];
        std::string option = !from.labels.empty() ? labels_[from.labels.at(e.option)] : "go on";
        if (from.random) {
            std::string how;
            if (e.draws > 0) how = "seed " + std::to_string(e.draws);
            if (e.picks > 0) {
                how += how.empty() ? "picks" : ", picks";
                for (int32_t v : picks_[e.picks]) how += " " + std::to_string(v);
            }
            option += " (" + (how.empty() ? std::string("first draws") : how) + ")";
        }
        return ExploreStep{PlaceOf(from.position), std::move(option)};
    };
    auto pathTo = [&](uint32_t v) {
        ExplorePath path;
        while (v != kNone && paths.parent[v].first != kNone) {
            const auto [u, e] = paths.parent[v];
            if (CostOf(nodes_[u]) > 0) path.push_back(stepOf(u, nodes_[u].edges[e]));
            v = u;
        }
        std::reverse(path.begin(), path.end());
        return path;
    };
    auto reached = [&](uint32_t v) { return v != kNone && paths.dist[v] != kNone; };

    // Endings, told apart by the last stop before the end and the scene it
    // ended in.
    struct EndingKey {
        StoryPosition last;
        int32_t scene;
        bool operator<(const EndingKey& o) const {
            return std::tie(scene, last.sceneIdx, last.actionIdx) <
                   std::tie(o.scene, o.last.sceneIdx, o.last.actionIdx);
        }
    };
    struct EndingBest {
        uint32_t length = kNone;
        uint32_t from = kNone;
        size_t edge = 0;
        std::set<uint32_t> states;
    };
    std::map<EndingKey, EndingBest> endings;
    for (uint32_t u = 0; u < nodes_.size(); ++u) {
        if (!reached(u)) continue;
        for (size_t e = 0; e < nodes_[u].edges.size(); ++e) {
            const uint32_t v = nodes_[u].edges[e].to;
            if (nodes_[v].kind != StopKind::End) continue;
            EndingBest& best = endings[{nodes_[u].position, nodes_[v].position.sceneIdx}];
            best.states.insert(v);
            const uint32_t length = paths.dist[u] + CostOf(nodes_[u]);
            if (length < best.length) {
                best.length = length;
                best.from = u;
                best.edge = e;
            }
        }
    }
    for (const auto& [key, best] : endings) {
        ExploreEnding ending;
        ending.last = PlaceOf(key.last);
        ending.ended = PlaceOf({key.scene, -1});
        ending.choices = pathTo(best.from);
        if (CostOf(nodes_[best.from]) > 0) ending.choices.push_back(stepOf(best.from, nodes_[best.from].edges[best.edge]));
        ending.states = best.states.size();
        report.endings.push_back(std::move(ending));
    }
    // Dead ends, one per kind and place (the shortest path to it).
    std::map<std::tuple<std::string, int32_t, int32_t>, uint32_t> deadEnds;
    for (uint32_t v = 0; v < nodes_.size(); ++v) {
        if (nodes_[v].kind != StopKind::DeadEnd || !reached(v)) continue;
        auto [it, fresh] =
            deadEnds.try_emplace({deadEnds_[nodes_[v].deadEnd].first, nodes_[v].position.sceneIdx,
                                  nodes_[v].position.actionIdx},
                                 v);
        if (!fresh && paths.dist[v] < paths.dist[it->second]) it->second = v;
    }
    std::vector<uint32_t> deadOrder;
    for (const auto& [key, v] : deadEnds) deadOrder.push_back(v);
    std::sort(deadOrder.begin(), deadOrder.end());
    for (uint32_t v : deadOrder) {
        // A story that stopped with no action running stands where the step
        // that stopped it started.
        StoryPosition at = nodes_[v].position;
        ExplorePath path = pathTo(v);
        if (at.actionIdx < 0 && paths.parent[v].first != kNone) at = nodes_[paths.parent[v].first].position;
        const auto& [kind, message] = deadEnds_[nodes_[v].deadEnd];
        report.deadEnds.push_back({kind, PlaceOf(at), message, std::move(path)});
    }

    // Rounds of stops with one way on each: the walk of that one way from
    // each stop ends at a stop with none or several, or comes round.
    std::vector<uint8_t> colour(nodes_.size(), 0);  // 0 not seen, 1 on the walk under way, 2 done
    auto single = [&](uint32_t v) {
        const Node& n = nodes_[v];
        return n.walked && n.optionCount == 1 && !n.random && n.edges.size() == 1;
    };
    std::map<std::vector<std::pair<int32_t, int32_t>>, std::vector<uint32_t>> loops;
    for (uint32_t s = 0; s < nodes_.size(); ++s) {
        if (colour[s] != 0 || !reached(s)) continue;
        std::vector<uint32_t> walk;
        uint32_t v = s;
        while (colour[v] == 0 && single(v)) {
            colour[v] = 1;
            walk.push_back(v);
            v = nodes_[v].edges[0].to;
        }
        if (colour[v] == 1) {
            const auto first = std::find(walk.begin(), walk.end(), v);
            std::vector<uint32_t> round(first, walk.end());
            const auto entry = std::min_element(round.begin(), round.end(), [&](uint32_t a, uint32_t b) {
                return std::make_pair(paths.dist[a], a) < std::make_pair(paths.dist[b], b);
            });
            std::rotate(round.begin(), entry, round.end());
            // Rounds through the same stops (in states that differ in the
            // values of variables) are one loop, entered by its shortest path.
            std::vector<std::pair<int32_t, int32_t>> places;
            for (uint32_t r : round) places.emplace_back(nodes_[r].position.sceneIdx, nodes_[r].position.actionIdx);
            auto [it, fresh] = loops.try_emplace(std::move(places), round);
            if (!fresh && paths.dist[round.front()] < paths.dist[it->second.front()]) it->second = round;
        }
        for (uint32_t w : walk) colour[w] = 2;
    }
    std::vector<std::vector<uint32_t>> rounds;
    for (auto& [places, round] : loops) rounds.push_back(std::move(round));
    std::sort(rounds.begin(), rounds.end(),
              [&](const auto& a, const auto& b) { return paths.dist[a.front()] < paths.dist[b.front()] ||
                                                         (paths.dist[a.front()] == paths.dist[b.front()] && a < b); });
    for (const std::vector<uint32_t>& round : rounds) {
        ExploreLoop loop;
        loop.at = PlaceOf(nodes_[round.front()].position);
        loop.stops = round.size();
        for (uint32_t r : round) loop.round.push_back(PlaceOf(nodes_[r].position));
        loop.choices = pathTo(round.front());
        report.loops.push_back(std::move(loop));
    }

    // Scenes and labels that no path ran.
    uint32_t id = 0;
    for (int32_t sc = 0; story_ != nullptr && sc < story_->SceneCount(); ++sc) {
        const TaleonScene& scene = *story_->scenes[static_cast<size_t>(sc)];
        bool any = false;
        const uint32_t first = id;
        for (size_t a = 0; a < scene.actions.size(); ++a) any = ran_[id++] || any;
        if (!scene.actions.empty() && !any) report.unreachedScenes.push_back(PlaceOf({sc, -1}));
        for (size_t a = 0; a < scene.actions.size(); ++a)
            if (any && !ran_[first + a] && dynamic_cast<const TA_Label*>(scene.actions[a].get()) != nullptr)
                report.unreachedLabels.push_back(PlaceOf({sc, static_cast<int32_t>(a)}));
    }

    // Problems, errors first, each with the shortest path that meets it.
    for (int pass = 0; pass < 2; ++pass)
        for (const ProblemRecord& record : problems_) {
            if (record.warning != (pass == 1)) continue;
            const Meeting* best = nullptr;
            uint32_t bestLength = kNone;
            for (const Meeting& m : record.met) {
                const uint32_t length = m.node == kNone ? 0 : (reached(m.node) ? paths.dist[m.node] : kNone);
                if (best == nullptr || length < bestLength) {
                    best = &m;
                    bestLength = length;
                }
            }
            ExploreProblem problem;
            problem.warning = record.warning;
            problem.message = record.message;
            problem.times = record.times;
            if (best != nullptr && best->node != kNone) {
                const ExploreStep step = stepOf(best->node, {kNone, best->option, best->draws, best->picks});
                problem.at = step.at;
                problem.option = step.option;
                problem.choices = pathTo(best->node);
            }
            report.problems.push_back(std::move(problem));
        }

    // The values taken: numbers in numeric order, then the texts.
    for (const auto& [name, values] : variableValues_) {
        std::vector<std::pair<double, std::string>> numbers;
        std::vector<std::string> texts;
        for (const std::string& value : values) {
            double number = 0;
            if (numfmt::ParseDouble(value, number) == numfmt::ParseStatus::Ok) numbers.emplace_back(number, value);
            else texts.push_back(value);
        }
        std::sort(numbers.begin(), numbers.end());
        ExploreValues out{name, {}};
        for (auto& [number, text] : numbers) out.values.push_back(std::move(text));
        for (auto& text : texts) out.values.push_back(std::move(text));
        report.variables.push_back(std::move(out));
    }
    for (const auto& [name, values] : switchValues_) {
        ExploreValues out{name, {}};
        for (bool on : values) out.values.push_back(on ? "on" : "off");
        report.switches.push_back(std::move(out));
    }
    return report;
}

// ------------------------------------------------------------------ output

nlohmann::ordered_json PlaceJson(const ExplorePlace& p) {
    nlohmann::ordered_json j;
    j["scene"] = p.scene;
    j["sceneIndex"] = p.sceneIdx;
    if (p.actionIdx >= 0) {
        j["action"] = p.actionIdx;
        j["type"] = p.type;
        j["label"] = p.label.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(p.label);
        j["text"] = p.text;
    }
    return j;
}

nlohmann::ordered_json PathJson(const ExplorePath& path) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const ExploreStep& s : path) {
        nlohmann::ordered_json step = s.at.sceneIdx >= 0 ? PlaceJson(s.at) : nlohmann::ordered_json::object();
        step["option"] = s.option;
        j.push_back(std::move(step));
    }
    return j;
}

void WritePath(std::ostream& out, const ExplorePath& path) {
    if (path.empty()) {
        out << "    (no choice on the way)\n";
        return;
    }
    for (size_t i = 0; i < path.size(); ++i) {
        out << "    " << (i + 1) << ". ";
        if (path[i].at.sceneIdx >= 0) out << path[i].at.ToString() << ": ";
        out << path[i].option << '\n';
    }
}

}  // namespace

ExploreReport ExploreStory(GameSession& session, const ExploreOptions& options) {
    Walker walker(session, options);
    return walker.Run();
}

void WriteExploreReport(const ExploreReport& r, std::ostream& out, bool json) {
    if (json) {
        nlohmann::ordered_json j;
        j["states"] = r.states;
        j["steps"] = r.steps;
        j["complete"] = r.complete;
        j["stoppedBy"] = r.stoppedBy.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.stoppedBy);
        auto& endings = j["endings"] = nlohmann::ordered_json::array();
        for (const ExploreEnding& e : r.endings)
            endings.push_back({{"last", e.last.sceneIdx >= 0 ? PlaceJson(e.last) : nlohmann::ordered_json(nullptr)},
                               {"endedIn", PlaceJson(e.ended)},
                               {"states", e.states},
                               {"choices", PathJson(e.choices)}});
        auto& scenes = j["unreachedScenes"] = nlohmann::ordered_json::array();
        for (const ExplorePlace& p : r.unreachedScenes) scenes.push_back(PlaceJson(p));
        auto& labels = j["unreachedLabels"] = nlohmann::ordered_json::array();
        for (const ExplorePlace& p : r.unreachedLabels) labels.push_back(PlaceJson(p));
        auto& dead = j["deadEnds"] = nlohmann::ordered_json::array();
        for (const ExploreDeadEnd& d : r.deadEnds)
            dead.push_back(
                {{"kind", d.kind}, {"at", PlaceJson(d.at)}, {"message", d.message}, {"choices", PathJson(d.choices)}});
        auto& loops = j["loops"] = nlohmann::ordered_json::array();
        for (const ExploreLoop& l : r.loops) {
            nlohmann::ordered_json round = nlohmann::ordered_json::array();
            for (const ExplorePlace& p : l.round) round.push_back(PlaceJson(p));
            loops.push_back({{"at", PlaceJson(l.at)}, {"stops", l.stops}, {"round", round}, {"choices", PathJson(l.choices)}});
        }
        auto& problems = j["problems"] = nlohmann::ordered_json::array();
        for (const ExploreProblem& p : r.problems)
            problems.push_back({{"level", p.warning ? "warning" : "error"},
                                {"message", p.message},
                                {"times", p.times},
                                {"at", p.at.sceneIdx >= 0 ? PlaceJson(p.at) : nlohmann::ordered_json(nullptr)},
                                {"option", p.option},
                                {"choices", PathJson(p.choices)}});
        auto values = [](const std::vector<ExploreValues>& list) {
            nlohmann::ordered_json o = nlohmann::ordered_json::object();
            for (const ExploreValues& v : list) o[v.name] = v.values;
            return o;
        };
        j["variables"] = values(r.variables);
        j["switches"] = values(r.switches);
        out << j.dump() << '\n';
        return;
    }
    out << r.states << " state" << (r.states == 1 ? "" : "s") << ", " << r.steps << " step"
        << (r.steps == 1 ? "" : "s");
    if (!r.complete)
        out << " (stopped by --" << r.stoppedBy << ": the lists below are those of the part walked)";
    out << '\n';
    out << "endings: " << r.endings.size() << '\n';
    for (const ExploreEnding& e : r.endings) {
        out << "  ending in " << e.ended.ToString();
        if (e.last.sceneIdx >= 0) out << ", after " << e.last.ToString();
        out << '\n';
        WritePath(out, e.choices);
    }
    out << "scenes no path reaches: " << r.unreachedScenes.size() << '\n';
    for (const ExplorePlace& p : r.unreachedScenes) out << "  " << p.ToString() << '\n';
    out << "labels no path reaches: " << r.unreachedLabels.size() << '\n';
    for (const ExplorePlace& p : r.unreachedLabels) out << "  " << p.ToString() << '\n';
    out << "dead ends: " << r.deadEnds.size() << '\n';
    for (const ExploreDeadEnd& d : r.deadEnds) {
        out << "  " << d.kind << ": " << d.message << ", at " << d.at.ToString() << '\n';
        WritePath(out, d.choices);
    }
    out << "loops without a choice: " << r.loops.size() << '\n';
    for (const ExploreLoop& l : r.loops) {
        out << "  " << l.stops << " stop" << (l.stops == 1 ? "" : "s") << " round, entered at " << l.at.ToString()
            << '\n';
        WritePath(out, l.choices);
    }
    out << "errors and warnings met: " << r.problems.size() << '\n';
    for (const ExploreProblem& p : r.problems) {
        out << "  " << (p.warning ? "warning: " : "error: ") << p.message << " (" << p.times << " time"
            << (p.times == 1 ? "" : "s") << ")\n";
        out << "    met on: ";
        if (p.at.sceneIdx >= 0) out << p.at.ToString() << ": ";
        out << p.option << '\n';
        if (!p.choices.empty()) {
            out << "    after:\n";
            WritePath(out, p.choices);
        }
    }
    auto values = [&](const char* title, const std::vector<ExploreValues>& list) {
        out << title << ": " << list.size() << '\n';
        for (const ExploreValues& v : list) {
            out << "  " << v.name << ":";
            constexpr size_t kShown = 20;
            for (size_t i = 0; i < v.values.size() && i < kShown; ++i) out << ' ' << nlohmann::json(v.values[i]).dump();
            if (v.values.size() > kShown) out << " ... (" << v.values.size() << " values)";
            out << '\n';
        }
    };
    values("variables", r.variables);
    values("switches", r.switches);
}

}  // namespace taleon
