#include "engine/gui/TaleonTypewriter.h"

#include <algorithm>

#include "platform/text/Utf8.h"

namespace taleon {

void TaleonTypewriter::SetText(const std::string& text) {
    if (Text* target = targetUIText.Get()) target->text.clear();
    origText = text;
    idx = 0;
    byteIdx_ = 0;
    timer = 0;
    runEffect = !text.empty();
}

void TaleonTypewriter::Clear() {
    if (Text* target = targetUIText.Get()) target->text.clear();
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

void TaleonTypewriter::Update() {
    if (!runEffect) return;
    timer -= world().deltaTime();
    if (timer > 0) return;
    // Reset, not accumulated: at most one step a frame, however short the delay.
    timer = delay;
    Text* target = targetUIText.Get();
    const std::string_view text = origText;
    size_t from = std::min(byteIdx_, text.size());
    size_t to;
    if (!perWord) {
        to = from + utf8::SequenceLength(text, from);
        idx += 1;
    } else {
        // A word and the one space after it. A text with no space left, or
        // whose only next space opens it, is revealed whole.
        const size_t s = text.find(' ', from);
        if (s == std::string_view::npos || s == 0) {
            to = text.size();
            idx = static_cast<int32_t>(utf8::Length(text));
        } else {
            to = s + 1;
            idx += static_cast<int32_t>(utf8::Length(text.substr(from, to - from)));
        }
    }
    if (target) target->text.append(text.substr(from, to - from));
    byteIdx_ = to;
    if (to >= text.size()) runEffect = false;
}

}  // namespace taleon
