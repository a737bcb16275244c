#pragma once
// A button that chooses a language (the default GUI's language screen makes
// one per language the game offers): it shows whether its language is the
// chosen one, and follows every change of language.
#include <string>

#include "common/languages/Languages_Behaviour.h"
#include "platform/math/Vector.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

class LanguageButton final : public Languages_Behaviour {
public:
    // The language as SetLanguage takes it; "default" (in any case) for the
    // authored texts, which are the chosen ones while none has been chosen.
    std::string language;
    // The marked look: the button's image and its caption while its
    // language is the chosen one. Unmarked they show the colours they had
    // when the button was made.
    Handle<Image> image;
    Handle<Text> caption;
    Color markedColor{0.3f, 0.3f, 0.35f, 1};
    Color markedTextColor{1, 0.83f, 0.5f, 1};

    // Whether `language` is the GUI's chosen language now.
    bool IsChosen() const;
    // Marks or unmarks the button (the language has changed).
    void UpdateStrings(Languages& languages) override;

    std::string_view KindName() const override { return "LanguageButton"; }

protected:
    void Awake() override;

private:
    Color plainColor_;
    Color plainTextColor_;
};

}  // namespace taleon
