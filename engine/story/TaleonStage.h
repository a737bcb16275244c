#pragma once
// The scene runner's stage: the objects the story shows (the two background
// layers, the characters and their row, the hotspot overlays, the scene
// objects' root) and the tweens that move them, with the operations that
// work on the stage alone (the character row's layout, sort orders and
// poses, taking things off the stage). The runner (TaleonSceneController,
// which is one) adds the operations that the story's actions call, which
// also record what set each part (PlayRecord.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/stage/CharacterInfo.h"
#include "engine/stage/StageTransform.h"
#include "engine/story/Actions.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteTransition.h"
#include "platform/text/RichText.h"

namespace taleon {

// The look of the transition that a stage action's fields name
// (TALEON_TRANSITION_MEMBERS in Actions.h). A kind or direction outside
// the enumeration is the cross-fade or the first direction, and a colour
// that does not read is black (the check reports both).
template <class A>
TransitionLook TransitionOf(const A& ac) {
    TransitionLook look;
    const auto kind = static_cast<int32_t>(ac.transition), direction = static_cast<int32_t>(ac.transitionDirection);
    if (kind >= 0 && kind <= static_cast<int32_t>(TransitionKind::Dissolve)) look.kind = static_cast<TransitionKind>(kind);
    if (direction >= 0 && direction <= static_cast<int32_t>(TransitionDirection::Out))
        look.direction = static_cast<TransitionDirection>(direction);
    if (!ParseColor(ac.transitionColor, look.color)) look.color = Color{0, 0, 0, 1};
    look.mask = ac.transitionMask;
    look.softness = ac.transitionSoftness;
    return look;
}

// A hotspot overlay on show: the runner's record of it, kept under the
// overlay's ident until a disable action, an auto-disabling click or a stage
// clear removes it.
struct HotspotOverlayInfo {
    // The overlay shown, in the story asset (which outlives every record).
    const TaleonHotspotsOverlay* overlay = nullptr;
    Handle<GameObject> obj;  // the overlay's object; holds one child per hotspot
    bool autoDisable = true;  // a click on a hotspot removes the overlay
    // A TA_Hotspots waits for a click on this overlay. Cleared once the wait
    // is over (the callback ran, a click jumped elsewhere, the story left the
    // action), so that an action is never finished twice by later clicks.
    bool waiting = false;
    Callback callback;  // finishes the waiting action
    // The action waiting (only compared, never called through): the one whose
    // wait is withdrawn when the story leaves it.
    const TaleonAction* waiter = nullptr;
};

// A character or scene object that transforms have changed: what they set
// on it, and the sequence running on it (StageTransform.h).
struct StageMotion {
    std::string character;      // the character's name; empty for a scene object
    Handle<GameObject> object;  // the object written on (a character's root)
    Vector3 baseScale{1, 1, 1};  // its local scale before its first transform
    StageTransform now;          // the values last written
    uint8_t channels = 0;        // TransformChannel bits set by any transform
    TransformSequence sequence;  // places resolved; while `running`
    TransformRun run;
    bool running = false;
    StoryPosition source;  // the TA_Transform that set it last
};

class TaleonStage {
public:
    Handle<Camera> cam;
    Handle<GameObject> gameObjectsRoot;
    // The stage's two background layers: 0 the current image, 1 the
    // incoming one (active only while it fades in over the current).
    std::array<Handle<SpriteRenderer>, 2> background;
    std::array<Handle<SpriteToScreenScaler>, 2> backgroundScaler;
    TweenHandle backgroundFadeTween;  // the incoming layer's fade-in, while it runs
    // Width of the strip at each side of the view outside the usable stage
    // (world units).
    float edgeOffs = 0;
    Handle<GameObject> charactersRoot;
    // The characters on stage by name, in table order (entry order, freed
    // places reused most recent first).
    OrderedMap<std::string, CharacterInfo> characters;
    // Characters that have left the table but whose objects still fade or
    // slide out until their delayed destroy; only the state dump reads it.
    std::vector<CharacterInfo> leavingCharacters;
    Handle<GameObject> hotspotsRoot;
    // Restore mode (a load's or a restore's replay): stage changes are made
    // at once, without fades or slides, and record the replayed position.
    bool loading = false;
    // The fade or move that the last SetImage or MoveObject started on each
    // target, while it may run: the next change of the same target stops it
    // where it is, so the last change wins (also over a move from before a
    // load). Not saved.
    OrderedMap<Handle<GameObject>, TweenHandle> imageTweens, moveTweens;
    // Shown hotspot overlays by ident, in the order they were shown.
    OrderedMap<int32_t, HotspotOverlayInfo> hotspots;
    // Transformed characters and objects, in the order of their first
    // transform, by MotionKey. A character's goes with it off stage.
    OrderedMap<std::string, StageMotion> motions;
    static std::string MotionKey(const std::string& character, const GameObject* object);

    // Moves every running sequence on by `dt` seconds and writes the
    // values on its target; a finished one stays as a record of what it
    // set. A character's motion whose character left is dropped.
    void StepTransforms(float dt);
    // Whether a running transform moves the character `name` (the row's
    // place `pos` is where it stands once the transform ends).
    bool MovedByTransform(const std::string& name) const {
        const StageMotion* m = motions.Find(MotionKey(name, nullptr));
        return m != nullptr && m->running && (ChannelsOf(m->sequence.steps) & kChannelPosition);
    }
    // The alpha transforms set on the character `name`, else 1: the
    // opacity a pose fades in to.
    float TransformedAlpha(const std::string& name) const {
        if (motions.empty()) return 1;
        const StageMotion* m = motions.Find(MotionKey(name, nullptr));
        return m != nullptr && (m->channels & kChannelAlpha) ? m->now.alpha : 1;
    }
    // Writes `m.now` on its object (the channels it has set).
    static void ApplyMotion(StageMotion& m);
    // The row's places and the usable stage's edges (world units).
    StagePlaces Places() const;

