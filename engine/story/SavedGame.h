#pragma once
// The saved game: the play state of the scene runner written into one slot of
// the key/value store as story positions (the actions that last changed each
// part of the stage), plus the variables, the switches, the remembered panels,
// the scene objects' visibility and the dialogue lines seen. It is a
// PlayState (PlayState.h) in the layout below: SlotCodec.h turns one into the
// other, the runner's OnSave (a capture, then the codec) and OnLoad (the
// check, the codec, then a restore) in SavedGame.cpp use it, and the
// helpers below let tools read a slot without playing it. The story's
// fingerprint is worked out in StoryFingerprint.cpp.
//
// Keys of slot N, each "N" followed by a suffix, in the order they are
// written: .seendlg .scn .act .vars .swch .backg .chars .music .pnls .objs
// .text .imgs .anims .move, then .story (the story's fingerprint, see below),
// .chpos (the characters' places), .chsort (their sort orders), .game
// (the game's identifier), .ids (the identity of each position),
// .seenids (the identity of each seen line), when anything is transformed,
// .motions, and .calls (the call stack, only when there is one).
// Lists are packed with the unit separator (fields) and the record separator
// (records) of LoadSaveController; the separators are never escaped. The
// seen lines (.seendlg) are runs of lines with their identities (.seenids),
// as SeenLinesEncoder (SlotCodec.h) writes them.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/loadsave/LoadSaveController.h"
#include "engine/story/PlayState.h"
#include "engine/story/TaleonAction.h"

