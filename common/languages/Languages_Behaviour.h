#pragma once
// Scene components whose texts follow the active language.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/languages/Languages.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace taleon {

class Languages_Behaviour : public Component {
public:
    // The texts this component shows, for translation; assigns missing ids
    // from `languagesAsset`. Base: none.
    virtual std::vector<LanguageString> GetStrings(LanguagesAsset& languagesAsset);
    // Shows the texts of the active language. Base: nothing.
    virtual void UpdateStrings(Languages& languages);

protected:
    // Registers UpdateStrings as a language-change listener, then runs it once.
    void Awake() override;
};

class Languages_UIText final : public CloneableComponent<Languages_UIText, Languages_Behaviour> {
public:
    Handle<Text> target;
    std::int32_t langId_text = 0;

    // What attaching the component at authoring time does: an unset `target`
    // becomes the text widget on the same object.
    void Reset();

    // One entry (id, the target's current text, "UI Text"), giving the
    // component an id first when it has none; none without a target.
    std::vector<LanguageString> GetStrings(LanguagesAsset& languagesAsset) override;
    // The target's text becomes the active language's text for langId_text.
    // Without one, a text that is still the one authored (or a built-in
    // translation of it) becomes the runtime's built-in translation of the
    // authored text (BuiltInGuiText), else the authored text; any other
    // text (the story changed it) stays.
    void UpdateStrings(Languages& languages) override;

    std::string_view KindName() const override { return "Languages_UIText"; }

private:
    std::optional<std::string> authored_;  // the target's text at the first update
};

}  // namespace taleon
