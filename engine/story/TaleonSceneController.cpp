#include "engine/story/TaleonSceneController.h"

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "platform/core/Log.h"

namespace taleon {

// Set in Awake and cleared in OnDestroy. It is null outside that span, which is why TaleonAction
// tests it before asking for the next scene.
TaleonSceneController* TaleonSceneController::Instance = nullptr;

// Null while there is no host, so callers test the result before they touch the scenes.
TaleonDataAsset* TaleonSceneController::asset() const {
    return TaleonGameGlobal::Instance != nullptr ? TaleonGameGlobal::Instance->asset() : nullptr;
}

// ---------------------------------------------------------------- lifecycle

void TaleonSceneController::Awake() {
    Instance = this;
    cursor_.world = &world();
    stageWorld_ = &world();
    gameObject().DontDestroyOnLoad();
    activeSceneIdx = -1;
    cam = &Camera::Main(world());

    GameObject* scripts = world().Find("_CustomScripts_");
    if (scripts == nullptr) scripts = world().Find("[CustomScripts]");
    if (scripts != nullptr) {
        customScriptsObject = scripts;
        scripts->DontDestroyOnLoad();
    } else {
        Log::Error("The _CustomScripts_ object was not found.");
    }

    GameObject* objects = world().Find("_GameObjects_");
    if (objects == nullptr) objects = world().Find("GameObjects");
    if (objects != nullptr) {
        gameObjectsRoot = objects;
        objects->DontDestroyOnLoad();
    } else {
        Log::Error("The _GameObjects_ object was not found.");
    }

    for (int i = 0; i < 2; ++i) {
        GameObject& layer = world().CreateObject("Background-" + std::to_string(i), &gameObject());
        auto& renderer = layer.AddComponent<SpriteRenderer>();
        renderer.sortingLayerName = TaleonGameGlobal::SortLayer::Background;
        renderer.sortingOrder = i;
        background[static_cast<size_t>(i)] = &renderer;
        backgroundScaler[static_cast<size_t>(i)] = &layer.AddComponent<SpriteToScreenScaler>();
    }
    charactersRoot = &world().CreateObject("Characters", &gameObject());
    hotspotsRoot = &world().CreateObject("Hotspots", &gameObject());
    Languages::Instance().RegisterLanguageChangeListener(
        LanguageChangeListener::Bind<&TaleonSceneController::OnLanguageChanged>(this));
}

void TaleonSceneController::OnLanguageChanged(Languages& languages) {
    if (TaleonDataAsset* a = asset())
        for (auto& scene : a->scenes) scene->UpdateStrings(languages);
}

void TaleonSceneController::Start() {
    // The host makes the save controller when it wakes, before any Start.
    if (LoadSaveController* saves = LoadSaveController::Instance())
        saves->RegisterLoadSaveListener(LoadSaveListener::Bind<&TaleonSceneController::OnSave>(this),
                                        LoadSaveListener::Bind<&TaleonSceneController::OnLoad>(this));
    // The save and load screens tell a slot of another version of the story.
    if (LoadSaveController* saves = LoadSaveController::Instance())
        saves->SetSlotNote([](int32_t slot) {
            TaleonSceneController* ctrl = TaleonSceneController::Instance;
            return ctrl != nullptr ? ctrl->SlotNote(slot) : std::string();
        });
    // No frame ticks reach the runner until ClearScenes activates it.
    gameObject().SetActive(false);
}

void TaleonSceneController::Update() {
    // Transforms first: one a story action starts in this frame's update
    // moves from the next frame on, as a tween does.
    StepTransforms(world().deltaTime());
    if (TaleonAction* ac = RunningAction()) ac->Update();
}

void TaleonSceneController::OnDestroy() {
    StoreReadLines();
    if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------- running

void TaleonSceneController::StartNewGame() {
    if (onNewGame) onNewGame();
    ForgetStagePositions();
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->ResetPanels(true);
    ClearScenes(true);
    ForgetMotions();
    RunScene(0, -1, false);
}

void TaleonSceneController::ClearScenes(bool forced) {
    gameObject().SetActive(true);
    if (TaleonGUI* gui = TaleonGUI::Instance) {
        gui->ResetPanels(true);
        if (TaleonDialogueController* dialogue = gui->dialogueController.Get()) {
            dialogue->ClearAll();
            dialogue->SetNvl(false);  // a cleared stage starts with the dialogue panel
        }
        if (GameObject* panel = gui->dialoguePanel.Get()) panel->SetActive(false);
        gui->HideButtons();
    }
    // A fade still running belongs to the stage being cleared: it is
    // dropped, not finished, or its image would come back over the next
    // scene without being recorded as its background.
    StopBackgroundFade();
    for (const auto& layer : background)
        if (SpriteRenderer* r = layer.Get()) r->gameObject().SetActive(false);
    backSetSceneIdx = backSetActionIdx = -1;
    RemoveAllCharacters();
    // The overlays go with the stage they were drawn for: one left shown
    // (visible or not) would take clicks into the next scene or game.
    RemoveAllHotspotsOverlays();
    const TaleonDataAsset* a = asset();
    if ((forced || (a != nullptr && a->gameObjectsToo)) && gameObjectsRoot) {
        // Copy the list first: deactivation runs component code.
        const std::vector<GameObject*> children = gameObjectsRoot->children();
        for (GameObject* child : children) child->SetActive(false);
    }
}

void TaleonSceneController::StartAction(TaleonAction* ac, bool tail) {
    if (!(tail && DeferStart(ac))) RunAction(*ac);
}

// Runs without deferring: the actions that finish at once have run by the time this returns.
void TaleonSceneController::RunScene(int32_t sceneIdx, int32_t actionIdx, bool preventClear) {
    RunSceneImpl(sceneIdx, actionIdx, preventClear, false);
}

void TaleonSceneController::LeaveRunningAction() {
    if (TaleonAction* ac = RunningAction()) ac->Stop();
}

void TaleonSceneController::RunSceneImpl(int32_t sceneIdx, int32_t actionIdx, bool preventClear, bool tail) {
    TaleonDataAsset* a = asset();
    if (a == nullptr) return;
    LeaveRunningAction();
    for (;;) {
        if (!preventClear && a->clearOnSceneChange) ClearScenes(false);
        activeSceneIdx = sceneIdx;
        if (sceneIdx < 0 || sceneIdx >= a->SceneCount()) {
            Log::Error("There is no scene " + std::to_string(sceneIdx) + " in the story.");
            return;
        }
        TaleonScene& scene = *a->scenes[static_cast<size_t>(sceneIdx)];
        if (actionIdx != -1) {
            if (TaleonAction* ac = GetAction(sceneIdx, actionIdx)) StartAction(ac, tail);
            return;
        }
        if (scene.firstAction != nullptr) {
            StartAction(scene.firstAction, tail);
            return;
        }
        // An empty scene is passed over. Past an empty last scene the story
        // has ended as after any last scene, on the last scene.
        if (sceneIdx + 1 >= a->SceneCount()) {
            EndOfStory();
            return;
        }
        activeSceneIdx += 1;
        sceneIdx = activeSceneIdx;
        actionIdx = -1;
        preventClear = false;
    }
}

TaleonAction* TaleonSceneController::RunningAction() const {
    const TaleonDataAsset* a = asset();
    if (cursor_.running == nullptr || a == nullptr || activeSceneIdx < 0 || activeSceneIdx >= a->SceneCount() ||
        cursor_.running->owner != a->scenes[static_cast<size_t>(activeSceneIdx)].get())
        return nullptr;
    return cursor_.running;
}

int32_t TaleonSceneController::RunningActionIdx() const {
    const TaleonAction* ac = RunningAction();
    if (ac == nullptr) return -1;
    if (cursor_.runningIdx < 0) {
        const auto& actions = ac->owner->actions;
        const auto next = static_cast<size_t>(cursor_.placedIdx + 1);
        cursor_.runningIdx = cursor_.placed != nullptr && ac->prev == cursor_.placed && next < actions.size() &&
                                     actions[next].get() == ac
                                 ? static_cast<int32_t>(next)
                                 : ac->owner->GetActionIdx(ac);
        cursor_.placed = ac;
        cursor_.placedIdx = cursor_.runningIdx;
    }
    return cursor_.runningIdx;
}

// The runner's operations on an action are defined with the runner, so that
// each hand-over is one call.
void TaleonAction::Done() {
    if (auto* runner = TaleonSceneController::Instance) runner->FinishAction(*this);
}

void TaleonAction::Stop() {
    if (auto* runner = TaleonSceneController::Instance) runner->LeaveAction(*this);
}

void TaleonAction::StartTimer(float timeout) {
    if (auto* runner = TaleonSceneController::Instance) runner->StartCountdown(*this, timeout);
}

void TaleonAction::Update() {
    if (auto* runner = TaleonSceneController::Instance) runner->TickCountdown(*this);
}

bool TaleonSceneController::TakeFromBudget() {
    const std::int64_t frame = cursor_.world->frameCount();
    if (frame != cursor_.budgetFrame) {
        cursor_.budgetFrame = frame;
        cursor_.started = 0;
    }
    return ++cursor_.started <= kActionsPerFrame;
}

bool TaleonSceneController::DeferStart(TaleonAction* ac) {
    HandOverLoop* loop = cursor_.loop;
    if (loop == nullptr || !loop->inTail || loop->handed) return false;
    loop->handed = true;
    loop->pending = ac;
    return true;
}

bool TaleonSceneController::DeferNextScene() {
    HandOverLoop* loop = cursor_.loop;
    if (loop == nullptr || !loop->inTail || loop->handed) return false;
    loop->handed = true;
    loop->pendingNextScene = true;
    return true;
}

void TaleonSceneController::RunAction(TaleonAction& first) {
    // The row is laid out as the outermost loop ends. Opened and closed by
    // hand rather than by a batch object, which would keep the stage's
    // address in a register through the loop (a hand-over is a few
    // nanoseconds: one register less is felt).
    OpenLayoutBatch();
    HandOverLoop loop;
    loop.outer = cursor_.loop;
    cursor_.loop = &loop;
    TaleonAction* ac = &first;
    while (ac != nullptr) {
        if (!TakeFromBudget()) {
            if (cursor_.started == kActionsPerFrame + 1)
                Log::Error("The story ran " + std::to_string(kActionsPerFrame) +
                           " actions in one frame without waiting and stops at " + ActionPlace(*ac) +
                           ": it loops without a wait.");
            break;
        }
        loop.handed = false;
        loop.pending = nullptr;
        loop.pendingNextScene = false;
        cursor_.running = ac;
        cursor_.runningIdx = -1;
        cursor_.timerActive = false;
        loop.running = ac;
        loop.inTail = true;
        if (actionStarted) actionStarted(*ac);
        if (ac->active)
            ac->Run();
        else
            ac->Done();  // passed over without any effect
        loop.running = nullptr;
        ac = loop.pending;
        if (ac == nullptr && loop.pendingNextScene) {
            // The scene's last action finished as the tail of its Run(): the
            // next scene starts here, and its first action as our next step.
            loop.handed = false;
            loop.pending = nullptr;
            loop.pendingNextScene = false;
            RunNextSceneImpl(true);
            ac = loop.pending;
        }
        loop.inTail = false;
    }
    cursor_.loop = loop.outer;
    CloseLayoutBatch();
}

void TaleonSceneController::LeaveAction(const TaleonAction& ac) {
    // One action of a scene runs at a time: leaving or finishing any action
    // of the running one's scene leaves the scene without a running action.
    if (cursor_.running != nullptr && cursor_.running->owner == ac.owner) {
        cursor_.running = nullptr;
        cursor_.runningIdx = -1;
        cursor_.timerActive = false;
    }
}

void TaleonSceneController::FinishAction(TaleonAction& ac) {
    LeaveAction(ac);
    // A Done() made by the Run() the innermost loop executes is that Run()'s
    // last step, so the loop may take the hand-over.
    const bool tail = cursor_.loop != nullptr && cursor_.loop->running == &ac;
    if (ac.next != nullptr) {
        if (!(tail && DeferStart(ac.next))) RunAction(*ac.next);
        return;
    }
    if (tail && DeferNextScene()) return;
    RunNextScene();
}

void TaleonSceneController::StartCountdown(const TaleonAction& ac, float timeout) {
    if (cursor_.running != &ac) return;
    cursor_.timerActive = timeout > 0;
    if (timeout > 0) cursor_.timer = timeout;
}

void TaleonSceneController::TickCountdown(TaleonAction& ac) {
    if (cursor_.running != &ac || !cursor_.timerActive) return;
    cursor_.timer -= cursor_.world->deltaTime();
    if (cursor_.timer <= 0) {
        cursor_.timerActive = false;
        ac.OnTimeout();
    }
}

void TaleonSceneController::RunNextScene() { RunNextSceneImpl(false); }

void TaleonSceneController::RunNextSceneImpl(bool tail) {
    TaleonDataAsset* a = asset();
    if (a == nullptr) return;
    if (activeSceneIdx + 1 < a->SceneCount()) {
        RunSceneImpl(activeSceneIdx + 1, -1, false, tail);
        return;
    }
    EndOfStory();
}

void TaleonSceneController::ReturnToMainMenu() {
    if (activeSceneIdx < 0) return;
    if (auto* host = TaleonGameGlobal::Instance) host->StopMusic(zelEasing());
    StopEverythingRunning();
    ClearScenes(true);
    activeSceneIdx = -1;
    EndOfStory();
}

void TaleonSceneController::EndOfStory() {
    // No return is left to make in a story that has ended.
    callStack.clear();
    Log::Info("Reached end of game.");
    if (auto* host = TaleonGameGlobal::Instance) host->StartMenuMusic();
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->ResetPanels(false);
}

void TaleonSceneController::RecordSource(int32_t& sceneIdx, int32_t& actionIdx) const {
    if (loading) {
        sceneIdx = simSceneIdx;
        actionIdx = simActionIdx;
        return;
    }
    const StoryPosition at = RunningPosition();
    sceneIdx = at.sceneIdx;
    actionIdx = at.actionIdx;
}

bool TaleonSceneController::Goto(TaleonGotoOption opt, const std::string& sceneName, const std::string& labelName) {
    return GotoImpl(opt, sceneName, labelName, false);
}

bool TaleonSceneController::GotoImpl(TaleonGotoOption opt, const std::string& sceneNameIn,
                                     const std::string& labelNameIn, bool tail) {
    TaleonDataAsset* a = asset();
    if (a == nullptr) return false;
    switch (opt) {
        case TaleonGotoOption::Label: {
            const std::string labelName = ApplyVariableIndirection(labelNameIn);
            const int32_t idx = FindLabelActionIdx(activeSceneIdx, labelName);
            if (idx < 0) {
                Log::Error("The named label was not found: " + labelName);
                return false;
            }
            LeaveRunningAction();
            StartAction(GetAction(activeSceneIdx, idx), tail);
            return true;
        }
        case TaleonGotoOption::Scene: {
            const std::string sceneName = ApplyVariableIndirection(sceneNameIn);
            const int32_t sceneIdx = FindSceneIdxByName(sceneName);
            if (sceneIdx < 0) {
                Log::Error("The named scene was not found: " + sceneName);
                return false;
            }
            if (labelNameIn.empty()) {
                RunSceneImpl(sceneIdx, -1, false, tail);
                return true;
            }
            const std::string labelName = ApplyVariableIndirection(labelNameIn);
            const int32_t idx = FindLabelActionIdx(sceneIdx, labelName);
            if (idx < 0) {
                Log::Error("The label [" + labelName + "] was not found in the scene: " + sceneName);
                return false;
            }
            RunSceneImpl(sceneIdx, idx, false, tail);
            return true;
        }
        case TaleonGotoOption::SceneTop: {
            if (activeSceneIdx >= 0 && activeSceneIdx < a->SceneCount()) {
                if (TaleonAction* first = a->scenes[static_cast<size_t>(activeSceneIdx)]->firstAction) {
                    LeaveRunningAction();
                    StartAction(first, tail);
                }
            }
            return true;
        }
        case TaleonGotoOption::SceneEnd: {
            if (activeSceneIdx + 1 < a->SceneCount()) LeaveRunningAction();
            activeSceneIdx += 1;
            if (activeSceneIdx < a->SceneCount()) {
                RunSceneImpl(activeSceneIdx, -1, false, tail);
                return true;
            }
            Log::Error("There was no next scene to goto.");
            return false;
        }
    }
    // Any other value: the running action's successor.
    if (const TaleonAction* running = RunningAction(); running != nullptr && running->next != nullptr) {
        TaleonAction* next = running->next;
        LeaveRunningAction();
        StartAction(next, tail);
    }
    return true;
}

int32_t TaleonSceneController::FindSceneIdxByName(const std::string& name) const {
    const TaleonDataAsset* a = asset();
    // An empty name never matches, not even an unnamed scene. Among scenes with the same name the
    // first one wins.
    if (name.empty() || a == nullptr) return -1;
    for (size_t i = 0; i < a->scenes.size(); ++i)
        if (a->scenes[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t TaleonSceneController::FindLabelActionIdx(int32_t sceneId, const std::string& name) const {
    const TaleonDataAsset* a = asset();
    if (name.empty() || a == nullptr || sceneId < 0 || sceneId >= a->SceneCount()) return -1;
    const auto& actions = a->scenes[static_cast<size_t>(sceneId)]->actions;
    for (size_t i = 0; i < actions.size(); ++i)
        // The kind by its name: a cast to find it made most of a jump's time in a long scene.
        if (actions[i]->TypeName() == TA_Label::kTypeName &&
            static_cast<const TA_Label&>(*actions[i]).labelName == name)
            return static_cast<int32_t>(i);
    return -1;
}

TaleonAction* TaleonSceneController::GetAction(int32_t sceneIdx, int32_t actionIdx) const {
    const TaleonDataAsset* a = asset();
    return a != nullptr ? a->ActionAt(sceneIdx, actionIdx) : nullptr;
}

bool TaleonSceneController::PerformActions(const std::vector<TaleonActionOptDef>& actions) {
    std::vector<const TaleonActionOptDef*> gotos;
    for (const auto& entry : actions) {
        if (entry.act == Action::Variable)
            PerformVariableEntry(entry);
        else if (entry.act == Action::Goto || entry.act == Action::Call)
            gotos.push_back(&entry);
    }
    if (gotos.empty()) return false;
    if (gotos.size() > 1)
        Log::Warning(
            "There can be only one goto action in a hotspot. The first one will now be performed and the rest "
            "ignored.");
    // Copy the entry: the jump may run code that changes the list.
    const TaleonActionOptDef jump = *gotos.front();
    PerformJumpEntry(jump);
    return true;
}

void TaleonSceneController::PerformJumpEntry(const TaleonActionOptDef& entry) {
    if (entry.act == Action::Call) {
        // The return comes back after the action that shows the list.
        const bool toScene = entry.goOpt == TaleonGotoOption::Scene;
        Call(RunningPosition(), toScene ? entry.s_opt1 : std::string(), entry.s_opt2);
        return;
    }
    Goto(entry.goOpt, entry.s_opt1, entry.s_opt2);
}

void TaleonSceneController::PerformVariableEntry(const TaleonActionOptDef& entry) {
    if (entry.varOpt == TaleonVarOperation::Expression)
        SetVariableFromExpression(entry.s_opt1, entry.s_opt2, entry.compiled, nullptr);
    else
        PerformOperationOnVariable(entry.s_opt1, entry.s_opt2, entry.s_opt3, entry.varOpt);
}

void TaleonSceneController::CallFunction(const std::string& functionName) {
    FlushCharacterLayout();  // a script may read or change the row
    sortRangeBatch_ = 0;     // or set sort orders
    GameObject* scripts = customScriptsObject.Get();
    if (scripts == nullptr) {
        Log::Error(
            "There is no 'CustomScripts' object in the scene. All custom scripts must be attached to the game "
            "object named, CustomScript.");
        return;
    }
    scripts->SendMessage(ApplyVariableIndirection(functionName));
}

// ---------------------------------------------------------------- music
// The runner records which action set the music (a saved game replays it)
// and hands the playing itself to the host.

void TaleonSceneController::StartMusic(TA_StartMusic& ac) {
    RecordSource(musicSetSceneIdx, musicSetActionIdx);
    if (auto* host = TaleonGameGlobal::Instance) host->StartMusic(ac.clip, ac.loop, *ac.fadeEasing);
}

void TaleonSceneController::StopMusic(const zelEasing& fadeEasing) {
    // Forget the source as well, or a saved game would bring back music that the story has
    // stopped.
    musicSetSceneIdx = -1;
    musicSetActionIdx = -1;
    if (auto* host = TaleonGameGlobal::Instance) host->StopMusic(fadeEasing);
}

}  // namespace taleon
