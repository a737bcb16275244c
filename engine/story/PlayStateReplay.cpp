// The play state as a value: read from the running game, and played back
// into it (the load of a saved game is a decode and this).
#include "engine/gui/IDialogueTextHandler.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace taleon {

namespace {

std::vector<StoryPosition> PositionsOf(const std::vector<ObjectSaveData>& list) {
    std::vector<StoryPosition> out(list.size());
    for (size_t i = 0; i < list.size(); ++i) out[i] = {list[i].sceneIdx, list[i].actionIdx};
    return out;
}

}  // namespace

PlayState TaleonSceneController::Capture() const { return CaptureImpl(true); }

void TaleonSceneController::Restore(const PlayState& state) { RestoreImpl(state, SeenOnRestore::Replace); }

void TaleonSceneController::RestoreKeepingSeenLines(const PlayState& state) {
    RestoreImpl(state, SeenOnRestore::Keep);
}

PlayState TaleonSceneController::CaptureWithoutSeenLines() {
    FlushCharacterLayout();
    PlayState s = CaptureImpl(false);
    s.random = world().random().State();
    return s;
}

void TaleonSceneController::Checkpoint() {
    if (!onCheckpoint) return;
    // The row a batch defers is placed before it is read.
    FlushCharacterLayout();
    onCheckpoint();
}

PlayState TaleonSceneController::CaptureImpl(bool whole) const {
    PlayState s;
    s.position = RunningPosition();
    s.variables.reserve(variables.size());
    variables.ForEach([&](const std::string& name, const std::string& value) { s.variables.emplace_back(name, value); });
    s.switches.reserve(switches.size());
    switches.ForEach([&](const std::string& name, bool on) { s.switches.emplace_back(name, on); });
    s.background = {backSetSceneIdx, backSetActionIdx};
    s.music = {musicSetSceneIdx, musicSetActionIdx};
    characters.ForEach([&](const std::string&, const CharacterInfo& c) {
        s.characters.push_back({{c.enter_sceneIdx, c.enter_actionIdx}, {c.pose_sceneIdx, c.pose_actionIdx}, c.pos.x,
                                c.sortOrder});
    });
    if (const TaleonGUI* gui = TaleonGUI::Instance)
        for (GameObject* child : gui->gameObject().children()) {
            const auto* visibility = child->GetComponent<AutoPanelVisibility>();
            if (visibility != nullptr && visibility->option == AutoPanelVisibility::Option::RememberState)
                s.panels.emplace_back(child->name, child->activeSelf());
        }
    if (const GameObject* root = gameObjectsRoot.Get())
        for (GameObject* child : root->children()) s.objects.push_back(child->activeSelf());
    s.texts = PositionsOf(textActionChanges);
    s.images = PositionsOf(imageActionChanges);
    s.animations = PositionsOf(animActionChanges);
    s.moves = PositionsOf(moveActionChanges);
    s.motions = CaptureMotions();
    s.calls = callStack;
    if (whole) {
        s.seenLines = dialogueSeen.Positions();
        s.seenElsewhere = dialogueSeen.Elsewhere();
        s.random = world().random().State();
    }
    if (const TaleonGUI* gui = TaleonGUI::Instance)
        if (const TaleonDialogueController* dialogue = gui->dialogueController.Get()) {
            s.dialogueAuto = dialogue->autoOn;
            s.nvl = dialogue->nvlOn;
            s.nvlLines = dialogue->nvlLines;
        }
    if (whole) s.moment = CaptureMoment();
    return s;
}

PlayMoment TaleonSceneController::CaptureMoment() const {
    PlayMoment m;
    if (RunningAction() != nullptr && cursor_.timerActive) m.countdown = cursor_.timer;
    if (const TaleonGUI* gui = TaleonGUI::Instance) {
        if (const TaleonDialogueController* dialogue = gui->dialogueController.Get(); dialogue && dialogue->curr >= 0) {
            m.page = dialogue->curr;
            m.autoLeft = dialogue->timer;
            if (gui->dialogueTextHandler != nullptr) m.reveal = gui->dialogueTextHandler->Revealed();
        }
        m.choiceLeft = gui->buttonsTimer;
        m.choiceScroll = gui->choiceScroll;
    }
    return m;
}

