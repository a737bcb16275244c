#pragma once
// The story model: actions, scenes and the story asset. The loaded model is
// authored data and does not change while the story plays: which action runs,
// its countdown and the action loop are the scene runner's (RunnerCursor.h).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/languages/Languages.h"
#include "engine/story/StoryTypes.h"
#include "platform/core/World.h"

namespace taleon {

class TaleonScene;

// Takes the fields of an action one text at a time (AddFieldTexts).
class FieldTextSink {
public:
    virtual void Add(std::string_view text) = 0;

protected:
    ~FieldTextSink() = default;
};

// Takes the same fields as bytes and hashes them (AddFieldBytes): each
// text after its length, each number as its bytes in little-endian order on
// every machine (no number is written out as text), the fields without
// their names (a class's list fixes their order). The story's fingerprint
// for saved games is the XXH3 (64 bits) of those bytes (Hash). They pass
// through a small buffer into the hash's running state, a buffer at a time:
// a scene of any size needs no room for all its bytes, and the hash is the
// same as of all the bytes in one piece.
class FieldBytes {
public:
    FieldBytes() = default;
    FieldBytes(const FieldBytes&) = delete;
    FieldBytes& operator=(const FieldBytes&) = delete;
    ~FieldBytes();
    [[gnu::always_inline]] void Add(std::string_view text) {
        AddNumber(static_cast<uint32_t>(text.size()));
        Put(text.data(), text.size());
    }
    template <class N>
    [[gnu::always_inline]] void AddNumber(N value) {
        static_assert(std::is_arithmetic_v<N>);
        char raw[sizeof(N)];
        std::memcpy(raw, &value, sizeof(N));
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < sizeof(N) / 2; ++i) std::swap(raw[i], raw[sizeof(N) - 1 - i]);
        Put(raw, sizeof(N));
    }
    // The XXH3 (64 bits) of every byte taken so far; more may be taken after.
    uint64_t Hash();

private:
    static constexpr size_t kBuffer = 4096;
    // Most pieces are short: they are copied by moves of fixed sizes (two
    // that overlap for a size between), where a copy of a variable size
    // would be a call.
    [[gnu::always_inline]] void Put(const char* p, size_t n) {
        if (n > kBuffer - used_) [[unlikely]] {
            Spill(p, n);
            return;
        }
        char* d = buffer_ + used_;
        used_ += n;
        if (n > 128) {
            std::memcpy(d, p, n);
        } else if (n >= 16) {
            for (size_t i = 0; i + 16 < n; i += 16) Copy<16>(d + i, p + i);
            Copy<16>(d + n - 16, p + n - 16);
        } else if (n >= 8) {
            Copy<8>(d, p);
            Copy<8>(d + n - 8, p + n - 8);
        } else if (n >= 4) {
            Copy<4>(d, p);
            Copy<4>(d + n - 4, p + n - 4);
        } else if (n != 0) {
            d[0] = p[0];
            d[n / 2] = p[n / 2];
            d[n - 1] = p[n - 1];
        }
    }
    template <size_t N>
    [[gnu::always_inline]] static void Copy(char* d, const char* p) {
        char piece[N];
        std::memcpy(piece, p, N);
        std::memcpy(d, piece, N);
    }
    // Hands the buffer, then `p`, to the running state (made at the first).
    void Spill(const char* p, size_t n);
    char buffer_[kBuffer];
    size_t used_ = 0;
    void* state_ = nullptr;  // the XXH3 state, once the bytes outgrew the buffer
};

// Abstract base of all actions.
class TaleonAction {
public:
    std::string name;  // authoring name only
    int32_t id = 0;    // authoring identifier; never read at run time
    TaleonScene* owner = nullptr;
    TaleonAction* next = nullptr;
    TaleonAction* prev = nullptr;
    bool active = true;     // an inactive action is passed over when reached
    bool _expanded = true;  // authoring view state
    // Not a field: the identity the load gives the action (StoryIdentity.h),
    // which a save records beside each position; 0 until the load sets it.
    uint64_t identity = 0;

    // The fields every action has, listed as each class lists its own in
    // Fields() (ActionFields.h): the readers, CopyBaseDataTo, the schema and
    // the story's fingerprint walk this list beside the class's.
    static constexpr auto BaseFields() {
        using C = TaleonAction;
        return std::tuple{
            Field("name", &C::name).Authoring(),
            Field("id", &C::id, FieldCopy::Kept),  // a copy is a new action
            Field("active", &C::active),
            Field("_expanded", &C::_expanded).Authoring(),
        };
    }

    TaleonAction() = default;
    TaleonAction(const TaleonAction&) = delete;
    TaleonAction& operator=(const TaleonAction&) = delete;
    virtual ~TaleonAction() = default;

    // The class name as written in game projects ("TA_Dialogue").
    virtual std::string_view TypeName() const = 0;

