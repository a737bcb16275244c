#pragma once
// Reveals a dialogue page a character or a word at a time, at a fixed pace,
// into a text widget. It is handed the pages instead of the widget; it knows
// nothing of dialogues or advancing, so a page handed over mid-reveal simply
// starts again from the new page.
//
// Markup tags are never shown while it types: a step that reaches a tag
// takes the whole tag with the shown character after it (a tag left open
// holds to the end of the text as drawn, see RichText.h), and the last step
// takes the closing tags behind the last shown character.
//
// The pacing tags of the page (RichText.h: PaceTag) set its pace: the reveal
// stops at <w> until a press (Continue) and at <w=SECONDS> for that long,
// types the text inside <cps=N> at N characters a second (<cps=*F>: F times
// the pace it would have), and starts after the last <fast>, what stands
// before it shown at once. A page without them reveals as it always has.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/IDialogueTextHandler.h"
#include "platform/core/World.h"
#include "platform/text/RichText.h"
#include "platform/ui/Text.h"

namespace taleon {

class TaleonTypewriter final : public CloneableComponent<TaleonTypewriter>, public IDialogueTextHandler {
public:
    Handle<Text> targetUIText;  // the widget that receives the revealed text
    float delay = 0.1f;         // seconds between two steps
    bool perWord = false;       // a word and the space after it per step
    bool runEffect = false;     // a reveal is in progress
    std::string origText;       // the text being revealed
    int32_t idx = 0;            // characters of origText revealed so far (tags included)
    float timer = 0;            // seconds left before the next step

    // Empties the widget and starts revealing `text` (nothing to reveal when
    // it is empty). The first step comes in the next frame.
    void SetText(const std::string& text) override;
    // Empties the widget; a reveal in progress goes on appending the rest of
    // its text to the emptied widget.
    void Clear() override;
    bool Revealing() const override { return runEffect; }
    // The rest of the text at once; nothing when no reveal runs.
    void Finish() override;
    void Continue() override;
    bool AtPause() const override;
    std::optional<std::pair<size_t, float>> Revealed() const override { return std::pair{byteIdx_, timer}; }
    void SetRevealed(size_t bytes, float timer) override;

    // What attaching the component at authoring time does: without a target,
    // the text widget on the same object becomes it.
    void Reset();

    std::string_view KindName() const override { return "TaleonTypewriter"; }

protected:
    void Update() override;

private:
    // The byte offset that ends a step from `from`: past the shown
    // character there and the tags before it, or the end of the text after
    // the last shown character.
    size_t CharacterStepEnd(size_t from) const;
    // The index in paces_ of the pause tag (<w>, <w=S>) at or after byte
    // `from`; -1 when there is none.
    int NextPause(size_t from) const;
    // Stops at the pause that starts at byteIdx_, if one does (a timed one
    // starts its count).
    void EnterPauseHere();
    // Goes on past the pause the reveal stands at.
    void PassPause();
    // Shows origText up to byte `to` (and past it to a pause that only
    // tags stand before), stopping at a pause there.
    void RevealTo(size_t to);
    // The typing speed of a <cps> tag: characters a second, or a factor of
    // the pace (`relative`); `set` false outside every <cps>.
    struct Speed {
        float value = 0;
        bool relative = false;
        bool set = false;
        bool operator==(const Speed&) const = default;
    };
    // The speed the next shown character from byte `from` is typed at.
    Speed SpeedAt(size_t from) const;
    std::vector<PaceTag> paces_;  // the page's pacing tags (empty for most)
    int pause_ = -1;              // the pause the reveal stands at (in paces_); -1: none
    size_t byteIdx_ = 0;  // byte offset of character idx in origText
    // The byte offsets where each shown character of origText ends.
    std::vector<size_t> shownEnds_;
    // Steps owed when the player's text speed sets a pace faster than one
    // step a frame.
    float owed_ = 0;
};

}  // namespace taleon
