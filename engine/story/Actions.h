#pragma once
// The concrete story actions. Fields are in declared order with their
// constructor defaults; each class's label, copy and run live in Actions.cpp.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/story/TaleonAction.h"

namespace taleon {

#define TALEON_ACTION_CLASS(T)                                   \
    std::string_view TypeName() const override { return #T; }   \
    std::string ToString() const override;                      \
    std::unique_ptr<TaleonAction> Copy() const override;        \
    void Run() override;

class TA_Animation final : public TaleonAction {
public:
    TaleonTargetObject opt = TaleonTargetObject::Object;
    Handle<GameObject> targetObj;
    std::string targetChara;
    std::string aniName;
    TALEON_ACTION_CLASS(TA_Animation)
};

class TA_Branch final : public TaleonAction {
public:
    std::vector<TaleonBranchDef> branches;
    TALEON_ACTION_CLASS(TA_Branch)
};

class TA_Buttons final : public TaleonAction {
public:
    std::vector<TaleonButtonDef> buttons;
    int32_t timeoutOpt = -1;  // button chosen on time-out; -1 for none
    float timeoutTime = 2;    // seconds
    TALEON_ACTION_CLASS(TA_Buttons)
    std::optional<std::vector<LanguageString>> GetStrings(LanguagesAsset& asset) override;
    void UpdateStrings(Languages&) override {}  // labels are localised each time they are shown
};

class TA_ChangeBackground final : public TaleonAction {
public:
    SpriteRef image;
    zel2DScaleType scaleType = zel2DScaleType::FitToHeight;
    zelEasingRef fadeEasing = NewEasing();  // shared with copies
    bool waitComplete = false;
    TALEON_ACTION_CLASS(TA_ChangeBackground)
    void OnTimeout() override { Done(); }
};

class TA_CharaEnter final : public TaleonAction {
public:
    Handle<GameObject> characterFab;  // an object template
    std::string characterName;
    std::string poseName;
    TaleonSceneSortOrder sortOrder = TaleonSceneSortOrder::Front;
    int32_t customSortOrder = 0;
    TaleonSceneLocation sceneLocation = TaleonSceneLocation::Middle;
    TaleonSceneSide enterFrom = TaleonSceneSide::InPlace;
    zelEasingRef moveEasing = NewEasing();
    zelEasingRef fadeEasing = NewEasing();
    Vector2Optional customLocation;
    Vector2Optional offset;
    bool mirror = false;
    bool waitComplete = true;
    std::optional<std::vector<std::string>> _poseNames;
    int32_t _poseIdx = -1;
    std::optional<std::vector<_SpriteCacheEntry>> _spriteCache;
    TALEON_ACTION_CLASS(TA_CharaEnter)
    void OnTimeout() override { Done(); }
};

class TA_CharaExit final : public TaleonAction {
public:
    std::string characterName;
    TaleonSceneSide exitTo = TaleonSceneSide::InPlace;
    zelEasingRef moveEasing = NewEasing();
    zelEasingRef fadeEasing = NewEasing();
    bool waitComplete = false;
    TALEON_ACTION_CLASS(TA_CharaExit)
    void OnTimeout() override { Done(); }
};

class TA_CharaPose final : public TaleonAction {
public:
    std::string characterName;
    std::string poseName;
    zelEasingRef fadeEasing = NewEasing();
    bool waitComplete = false;
    std::optional<std::vector<std::string>> _poseNames;
    int32_t _poseIdx = -1;
    std::optional<std::vector<_SpriteCacheEntry>> _spriteCache;
    Handle<GameObject> _characterFab;
    TALEON_ACTION_CLASS(TA_CharaPose)
    void OnTimeout() override { Done(); }
};

class TA_Console final : public TaleonAction {
public:
    std::string message;
    std::string varName;
    ConsoleVarOpt opt = ConsoleVarOpt::None;
    TALEON_ACTION_CLASS(TA_Console)
};

class TA_Dialogue final : public TaleonAction {
public:
    std::string characterName;
    std::string text;
    AudioClipRef clip;  // voice, played on the "Dialogue" channel
    float balance = 0;  // stereo pan of the voice, -1 left to 1 right
    SpriteRef portrait;
    int32_t langId_characterName = 0;
    int32_t langId_text = 0;
    TALEON_ACTION_CLASS(TA_Dialogue)
    void DebugStrings() override;
    std::optional<std::vector<LanguageString>> GetStrings(LanguagesAsset& asset) override;
    void UpdateStrings(Languages&) override {}  // the line is localised each time it is shown
    // The completion the dialogue presentation calls when the line is done.
    void OnDialogueDone() { Done(); }
};

class TA_GameObject final : public TaleonAction {
public:
    Handle<GameObject> target;
    TaleonEnableOption opt = TaleonEnableOption::Enable;
    TALEON_ACTION_CLASS(TA_GameObject)
};

class TA_Goto final : public TaleonAction {
public:
    std::string labelName;
    std::string sceneName;
    TaleonGotoOption gotoOpt = TaleonGotoOption::Label;
    bool gotoSceneLabel = false;
    TALEON_ACTION_CLASS(TA_Goto)
};

class TA_Hotspots final : public TaleonAction {
public:
    TaleonEnableOption opt = TaleonEnableOption::Enable;
    bool autoDisable = true;
    bool wait = true;
    int32_t overlayIdent = 0;
    TaleonWidthAdapt refScale = TaleonWidthAdapt::Background;
    int32_t _cachedIdx = -1;
    std::string _cachedName = "-none-";
    TALEON_ACTION_CLASS(TA_Hotspots)
    // The completion callback: finishes the action while it is the running
    // action of the active scene; later calls (the story went on, a new game
    // started) do nothing, so it never finishes twice.
    void OnHotspot();
};

class TA_Label final : public TaleonAction {
public:
    std::string labelName;
    TALEON_ACTION_CLASS(TA_Label)
};

class TA_MoveObj final : public TaleonAction {
public:
    Handle<GameObject> targetObj;
    Handle<GameObject> targetTr;
    float speed = 1;  // duration of the move, seconds
    TALEON_ACTION_CLASS(TA_MoveObj)
};

class TA_PlaySound final : public TaleonAction {
public:
    AudioClipRef clip;
    std::string soundName;
    float balance = 0;
    bool loop = false;
    TALEON_ACTION_CLASS(TA_PlaySound)
};

class TA_Script final : public TaleonAction {
public:
    std::string functionName;
    TALEON_ACTION_CLASS(TA_Script)
};

class TA_SetImage final : public TaleonAction {
public:
    Handle<GameObject> target;
    SpriteRef sp;
    zelEasingRef fadeEasing = NewEasing(0);
    bool waitComplete = false;
    TALEON_ACTION_CLASS(TA_SetImage)
    void OnTimeout() override { Done(); }
};

class TA_StartMusic final : public TaleonAction {
public:
    AudioClipRef clip;
    zelEasingRef fadeEasing = NewEasing();
    bool loop = true;
    TALEON_ACTION_CLASS(TA_StartMusic)
};

class TA_StopMusic final : public TaleonAction {
public:
    zelEasingRef fadeEasing = NewEasing();
    TALEON_ACTION_CLASS(TA_StopMusic)
};

class TA_StopSound final : public TaleonAction {
public:
    std::string soundName;
    TALEON_ACTION_CLASS(TA_StopSound)
};

class TA_Switch final : public TaleonAction {
public:
    std::string varName;
    TaleonSwitchOperation opt = TaleonSwitchOperation::On;
    TALEON_ACTION_CLASS(TA_Switch)
};

class TA_UIPanel final : public TaleonAction {
public:
    std::string panelName;
    TaleonViewOption viewOpt = TaleonViewOption::Show;
    bool additive = true;
    TALEON_ACTION_CLASS(TA_UIPanel)
};

class TA_UIText final : public TaleonAction {
public:
    Handle<GameObject> target;
    std::string text;
    TALEON_ACTION_CLASS(TA_UIText)
};

class TA_Variable final : public TaleonAction {
public:
    std::string varName;
    std::string value;
    std::string value2;  // upper bound of Random
    TaleonVarOperation opt = TaleonVarOperation::Set;
    TALEON_ACTION_CLASS(TA_Variable)
};

class TA_Wait final : public TaleonAction {
public:
    WaitOption opt = WaitOption::Seconds;
    float waitTime = 1;  // seconds, with Seconds
    TALEON_ACTION_CLASS(TA_Wait)
    void Update() override;
    void OnTimeout() override { Done(); }
};

#undef TALEON_ACTION_CLASS

}  // namespace taleon
