#include "engine/gui/LogTextUpdater.h"

#include <algorithm>
#include <cmath>

#include "common/languages/Languages.h"
#include "common/loadsave/LoadSaveController.h"
#include "common/values/Conversion.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

namespace {
// Pixels of a drag that scroll one entry.
constexpr float kDragPixelsPerEntry = 40;
// While the log is hidden, the lines that wait to be paged, at most: then
// the entries it keeps are made and the rest are dropped unpaged.
constexpr size_t kMostWaiting = 2048;
// Lines taken in one call before the newest of them are paged to see
// whether they fill the log (a long log taken at once after a load).
constexpr size_t kTakenBeforeMaking = 64;

// Whether a line's entry is decided by its speaker, its text and the box
// alone, whenever it is made: with no underscore there is no variable
// reference to read now, and with no "<" no markup whose error the paging
// would report.
bool DecidedByItsText(const std::string& name, const std::string& text) {
    const auto plain = [](const std::string& s) { return s.find_first_of("_<") == std::string::npos; };
    return plain(name) && plain(text);
}
}  // namespace

void LogTextUpdater::Start() {
    t = gameObject().GetComponent<Text>();
    if (Text* text = t.Get()) text->text.clear();
    if (LoadSaveController* saves = LoadSaveController::Instance())
        saves->RegisterLoadSaveListener(LoadSaveListener::Bind<&LogTextUpdater::OnSave>(this),
                                        LoadSaveListener::Bind<&LogTextUpdater::OnLoad>(this));
    if (MaxCharacters <= 0) MaxCharacters = 5000;
    if (GameObject* parent = gameObject().parent())
        if (GameObject* bar = parent->FindChild("Scrollbar"))
            if (auto* slider = bar->GetComponent<Slider>()) {
                scrollbar_ = slider;
                slider->onValueChangedListeners.push_back(Delegate<float>::Bind<&LogTextUpdater::OnScrollbar>(this));
            }
}

void LogTextUpdater::OnSave(int32_t) {}

void LogTextUpdater::OnLoad(int32_t) {
    if (Text* text = t.Get()) text->text.clear();
    entries_.clear();
    waiting_.clear();
    characters_ = 0;
    scroll_ = 0;
    dirty_ = true;
}

int32_t LogTextUpdater::MaxScroll() const { return maxScroll_; }

void LogTextUpdater::ScrollBy(int32_t entries) {
    const int32_t next = std::clamp(scroll_ + entries, 0, MaxScroll());
    if (next == scroll_) return;
    scroll_ = next;
    dirty_ = true;
}

void LogTextUpdater::OnScrollbar(float value) {
    const int32_t next = std::clamp(static_cast<int32_t>(std::lround(value)), 0, MaxScroll());
    if (next == scroll_) return;
    scroll_ = next;
    dirty_ = true;
}

void LogTextUpdater::Update() {
    // The log's own keys, wheel and drag, while it is shown.
    const InputState& input = world().input();
    if (input.scrollDelta.y != 0) ScrollBy(input.scrollDelta.y > 0 ? 1 : -1);
    const int32_t page = std::max(1, shown_ - 1);
    if (input.KeyReleased("up")) ScrollBy(1);
    if (input.KeyReleased("down")) ScrollBy(-1);
    if (input.KeyReleased("pageup")) ScrollBy(page);
    if (input.KeyReleased("pagedown")) ScrollBy(-page);
    if (input.KeyReleased("home")) ScrollBy(MaxScroll());
    if (input.KeyReleased("end")) ScrollBy(-MaxScroll());
    // A drag that starts on the text: pulling it down shows older entries.
    const auto* rt = gameObject().GetComponent<RectTransform>();
    if (input.primaryPressed && rt != nullptr && rt->ScreenRect().Contains(input.pointer)) {
        dragging_ = true;
        dragY_ = input.pointer.y;
    }
    if (dragging_ && (input.primaryHeld || input.primaryReleased)) {
        const float moved = dragY_ - input.pointer.y;  // screen y grows upward: a pull down is > 0
        const auto steps = static_cast<int32_t>(moved / kDragPixelsPerEntry);
        if (steps != 0) {
            ScrollBy(steps);
            dragY_ -= static_cast<float>(steps) * kDragPixelsPerEntry;
        }
    }
    if (!input.primaryHeld) dragging_ = false;
}

void LogTextUpdater::LateUpdate() { CatchUp(); }

