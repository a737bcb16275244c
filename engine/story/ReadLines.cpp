// The scene runner's record of the lines this player has read in any run:
// the preference store's "SeenLines", which skipping reads.
#include <cstdio>

#include "engine/story/SavedGame.h"
#include "engine/story/SlotCodec.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/store/PreferenceStore.h"

namespace taleon {

namespace {

uint64_t Key(StoryPosition at) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(at.sceneIdx)) << 32) | static_cast<uint32_t>(at.actionIdx);
}

// The head of the value: "2;" and the story's structure in the
// fingerprint's current form in hex, then ";". A value written before has
// "1;" and the structure of the older form (version 2's), worked out only
// when such a value is there; it is written again with the current head.
std::string Head(int form, uint64_t structure) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d;%016llx;", form, static_cast<unsigned long long>(structure));
    return buffer;
}

}  // namespace

void TaleonSceneController::LoadReadLines() {
    if (readLinesLoaded_ || asset() == nullptr) return;
    readLinesLoaded_ = true;
    readText_ = Head(2, StoryPrint(savedgame::kFingerprintVersion).structure);
    const PreferenceStore& store = PreferenceStore::Current();
    if (!store.HasKey(kReadLinesKey)) return;
    const std::string stored = store.GetString(kReadLinesKey);
    // Lines of another story's structure (or of a value that does not read)
    // name other actions now: none of them counts.
    std::string_view lines;
    if (stored.starts_with(readText_)) lines = std::string_view(stored).substr(readText_.size());
    else if (stored.starts_with("1;"))
        if (const std::string older = Head(1, StoryPrint(2).structure); stored.starts_with(older)) {
            lines = std::string_view(stored).substr(older.size());
            readLinesDirty_ = true;  // written again under the current head
        }
    for (const StoryPosition& at : savedgame::DecodeSeenLines(lines))
        if (readLines_.insert(Key(at)).second) savedgame::EncodeSeenLines(readText_, std::span(&at, 1));
}

bool TaleonSceneController::LineReadBefore(StoryPosition at) const {
    if (dialogueSeen.Seen(at.sceneIdx, at.actionIdx)) return true;
    const_cast<TaleonSceneController*>(this)->LoadReadLines();
    return readLines_.contains(Key(at));
}

void TaleonSceneController::NoteLineRead(StoryPosition at) {
    LoadReadLines();
    if (!readLines_.insert(Key(at)).second) return;
    savedgame::EncodeSeenLines(readText_, std::span(&at, 1));
    readLinesDirty_ = true;
}

void TaleonSceneController::StoreReadLines() {
    if (!readLinesDirty_) return;
    readLinesDirty_ = false;
    PreferenceStore::Current().SetString(kReadLinesKey, readText_);
}

}  // namespace taleon