namespace taleon {

class LoadSaveProviderBase;
class TaleonDataAsset;
class TaleonScene;

namespace savedgame {

// Suffixes of the slot keys, in the order OnSave writes them.
inline constexpr std::string_view kSeenDialogue = ".seendlg";
inline constexpr std::string_view kScene = ".scn";
inline constexpr std::string_view kAction = ".act";
inline constexpr std::string_view kVariables = ".vars";
inline constexpr std::string_view kSwitches = ".swch";
inline constexpr std::string_view kBackground = ".backg";
inline constexpr std::string_view kCharacters = ".chars";
inline constexpr std::string_view kMusic = ".music";
inline constexpr std::string_view kPanels = ".pnls";
inline constexpr std::string_view kObjects = ".objs";
inline constexpr std::string_view kTexts = ".text";
inline constexpr std::string_view kImages = ".imgs";
inline constexpr std::string_view kAnimations = ".anims";
inline constexpr std::string_view kMoves = ".move";
inline constexpr std::string_view kStory = ".story";
// The layout place (x, world units) of each character, in the order of
// ".chars": where a character stands depends on who entered and left before
// it, which replaying its own entry cannot give back. A slot without it
// loads each character where its entry alone puts it.
inline constexpr std::string_view kCharacterPlaces = ".chpos";
// The sort order of each character, in the order of ".chars": "in front"
// and "behind" are worked out among those on stage when it entered, and a
// character that took the table place of one who left is replayed before
// those who entered ahead of it. A slot without it keeps the replayed orders.
inline constexpr std::string_view kCharacterOrders = ".chsort";
// NVL mode and the lines on its page: "1" or "0", then the positions as
// ".seendlg" has them. Written only by a game in NVL mode or with lines on
// its page; a slot without it loads with the dialogue panel.
inline constexpr std::string_view kNvl = ".nvl";
// The identifier of the game that wrote the slot (TaleonDataAsset::gameId).
inline constexpr std::string_view kGame = ".game";
// The transformed characters and objects (PlayMotion), one record each:
// the numbers of what transforms set, and the running sequence where it
// stands. Written only when there are any (a save without removes it); a
// slot without it loads with nothing transformed.
inline constexpr std::string_view kMotions = ".motions";

// The identity (StoryIdentity.h) of each position the slot stores, in the
// order of ForEachStatePosition (SlotCodec.h), as hexadecimal records ("0"
// for a position that is none); and of each seen line, in the order of
// ".seendlg". A load finds each position again by its identity in an edited
// story. A slot without them, or whose count does not pair with the
// positions, loads by the positions alone.
inline constexpr std::string_view kIdentities = ".ids";
inline constexpr std::string_view kSeenIdentities = ".seenids";
// The call stack: the position of each action that made a call not yet
// returned from, the innermost last. Written only by a game inside a call;
// a slot without it has an empty stack.
inline constexpr std::string_view kCalls = ".calls";

// A stored value longer than this is not a save this runtime wrote (25,000
// seen lines took about 600 kB one record a line, a few kB in runs): the
// slot is refused rather than parsed. A
// save that would write one is refused instead, except for the seen lines,
// which keep their newest lines within it.
inline constexpr size_t kMaxValueBytes = 16u << 20;

// "N" + suffix.
std::string Key(int32_t slot, std::string_view suffix);

// The records of a list value: split at the record separator dropping empty
// pieces, each piece split at the unit separator keeping empty fields; only
// records of exactly `fields` fields are kept. The views point into `text`.
std::vector<std::vector<std::string_view>> Records(std::string_view text, size_t fields);

// The same walk without building the list: calls `visit(fields)` with the
// fields of each kept record (a span of `Fields` views into `text`).
template <size_t Fields, class F>
void ForEachRecord(std::string_view text, F&& visit) {
    std::array<std::string_view, Fields> record;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(LoadSaveController::SEP_RECORD, start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        size_t count = 0, from = 0;
        for (;;) {
            const size_t at = piece.find(LoadSaveController::SEP_UNIT, from);
            if (count == Fields) {
                count = Fields + 1;  // one field too many
                break;
            }
            record[count++] = piece.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
            if (at == std::string_view::npos) break;
            from = at + 1;
        }
        if (count == Fields) visit(std::span<const std::string_view, Fields>(record));
    }
}

// The story's fingerprint. `structure` changes when a scene or an action is
// added, removed or moved, or an action changes kind; `content` when any
// field of an action that playing reads changes (texts, names, jumps,
// images, times...) or a scene is renamed.
struct StoryFingerprint {
    uint64_t structure = 0;
    uint64_t content = 0;
};
// The form of the fingerprint a save writes. Version 3 hashes every field of
// every action with xxHash (XXH3, 64 bits) as FieldBytes takes them, one
// scene at a time; the load takes each scene's part as it reads it. Version
// 2 hashed the same fields as texts with FNV-1a a byte at a time (a walk of
// the whole story at the first save or load, 33 ms at 200,000 lines); a
// slot that carries it is checked against that form, worked out only then.
// Version 1 (action labels and dialogue lines only) is still read: its
// positions are checked against version 2's structure, its content hash is
// not compared.
inline constexpr int32_t kFingerprintVersion = 3;
// The fingerprint of `story` in the form of `version` (1, 2 or 3; 1 gives
// version 2's). Version 3 is made of the scenes' parts the load took
// (TaleonScene::printTaken), walking only the scenes without one: a few
// microseconds for a loaded story of any size.
StoryFingerprint FingerprintOf(const TaleonDataAsset& story, int32_t version = kFingerprintVersion);
// Takes a scene's part of the version 3 fingerprint, one action at a time
// in the scene's order (the load's walk that gives the scene its
// identities adds each action as it passes), then into the scene.
class ScenePrinter {
public:
    explicit ScenePrinter(const TaleonScene& scene);
    // The next action of the scene; `type` is its TypeName().
    void Add(const TaleonAction& action, std::string_view type);
    StoryFingerprint Print();
    void TakeInto(TaleonScene& scene);

private:
    FieldBytes kinds_, fields_;
};

// What the fingerprint of a slot says about the story it is loaded into.
struct SlotCheck {
    enum class Verdict {
        Same,            // saved with this story
        NoFingerprint,   // written before slots carried one: loads as it is
        TextsChanged,    // same actions in the same places, other texts: loads with a warning
        PositionsHold,   // actions moved, but every recorded position holds its kind: loads with a warning
        PositionChanged, // a recorded position no longer holds its kind: refused
        Relocated,       // positions found again by their identities (some may be lost): loads with a warning
        AnotherGame,     // saved by a game of another identifier and another story: refused
        CannotResume,    // the resume position is not in the story: refused
        Malformed,       // a value too large to be a save, or a position that is not an integer: refused
    };
    Verdict verdict = Verdict::Same;
    // For PositionChanged and CannotResume: the position; for
    // PositionChanged also the kind it was saved with; for Malformed the key.
    int32_t sceneIdx = -1, actionIdx = -1;
    std::string expectedKind;
    std::string key;
    bool notAnInteger = false;  // Malformed: the key holds no integer (else it is too large)
    std::string game;           // AnotherGame: the identifier of the game that saved it
    // Relocated: which positions moved and which were lost.
    std::string relocation;
    bool refused() const {
        return verdict == Verdict::PositionChanged || verdict == Verdict::CannotResume ||
               verdict == Verdict::Malformed || verdict == Verdict::AnotherGame;
    }
    // The log line for a refusal or a warning (empty for Same and NoFingerprint).
    std::string Message(int32_t slot) const;
    // One word for listings: "same", "none", "texts changed", ...
    std::string_view Label() const;
};

// A run of seen lines as a slot records it (SlotCodec.h): where its first
// line stood, how many lines it had, the identity of the first and the
// hash of all of theirs; `begin` and `read` are where its lines stand in
// the state's seen lines as the slot was read, and how many it gave.
struct SeenRun {
    StoryPosition first;
    uint32_t count = 0;
    uint64_t firstId = 0, hash = 0;
    size_t begin = 0, read = 0;
};

// The identities of the positions of a state, as a slot records them.
struct PositionIdentities {
    std::vector<uint64_t> positions;  // in ForEachStatePosition's order (SlotCodec.h); 0 for none
    std::vector<uint64_t> seen;       // one per seen line (slots written before the runs)
    std::vector<SeenRun> seenRuns;    // or one per run of seen lines, covering them all
    bool empty() const { return positions.empty(); }
};

// What finding a state's positions again in an edited story did: each
// position whose identity stands elsewhere now moved there; one whose
// identity is gone is lost, and is loaded from its old place when that
// place still holds an action of its kind (kept), else left out (the
// resume position is kept whenever its place is in the story).
struct Relocation {
    struct Entry {
        std::string what;  // "the resume position", "character 2's entry", ...
        StoryPosition from, to;
        bool kept = false;  // lost entries: loaded from the old place
    };
    std::vector<Entry> moved, lost;
    size_t seenMoved = 0, seenLost = 0;
    bool any() const { return !moved.empty() || !lost.empty() || seenMoved != 0 || seenLost != 0; }
    // One sentence for the log: "found again by identity: ...; lost: ...".
    std::string Describe() const;
};

// The identities of the positions of `state` in `story`: 0 where a
// position is none or not in the story.
PositionIdentities IdentitiesOf(const PlayState& state, const TaleonDataAsset& story);

// Finds every position of `state` whose identity `ids` records (as
// IdentitiesOf gave them from the story it was taken in) again in `story`,
// as Relocation says; positions without an identity stay as they are, and
// so does every position when `ids` is empty.
Relocation Relocate(PlayState& state, const PositionIdentities& ids, const TaleonDataAsset& story);

// Checks slot `slot` of `provider` against `story` without changing anything.
// `now` gives the story's fingerprint in the form of a version when the
// caller keeps it (the runner works an older form out once); without it
// FingerprintOf is asked.
using FingerprintFor = std::function<StoryFingerprint(int32_t version)>;
SlotCheck CheckSlot(LoadSaveProviderBase& provider, int32_t slot, const TaleonDataAsset& story,
                    const FingerprintFor& now = {});

// Slot `slot` decoded for people: every key as JSON, with the positions
// resolved to scene names and action labels in `story` (may be null).
nlohmann::ordered_json SlotToJson(LoadSaveProviderBase& provider, int32_t slot, const TaleonDataAsset* story);

}  // namespace savedgame
}  // namespace taleon
