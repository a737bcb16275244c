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
enum class StatePart { Resume, Background, CharacterEntry, CharacterPose, Music, Text, Image, Animation, Move };

// Calls `visit(position, kind, part, number)` for every story position
// `state` holds besides the seen lines, in the order of the layout: the
// resume position (kind empty: the slot's stamp knows it), the background,
// each character's entry then its pose, the music, the UI texts, the
// images, the animations and the moves. `number` counts from 1 within a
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
}

// The text values of a slot in the order of the layout, every key but the
// seen lines and their identities (EncodeSeenLines, EncodeIdentities) and
// the two integers (.scn, .act: the state's position). `ids.positions` is
// written as ".ids".
std::vector<std::pair<std::string_view, std::string>> EncodeSlot(const PlayState& state, const SlotStamp& stamp,
                                                                 const PositionIdentities& ids);

// Appends the ".seendlg" records of `lines` at the end of `out`.
void EncodeSeenLines(std::string& out, std::span<const StoryPosition> lines);
// The positions of such records; a record that does not parse is dropped.
std::vector<StoryPosition> DecodeSeenLines(std::string_view text);
// Appends identities as hexadecimal records at the end of `out`.
void EncodeIdentities(std::string& out, std::span<const uint64_t> ids);

struct DecodedSlot {
    PlayState state;  // without seenElsewhere and random, which a slot does not hold
    SlotStamp stamp;
    // Empty (positions) when the slot holds none, or not one a position;
    // `seen` empty when they do not pair with the seen lines one to one.
    PositionIdentities ids;
};
// Slot `slot` of `provider` as it reads; a slot that is not there reads as
// an empty state at scene 0 from its top.
DecodedSlot DecodeSlot(LoadSaveProviderBase& provider, int32_t slot);
// A state from the text values of a slot (`value` gives each by its suffix,
// "" for one not there: EncodeSlot's, and the ".seendlg" records) at
// `position`, read as DecodeSlot reads them.
PlayState DecodeValues(const std::function<std::string(std::string_view suffix)>& value, StoryPosition position);
// Only the ".story" and ".game" values.
SlotStamp DecodeStamp(LoadSaveProviderBase& provider, int32_t slot);

}  // namespace savedgame
}  // namespace taleon
