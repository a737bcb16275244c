#pragma once
// The one codec between a PlayState and the keys of a save slot (the layout
// in SavedGame.h). The save, the load, the slot check and the slot listing
// all go through it, so the layout is written and read in one place.
//
// Reading is lenient as loads always were: a record that does not parse is
// dropped, a position that does not parse reads as none, the characters'
// places and orders are kept only when they pair with the characters one to
// one, and of a name given twice the first variable or switch wins.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/story/PlayState.h"
#include "engine/story/SavedGame.h"
#include "engine/story/StoryIdentity.h"

namespace taleon {

class LoadSaveProviderBase;

namespace savedgame {

// What a slot records besides the play state: the story's fingerprint, the
// kind of the action it resumes at and the game that wrote it.
struct SlotStamp {
    int32_t version = 0;  // of the fingerprint; 0: the slot holds none that reads
    StoryFingerprint print;
    std::string resumeKind;
    std::string game;
};

// The parts of a play state that hold story positions, for messages.
enum class StatePart { Resume, Background, CharacterEntry, CharacterPose, Music, Text, Image, Animation, Move, Call };

// Calls `visit(position, kind, part, number)` for every story position
// `state` holds besides the seen lines, in the order of the layout: the
// resume position (kind empty: the slot's stamp knows it), the background,
// each character's entry then its pose, the music, the UI texts, the
// images, the animations, the moves and the calls (kind empty: a call is
// made by an action of any kind). `number` counts from 1 within a
// list (the characters, the texts...) and is 0 for the others. `State` is
// PlayState or const PlayState: a visit may change the position.
template <class State, class F>
void ForEachStatePosition(State& state, F&& visit) {
    visit(state.position, std::string_view(), StatePart::Resume, size_t{0});
    visit(state.background, std::string_view("TA_ChangeBackground"), StatePart::Background, size_t{0});
    size_t n = 0;
    for (auto& c : state.characters) {
        ++n;
        visit(c.enter, std::string_view("TA_CharaEnter"), StatePart::CharacterEntry, n);
        visit(c.pose, std::string_view("TA_CharaPose"), StatePart::CharacterPose, n);
    }
    visit(state.music, std::string_view("TA_StartMusic"), StatePart::Music, size_t{0});
    auto list = [&](auto& positions, std::string_view kind, StatePart part) {
        size_t i = 0;
        for (auto& at : positions) visit(at, kind, part, ++i);
    };
    list(state.texts, "TA_UIText", StatePart::Text);
    list(state.images, "TA_SetImage", StatePart::Image);
    list(state.animations, "TA_Animation", StatePart::Animation);
    list(state.moves, "TA_MoveObj", StatePart::Move);
    list(state.calls, std::string_view(), StatePart::Call);
}

// The text values of a slot in the order of the layout, every key but the
// seen lines and their identities (EncodeSeenLines, EncodeIdentities) and
// the two integers (.scn, .act: the state's position). `ids.positions` is
// written as ".ids".
std::vector<std::pair<std::string_view, std::string>> EncodeSlot(const PlayState& state, const SlotStamp& stamp,
                                                                 const PositionIdentities& ids);

// Appends position records ("scene, action") of `lines` at the end of `out`.
void EncodeSeenLines(std::string& out, std::span<const StoryPosition> lines);
// The positions of such records; a record that does not parse is dropped.
std::vector<StoryPosition> DecodeSeenLines(std::string_view text);
// Appends identities as hexadecimal records at the end of `out`.
void EncodeIdentities(std::string& out, std::span<const uint64_t> ids);

// The seen lines as a save writes them (".seendlg", ".seenids"). The log is
// written in runs: a record "scene, action, count" stands for the line at
// that action and the count - 1 lines (dialogue actions) of the scene that
// follow it, as a reader goes through them, whatever other actions stand
// between; a line that starts no run of two is a record of its position,
// as every line was written before. Each record of ".seenids" pairs with
// one of ".seendlg": the identity of the run's first line and the hash of
// the identities of all its lines (SeenRunHash), which tells a load into
// an edited story whether the run still reads the same. A slot written
// before holds one identity a line. 25,000 lines read through a story take
// a few dozen bytes a scene instead of 25 bytes a line.
class SeenLinesEncoder {
public:
    // Adds the next line of the log; `story` tells which actions are lines
    // (without it every line is a record of its own).
    void Add(StoryPosition line, const TaleonDataAsset* story);
    // The values of the log added so far.
    void Write(std::string& lines, std::string& ids) const;
    // Drops the oldest records until the lines' value holds no more than
    // `bytes` (with the identities that pair with them).
    void Trim(size_t bytes);
    void Clear() { *this = SeenLinesEncoder(); }

private:
    struct Run {
        StoryPosition first, last;
        uint32_t count = 0;
        uint64_t firstId = 0;
        IdentityHasher hash;
    };
    static void WriteRun(const Run& run, std::string& lines, std::string& ids);
    std::string closedLines_, closedIds_;  // the records of the runs before the open one
    Run open_;                             // count 0: none
};

// The hash of a run's identities, as SeenLinesEncoder writes it.
uint64_t SeenRunHash(std::span<const uint64_t> identities);
// The next line (dialogue action) of `sceneIdx` after `actionIdx` in
// `story`, or -1.
int32_t NextLineAfter(const TaleonDataAsset& story, int32_t sceneIdx, int32_t actionIdx);
// The log of ".seendlg" `text`, runs read out in `story` (without it a run
// gives its first line; a run longer than the lines its scene has left
// stops at the scene's end); `runs`, when given, gets each record's run.
std::vector<StoryPosition> DecodeSeenLines(std::string_view text, const TaleonDataAsset* story,
                                           std::vector<SeenRun>* runs);

struct DecodedSlot {
    PlayState state;  // without seenElsewhere and random, which a slot does not hold
    SlotStamp stamp;
    // Empty (positions) when the slot holds none, or not one a position;
    // `seen` empty when they do not pair with the seen lines one to one.
    PositionIdentities ids;
};
// Slot `slot` of `provider` as it reads; a slot that is not there reads as
// an empty state at scene 0 from its top. `story` is the one the slot is
// read into, which reads the runs of its seen lines out.
DecodedSlot DecodeSlot(LoadSaveProviderBase& provider, int32_t slot, const TaleonDataAsset* story);
// A state from the text values of a slot (`value` gives each by its suffix,
// "" for one not there: EncodeSlot's, and the ".seendlg" records) at
// `position`, read as DecodeSlot reads them.
// `story` reads the runs of seen lines out (DecodeSeenLines).
PlayState DecodeValues(const std::function<std::string(std::string_view suffix)>& value, StoryPosition position,
                       const TaleonDataAsset* story = nullptr);
// Only the ".story" and ".game" values.
SlotStamp DecodeStamp(LoadSaveProviderBase& provider, int32_t slot);

}  // namespace savedgame
}  // namespace taleon
