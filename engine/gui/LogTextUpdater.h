#pragma once
// The dialogue log: put on a text widget (a log panel's), it shows every
// line the player has seen, oldest first, paged as the dialogue panel pages
// it, with the speaker in bold above each page. New lines are appended in
// the late phase of the frame they were seen in, in the language active
// then; the oldest characters go once the text is longer than
// MaxCharacters. A load empties it, and the next late phase fills it with
// the loaded game's lines (its log, not the lines seen before the load). While its object is inactive it does nothing and
// catches up when shown.
#include <cstdint>

#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace taleon {

class LogTextUpdater final : public CloneableComponent<LogTextUpdater> {
public:
    int32_t MaxCharacters = 5000;  // characters kept; 0 or less becomes 5000
    Handle<Text> t;                // the text widget on the same object
    int32_t idx = -1;              // last entry of dialogueSeen already in the log

    std::string_view KindName() const override { return "LogTextUpdater"; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void OnSave(int32_t slot);
    void OnLoad(int32_t slot);
    // The generation of dialogueSeen that `idx` counts in: when the list is
    // replaced (a load), the text starts again from the new list's first line.
    uint64_t generation_ = 0;
};

}  // namespace taleon
