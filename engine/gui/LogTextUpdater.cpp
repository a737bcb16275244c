#include "engine/gui/LogTextUpdater.h"

#include <algorithm>
#include <cmath>

#include "common/languages/Languages.h"
#include "common/loadsave/LoadSaveController.h"
#include "common/values/Conversion.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/RectTransform.h"

namespace taleon {

namespace {
// Pixels of a drag that scroll one entry.
constexpr float kDragPixelsPerEntry = 40;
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
    const TaleonSceneController* ctrl = TaleonSceneController::Instance;
    Text* widget = t.Get();
    if (ctrl == nullptr || widget == nullptr) return;
    const SeenLines& seen = ctrl->dialogueSeen;
    // Another log (a loaded game's, or one cut back by a rollback): the
    // entries that still match its lines stay, in the language they were
    // read in; the rest are made again from it.
    if (seen.generation() != generation_) {
        generation_ = seen.generation();
        // The entries are the log's lines from `first` to idx.
        const size_t first = static_cast<size_t>(std::max<int64_t>(0, int64_t{idx} + 1 - int64_t(entries_.size())));
        size_t same = 0;
        while (same < entries_.size() && first + same < seen.size() &&
               entries_[same].line == StoryPosition{seen[first + same].sceneIdx, seen[first + same].actionIdx})
            ++same;
        for (size_t i = same; i < entries_.size(); ++i) characters_ -= utf8::Length(entries_[i].text);
        entries_.resize(same);
        idx = same == 0 ? -1 : static_cast<int32_t>(first + same) - 1;
        if (same == 0) characters_ = 0;
        scroll_ = 0;
        dirty_ = true;
    }
    const auto n = static_cast<int32_t>(seen.size());
    if (idx < n - 1) {
        TaleonGUI* gui = TaleonGUI::Instance;
        TaleonDialogueController* dialogue = gui != nullptr ? gui->dialogueController.Get() : nullptr;
        const Languages& languages = Languages::Instance();
        const size_t limit = static_cast<size_t>(MaxCharacters);
        // The new entries from the newest back, until they alone fill the
        // log: what comes before them would go anyway, so a long log opened
        // late pages only the lines it keeps.
        std::vector<Entry> fresh;
        size_t length = 0;
        for (int32_t i = n - 1; i > idx && (length < limit || fresh.empty()); --i) {
            const StoryPosition& line = seen[static_cast<size_t>(i)];
            const auto* action = dynamic_cast<const TA_Dialogue*>(ctrl->GetAction(line.sceneIdx, line.actionIdx));
            Entry entry{{line.sceneIdx, line.actionIdx}, {}};
            if (action != nullptr && dialogue != nullptr) {
                const std::string name = ShownSpeaker(*action, languages);
                const std::string text = ShownText(*action, languages);
                for (const DialoguePart& part : dialogue->GenerateDialogueParts(name, text, false)) {
                    if (!part.name.empty()) {
                        entry.text += "<b>";
                        entry.text += TrimWhiteSpace(ctrl->ParseTextForVariables(part.name));
                        entry.text += "</b>\n\n";
                    }
                    entry.text += ctrl->ParseTextForVariables(WithoutPaceTags(part.text));
                    entry.text += "\n\n";
                }
            }
            length += utf8::Length(entry.text);
            fresh.push_back(std::move(entry));
        }
        if (length >= limit) {
            entries_.clear();
            characters_ = 0;
        }
        for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
            characters_ += utf8::Length(it->text);
            entries_.push_back(std::move(*it));
        }
        // Whole entries go from the oldest while the rest hold more than
        // the limit; the newest stays.
        size_t drop = 0;
        while (drop + 1 < entries_.size() && characters_ > limit) characters_ -= utf8::Length(entries_[drop++].text);
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(drop));
        idx = n - 1;
        // A new line brings the newest back into view.
        scroll_ = 0;
        dirty_ = true;
    }
    if (dirty_ && gameObject().activeInHierarchy()) Layout();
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