    // The display label an authoring tool shows for the action.
    virtual std::string ToString() const { return std::string(TypeName()); }
    // A new action of the same class with copies of the class's own fields
    // (base fields are copied with CopyBaseDataTo).
    virtual std::unique_ptr<TaleonAction> Copy() const { return nullptr; }
    // Called once per action at host start; does nothing.
    virtual void Init() {}
    // The action's own work; see TaleonSceneController::RunAction.
    virtual void Run() {}
    // Stops the countdown and makes the action no longer the running one
    // (TaleonSceneController::LeaveAction). The story calls it on the action
    // it leaves without finishing it (a jump away, a
    // new game, a load); an action that handed a completion to the GUI or the
    // stage (a choice, a line, a hotspot wait) also withdraws it then, so
    // that nothing finishes the left action later and forks the story.
    virtual void Stop();
    // Frame tick of the running action: counts its countdown down.
    virtual void Update();
    // Collects the action's translatable texts for a string table: gives
    // each text without an id the asset's next id (stored in the action)
    // and lists it with its context. None for actions without texts.
    virtual std::optional<std::vector<LanguageString>> GetStrings(LanguagesAsset&) { return std::nullopt; }
    // Writes the string-table keys of the action to the log (dialogue only).
    virtual void DebugStrings() {}
    // Called for every action when the language changes. Translated texts
    // are looked up when they are shown, so no action does anything here.
    virtual void UpdateStrings(Languages&) {}
    // Called when the countdown ends.
    virtual void OnTimeout() {}
    // Gives `sink` every field of the action that playing reads (authoring
    // fields and caches left out), one text a value: first the base fields,
    // by value alone (as the fingerprints of the saves made so far were
    // taken), then the class's, each after its name, in list order. The
    // story's fingerprint for saved games hashes them.
    virtual void AddFieldTexts(FieldTextSink&) const {}
    // The same fields as FieldBytes takes them (the fingerprint's current
    // form): the base fields, then the class's.
    virtual void AddFieldBytes(FieldBytes&) const {}

    // Gives `ac` this action's base fields as BaseFields() copies them
    // (name, active and _expanded, not id) and sets its owner to
    // `withOwner` (links are left as they are).
    void CopyBaseDataTo(TaleonAction& ac, TaleonScene* withOwner) const;

    // The runner's operations on this action (TaleonSceneController): Done
    // finishes it and hands over to `next` or to the next scene, StartTimer
    // starts its countdown with `timeout` seconds (or cancels it when
    // `timeout` is 0 or less). Run() implementations call Done() only as
    // their last step (or later, from a callback or a frame tick); see
    // TaleonSceneController::RunAction. Nothing without a runner.
    void Done();
    void StartTimer(float timeout);
};

// Where an action is, for a message: "scene 'Intro', label 'Loop', action 3
// (TA_Goto)", the label being the nearest one at or before the action (the
// place a reader finds in the story), none when there is none.
std::string ActionPlace(const TaleonAction& ac);

// One scene: a named chain of actions.
class TaleonScene {
public:
    std::string name;
    TaleonAction* firstAction = nullptr;
    std::vector<std::unique_ptr<TaleonAction>> actions;  // chain order
    // Not fields: the scene's part of the story's fingerprint for saved
    // games (savedgame::FingerprintOf), the hashes of its actions' kinds and
    // of their fields, which the load takes as it reads the scene
    // (AssignIdentities), so that no save or load walks the story for them.
    // `printTaken` is false where the load took none (a story made in code,
    // a load without identities): the fingerprint walks the scene then.
    uint64_t printStructure = 0, printContent = 0;
    bool printTaken = false;
    // The fields of a scene in game.json, for the schema (ActionFields.h).
    static constexpr auto Fields() {
        return std::tuple{Field("name", &TaleonScene::name), Field("actions", &TaleonScene::actions)};
    }

    // Calls Init on each action along the chain (linked by LinkActions).
    void Init();
    // First position of `ac` in actions (identity), or -1.
    int32_t GetActionIdx(const TaleonAction* ac) const;
    // Copies the chain into `sc` (authoring support).
    void CopyTo(TaleonScene& sc) const;
    // UpdateStrings on every action, in order.
    void UpdateStrings(Languages& languages);
    // Links firstAction, next, prev and owner from the order of `actions`.
    void LinkActions();
};

// One clickable area of an overlay.
struct TaleonHotspot {
    Rect position;  // pixels of the reference area, from its lower-left corner
    SpriteRef hoverSprite;
    std::vector<TaleonActionOptDef> actions;
    static constexpr auto Fields() {
        using T = TaleonHotspot;
        return std::tuple{Field("position", &T::position), Field("hoverSprite", &T::hoverSprite),
                          Field("actions", &T::actions)};
    }
};

// A set of hotspots shown together, found by its ident.
struct TaleonHotspotsOverlay {
    std::string name;  // display name
    int32_t ident = 0;
    std::vector<TaleonHotspot> hotspots;
    static constexpr auto Fields() {
        using T = TaleonHotspotsOverlay;
        return std::tuple{Field("name", &T::name), Field("ident", &T::ident), Field("hotspots", &T::hotspots)};
    }
};