void LogTextUpdater::CatchUp() {
    if (!t) t = gameObject().GetComponent<Text>();
    if (MaxCharacters <= 0) MaxCharacters = 5000;
    if (TaleonSceneController::Instance == nullptr || t.Get() == nullptr) return;
    TakeLines();
    const bool shown = gameObject().activeInHierarchy();
    if (shown || waiting_.size() >= kMostWaiting) MakeEntries();
    if (dirty_ && shown) Layout();
}

std::shared_ptr<const DialogueFitCount> LogTextUpdater::BoxFit(const TaleonDialogueController& dialogue) {
    const Text* box = dialogue.PagingBox();
    BoxKey key{box != nullptr, box != nullptr ? box->Settings() : TextSettings{},
               box != nullptr ? box->LayoutBox() : std::nullopt};
    if (boxFit_ == nullptr || !(key == boxKey_)) {
        boxKey_ = std::move(key);
        boxFit_ = std::make_shared<const DialogueFitCount>(dialogue.PagingFit());
        // A box that may not show a character (the paging warns then) has
        // its lines paged at once, so that the warning comes with the line.
        boxRoomy_ = (*boxFit_)("W").complete && (*boxFit_)("\u4e00").complete;
    }
    return boxFit_;
}

void LogTextUpdater::TakeLines() {
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const SeenLines& seen = ctrl->dialogueSeen;
    // Another log (a loaded game's, or one cut back by a rollback): the
    // entries and waiting lines that still match its lines stay, in the
    // language they were read in; the rest are made again from it.
    if (seen.generation() != generation_) {
        generation_ = seen.generation();
        // The entries, then the waiting lines, are the log's lines from
        // `first` to idx.
        const size_t count = entries_.size() + waiting_.size();
        const size_t first = static_cast<size_t>(std::max<int64_t>(0, int64_t{idx} + 1 - int64_t(count)));
        const auto lineAt = [&](size_t k) {
            return k < entries_.size() ? entries_[k].line : waiting_[k - entries_.size()].line;
        };
        size_t same = 0;
        while (same < count && first + same < seen.size() &&
               lineAt(same) == StoryPosition{seen[first + same].sceneIdx, seen[first + same].actionIdx})
            ++same;
        if (same < entries_.size()) {
            for (size_t i = same; i < entries_.size(); ++i) characters_ -= utf8::Length(entries_[i].text);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(same), entries_.end());
            waiting_.clear();
        } else {
            waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(same - entries_.size()), waiting_.end());
        }
        idx = same == 0 ? -1 : static_cast<int32_t>(first + same) - 1;
        if (same == 0) characters_ = 0;
        scroll_ = 0;
        dirty_ = true;
    }
    const auto n = static_cast<int32_t>(seen.size());
    if (idx >= n - 1) return;
    TaleonGUI* gui = TaleonGUI::Instance;
    const TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
    const Languages& languages = Languages::Instance();
    const size_t limit = static_cast<size_t>(MaxCharacters);
    const uint64_t batch = ++batches_;
    // The new lines from the newest back, until the entries made of them
    // alone fill the log: what comes before them would go anyway, so a long
    // log opened late pages only the lines it keeps. A line whose entry is
    // made at once is made after the newer ones, when they leave it room.
    std::vector<Waiting> fresh;  // newest first
    size_t made = 0;             // fresh[0, made) are made, `length` characters
    size_t length = 0;
    bool full = false;  // the made ones fill the log: no older line is taken
    const auto makeNewer = [&] {
        for (; made < fresh.size(); ++made) {
            if (length >= limit && made > 0) {
                fresh.erase(fresh.begin() + static_cast<std::ptrdiff_t>(made), fresh.end());
                break;
            }
            MakeEntry(fresh[made]);
            length += utf8::Length(fresh[made].text);
        }
        full = length >= limit && made > 0;
    };
    for (int32_t i = n - 1; i > idx; --i) {
        const StoryPosition& line = seen[static_cast<size_t>(i)];
        Waiting w{{line.sceneIdx, line.actionIdx}, {}, {}, nullptr, batch};
        const auto* action = dynamic_cast<const TA_Dialogue*>(ctrl->GetAction(line.sceneIdx, line.actionIdx));
        if (action != nullptr && dialogue != nullptr) {
            w.name = ShownSpeaker(*action, languages);
            w.text = ShownText(*action, languages);
            w.fit = BoxFit(*dialogue);
        }
        const bool now = w.fit != nullptr && (!boxRoomy_ || !DecidedByItsText(w.name, w.text));
        if (now) {
            makeNewer();
            if (full) break;
            MakeEntry(w);
            length += utf8::Length(w.text);
            fresh.push_back(std::move(w));
            ++made;
        } else {
            fresh.push_back(std::move(w));
            if (fresh.size() - made >= kTakenBeforeMaking) {
                makeNewer();
                if (full) break;
            }
        }
    }
    if (full) {
        entries_.clear();
        waiting_.clear();
        characters_ = 0;
    }
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) waiting_.push_back(std::move(*it));
    idx = n - 1;
    // A new line brings the newest back into view.
    scroll_ = 0;
    dirty_ = true;
}

