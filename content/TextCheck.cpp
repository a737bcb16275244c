#include "content/TextCheck.h"

#include <memory>
#include <typeinfo>

#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/story/Actions.h"
#include "platform/core/Log.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"

namespace taleon {

std::string_view TextProblem::KindName(Kind kind) {
    switch (kind) {
        case Kind::CaptionOverflow: return "caption-overflow";
        case Kind::MissingGlyph: return "missing-glyph";
        case Kind::TooManyPages: return "too-many-pages";
        case Kind::BadMarkup: return "bad-markup";
    }
    return "";
}

std::string TextProblem::ToString() const {
    std::string out = "scene \"" + scene + "\" action " + std::to_string(actionIndex) + ", language " + language;
    if (stringId > 0) out += ", string " + std::to_string(stringId);
    return out + ": " + message;
}

namespace {

// The first character of `text` that no font of the chain draws, if any.
// Markup is ASCII, which every chain's fonts are expected to have; control
// characters are laid out as breaks, not glyphs.
std::optional<char32_t> MissingCharacter(std::string_view text, const FontChain& chain) {
    for (size_t i = 0; i < text.size();) {
        const char32_t c = utf8::Decode(text, i);
        if (c < 0x20 || c == 0x7F) continue;
        bool found = false;
        for (const FontFamily& family : chain.families)
            if (family.regular && family.regular->GlyphIndex(c) != 0) {
                found = true;
                break;
            }
        if (!found) return c;
    }
    return std::nullopt;
}

std::string CodePoint(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    std::string out = hex;
    std::string glyph;
    utf8::Append(glyph, c);
    return out + " \"" + glyph + "\"";
}

class Checker {
public:
    // The fit of the conversation box is made once: the world does not run
    // during a check, so its rectangle and settings stay as they are.
    Checker(const TextCheckOptions& options, TextCheckResult& result, const Text* box)
        : options_(options), result_(result), box_(box) {
        if (box_ != nullptr) boxFit_ = FitCountOf(*box_);
    }

    void Line(const TaleonScene& scene, int32_t sceneIdx, int32_t actionIdx, const std::string& language,
              int32_t stringId, const std::string& name, const std::string& text) {
        ++result_.linesChecked;
        const auto at = [&](TextProblem::Kind kind, std::string message) {
            result_.problems.push_back({kind, scene.name, sceneIdx, actionIdx, language, stringId, std::move(message)});
        };
        if (box_ != nullptr) {
            log_.Clear();  // the pager's formatting error becomes a problem
            const std::vector<DialoguePart> pages = GenerateDialogueParts(name, text, boxFit_);
            for (const auto& l : log_.Lines())
                if (l.level == LogLevel::Error) at(TextProblem::Kind::BadMarkup, l.message);
            if (options_.maxPages && static_cast<int64_t>(pages.size()) > *options_.maxPages)
                at(TextProblem::Kind::TooManyPages, "the line needs " + std::to_string(pages.size()) +
                                                        " pages, more than " + std::to_string(*options_.maxPages));
        }
        Glyphs(box_, text, at);
    }

    void Caption(const TaleonScene& scene, int32_t sceneIdx, int32_t actionIdx, size_t button,
                 const std::string& language, int32_t stringId, const std::string& caption, const Text* label) {
        ++result_.linesChecked;
        const auto at = [&](TextProblem::Kind kind, std::string message) {
            result_.problems.push_back({kind, scene.name, sceneIdx, actionIdx, language, stringId, std::move(message)});
        };
        if (label != nullptr && !LabelFit(*label)(caption).complete)
            at(TextProblem::Kind::CaptionOverflow,
               "the caption of button " + std::to_string(button + 1) + " does not fit its button: \"" + caption + "\"");
        Glyphs(label, caption, at);
    }

private:
    template <class At>
    void Glyphs(const Text* widget, const std::string& text, const At& at) {
        const FontChainRef& chain = widget != nullptr && widget->font ? widget->font : DefaultChain();
        if (!chain) return;
        if (const auto missing = MissingCharacter(text, *chain))
            at(TextProblem::Kind::MissingGlyph, "no font has a glyph for " + CodePoint(*missing));
    }

    const FontChainRef& DefaultChain() {
        if (!defaultChain_) defaultChain_ = FontChain::Default();
        return defaultChain_;
    }

    // The fit of a button's label, made once per label like the box's.
    const DialogueFitCount& LabelFit(const Text& label) {
        for (const auto& [widget, fit] : labelFits_)
            if (widget == &label) return fit;
        return labelFits_.emplace_back(&label, FitCountOf(label)).second;
    }

