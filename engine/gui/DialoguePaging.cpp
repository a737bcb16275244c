#include "engine/gui/DialoguePaging.h"

#include "common/values/Conversion.h"
#include "platform/core/Log.h"
#include "platform/text/Utf8.h"

namespace taleon {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view ClosingTag(char kind) {
    switch (kind) {
        case 'c': return "</color>";
        case 'b': return "</b>";
        case 'i': return "</i>";
        default: return "</size>";
    }
}

// Removes the last tag of `tags` that starts with `kind`; false when none does.
bool RemoveTagFromBehind(std::vector<std::string>& tags, char kind) {
    for (size_t i = tags.size(); i-- > 0;)
        if (!tags[i].empty() && tags[i][0] == kind) {
            tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

// Cuts one block into page strings by the fit count.
std::vector<std::string_view> CutBlock(std::string_view b, const DialogueFitCount& fitCount) {
    std::vector<std::string_view> pages;
    if (b.empty()) {
        pages.push_back(b);
        return pages;
    }
    TextFit fit = fitCount(b);
    if (fit.complete) {
        pages.push_back(b);
        return pages;
    }
    bool warned = false;
    for (;;) {
        size_t headBytes = std::min(fit.bytes, b.size());
        if (headBytes == 0) {
            // The box cannot show even the first character: take it anyway,
            // so that every page moves the text on.
            if (!warned)
                Log::Warning("The conversation text box cannot show a single character; the line is paged one "
                             "character at a time.");
            warned = true;
            headBytes = utf8::SequenceLength(b, 0);
        }
        const std::string_view head = b.substr(0, headBytes);
        const size_t p = head.rfind(' ');
        size_t cut;
        if (p == std::string_view::npos || p == 0) {
            cut = headBytes;
            pages.push_back(head);
        } else {
            cut = p;
            pages.push_back(head.substr(0, p));
        }
        b = TrimWhiteSpace(b.substr(cut));
        if (b.empty()) break;
        fit = fitCount(b);
        if (fit.complete) break;
    }
    if (!b.empty()) pages.push_back(b);
    return pages;
}

}  // namespace

std::vector<DialoguePart> GenerateDialogueParts(const std::string& name, const std::string& text,
                                                const DialogueFitCount& fitCount, std::string* nameOut) {
    std::vector<DialoguePart> parts;
    std::string currentName = name;
    std::vector<std::string> carried;  // tags left open by earlier pages, in opening order

    std::vector<std::string_view> blocks;
    for (size_t start = 0;;) {
        const size_t sep = text.find("\n\n", start);
        const size_t end = sep == std::string::npos ? text.size() : sep;
        if (end > start) blocks.push_back(std::string_view(text).substr(start, end - start));
        if (sep == std::string::npos) break;
        start = sep + 2;
    }

    for (std::string_view block : blocks) {
        std::string_view b = TrimWhiteSpace(block);
        if (!b.empty() && b[0] == '{') {
            if (const size_t k = b.find('}'); k != std::string_view::npos) {
                currentName = std::string(TrimWhiteSpace(b.substr(1, k - 1)));
                if (nameOut) *nameOut = currentName;
                // A block that only names the speaker shows no page.
                if (k + 1 >= b.size()) continue;
                b = TrimWhiteSpace(b.substr(k + 1));
            }
        }

        for (std::string_view q : CutBlock(b, fitCount)) {
            std::string t;
            for (const auto& tag : carried) {
                t += '<';
                t += tag;
                t += '>';
            }
            t += q;

            std::vector<std::string> opened;
            bool invalid = false;
            size_t at = 0;
            bool first = true;
            while (at <= q.size()) {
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
                    if (tag.starts_with("color=") || tag == "b" || tag == "i" || tag.starts_with("size=")) {
                        opened.push_back(std::move(tag));
                    } else if (tag == "/color" || tag == "/b" || tag == "/i" || tag == "/size") {
                        if (!RemoveTagFromBehind(opened, tag[1])) RemoveTagFromBehind(carried, tag[1]);
                    } else {
                        invalid = true;
                        break;
                    }
                }
                if (lt == std::string_view::npos) break;
                at = lt + 1;
            }
            // Too many tags to reopen on this page counts as bad markup.
            if (carried.size() > kMaxCarriedTags) invalid = true;
            if (invalid) {
                Log::Error("Text formating invalid in line: " + std::string(q));
                return {};
            }
            for (const auto& tag : carried) t += ClosingTag(tag[0]);
            for (auto& tag : opened) {
                t += ClosingTag(tag[0]);
                carried.push_back(std::move(tag));
            }
            parts.push_back({currentName, std::move(t)});
        }
    }
    return parts;
}

}  // namespace taleon
