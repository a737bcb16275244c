#include "engine/gui/DialoguePaging.h"

#include "common/values/Conversion.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"

namespace taleon {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The kind of an opening tag: its name before any "=" ("color", "b", "cps").
std::string_view TagKind(std::string_view tag) { return tag.substr(0, tag.find('=')); }

std::string ClosingTag(std::string_view tag) { return "</" + std::string(TagKind(tag)) + ">"; }

// Removes the last tag of `tags` of that kind; false when none is.
bool RemoveTagFromBehind(std::vector<std::string>& tags, std::string_view kind) {
    for (size_t i = tags.size(); i-- > 0;)
        if (TagKind(tags[i]) == kind) {
            tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// The state of one paging call: the pages so far, the speaker and the tags
// left open by earlier pages, in the order they were opened.
class Pager {
public:
    // Logs its messages, or adds them to `messages` when given.
    Pager(std::string name, const DialogueFitCount& fitCount, std::vector<LogLine>* messages)
        : name_(std::move(name)), fitCount_(fitCount), messages_(messages) {}

    void SetName(std::string name) { name_ = std::move(name); }
    // Cuts a block into pages and adds them; false after a formatting error.
    bool AddBlock(std::string_view b);
    std::vector<DialoguePart> TakeParts() { return std::move(parts_); }

private:
    TextFit Fit(std::string_view b) const;
    bool AddPage(std::string_view q);
    void Say(LogLevel level, std::string message);

    std::vector<DialoguePart> parts_;
    std::string name_;
    std::vector<std::string> carried_;
    const DialogueFitCount& fitCount_;
    std::vector<LogLine>* messages_;
    bool warned_ = false;
};

void Pager::Say(LogLevel level, std::string message) {
    if (messages_ != nullptr)
        messages_->push_back({level, std::move(message)});
    else
        Log::Write(level, message);
}

// The fit of `b` as its page will show it: with the carried tags in front,
// so that a bold or resized run that goes on from the page before is
// measured bold or resized. Counted in `b` alone.
TextFit Pager::Fit(std::string_view b) const {
    if (carried_.empty()) return fitCount_(b);
    std::string prefix;
    for (const auto& tag : carried_) prefix += "<" + tag + ">";
    const size_t prefixChars = utf8::Length(prefix);
    // Only a window of the rest is laid out behind the prefix (a box holds
    // far less), grown while all of it fits, so that paging a long block
    // stays linear.
    for (size_t window = 512;; window *= 4) {
        const size_t w = std::min(b.size(), window);
        std::string candidate = prefix;
        candidate.append(b.substr(0, w));
        const TextFit f = fitCount_(candidate);
        if (f.complete && w < b.size()) continue;
        if (f.complete) return {utf8::Length(b), b.size(), true};
        if (f.bytes <= prefix.size()) return {};
        return {f.characters - prefixChars, f.bytes - prefix.size(), false};
    }
}

bool Pager::AddBlock(std::string_view b) {
    if (b.empty()) return AddPage(b);
    TextFit fit = Fit(b);
    while (!fit.complete) {
        size_t headBytes = std::min(fit.bytes, b.size());
        if (headBytes == 0) {
            // The box cannot show even the first character: take it anyway,
            // with the tags around it, so every page moves the text on.
            if (!warned_)
                Say(LogLevel::Warning,
                    "The conversation text box cannot show a single character; the line is paged one "
                    "character at a time.");
            warned_ = true;
            const auto skipTags = [&] {
                while (headBytes < b.size() && b[headBytes] == '<') {
                    const size_t gt = b.find('>', headBytes);
                    if (gt == std::string_view::npos) break;
                    headBytes = gt + 1;
                }
            };
            skipTags();
            if (headBytes < b.size()) headBytes += utf8::SequenceLength(b, headBytes);
            skipTags();
        }
        const std::string_view head = b.substr(0, headBytes);
        const size_t p = head.rfind(' ');
        size_t cut = headBytes;
        std::string_view page = head;
        if (p != std::string_view::npos && p > 0) {
            cut = p;
            page = head.substr(0, p);
        }
        if (!AddPage(page)) return false;
        b = TrimWhiteSpace(b.substr(cut));
        if (b.empty()) return true;
        fit = Fit(b);
    }
    return AddPage(b);
}

bool Pager::AddPage(std::string_view q) {
    std::string t;
    for (const auto& tag : carried_) {
        t += '<';
        t += tag;
        t += '>';
    }
    t += q;

    // Too many tags to reopen on this page counts as bad markup.
    bool invalid = carried_.size() > kMaxCarriedTags;
    std::vector<std::string> opened;
    size_t at = 0;
    bool first = true;
    while (!invalid) {
        const size_t lt = q.find('<', at);
        const size_t end = lt == std::string_view::npos ? q.size() : lt;
        const std::string_view piece = q.substr(at, end - at);
        // The text before the first "<" is not a tag.
        const bool skip = first && (q.empty() || q[0] != '<');
        first = false;
        if (!piece.empty() && !skip) {
            const size_t gt = piece.find('>');
            if (gt == std::string_view::npos) {
                invalid = true;
                break;
            }
            std::string tag = Lower(piece.substr(0, gt));
            PaceTag pace;
            std::string problem;
            if (tag.starts_with("color=") || tag == "b" || tag == "i" || tag.starts_with("size=")) {
                opened.push_back(std::move(tag));
            } else if (tag == "/color" || tag == "/b" || tag == "/i" || tag == "/size" || tag == "/cps") {
                const std::string_view kind = std::string_view(tag).substr(1);
                if (!RemoveTagFromBehind(opened, kind)) RemoveTagFromBehind(carried_, kind);
            } else if (ReadPaceTag(tag, pace, problem)) {
                // A typing speed holds over a page break as a colour does;
                // the other pacing tags stand where they are.
                if (pace.kind == PaceTag::Kind::Speed) opened.push_back(std::move(tag));
            } else {
                invalid = true;
                break;
            }
        }
        if (lt == std::string_view::npos) break;
        at = lt + 1;
    }
    if (invalid) {
        Say(LogLevel::Error, "Text formating invalid in line: " + std::string(q));
        parts_.clear();
        return false;
    }
    for (const auto& tag : carried_) t += ClosingTag(tag);
    for (auto& tag : opened) {
        t += ClosingTag(tag);
        carried_.push_back(std::move(tag));
    }
    parts_.push_back({name_, std::move(t)});
    return true;
}

std::vector<DialoguePart> Paginate(const std::string& name, const std::string& text, const DialogueFitCount& fitCount,
                                   std::string* nameOut, std::vector<LogLine>* messages) {
    Pager pager(name, fitCount, messages);
    for (size_t start = 0;;) {
        const size_t sep = text.find("\n\n", start);
        const size_t end = sep == std::string::npos ? text.size() : sep;
        if (end > start) {
            std::string_view b = TrimWhiteSpace(std::string_view(text).substr(start, end - start));
            bool pages = true;
            if (!b.empty() && b[0] == '{') {
                if (const size_t k = b.find('}'); k != std::string_view::npos) {
                    std::string speaker(TrimWhiteSpace(b.substr(1, k - 1)));
                    if (nameOut) *nameOut = speaker;
                    pager.SetName(std::move(speaker));
                    // A block that only names the speaker shows no page.
                    pages = k + 1 < b.size();
                    if (pages) b = TrimWhiteSpace(b.substr(k + 1));
                }
            }
            if (pages && !pager.AddBlock(b)) return {};
        }
        if (sep == std::string::npos) break;
        start = sep + 2;
    }
    return pager.TakeParts();
}

}  // namespace

std::vector<DialoguePart> GenerateDialogueParts(const std::string& name, const std::string& text,
                                                const DialogueFitCount& fitCount, std::string* nameOut) {
    return Paginate(name, text, fitCount, nameOut, nullptr);
}

std::vector<DialoguePart> GenerateDialogueParts(const std::string& name, const std::string& text,
                                                const DialogueFitCount& fitCount, std::string* nameOut,
                                                std::vector<LogLine>& messages) {
    return Paginate(name, text, fitCount, nameOut, &messages);
}

}  // namespace taleon