    const TextCheckOptions& options_;
    TextCheckResult& result_;
    const Text* box_;
    DialogueFitCount boxFit_;
    std::vector<std::pair<const Text*, DialogueFitCount>> labelFits_;
    FontChainRef defaultChain_;
    LogCapture log_;
};

const Text* LabelOf(const Handle<Button>& button) {
    const Button* b = button.Get();
    if (b == nullptr) return nullptr;
    const GameObject* label = b->gameObject().FindChild("Text");
    return label != nullptr ? label->GetComponent<Text>() : nullptr;
}

}  // namespace

TextCheckResult CheckGameTexts(const std::filesystem::path& folder, const TextCheckOptions& options) {
    TextCheckResult result;
    World world;
    std::unique_ptr<TaleonDataAsset> story;
    LoadOptions load;
    load.reportUnknownFields = true;
    load.createHost = false;
    load.storyOut = &story;
    {
        LogCapture quiet;  // the GUI's own start-up lines are not the check's
        result.loaded = GameProject::Load(folder, world, result.loadProblems, load);
    }
    if (!result.loaded || !story) return result;
    result.problems = CheckTexts(folder, world, *story, options, &result.linesChecked);
    return result;
}

std::vector<TextProblem> CheckTexts(const std::filesystem::path& folder, World& world, const TaleonDataAsset& story,
                                    const TextCheckOptions& options, size_t* linesChecked) {
    TextCheckResult result;
    const TaleonGUI* gui = nullptr;
    for (GameObject* root : world.Roots())
        if (const auto* g = root->GetComponent<TaleonGUI>()) gui = g;
    const Text* box = gui != nullptr ? gui->conversationText.Get() : nullptr;

    // Every language the game ships, the authored texts first.
    LogCapture quiet;
    Languages::Reset();
    Languages::SetGameFolder(folder);
    Languages& languages = Languages::Instance();
    std::vector<std::optional<std::string>> shipped{std::nullopt};
    for (const std::string& l : languages.DefinedLanguages()) shipped.emplace_back(l);

    Checker checker(options, result, box);
    for (const auto& language : shipped) {
        if (language && !languages.SetActiveLanguage(language)) continue;
        if (!language) languages.SetActiveLanguage(std::nullopt);
        const std::string languageName = language.value_or("default");
        static const std::string kUntranslated = "\x1f";
        for (size_t s = 0; s < story.scenes.size(); ++s) {
            const TaleonScene& scene = *story.scenes[s];
            for (size_t a = 0; a < scene.actions.size(); ++a) {
                const TaleonAction* ac = scene.actions[a].get();
                if (ac == nullptr) continue;
                const auto si = static_cast<int32_t>(s), ai = static_cast<int32_t>(a);
                // The action classes are final: the exact type tells, more
                // cheaply than a cast.
                if (typeid(*ac) == typeid(TA_Dialogue)) {
                    const auto* line = static_cast<const TA_Dialogue*>(ac);
                    // A translation that lacks the line shows the authored text,
                    // which the default language checks.
                    const bool translated =
                        line->langId_text > 0 && languages.GetString(line->langId_text, kUntranslated) != kUntranslated;
                    if (language && !translated) continue;
                    checker.Line(scene, si, ai, languageName, line->langId_text,
                                 languages.GetString(line->langId_characterName, line->characterName),
                                 languages.GetString(line->langId_text, line->text));
                } else if (typeid(*ac) == typeid(TA_Buttons)) {
                    const auto* choice = static_cast<const TA_Buttons*>(ac);
                    for (size_t b = 0; b < choice->buttons.size(); ++b) {
                        const TaleonButtonDef& def = choice->buttons[b];
                        const bool translated =
                            def.langId_text > 0 && languages.GetString(def.langId_text, kUntranslated) != kUntranslated;
                        if (language && !translated) continue;
                        const Text* label = gui != nullptr && b < gui->responseButtons.size()
                                                ? LabelOf(gui->responseButtons[b])
                                                : nullptr;
                        checker.Caption(scene, si, ai, b, languageName, def.langId_text,
                                        languages.GetString(def.langId_text, def.text), label);
                    }
                }
            }
        }
    }
    Languages::Reset();
    if (linesChecked != nullptr) *linesChecked = result.linesChecked;
    return std::move(result.problems);
}

}  // namespace taleon
