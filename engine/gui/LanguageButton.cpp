#include "engine/gui/LanguageButton.h"

#include "common/languages/LanguageAssets.h"
#include "engine/gui/TaleonGUI.h"

namespace taleon {

bool LanguageButton::IsChosen() const {
    const TaleonGUI* gui = TaleonGUI::Instance;
    const std::optional<std::string> chosen = gui != nullptr ? gui->chosenLanguage : std::nullopt;
    // The same choice is the one that loads the same strings ("default" in
    // any case, or none, are the authored texts).
    return StringsAssetPath(chosen) == StringsAssetPath(language);
}

void LanguageButton::Awake() {
    if (const Image* i = image.Get()) plainColor_ = i->color;
    if (const Text* t = caption.Get()) plainTextColor_ = t->color;
    Languages_Behaviour::Awake();
}

void LanguageButton::UpdateStrings(Languages&) {
    const bool chosen = IsChosen();
    if (Image* i = image.Get()) i->color = chosen ? markedColor : plainColor_;
    if (Text* t = caption.Get()) t->color = chosen ? markedTextColor : plainTextColor_;
}

}  // namespace taleon