    // Puts the character in front of (Front) or behind (Back) every other,
    // or at `order` × 10 (Custom); children get the order + their depth.
    void SetCharacterSortOrder(const std::string& charaName, TaleonSceneSortOrder opt, int32_t order);
    // While a batch is open (the story's hand-over loop, a load's replay),
    // a run of entries that each spread the whole row defers placing the
    // row: `pos` and the objects' places and slides are brought to what one
    // layout per entry leaves by FlushCharacterLayout, which every operation
    // of the runner that reads or changes the row calls first, and the
    // outermost batch calls as it closes. Outside a batch every entry is
    // placed at once.
    void FlushCharacterLayout();
    // Opens and closes a batch; each open is closed once.
    void OpenLayoutBatch() {
        if (layoutDepth_++ == 0) ++layoutSerial_;
    }
    void CloseLayoutBatch() {
        if (--layoutDepth_ == 0) FlushCharacterLayout();
    }
    class CharacterLayoutBatch {
    public:
        explicit CharacterLayoutBatch(TaleonStage& stage) : stage_(stage) { stage_.OpenLayoutBatch(); }
        ~CharacterLayoutBatch() { stage_.CloseLayoutBatch(); }
        CharacterLayoutBatch(const CharacterLayoutBatch&) = delete;
        CharacterLayoutBatch& operator=(const CharacterLayoutBatch&) = delete;

    private:
        TaleonStage& stage_;
    };
    // Passes over the whole row made so far: one per entry or background
    // change that lays the row out, one or two as a deferred run is applied.
    int64_t rowLayouts = 0;

    // Ends the wait of `ac` on any shown overlay: its callback is dropped and
    // clicks no longer finish it. The overlays stay shown.
    void WithdrawHotspotWait(const TaleonAction& ac);
    // Whether the story waits for a click on a shown hotspot overlay.
    bool WaitsForHotspotClick() const;

protected:
    // The world the stage's objects live in (the runner's), set as it wakes.
    World* stageWorld_ = nullptr;
    World& stageWorld() const { return *stageWorld_; }
    // Drops a background fade still running without its completion: the
    // incoming image goes, the current one is opaque again (the current
    // layer's visibility is left as it is). Nothing without a fade.
    void StopBackgroundFade();
    // Takes the look of a transition off both background layers: they draw
    // as plain sprites again.
    void ClearBackgroundTransitions();
    // Shows pose `poseName` of `chara`; `fade` null switches at once.
    // With `transition`, the poses going and coming show it as they fade.
    void SetCharacterPose(CharacterInfo& chara, const std::string& poseName, const zelEasing* fade,
                          const TransitionLook* transition = nullptr);
    // Lays out the row with the newly entered `newChara` (already in the
    // table) and returns its place; the others slide aside.
    Vector3 AdjustCharacterPositions(CharacterInfo& newChara, Vector3 offs, TaleonSceneLocation location,
                                     Vector2 customPos);
    // Spreads the row when it no longer fits the usable width.
    void AdjustCharacterPositions();
    // Puts the entering `chara` at `target`, or just off screen on side
    // `from` with a slide to `target` of `time` seconds.
    void PlaceEnteringCharacter(CharacterInfo& chara, Vector3 target, bool atOnce, TaleonSceneSide from, float time,
                                int32_t ease);
    // Takes the entry of `chara` (already in the table) into the pending
    // row without placing anyone, when its layout is certain to spread a row
    // sorted as the pending one; false (nothing changed) otherwise.
    bool DeferCharacterEntry(CharacterInfo& chara, Vector3 offs, TaleonSceneLocation location, const TA_CharaEnter& ac);
    // After a layout made at once: starts the pending row when it spread
    // every character on stage inside a batch.
    void StartPendingRow(const std::vector<CharacterInfo*>& row, const CharacterInfo& newest, size_t at);
    PendingRowLayout pendingRow_;
    // The least and greatest sort order on stage (0 included), kept inside
    // the batch of serial `sortRangeBatch_` only (0: none): outside one the
    // orders may be set directly.
    int32_t sortLo_ = 0, sortHi_ = 0;
    uint64_t sortRangeBatch_ = 0;
    // The layout batches open on this runner, and the serial of the
    // outermost one open or last open (the runner's, not the process's: two
    // games in one process do not share them).
    int layoutDepth_ = 0;
    uint64_t layoutSerial_ = 0;
    // The place just off screen on side `sideOpt` for a sprite at `pos`.
    Vector3 CalculateSceneSidePosition(Vector3 pos, const SpriteRenderer* sprite, TaleonSceneSide sideOpt) const;
    // Half the usable stage width (world units).
    float UsableHalfWidth() const;
    // Destroys every character object and empties the table.
    void RemoveAllCharacters();
    // The root object of the character on stage under `name`, or nullptr.
    GameObject* CharacterObject(const std::string& name) const;
    // Destroys an overlay's object and forgets it.
    void RemoveHotspotsOverlay(int32_t overlayIdent);
    // Removes every shown overlay (a stage clear).
    void RemoveAllHotspotsOverlays();
};

}  // namespace taleon
