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
    pause_ = -1;
    paces_.clear();
    if (origText.find('<') == std::string::npos) return;
    paces_ = PaceTags(origText);
    // What stands before the last <fast> shows at once.
    for (auto it = paces_.rbegin(); it != paces_.rend(); ++it)
        if (it->kind == PaceTag::Kind::Fast) {
            RevealTo(it->end);
            break;
        }
    EnterPauseHere();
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
    pause_ = -1;
}

void TaleonTypewriter::Continue() {
    if (!runEffect) return;
    if (pause_ >= 0) {
        PassPause();
        return;
    }
    const int next = NextPause(byteIdx_);
    if (next < 0) {
        Finish();
        return;
    }
    RevealTo(paces_[static_cast<size_t>(next)].byte);
}

bool TaleonTypewriter::AtPause() const {
    return runEffect && pause_ >= 0 && paces_[static_cast<size_t>(pause_)].kind == PaceTag::Kind::Wait;
}

int TaleonTypewriter::NextPause(size_t from) const {
    for (size_t i = 0; i < paces_.size(); ++i)
        if (paces_[i].byte >= from && (paces_[i].kind == PaceTag::Kind::Wait || paces_[i].kind == PaceTag::Kind::Pause))
            return static_cast<int>(i);
    return -1;
}

void TaleonTypewriter::EnterPauseHere() {
    pause_ = -1;
    if (!runEffect) return;
    const int next = NextPause(byteIdx_);
    if (next < 0 || paces_[static_cast<size_t>(next)].byte != byteIdx_) return;
    pause_ = next;
    const PaceTag& p = paces_[static_cast<size_t>(next)];
    if (p.kind == PaceTag::Kind::Pause) timer = p.value;
}

void TaleonTypewriter::PassPause() {
    const PaceTag& p = paces_[static_cast<size_t>(pause_)];
    pause_ = -1;
    timer = 0;
    owed_ = 0;
    RevealTo(p.end);
}

void TaleonTypewriter::RevealTo(size_t to) {
    const std::string_view text = origText;
    const size_t from = std::min(byteIdx_, text.size());
    to = std::clamp(to, from, text.size());
    // A pause that only tags stand before is reached with them.
    if (const int next = NextPause(to); next >= 0) {
        const size_t at = paces_[static_cast<size_t>(next)].byte;
        const auto shown = std::upper_bound(shownEnds_.begin(), shownEnds_.end(), to);
        if (shown == shownEnds_.end() || *shown > at) to = at;
    }
    idx += static_cast<int32_t>(utf8::Length(text.substr(from, to - from)));
    if (Text* target = targetUIText.Get()) target->text.append(text.substr(from, to - from));
    byteIdx_ = to;
    if (to >= text.size()) runEffect = false;
    EnterPauseHere();
}

TaleonTypewriter::Speed TaleonTypewriter::SpeedAt(size_t from) const {
    // The innermost <cps> open at the next shown character (the tags before
    // it, after `from`, count: they are revealed with it).
    const auto next = std::upper_bound(shownEnds_.begin(), shownEnds_.end(), from);
    const size_t limit = next == shownEnds_.end() ? origText.size() : *next;
    std::vector<Speed> open;
    for (const PaceTag& p : paces_) {
        if (p.byte >= limit) break;
        if (p.kind == PaceTag::Kind::Speed) open.push_back({p.value, p.relative, true});
        else if (p.kind == PaceTag::Kind::EndSpeed && !open.empty()) open.pop_back();
    }
    return open.empty() ? Speed{} : open.back();
}

void TaleonTypewriter::SetRevealed(size_t bytes, float stepTimer) {
    byteIdx_ = std::min(bytes, origText.size());
    const std::string_view shown = std::string_view(origText).substr(0, byteIdx_);
    idx = static_cast<int32_t>(utf8::Length(shown));
    if (Text* target = targetUIText.Get()) target->text.assign(shown);
    runEffect = byteIdx_ < origText.size();
    // Standing at a pause is standing just before its tag.
    EnterPauseHere();
    timer = stepTimer;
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
    if (pause_ >= 0) {
        // A <w> waits for a press; a timed pause for its seconds, and the
        // typing goes on in the frame it ends.
        if (paces_[static_cast<size_t>(pause_)].kind == PaceTag::Kind::Wait) return;
        timer -= world().deltaTime();
        if (timer > 0) return;
        PassPause();
        if (!runEffect || pause_ >= 0) return;
    }
    int steps = 1;
    const Speed tagSpeed = paces_.empty() ? Speed{} : SpeedAt(std::min(byteIdx_, origText.size()));
    float speed = TaleonGameGlobal::setting_textSpeed;
    if (tagSpeed.set) {
        // A factor of the pace it would have: the player's, else one step a delay.
        const float pace = speed > 0 ? speed : delay > 0 ? 1 / delay : 60;
        speed = tagSpeed.relative ? pace * tagSpeed.value : tagSpeed.value;
    }
    if (speed > 0) {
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
    const std::string_view text = origText;
    for (; steps > 0 && runEffect && pause_ < 0; --steps) {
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
        if (paces_.empty()) {
            // The common page: no pauses to stop at.
            idx += static_cast<int32_t>(utf8::Length(text.substr(from, to - from)));
            if (Text* target = targetUIText.Get()) target->text.append(text.substr(from, to - from));
            byteIdx_ = to;
            if (to >= text.size()) runEffect = false;
            continue;
        }
        if (const int next = NextPause(from); next >= 0) to = std::min(to, paces_[static_cast<size_t>(next)].byte);
        RevealTo(to);
        // A change of speed is taken up in the next frame.
        if (SpeedAt(byteIdx_) != tagSpeed) {
            owed_ = 0;
            break;
        }
    }
}

}  // namespace taleon
