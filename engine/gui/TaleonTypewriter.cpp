#include "engine/gui/TaleonTypewriter.h"

#include <cmath>

#include "engine/host/TaleonGameGlobal.h"
#include "platform/text/RichText.h"
#include <algorithm>

#include "platform/text/Utf8.h"

namespace taleon {

void TaleonTypewriter::SetText(const std::string& text) {
    if (Text* target = targetUIText.Get()) target->text.clear();
    origText = text;
    idx = 0;
    byteIdx_ = 0;
    timer = 0;
    owed_ = 0;
    runEffect = !text.empty();
    shownEnds_.clear();
    RichTextReader reader(origText, true, TextStyle{});
    for (RichTextReader::Character c; reader.Next(c);)
        shownEnds_.push_back(c.rawByte + utf8::SequenceLength(origText, c.rawByte));
}

void TaleonTypewriter::Clear() {
    if (Text* target = targetUIText.Get()) target->text.clear();
}

void TaleonTypewriter::Finish() {
    if (!runEffect) return;
    const std::string_view text = origText;
    const size_t from = std::min(byteIdx_, text.size());
    if (Text* target = targetUIText.Get()) target->text.append(text.substr(from));
    idx += static_cast<int32_t>(utf8::Length(text.substr(from)));
    byteIdx_ = text.size();
    runEffect = false;
}

void TaleonTypewriter::SetRevealed(size_t bytes, float stepTimer) {
    byteIdx_ = std::min(bytes, origText.size());
    const std::string_view shown = std::string_view(origText).substr(0, byteIdx_);
    idx = static_cast<int32_t>(utf8::Length(shown));
    if (Text* target = targetUIText.Get()) target->text.assign(shown);
    timer = stepTimer;
    runEffect = byteIdx_ < origText.size();
}

void TaleonTypewriter::Reset() {
    if (!targetUIText.Get()) targetUIText = gameObject().GetComponent<Text>();
}

size_t TaleonTypewriter::CharacterStepEnd(size_t from) const {
    // The first shown character that ends past `from`; after the last one
    // the step takes the rest (its closing tags).
    const auto next = std::upper_bound(shownEnds_.begin(), shownEnds_.end(), from);
    if (next == shownEnds_.end() || next + 1 == shownEnds_.end()) return origText.size();
    return *next;
}

void TaleonTypewriter::Update() {
    if (!runEffect) return;
    int steps = 1;
    if (const float speed = TaleonGameGlobal::setting_textSpeed; speed > 0) {
        // The player's pace, in shown characters a second: as many steps
        // as the frame's time covers, the remainder carried to the next.
        owed_ += world().deltaTime() * speed;
        steps = static_cast<int>(std::floor(owed_));
        owed_ -= static_cast<float>(steps);
        if (steps <= 0) return;
    } else {
        timer -= world().deltaTime();
        if (timer > 0) return;
        // Reset, not accumulated: at most one step a frame, however short the delay.
        timer = delay;
    }
    Text* target = targetUIText.Get();
    const std::string_view text = origText;
    for (; steps > 0 && runEffect; --steps) {
        const size_t from = std::min(byteIdx_, text.size());
        size_t to;
        if (!perWord) {
            to = CharacterStepEnd(from);
        } else {
            // A word and the one space after it. A text with no space left, or
            // whose only next space opens it, is revealed whole.
            const size_t s = text.find(' ', from);
            to = s == std::string_view::npos || s == 0 ? text.size() : s + 1;
        }
        idx += static_cast<int32_t>(utf8::Length(text.substr(from, to - from)));
        if (target) target->text.append(text.substr(from, to - from));
        byteIdx_ = to;
        if (to >= text.size()) runEffect = false;
    }
}

}  // namespace taleon