void LogTextUpdater::MakeEntry(Waiting& line) {
    if (line.fit == nullptr) return;
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    const auto substitute = [ctrl](const std::string& text) {
        return ctrl != nullptr ? ctrl->ParseTextForVariables(text) : text;
    };
    // What the paging says is written out as it is made (a line made late
    // says nothing: see DecidedByItsText and boxRoomy_).
    std::vector<LogLine> said;
    const std::vector<DialoguePart> parts = GenerateDialogueParts(line.name, line.text, *line.fit, nullptr, said);
    for (const LogLine& l : said) Log::Write(l.level, l.message);
    std::string entry;
    for (const DialoguePart& part : parts) {
        if (!part.name.empty()) {
            entry += "<b>";
            entry += TrimWhiteSpace(substitute(part.name));
            entry += "</b>\n\n";
        }
        entry += substitute(WithoutPaceTags(part.text));
        entry += "\n\n";
    }
    line.text = std::move(entry);
    line.name.clear();
    line.fit.reset();
}

void LogTextUpdater::MakeEntries() {
    if (waiting_.empty()) return;
    const size_t limit = static_cast<size_t>(MaxCharacters);
    // From the newest back, as the calls that took them would have made
    // them one after another: while the entries hold no more than the
    // limit, and within one call's lines while those alone hold less (the
    // calls before such a call were dropped by it).
    size_t length = 0;
    size_t ofCall = 0;
    size_t k = waiting_.size();
    bool cut = false;
    for (; k > 0; --k) {
        Waiting& line = waiting_[k - 1];
        const bool newestOfCall = k == waiting_.size() || line.batch != waiting_[k].batch;
        if (newestOfCall) ofCall = 0;
        if (k < waiting_.size() && (length > limit || (!newestOfCall && ofCall >= limit))) {
            cut = true;
            break;
        }
        MakeEntry(line);
        const size_t characters = utf8::Length(line.text);
        length += characters;
        ofCall += characters;
    }
    if (cut) {
        entries_.clear();
        characters_ = 0;
    }
    for (size_t i = k; i < waiting_.size(); ++i) {
        characters_ += utf8::Length(waiting_[i].text);
        entries_.push_back(Entry{waiting_[i].line, std::move(waiting_[i].text)});
    }
    waiting_.clear();
    // Whole entries go from the oldest while the rest hold more than the
    // limit; the newest stays.
    size_t drop = 0;
    while (drop + 1 < entries_.size() && characters_ > limit) characters_ -= utf8::Length(entries_[drop++].text);
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void LogTextUpdater::Layout() {
    dirty_ = false;
    Text* widget = t.Get();
    if (widget == nullptr) return;
    const DialogueFitCount fit = FitCountOf(*widget);
    // As far back as the oldest entries filling the box from its top.
    {
        std::string top;
        int32_t fitting = 0;
        for (const Entry& entry : entries_) {
            top += entry.text;
            if (fitting > 0 && !fit(TrimWhiteSpace(top)).complete) break;
            ++fitting;
        }
        maxScroll_ = static_cast<int32_t>(entries_.size()) - fitting;
        scroll_ = std::clamp(scroll_, 0, maxScroll_);
    }
    // From the entry at the bottom upward, while the entries fit the box;
    // the bottom one always shows.
    const int32_t bottom = static_cast<int32_t>(entries_.size()) - 1 - scroll_;
    std::string text;
    shown_ = 0;
    for (int32_t i = bottom; i >= 0; --i) {
        std::string candidate = entries_[static_cast<size_t>(i)].text + text;
        // The last entry's closing blank lines take no room worth a line.
        if (shown_ > 0 && !fit(TrimWhiteSpace(candidate)).complete) break;
        text = std::move(candidate);
        ++shown_;
    }
    widget->text = std::move(text);
    if (Slider* bar = scrollbar_.Get()) {
        bar->minValue = 0;
        bar->maxValue = static_cast<float>(std::max(1, MaxScroll()));
        bar->wholeNumbers = true;
        bar->SetValueWithoutNotify(static_cast<float>(scroll_));
    }
}

}  // namespace taleon
