#include "content/TextCheck.h"
#include "engine/story/StoryIdentity.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <thread>
#include <typeinfo>

#include "common/languages/Languages.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/gui/TextStyles.h"
#include "engine/story/Actions.h"
#include "platform/core/Log.h"
#include "platform/core/Processors.h"
#include "platform/text/RichText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Text.h"

namespace taleon {

std::string_view TextProblem::KindName(Kind kind) {
    switch (kind) {
        case Kind::CaptionOverflow: return "caption-overflow";
        case Kind::MissingGlyph: return "missing-glyph";
        case Kind::TooManyPages: return "too-many-pages";
        case Kind::BadMarkup: return "bad-markup";
        case Kind::PauseTags: return "pause-tags";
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

// A text to check, found on the main thread: a dialogue line (shown in the
// conversation box) or a button caption (in its button's label), where it
// is and its texts in the language being checked. The threads read these
// and nothing of the language table.
struct WorkItem {
    const TaleonScene* scene = nullptr;
    int32_t sceneIndex = 0, actionIndex = 0;
    int32_t stringId = 0;
    int32_t button = -1;  // -1: a dialogue line
    uint32_t target = 0;  // the widget it is shown in (TextChecker::Target)
    const std::string* name = nullptr;  // the speaker (lines only)
    const std::string* text = nullptr;
    const std::string* authored = nullptr;  // the authored line, when `text` is a translation of it
};

// The pauses of a line, as "2 <w>, 1 <nw>": what a translation must keep.
std::string PauseSummary(std::string_view text) {
    if (text.find('<') == std::string_view::npos) return {};
    size_t wait = 0, timed = 0, noWait = 0;
    for (const PaceTag& tag : PaceTags(text)) {
        wait += tag.kind == PaceTag::Kind::Wait;
        timed += tag.kind == PaceTag::Kind::Pause;
        noWait += tag.kind == PaceTag::Kind::NoWait;
    }
    std::string out;
    const auto add = [&](size_t n, const char* what) {
        if (n == 0) return;
        out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(wait, "<w>");
    add(timed, "<w=S>");
    add(noWait, "<nw>");
    return out;
}

// What a thread checks the texts of one widget with: the widget's fit (made
// once: the world does not run during a check, so rectangles and settings
// stay as they are) and the chain whose glyphs a text needs, of faces that
// thread alone uses. No widget: the default fonts and no fit.
struct Tool {
    bool fits = false;
    DialogueFitCount fit;
    FontChainRef chain;
};

// Made on the main thread, with the widget's own fonts or with copies for
// another thread (`copies`).
Tool MakeTool(const Text* widget, FontChainCopies* copies);

// The tool of a widget as a text style dresses it (a speaker's lines): the
// widget is given the style while the tool reads it, then its own look back.
Tool MakeTool(const Text* widget, const TaleonTextStyle* style, FontChainCopies* copies) {
    if (widget == nullptr || style == nullptr) return MakeTool(widget, copies);
    Text& dressed = const_cast<Text&>(*widget);  // the check's own world, which never runs
    const TextLook own = LookOf(dressed);
    ApplyTextStyle(dressed, *style);
    Tool t = MakeTool(widget, copies);
    SetLook(dressed, own);
    return t;
}

Tool MakeTool(const Text* widget, FontChainCopies* copies) {
    Tool t;
    const FontChainRef& own = widget != nullptr ? widget->font : nullptr;
    t.chain = copies != nullptr ? copies->Copy(own) : own ? own : FontChain::Default();
    if (widget != nullptr) {
        t.fits = true;
        t.fit = copies != nullptr ? FitCountOf(*widget, t.chain) : FitCountOf(*widget);
    }
    return t;
}

// The first `{word}` of `text` that stands inside a page, not at its
// start, where it names no speaker and is shown as written (a newcomer's
// try at a variable, which is `_word_`); empty when there is none.
std::string MidPageBraces(std::string_view text) {
    size_t pageStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && text[i] == '\n' && text[i + 1] == '\n') {
            pageStart = i + 2;
            continue;
        }
        if (text[i] != '{') continue;
        const size_t close = text.find('}', i);
        if (close == std::string_view::npos) return {};
        const std::string_view word = text.substr(i + 1, close - i - 1);
        const bool name = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        const bool atStart = text.substr(pageStart, i - pageStart).find_first_not_of(" ") == std::string_view::npos;
        if (name && !atStart) return std::string(word);
        i = close;
    }
    return {};
}

// Checks a stretch of items, adding its problems in order. Logs nothing
// (it may run on another thread).
void CheckItems(std::span<const WorkItem> items, const std::vector<Tool>& tools, const std::string& language,
                const TextCheckOptions& options, std::vector<TextProblem>& problems) {
    std::vector<LogLine> messages;
    for (const WorkItem& item : items) {
        const auto at = [&](TextProblem::Kind kind, std::string message) {
            problems.push_back({kind, item.scene->name, item.sceneIndex, item.actionIndex, language, item.stringId,
                                std::move(message)});
        };
        const Tool& tool = tools[item.target];
        const std::string& text = *item.text;
        if (item.button < 0 && tool.fits) {
            messages.clear();  // the pager's formatting error becomes a problem
            const std::vector<DialoguePart> pages = GenerateDialogueParts(*item.name, text, tool.fit, nullptr, messages);
            // A malformed pacing tag is said with its place in the line,
            // rather than as the pager's whole-line error.
            const std::string paceProblem = PaceTagProblem(text);
            if (!paceProblem.empty()) at(TextProblem::Kind::BadMarkup, paceProblem);
            else
                for (const auto& l : messages)
                    if (l.level == LogLevel::Error) at(TextProblem::Kind::BadMarkup, l.message);
            if (const std::string word = MidPageBraces(text); !word.empty())
                at(TextProblem::Kind::BadMarkup, "{" + word + "} inside a page is shown as written: {Name} names the "
                                                 "speaker only at the start of a page, and a variable's value is _" +
                                                     word + "_");
            if (item.authored != nullptr && item.authored != item.text) {
                const std::string authored = PauseSummary(*item.authored), translated = PauseSummary(text);
                if (authored != translated)
                    at(TextProblem::Kind::PauseTags,
                       "the translation pauses with " + (translated.empty() ? std::string("no pause tag") : translated) +
                           " where the line pauses with " +
                           (authored.empty() ? std::string("no pause tag") : authored));
            }
            if (options.maxPages && static_cast<int64_t>(pages.size()) > *options.maxPages)
                at(TextProblem::Kind::TooManyPages, "the line needs " + std::to_string(pages.size()) +
                                                        " pages, more than " + std::to_string(*options.maxPages));
        } else if (item.button >= 0 && tool.fits && !tool.fit(text).complete) {
            at(TextProblem::Kind::CaptionOverflow, "the caption of button " + std::to_string(item.button + 1) +
                                                       " does not fit its button: \"" + text + "\"");
        }
        if (!tool.chain) continue;
        if (const auto missing = MissingCharacter(text, *tool.chain))
            at(TextProblem::Kind::MissingGlyph, "no font has a glyph for " + CodePoint(*missing));
    }
}

// Checks the texts handed to it in batches, each on several threads when it
// is long enough: each thread checks a stretch of consecutive texts into
// problems of its own, with faces of its own, and the problems are joined
// in the texts' order, so they are those of one thread. The texts are found
// and the threads' faces made and freed on the main thread.
class TextChecker {
public:
    TextChecker(const TextCheckOptions& options, std::vector<TextProblem>& problems)
        : options_(options), problems_(problems) {}

    // The widget a text is shown in, as a WorkItem's target.
    // `style`: the text style the widget shows the text in (none: its own look).
    uint32_t Target(const Text* widget, const TaleonTextStyle* style = nullptr) {
        for (size_t i = 0; i < widgets_.size(); ++i)
            if (widgets_[i] == std::pair{widget, style}) return static_cast<uint32_t>(i);
        widgets_.emplace_back(widget, style);
        mainTools_.push_back(MakeTool(widget, style, nullptr));
        return static_cast<uint32_t>(widgets_.size() - 1);
    }
    // The language of the texts added from now on. Items point at texts of
    // the active language's table: this checks them first, so it comes
    // before the table changes.
    void SetLanguage(std::string language) {
        Flush();
        language_ = std::move(language);
    }
    void Add(const WorkItem& item) {
        items_.push_back(item);
        if (items_.size() >= kBatch) Flush();
    }
    void Flush();

private:
    // Below this many texts a thread costs more than it saves.
    static constexpr size_t kTextsPerThread = 2'000;
    static constexpr size_t kMaxThreads = 4;
    // Texts gathered before they are checked (a bound on the list).
    static constexpr size_t kBatch = kTextsPerThread * kMaxThreads;

    // The tools of a thread beside the main one, kept from batch to batch.
    struct Side {
        FontChainCopies fonts;
        std::vector<Tool> tools;
        std::vector<TextProblem> problems;
        std::exception_ptr failure;
    };

    size_t Threads() {
        if (options_.threads > 0) return std::min(options_.threads, items_.size());
        if (processors_ == 0) processors_ = UsableProcessors();
        return std::clamp<size_t>(std::min({processors_, kMaxThreads, items_.size() / kTextsPerThread}), 1,
                                  items_.size());
    }

    const TextCheckOptions& options_;
    std::vector<TextProblem>& problems_;
    std::string language_;
    std::vector<std::pair<const Text*, const TaleonTextStyle*>> widgets_;
    std::vector<Tool> mainTools_;
    std::vector<std::unique_ptr<Side>> sides_;
    std::vector<WorkItem> items_;
    size_t processors_ = 0;
};

void TextChecker::Flush() {
    if (items_.empty()) return;
    const size_t threads = Threads();
    if (threads <= 1) {
        CheckItems(items_, mainTools_, language_, options_, problems_);
        items_.clear();
        return;
    }
    // Stretches of about equal length of text.
    size_t total = 0;
    for (const WorkItem& item : items_) total += item.text->size() + 16;
    std::vector<size_t> cuts{0};
    for (size_t i = 0, sum = 0; i < items_.size(); ++i) {
        sum += items_[i].text->size() + 16;
        if (cuts.size() < threads && sum * threads >= total * cuts.size() && i + 1 < items_.size())
            cuts.push_back(i + 1);
    }
    cuts.push_back(items_.size());
    const std::span<const WorkItem> all(items_);
    const auto stretch = [&](size_t k) { return all.subspan(cuts[k], cuts[k + 1] - cuts[k]); };
    const size_t sideCount = cuts.size() - 2;
    while (sides_.size() < sideCount) sides_.push_back(std::make_unique<Side>());
    for (size_t k = 0; k < sideCount; ++k) {
        Side& side = *sides_[k];
        while (side.tools.size() < widgets_.size())
            side.tools.push_back(
                MakeTool(widgets_[side.tools.size()].first, widgets_[side.tools.size()].second, &side.fonts));
    }
    std::vector<std::thread> running;
    running.reserve(sideCount);
    for (size_t k = 0; k < sideCount; ++k)
        running.emplace_back([&, k] {
            Side& side = *sides_[k];
            try {
                CheckItems(stretch(k + 1), side.tools, language_, options_, side.problems);
            } catch (...) {
                side.failure = std::current_exception();
            }
        });
    std::exception_ptr failure;
    try {
        CheckItems(stretch(0), mainTools_, language_, options_, problems_);
    } catch (...) {
        failure = std::current_exception();
    }
    for (auto& t : running) t.join();
    items_.clear();
    if (failure) std::rethrow_exception(failure);
    for (size_t k = 0; k < sideCount; ++k) {
        Side& side = *sides_[k];
        if (side.failure) std::rethrow_exception(side.failure);
        problems_.insert(problems_.end(), std::make_move_iterator(side.problems.begin()),
                         std::make_move_iterator(side.problems.end()));
        side.problems.clear();
    }
}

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
    {
        LogCapture quiet;  // the GUI's own start-up lines are not the check's
        result.loaded = GameProject::LoadStory(folder, world, result.loadProblems, story, load);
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

    // A translation that lacks a text shows the authored one, which the
    // default language checks.
    static const std::string kUntranslated = "\x1f";
    // A text without an id (a story script's) goes by its derived id.
    const auto translated = [&](int32_t id, uint64_t identity) {
        const std::string* s = languages.FindString(id, identity != 0 ? TextKey(identity) : std::string());
        return s != nullptr && *s != kUntranslated;
    };
    const auto inLanguage = [&](int32_t id, uint64_t identity, const std::string& authored) {
        const std::string* s = languages.FindString(id, identity != 0 ? TextKey(identity) : std::string());
        return s != nullptr ? s : &authored;
    };
    TextChecker checker(options, result.problems);
    for (const auto& language : shipped) {
        // Checks the texts found so far first: they are in the table being replaced.
        checker.SetLanguage(language.value_or("default"));
        if (language && !languages.SetActiveLanguage(language)) continue;
        if (!language) languages.SetActiveLanguage(std::nullopt);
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
                    if (language && !translated(line->langId_text, line->identity)) continue;
                    ++result.linesChecked;
                    const uint64_t name = line->characterName.empty() ? 0 : NameIdentity(line->characterName);
                    // In the text style of its speaker's lines, when it has one.
                    const TaleonSpeakerStyle* speaker =
                        story.speakerStyles.empty() ? nullptr : story.FindSpeakerStyle(line->characterName);
                    const TaleonTextStyle* style = speaker != nullptr ? story.FindStyle(speaker->textStyle) : nullptr;
                    checker.Add({&scene, si, ai, line->langId_text, -1, checker.Target(box, style),
                                 inLanguage(line->langId_characterName, name, line->characterName),
                                 inLanguage(line->langId_text, line->identity, line->text),
                                 language ? &line->text : nullptr});
                } else if (typeid(*ac) == typeid(TA_Buttons)) {
                    const auto* choice = static_cast<const TA_Buttons*>(ac);
                    for (size_t b = 0; b < choice->buttons.size(); ++b) {
                        const TaleonButtonDef& def = choice->buttons[b];
                        if (language && !translated(def.langId_text, def.identity)) continue;
                        const Text* label = gui != nullptr && b < gui->responseButtons.size()
                                                ? LabelOf(gui->responseButtons[b])
                                                : nullptr;
                        ++result.linesChecked;
                        checker.Add({&scene, si, ai, def.langId_text, static_cast<int32_t>(b), checker.Target(label),
                                     nullptr, inLanguage(def.langId_text, def.identity, def.text)});
                    }
                }
            }
        }
    }
    checker.Flush();
    Languages::Reset();
    if (linesChecked != nullptr) *linesChecked = result.linesChecked;
    return std::move(result.problems);
}

}  // namespace taleon
