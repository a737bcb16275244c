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
// While its object is inactive the dialogue controller hands it each line
// as it is seen (CatchUp), so that each entry is in the language its line
// was read in, with the variables' values then and paged to the box as it
// was then. A line whose entry those alone decide (no variable reference,
// no markup that could be reported) is kept as read and paged only when
// the log shows it or when enough such lines wait; the lines that older
// entries would push out are never paged.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/DialoguePaging.h"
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
    // Takes the lines seen since the last call as they read now (see
    // above) and, while its object is active, makes their entries and lays
    // the text out (the late phase calls it then; the dialogue controller
    // while the object is inactive).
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
    // A line taken but not yet in entries_: its entry once `fit` is none,
    // else its speaker and text as read, to be paged with `fit`. `batch`:
    // the lines taken by one call share it (see MakeEntries).
    struct Waiting {
        StoryPosition line;
        std::string name;
        std::string text;
        std::shared_ptr<const DialogueFitCount> fit;
        uint64_t batch = 0;
    };
    std::vector<Waiting> waiting_;  // newer than entries_, oldest first
    uint64_t batches_ = 0;
    // Takes the lines seen since the last call into waiting_.
    void TakeLines();
    // Makes the waiting entries the log keeps and moves them to entries_.
    void MakeEntries();
    // Pages a waiting line into its entry (nothing when it is made).
    static void MakeEntry(Waiting& line);
    // The paging of the box the lines are shown in, shared by the lines
    // taken while the box stays as it is.
    std::shared_ptr<const DialogueFitCount> BoxFit(const class TaleonDialogueController& dialogue);
    struct BoxKey {
        bool box = false;
        TextSettings settings;
        std::optional<Vector2> size;
        bool operator==(const BoxKey&) const = default;
    };
    BoxKey boxKey_;
    std::shared_ptr<const DialogueFitCount> boxFit_;
    bool boxRoomy_ = false;  // boxFit_ shows a wide character whole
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
