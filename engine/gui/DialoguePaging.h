#pragma once
// Cutting a line of dialogue into the pages that fit the conversation text
// box. This is the paging of the dialogue controller, usable on its own (the
// dialogue log and the project checker page text with it too).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/text/TextLayout.h"

namespace taleon {

// One page: the speaker shown with it and its text.
struct DialoguePart {
    std::string name;
    std::string text;
    bool operator==(const DialoguePart&) const = default;
};

// How much of a text the conversation text box shows (see TextFit).
using DialogueFitCount = std::function<TextFit(std::string_view text)>;

// At most this many tags may be left open across a page break; more is
// reported as a formatting error (each later page would reopen them all).
inline constexpr size_t kMaxCarriedTags = 32;

// The pages of `text`, said by `name`:
// - blocks are separated by blank lines ("\n\n"); each is trimmed;
// - a block starting "{Name}" changes the speaker for it and later blocks
//   (a block that is nothing but "{Name}" gives no page of its own);
// - a block is cut where the fit count ends, at the last space before it
//   (mid-word when there is none); a box that shows nothing still takes one
//   character per page, so paging always ends;
// - <b>, <i>, <color=...>, <size=...> and <cps=...> left open at a page
//   break are closed at the end of the page, in the order they were opened,
//   and reopened (lower-cased) at the start of the next; the other pacing
//   tags (<w>, <w=S>, <nw>, <fast>: RichText.h) stay on their page.
// Any other tag, or a "<" without ">", logs "Text formating invalid in
// line: " with the page and gives no pages at all. When `nameOut` is given,
// it receives each speaker a block names.
std::vector<DialoguePart> GenerateDialogueParts(const std::string& name, const std::string& text,
                                                const DialogueFitCount& fitCount, std::string* nameOut = nullptr);
// The same pages, with the lines it would log added to `messages` instead
// of logged (for work on other threads, which must not log).
std::vector<DialoguePart> GenerateDialogueParts(const std::string& name, const std::string& text,
                                                const DialogueFitCount& fitCount, std::string* nameOut,
                                                std::vector<LogLine>& messages);

}  // namespace taleon
