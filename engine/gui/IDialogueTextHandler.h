#pragma once
// The sink a dialogue page is handed to when something other than the
// conversation text widget draws it (the typewriter).
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace taleon {

class IDialogueTextHandler {
public:
    virtual ~IDialogueTextHandler() = default;
    // Shows one page (rich text; every tag it opens is closed in it).
    virtual void SetText(const std::string& text) = 0;
    // Empties the text.
    virtual void Clear() = 0;
    // Whether the page handed over is still being revealed.
    virtual bool Revealing() const { return false; }
    // Shows the rest of the page at once, its pauses passed over (skipping,
    // a question shown whole).
    virtual void Finish() {}
    // A press while the page reveals: the rest of it up to its next pause
    // (<w>, <w=SECONDS>), or on from the pause it stands at. Without pauses
    // it is Finish.
    virtual void Continue() { Finish(); }
    // Whether the reveal stands at a <w> and waits for a press (auto mode
    // goes on from it after its delay).
    virtual bool AtPause() const { return false; }
    // How far the page on show is drawn, for a copy of the running game
    // (PlayMoment): the bytes of it shown and the seconds to the next step
    // (or, standing at a timed pause, left of it); none (the default) when
    // the page is shown whole at once.
    virtual std::optional<std::pair<size_t, float>> Revealed() const { return std::nullopt; }
    // Puts that back on the page just handed over by SetText; a count past
    // the page shows it whole, a count that ends just before a pause tag
    // stands at that pause.
    virtual void SetRevealed(size_t /*bytes*/, float /*timer*/) {}
};

}  // namespace taleon
