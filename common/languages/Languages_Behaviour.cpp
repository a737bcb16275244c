/*
 * Keeps scene texts in step with the active language: waking registers a listener and also applies
 * the strings at once, because a language may have been set before the component woke.
 */
#include "common/languages/Languages_Behaviour.h"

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

// The id is stored in the component, so a later call reuses it and takes no new one from the list.
std::vector<LanguageString> Languages_UIText::GetStrings(LanguagesAsset& languagesAsset) {
    Text* text = target.Get();
    if (!text) return {};
    // An empty text has nothing to translate: no id, not listed.
    langId_text = languagesAsset.GetStringIdFor(text->text, langId_text);
    if (text->text.empty()) return {};
    return {LanguageString{langId_text, text->text, "UI Text"}};
}

void Languages_UIText::UpdateStrings(Languages& languages) {
    if (Text* text = target.Get()) text->text = languages.GetString(langId_text, text->text);
}

}  // namespace taleon