void TaleonSceneController::RestoreMoment(const PlayMoment& m) {
    if (RunningAction() != nullptr) {
        cursor_.timerActive = m.countdown.has_value();
        cursor_.timer = m.countdown.value_or(0);
    }
    if (TaleonGUI* gui = TaleonGUI::Instance) {
        if (TaleonDialogueController* dialogue = gui->dialogueController.Get())
            dialogue->ResumeLine(m.page, m.autoLeft, m.reveal);
        gui->buttonsTimer = m.choiceLeft;
        gui->ScrollChoices(m.choiceScroll - gui->choiceScroll);
    }
}

void TaleonSceneController::FinishRestartedTransition() {
    TaleonAction* running = RunningAction();
    if (auto* bg = dynamic_cast<TA_ChangeBackground*>(running)) {
        if (bg->transition == TaleonTransition::CrossFade || !backgroundFadeTween.IsActive()) return;
        backgroundFadeTween.Kill(true);  // its completion moves the image down, once
        backgroundFadeTween = TweenHandle();
        return;
    }
    std::string name;
    if (auto* pose = dynamic_cast<TA_CharaPose*>(running); pose && pose->transition != TaleonTransition::CrossFade)
        name = pose->characterName;
    else if (auto* enter = dynamic_cast<TA_CharaEnter*>(running);
             enter && enter->transition != TaleonTransition::CrossFade)
        name = enter->characterName;
    if (name.empty()) return;
    if (CharacterInfo* chara = characters.Find(name))
        for (const auto& group : chara->fadeGroup)
            if (auto* g = group.Get()) g->Stop();
}

void TaleonSceneController::StopEverythingRunning() {
    // The restored state replaces the running one: no countdown, timer or
    // waiting action of the old game may fire into it later.
    if (cursor_.running != nullptr) cursor_.running->Stop();
    if (TaleonGameGlobal* host = TaleonGameGlobal::Instance)
        while (!host->timers.empty()) host->RemoveTimer(static_cast<int32_t>(host->timers.size()) - 1);
    // Nor may the old game's background, still fading in, come in over the
    // restored stage when its fade ends (a state without a background keeps
    // the stage bare).
    StopBackgroundFade();
}

template <class A>
A* TaleonSceneController::ReplayedAction(StoryPosition at) {
    simSceneIdx = at.sceneIdx;
    simActionIdx = at.actionIdx;
    return dynamic_cast<A*>(GetAction(at.sceneIdx, at.actionIdx));
}

