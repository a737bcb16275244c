/*
 * Keeps on-screen texts in step with the active language. Waking subscribes the component to
 * language changes and applies the current language at once, and both paths reach the virtual
 * UpdateStrings, so a derived component only has to supply its own update. The text component
 * remembers the wording it first saw, because later updates compare with it and translate from it.
 */
#include "common/languages/Languages_Behaviour.h"

#include "common/languages/GuiTexts.h"

namespace taleon {

std::vector<LanguageString> Languages_Behaviour::GetStrings(LanguagesAsset&) { return {}; }

void Languages_Behaviour::UpdateStrings(Languages&) {}

void Languages_Behaviour::Awake() {
    Languages& languages = Languages::Instance();
    languages.RegisterLanguageChangeListener(
        LanguageChangeListener::Bind<&Languages_Behaviour::UpdateStrings>(this));
    UpdateStrings(languages);
}

void Languages_UIText::Reset() {
    if (!target) target = gameObject().GetComponent<Text>();
}

std::vector<LanguageString> Languages_UIText::GetStrings(LanguagesAsset& languagesAsset) {
    Text* text = target.Get();
    if (!text) return {};
    // An empty text has nothing to translate: no id, not listed.
    langId_text = languagesAsset.GetStringIdFor(text->text, langId_text);
    if (text->text.empty()) return {};
    return {LanguageString{langId_text, text->text, "UI Text"}};
}

void Languages_UIText::UpdateStrings(Languages& languages) {
    Text* text = target.Get();
    if (text == nullptr) return;
    // Must come before the first overwrite: afterwards the widget may hold a translation, and the
    // built-in lookup starts from the authored wording.
    if (!authored_) authored_ = text->text;
    if (const std::string* own = languages.FindString(langId_text)) {
        text->text = *own;
        return;
    }
    if (!IsBuiltInGuiTextOf(*authored_, text->text)) return;
    const std::optional<std::string>& active = languages.ActiveLanguage();
    const std::optional<std::string> builtIn = active ? BuiltInGuiText(*active, *authored_) : std::nullopt;
    text->text = builtIn.value_or(*authored_);
}

}  // namespace taleon