// The story asset, attached to the host object.
class TaleonDataAsset final : public Component {
public:
    std::vector<std::unique_ptr<TaleonScene>> scenes;
    std::vector<TaleonHotspotsOverlay> hotspotOverlays;
    int32_t designWidth = 1024;
    int32_t designHeight = 768;
    float pixelsPerUnit = 100;
    TaleonWidthAdapt sceneBorder = TaleonWidthAdapt::Background;
    bool clearOnSceneChange = true;
    bool gameObjectsToo = true;
    AudioClipRef menuMusic;
    bool manageGameSettings = true;
    bool resolutionSettingsActive = true;
    float autoDialogueSpeed = 1;
    int32_t nexthotspotOverlaysId = 1;
    std::vector<std::string> _hotspotOverlayNames;
    // The named text styles, and which speakers' lines use them.
    std::vector<TaleonTextStyle> styles;
    std::vector<TaleonSpeakerStyle> speakerStyles;
    // Not a field of "story": the game's identifier (game.json's "id", else
    // its folder's name), set by the loader. A save records it, so that a
    // slot of another game is told from one of another version of this story.
    std::string gameId;
    // The fields of "story" in game.json, for the schema (ActionFields.h).
    static constexpr auto Fields() {
        using T = TaleonDataAsset;
        return std::tuple{Field("scenes", &T::scenes),
                          Field("hotspotOverlays", &T::hotspotOverlays),
                          Field("designWidth", &T::designWidth),
                          Field("designHeight", &T::designHeight),
                          Field("pixelsPerUnit", &T::pixelsPerUnit),
                          Field("sceneBorder", &T::sceneBorder),
                          Field("clearOnSceneChange", &T::clearOnSceneChange),
                          Field("gameObjectsToo", &T::gameObjectsToo),
                          Field("menuMusic", &T::menuMusic),
                          Field("manageGameSettings", &T::manageGameSettings),
                          Field("resolutionSettingsActive", &T::resolutionSettingsActive),
                          Field("autoDialogueSpeed", &T::autoDialogueSpeed),
                          Field("nexthotspotOverlaysId", &T::nexthotspotOverlaysId),
                          Field("_hotspotOverlayNames", &T::_hotspotOverlayNames),
                          Field("styles", &T::styles),
                          Field("speakerStyles", &T::speakerStyles)};
    }
    // The style of that name, or nullptr; it lives as long as the story.
    const TaleonTextStyle* FindStyle(std::string_view name) const;
    // The styles of the lines said by `speaker` (a line's characterName as
    // authored), or nullptr when it has none.
    const TaleonSpeakerStyle* FindSpeakerStyle(std::string_view speaker) const;

    int32_t SceneCount() const { return static_cast<int32_t>(scenes.size()); }
    // The action at that place, or nullptr when the scene or the action is
    // not there; it lives as long as the story.
    TaleonAction* ActionAt(int32_t sceneIdx, int32_t actionIdx) const {
        if (sceneIdx < 0 || actionIdx < 0 || sceneIdx >= SceneCount()) return nullptr;
        const auto& actions = scenes[static_cast<size_t>(sceneIdx)]->actions;
        return static_cast<size_t>(actionIdx) < actions.size() ? actions[static_cast<size_t>(actionIdx)].get() : nullptr;
    }

    // Where the action of `identity` stands (StoryIdentity.h), or none; a
    // scene's identity gives its top (action -1). The table is made on the
    // first ask, from the identities the load gave.
    std::optional<StoryPosition> FindIdentity(uint64_t identity) const;

    // Overlay lookups. The first overlay with `ident`, or nullptr; the
    // pointer lives as long as the asset's overlay list is not changed.
    const TaleonHotspotsOverlay* GetHotspotOverlay(int32_t ident) const;
    // Its index in hotspotOverlays, or -1.
    int32_t GetHotspotOverlayIDX(int32_t ident) const;
    // Its name, or "" without one.
    std::string GetHotspotOverlayName(int32_t ident) const;
    // The ident of the overlay at `idx`, or 0 outside the list.
    int32_t GetHotspotOverlayIdent(int32_t idx) const;
    // A new ident for an authored overlay: nexthotspotOverlaysId, which then
    // moves on by one.
    int32_t CreateHotspotOverlayIdent() { return nexthotspotOverlaysId++; }
    // One display label per overlay (its name), rebuilt from the overlays
    // whenever the cached list has another length than the overlay list.
    const std::vector<std::string>& HotspotOverlayNames();
    void SetHotspotOverlayNames(std::vector<std::string> names) { _hotspotOverlayNames = std::move(names); }

    std::string_view KindName() const override { return "TaleonDataAsset"; }

private:
    mutable std::unordered_map<uint64_t, StoryPosition> identityIndex_;
    mutable bool identityIndexMade_ = false;
};

// Engine content names as the labels show them ("" when absent).
std::string AssetLabel(const SpriteRef& sprite);
std::string AssetLabel(const AudioClipRef& clip);
std::string ObjectLabel(const Handle<GameObject>& object);

}  // namespace taleon
