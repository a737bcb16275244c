#pragma once
// The dialogue log: put on a text widget (a log panel's), it shows the
// lines the player has seen, each a whole entry (its pages, the speaker in
// bold above each page), oldest at the top and newest at the bottom. An
// entry is made in the late phase of the frame its line was seen in, in the
// language active then, and keeps that language. The oldest entries go once
// the entries hold more than MaxCharacters characters (the newest is always
// kept).
//
// The text shows the entries that fit its box, ending at the newest one
// when the log is opened; the player scrolls it by entries with the wheel,
// a drag on it, the up and down arrows, Page Up and Page Down (a box at a
// time), Home and End, and with a slider named "Scrollbar" beside it in the
// same panel when there is one (its value: entries from the newest, 0 at
// its start).
//
// A load empties it, and the next late phase fills it with the loaded
// game's log (not the lines seen before the load; a slot does not say in
// which language they were read: they are made in the active one); a
// rollback cuts it back to the log cut back, keeping the entries before.
// While its object is inactive the dialogue controller makes its entries
// (CatchUp), so that each is in the language its line was read in.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/story/StoryTypes.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

class LogTextUpdater final : public CloneableComponent<LogTextUpdater> {
public:
    int32_t MaxCharacters = 5000;  // characters kept; 0 or less becomes 5000
    Handle<Text> t;                // the text widget on the same object
    int32_t idx = -1;              // last entry of dialogueSeen already in the log

    // Entries from the newest the bottom of the box is at (0: the newest),
    // and the most it can be.
    int32_t scroll() const { return scroll_; }
    int32_t MaxScroll() const;
    // Scrolls by `entries` (> 0: back to older ones), kept within the log.
    void ScrollBy(int32_t entries);
    // The entries shown now, oldest first (whole entries).
    int32_t shownEntries() const { return shown_; }
    // Makes the entries of the lines seen since the last call (the late
    // phase calls it while its object is active).
    void CatchUp();

    std::string_view KindName() const override { return "LogTextUpdater"; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void OnSave(int32_t slot);
    void OnLoad(int32_t slot);
    void OnScrollbar(float value);
    // Fills the widget with the entries that fit, ending `scroll_` from the
    // newest, and sets the scrollbar.
    void Layout();
    // The generation of dialogueSeen that `idx` counts in: when the list is
    // replaced or cut back, the entries are matched with it again.
    uint64_t generation_ = 0;
    struct Entry {
        StoryPosition line;
        std::string text;
    };
    std::vector<Entry> entries_;
    size_t characters_ = 0;  // in entries_
    int32_t scroll_ = 0;
    int32_t maxScroll_ = 0;  // worked out by Layout
    int32_t shown_ = 0;
    bool dirty_ = true;
    // A drag on the text: where it was last seen (screen y) and the pixels
    // moved since the last entry scrolled.
    bool dragging_ = false;
    float dragY_ = 0;
    Handle<Slider> scrollbar_;
};

}  // namespace taleon