void TaleonSceneController::RestoreImpl(const PlayState& state, SeenOnRestore seen) {
    if (asset() == nullptr) return;
    StopEverythingRunning();

    // Restore mode and a cleared stage.
    loading = true;
    ClearScenes(true);
    ForgetMotions();
    if (seen == SeenOnRestore::Join) dialogueSeen.Join(state.seenLines);
    else if (seen == SeenOnRestore::Replace) dialogueSeen.Replace(state.seenLines, state.seenElsewhere);
    activeSceneIdx = state.position.sceneIdx;
    callStack = state.calls;

    // Variables and switches, each telling its listeners.
    variables.Clear();
    switches.Clear();
    for (const auto& [name, value] : state.variables) {
        variables.Insert(name, value);
        if (const auto* links = variableLinks.Find(name)) {
            const auto copy = *links;  // a listener may link or unlink
            for (const auto& link : copy) link.Invoke(value);
        }
    }
    for (const auto& [name, on] : state.switches) {
        switches.Insert(name, on);
        if (const auto* links = switcheLinks.Find(name)) {
            const auto copy = *links;
            for (const auto& link : copy) link.Invoke(on);
        }
    }

    if (auto* ac = ReplayedAction<TA_ChangeBackground>(state.background)) SetBackground(*ac);
    RestoreCharacters(state.characters);

    // The resumed action draws from the random source as it did.
    if (state.random) world().random().SetState(*state.random);
    // The resumed line pages on by itself as it did.
    if (TaleonGUI* gui = TaleonGUI::Instance) gui->SetDialogueAuto(state.dialogueAuto);
    // The NVL page, under the line that resumes on it.
    if (state.nvl || !state.nvlLines.empty())
        if (TaleonGUI* gui = TaleonGUI::Instance)
            if (TaleonDialogueController* dialogue = gui->dialogueController.Get())
                dialogue->RestoreNvl(state.nvl, state.nvlLines);
    // Resume the story as in normal play; nothing more is cleared.
    loading = false;
    RunScene(activeSceneIdx, state.position.actionIdx, true);
    FinishRestartedTransition();
    loading = true;

    // Music: stopped at once, then the recorded start replayed.
    if (TaleonGameGlobal* host = TaleonGameGlobal::Instance) {
        // Both players, with any fade of the old game (the menu's
        // fade-out, a cross-fade): no music of the old game goes on.
        for (int32_t i = 0; i < 2; ++i) {
            TweenHandle& fade = host->musicTweener[static_cast<size_t>(i)];
            if (fade.IsActive()) fade.Kill(false);
            fade = TweenHandle();
            host->_StopMusic(i);
        }
        zelEasing now;
        now.time = 0;
        host->StopMusic(now);
    }
    if (auto* ac = ReplayedAction<TA_StartMusic>(state.music)) StartMusic(*ac);

    // Remembered panels.
    if (TaleonGUI* gui = TaleonGUI::Instance)
        for (const auto& [name, on] : state.panels) {
            GameObject* found = nullptr;
            for (GameObject* child : gui->gameObject().children())
                if (child->name == name) {
                    found = child;
                    break;
                }
            if (found != nullptr) found->SetActive(on);
            else
                Log::Error(
                    "The saved Panel name was not found. You need to clean the saved data before testing again: " +
                    name);
        }

    // Scene objects by child place.
    if (GameObject* root = gameObjectsRoot.Get(); root != nullptr && !state.objects.empty()) {
        const std::vector<GameObject*> children = root->children();  // activation runs component code
        for (size_t i = 0; i < children.size(); ++i) {
            if (i >= state.objects.size()) {
                Log::Error(
                    "The saved GameObjects entries does not match. You need to clean the saved data before "
                    "testing again.");
                break;
            }
            children[i]->SetActive(state.objects[i]);
        }
    }

    // The change lists, replayed in restore mode.
    ReplayChanges<TA_UIText>(state.texts, &TaleonSceneController::SetUIText,
                             "Error while restoring Text actions. You need to clean the saved data before testing again.");
    ReplayChanges<TA_SetImage>(state.images, &TaleonSceneController::SetImage,
                               "Error while restoring Image actions. You need to clean the saved data before testing "
                               "again.");
    ReplayChanges<TA_Animation>(state.animations, &TaleonSceneController::PlayAnimation,
                                "Error while restoring Animation actions. You need to clean the saved data before "
                                "testing again.");
    ReplayChanges<TA_MoveObj>(state.moves, &TaleonSceneController::MoveObject,
                              "Error while restoring Object Move actions. You need to clean the saved data before "
                              "testing again.");
    RestoreMotions(state.motions);
    loading = false;
    // The resumed action stands where it stood in its wait.
    if (state.moment) RestoreMoment(*state.moment);
}

template <class A>
void TaleonSceneController::ReplayChanges(const std::vector<StoryPosition>& list,
                                          void (TaleonSceneController::*replay)(A&), std::string_view error) {
    for (const StoryPosition& at : list) {
        if (auto* ac = ReplayedAction<A>(at)) (this->*replay)(*ac);
        else Log::Error(std::string(error));
    }
}

void TaleonSceneController::RestoreCharacters(const std::vector<PlayCharacter>& list) {
    // The character each record brought back (empty when none), so that the
    // places go to the right ones once the whole row stands.
    std::vector<std::string> entered;
    entered.reserve(list.size());
    const CharacterLayoutBatch batch(*this);
    for (const PlayCharacter& c : list) {
        entered.emplace_back();
        if (auto* ac = ReplayedAction<TA_CharaEnter>(c.enter)) {
            const bool isNew = !characters.Contains(ac->characterName);
            EnterCharacter(*ac);
            if (isNew && characters.Contains(ac->characterName)) entered.back() = ac->characterName;
        }
        if (auto* ac = ReplayedAction<TA_CharaPose>(c.pose)) SetCharacterPose(*ac);
    }
    FlushCharacterLayout();  // the row stands before the saved places go on it
    for (size_t i = 0; i < list.size(); ++i) {
        CharacterInfo* chara = entered[i].empty() ? nullptr : characters.Find(entered[i]);
        if (chara == nullptr || !list[i].place) continue;
        chara->pos.x = *list[i].place;
        if (GameObject* go = chara->go.Get()) go->SetWorldPosition(chara->pos);
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (!entered[i].empty() && list[i].sortOrder)
            SetCharacterSortOrder(entered[i], TaleonSceneSortOrder::Custom, *list[i].sortOrder / 10);
}

}  // namespace taleon
