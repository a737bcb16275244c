#pragma once
// The sink a dialogue page is handed to when something other than the
// conversation text widget draws it (the typewriter).
#include <string>

namespace taleon {

class IDialogueTextHandler {
public:
    virtual ~IDialogueTextHandler() = default;
    // Shows one page (rich text; every tag it opens is closed in it).
    virtual void SetText(const std::string& text) = 0;
    // Empties the text.
    virtual void Clear() = 0;
    // Shows the rest of the page at once: a reveal in progress ends.
    virtual void Finish() = 0;
};

}  // namespace taleon
