#include "content/GameProject.h"
#include "engine/story/Expression.h"

#include <functional>

#include "content/DefaultGui.h"
#include "content/ScriptTable.h"
#include "content/detail/ComponentSource.h"
#include "platform/core/ComponentRegistry.h"
#include "content/detail/DuplicateKeys.h"
#include "content/detail/GuiReader.h"
#include "content/detail/JsonSyntax.h"
#include "content/detail/Reader.h"
#include "content/detail/ScriptText.h"
#include "content/detail/StoryForms.h"
#include "common/languages/Languages.h"
#include "engine/gui/LanguageButton.h"
#include "engine/gui/TextStyles.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/StoryIdentity.h"
#include "platform/files/MappedFile.h"
#include "common/languages/LanguageAssets.h"
#include "platform/text/RichText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

using namespace detail;

std::string ProblemPlace::ToString() const {
    if (line > 0) return std::to_string(line) + ":" + std::to_string(column);
    return path;
}

std::string LoadProblem::ToString() const {
    if (location.line > 0)
        return file + ":" + location.ToString() + ": " + message + (excerpt.empty() ? "" : "\n" + excerpt);
    return file + ": " + (location.empty() ? "" : location.path + ": ") + message;
}

namespace {

// The story's text styles made ready to play: each one's font read, and
// the GUI texts that name a style given it. What does not read is said: in
// game.json at the style's path (a script's styles were read, and their
// slips said, by the script reader), and a GUI text's unknown style at its
// object, with the closest name.
void ResolveTextStyles(const Reader& r, TaleonDataAsset& story, World& world, bool storyInJson) {
    std::vector<std::string_view> names;
    for (size_t i = 0; i < story.styles.size(); ++i) {
        TaleonTextStyle& style = story.styles[i];
        names.push_back(style.name);
        const std::string at = "story.styles[" + std::to_string(i) + "]";
        const auto say = [&](const std::string& field, const std::string& message) {
            if (storyInJson) r.Report({"game.json", at + "." + field, message});
        };
        if (style.name.empty()) say("name", "a text style needs a name");
        for (size_t j = 0; j < i; ++j)
            if (story.styles[j].name == style.name && !style.name.empty())
                say("name", "the text style \"" + style.name + "\" is defined twice");
        for (const auto& [field, value] : {std::pair{"color", &style.color}, std::pair{"outlineColor", &style.outlineColor},
                                           std::pair{"shadowColor", &style.shadowColor}}) {
            Color c;
            if (!value->empty() && !ParseColor(*value, c))
                say(field, "\"" + *value + "\" is not a colour (#rrggbb, #rrggbbaa or a name such as white)");
        }
        if (!style.font.empty() && r.assets != nullptr) {
            std::string error;
            FontFamily family;
            family.regular = r.assets->LoadFont(style.font, 0, error);
            if (family.regular) style.fontChain = FontChain::WithFallback(std::move(family));
            else say("font", error.empty() ? "the font \"" + style.font + "\" could not be read" : error);
        }
    }
    for (size_t i = 0; i < story.speakerStyles.size(); ++i)
        for (const auto& [field, name] : {std::pair{"nameStyle", &story.speakerStyles[i].nameStyle},
                                          std::pair{"textStyle", &story.speakerStyles[i].textStyle}})
            if (!name->empty() && story.FindStyle(*name) == nullptr && storyInJson)
                r.Report({"game.json", "story.speakerStyles[" + std::to_string(i) + "]." + std::string(field),
                          "no text style \"" + *name + "\" is defined" + DidYouMean(*name, names)});
    // The GUI texts, wherever they stand (a panel may start hidden).
    std::function<void(GameObject&)> walk = [&](GameObject& object) {
        if (Text* text = object.GetComponent<Text>(); text != nullptr && !text->style.empty()) {
            if (const TaleonTextStyle* style = story.FindStyle(text->style))
                ApplyTextStyle(*text, *style);
            else
                r.Report({"game.json", "components (" + object.Path() + ").style",
                          "the text names no text style of the story: \"" + text->style + "\"" +
                              DidYouMean(text->style, names),
                          true});
        }
        for (GameObject* child : object.children()) walk(*child);
    };
    for (GameObject* root : world.Roots()) walk(*root);
}

std::unique_ptr<AssetStore> gAssets;

// The place and reason of a syntax error. The fast parser names only the
// kind of error; one more pass in constant memory finds where it is (the
// reference parser used before built a whole second document for that).
LoadProblem SyntaxProblem(const std::string& file, std::string_view text, const std::string& fallback) {
    if (auto e = detail::FindJsonSyntaxError(text))
        return {file, ProblemPlace::LineColumn(static_cast<int32_t>(e->line), static_cast<int32_t>(e->column)), "malformed JSON: " + e->reason};
    return {file, "", "malformed JSON: " + fallback};
}

// A component of the kind its "type" names, read by that kind's reader.
bool ReadComponent(const Reader& r, Element e, const PathFrame* at, GameObject& object) {
    Object obj;
    if (e.get_object().get(obj) != simdjson::SUCCESS) {
        r.WrongType(at, "a component object", e);
        return false;
    }
    std::string_view type;
    if (obj["type"].get_string().get(type) != simdjson::SUCCESS) {
        r.Problem(at, "a component needs a \"type\" (for example \"SpriteRenderer\")");
        return false;
    }
    const ComponentKind* kind = ComponentRegistry::Instance().Find(type);
    if (kind == nullptr || kind->read == nullptr) {
        PathFrame typeFrame{at, "type", -1};
        r.Problem(&typeFrame, "unknown component type \"" + std::string(type) + "\"");
        return false;
    }
    ComponentSource source{r, e, at};
    return kind->read(source, object);
}

// Pass 1: the object tree with names, transforms and active flags, so that
// components and the story can refer to any object by path.
void CreateTree(const Reader& r, Element e, const PathFrame* at, GameObject* parent, bool asTemplate,
                std::vector<std::pair<GameObject*, Element>>& withComponents,
                std::vector<std::pair<GameObject*, bool>>* roots = nullptr) {
    Object obj;
    if (e.get_object().get(obj) != simdjson::SUCCESS) {
        r.WrongType(at, "an object {\"name\": ..}", e);
        return;
    }
    std::string name;
    Element nameElement;
    if (obj["name"].get(nameElement) != simdjson::SUCCESS) {
        r.Problem(at, "an object needs a \"name\"");
        return;
    }
    PathFrame nameFrame{at, "name", -1};
    if (!r.Read(nameElement, &nameFrame, name)) return;
    if (name.find('/') != std::string::npos) {
        r.Problem(&nameFrame, "an object name cannot hold \"/\" (it separates the names of an object path)");
        return;
    }
    GameObject& o = asTemplate && parent == nullptr ? r.world->CreateTemplate(name) : r.world->CreateObject(name, parent);
    // Roots stay inactive until every component has its fields, so that
    // creation steps see a complete scene.
    if (parent == nullptr && !asTemplate) {
        o.SetActive(false);
        if (roots != nullptr) roots->emplace_back(&o, true);
    }
    bool active = true;
    r.ForEachField(e, at, [&](std::string_view key, Element v, const PathFrame* f) {
        if (key == "name") return true;
        if (key == "active") return r.Read(v, f, active) || true;
        if (key == "position") return r.Read(v, f, o.transform.localPosition) || true;
        if (key == "scale") return r.Read(v, f, o.transform.localScale) || true;
        if (key == "components") {
            if (!v.is_array()) r.WrongType(f, "an array of components", v);
            else withComponents.emplace_back(&o, v);
            return true;
        }
        if (key == "children") {
            r.ForEachItem(v, f, [&](Element child, const PathFrame* cf) {
                CreateTree(r, child, cf, &o, asTemplate, withComponents, nullptr);
            });
            return true;
        }
        return false;
    });
    if (parent == nullptr && !asTemplate && roots != nullptr) roots->back().second = active;
    else if (!active) o.SetActive(false);
}

// The default GUI's language screen lists the game's languages: one
// button for the base language, then one per translation. Each is a copy of
// the screen's Back button, so it looks as the screen's other buttons do,
// and marks itself while its language is the chosen one. They fill the
// screen's list box column by column from the top: a column takes as many
// rows of the usual height as the box holds, and rows get lower only when
// even the narrowest columns would not hold them all. Nothing of them
// leaves the box, which keeps clear of the Back button.
void AddLanguageButtons(World& world, const std::filesystem::path& folder) {
    GameObject* list = world.FindIncludingInactive("GUI/Language/List");
    const GameObject* back = world.FindIncludingInactive("GUI/Language/Back");
    const auto* box = list != nullptr ? list->GetComponent<RectTransform>() : nullptr;
    if (box == nullptr || back == nullptr || back->FindChild("Text") == nullptr) return;
    std::string error;
    const std::optional<LanguagesAsset> languages = ReadLanguagesAsset(folder, error);
    if (!languages || languages->languages.empty()) return;
    std::vector<std::pair<std::string, std::string>> entries{{"default", "Default"}};
    for (const std::string& l : languages->languages) entries.emplace_back(l, l);

    // Canvas units: a row is a button and the gap under it.
    constexpr float kRow = 60, kGapShare = 0.2f, kWidest = 240, kNarrowest = 120;
    const Vector2 size = box->Size();
    const float gap = kRow * kGapShare;
    const size_t count = entries.size();
    // The last row and the last column need no gap after them.
    const auto atLeastOne = [](float n) { return std::max<size_t>(1, static_cast<size_t>(n)); };
    const size_t rowsHeld = atLeastOne((size.y + gap) / kRow);
    const size_t columnsHeld = atLeastOne((size.x + gap) / (kNarrowest + gap));
    const size_t columns = std::min(columnsHeld, (count + rowsHeld - 1) / rowsHeld);
    const size_t rows = (count + columns - 1) / columns;
    const float row = std::min(kRow, size.y / (static_cast<float>(rows) - kGapShare));
    const float height = row * (1 - kGapShare);
    const float width = std::min(kWidest, (size.x - gap * static_cast<float>(columns - 1)) / static_cast<float>(columns));
    const float left = -(width * static_cast<float>(columns) + gap * static_cast<float>(columns - 1)) / 2;
    for (size_t i = 0; i < count; ++i) {
        GameObject& b = world.Instantiate(*back, list);
        b.name = "Language" + std::to_string(i);
        auto& rt = *b.GetComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 1};
        rt.pivot = {0.5f, 1};
        const float x = left + static_cast<float>(i / rows) * (width + gap);
        const float top = -static_cast<float>(i % rows) * row;
        rt.offsetMin = {x, top - height};
        rt.offsetMax = {x + width, top};
        if (auto* button = b.GetComponent<Button>()) button->onClick = {{"SetLanguage", entries[i].first, {}}};
        Text* caption = b.FindChild("Text")->GetComponent<Text>();
        if (caption != nullptr) caption->text = entries[i].second;
        auto& mark = b.AddComponent<LanguageButton>();
        mark.language = entries[i].first;
        mark.image = b.GetComponent<Image>();
        mark.caption = caption;
    }
}

}  // namespace

AssetStore* GameProject::Assets() { return gAssets.get(); }

namespace {

// The game's identifier from its "id" member, if that is a string that is
// not empty; else the name of its folder.
std::string IdOrFolderName(const std::optional<std::string>& id, const std::filesystem::path& folder) {
    if (id && !id->empty()) return *id;
    std::filesystem::path p = std::filesystem::absolute(folder).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.filename().string();
}

}  // namespace

std::string GameProject::GameId(const std::filesystem::path& folder) {
    // The file is mapped, not read: the walk looks at it once and keeps
    // nothing, so a copy of a long story would be work for nothing.
    MappedFile file;
    std::optional<std::string> id;
    if (file.Open(folder / "game.json")) id = detail::TopLevelString(file.bytes(), "id");
    return IdOrFolderName(id, folder);
}

bool GameProject::LoadStory(const std::filesystem::path& folder, World& world, std::vector<LoadProblem>& problems,
                            std::unique_ptr<TaleonDataAsset>& story, LoadOptions options) {
    options.createHost = false;
    options.storyOut = &story;
    return Load(folder, world, problems, options);
}

bool GameProject::Load(const std::filesystem::path& folder, World& world, std::vector<LoadProblem>& problems,
                       const LoadOptions& options) {
    const std::string file = "game.json";
    const std::filesystem::path path = folder / file;
    // game.json is read in two ways. Its story, the bulk of a long game, is
    // read on demand straight from the text into the story model: no parse
    // tree of it is made. The rest (objects, templates, the GUI, a few keys),
    // small beside it, is copied out with the story left as {} and parsed
    // into a document, which the component readers walk as they need. The
    // text is mapped, not read: no copy, and its pages are the page cache's
    // own; it stays while the story is read from it.
    auto text = std::make_unique<MappedFile>();
    if (!text->Open(path, {.padding = simdjson::SIMDJSON_PADDING, .readWhole = true})) {
        problems.push_back({path.string(), "", "cannot read the game project file"});
        return false;
    }
    const std::string_view bytes = text->bytes();
    const size_t problemsBefore = problems.size();
    // A file that is not JSON is refused with its syntax error alone, found
    // as a parse of the whole file finds it (in any part, at any point of
    // the reading), and what was read of it is dropped.
    const auto notJson = [&](simdjson::error_code error) {
        problems.erase(problems.begin() + static_cast<std::ptrdiff_t>(problemsBefore), problems.end());
        simdjson::dom::parser check;
        simdjson::dom::element ignored;
        if (const auto parsed = check.parse(bytes.data(), bytes.size(), false).get(ignored); parsed != simdjson::SUCCESS)
            error = parsed;
        if (error == simdjson::MEMALLOC) problems.push_back({path.string(), "", "not enough memory to read it"});
        else problems.push_back(SyntaxProblem(file, bytes, simdjson::error_message(error)));
        return false;
    };
    auto onDemand = std::make_unique<simdjson::ondemand::parser>();
    auto story = std::make_unique<simdjson::ondemand::document>();
    if (const auto error = onDemand->iterate(bytes.data(), bytes.size(), bytes.size() + simdjson::SIMDJSON_PADDING).get(*story);
        error != simdjson::SUCCESS)
        return notJson(error);

    std::unique_ptr<AssetStore>& assets = options.assetsOut != nullptr ? *options.assetsOut : gAssets;
    assets = std::make_unique<AssetStore>(folder);
    Reader r;
    r.file = file;
    r.problems = &problems;
    r.assets = assets.get();
    r.world = &world;
    r.reportUnknownFields = options.reportUnknownFields;
    r.identities = options.identities;
    std::vector<std::function<void()>> deferred;
    r.deferred = &deferred;
    r.text = text.get();
    r.onDemand = onDemand.get();

    // The top level but its story, as JSON text (each member as the file
    // writes it), and whether it is an object at all.
    std::string rest;
    bool rootIsObject = false;
    {
        ValueObject root;
        if (const auto error = story->get_object().get(root); error == simdjson::SUCCESS) {
            rootIsObject = true;
            rest = "{";
            for (auto member : root) {
                simdjson::ondemand::field m;
                std::string_view key, raw;
                if (const auto error = std::move(member).get(m); error != simdjson::SUCCESS) return notJson(error);
                // Its text as the file has it, taken before the key is read
                // (unescaped, it is the parser's alone).
                const char* keyText = m.key().raw();
                const char* keyBegin = keyText - 1;  // its opening quote
                if (!OnDemandKey(m, key)) return notJson(simdjson::STRING_ERROR);
                if (rest.size() > 1) rest += ',';
                if (key == "story") {
                    // Gone over here, read on demand below.
                    rest.append(keyBegin, static_cast<size_t>(QuotedEnd(keyText) - keyBegin));
                    rest += ":{}";
                    continue;
                }
                Value& v = m.value();
                simdjson::ondemand::json_type type;
                if (const auto error = v.type().get(type); error != simdjson::SUCCESS) return notJson(error);
                simdjson::error_code error = simdjson::SUCCESS;
                if (type == simdjson::ondemand::json_type::object) {
                    ValueObject o;
                    if ((error = v.get_object().get(o)) == simdjson::SUCCESS) error = o.raw_json().get(raw);
                } else if (type == simdjson::ondemand::json_type::array) {
                    simdjson::ondemand::array a;
                    if ((error = v.get_array().get(a)) == simdjson::SUCCESS) error = a.raw_json().get(raw);
                } else {
                    raw = v.raw_json_token();
                }
                if (error != simdjson::SUCCESS) return notJson(error);
                rest.append(keyBegin, static_cast<size_t>(raw.data() + raw.size() - keyBegin));
            }
            rest += "}";
            // Nothing after the top level's object: where the reading stands
            // past it is the end of the file, or white space before the end.
            if (const char* next = nullptr; story->current_location().get(next) == simdjson::SUCCESS && next != nullptr)
                for (const char* p = next; p < bytes.data() + bytes.size(); ++p)
                    if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') return notJson(simdjson::TRAILING_CONTENT);
        } else if (error != simdjson::INCORRECT_TYPE) {
            return notJson(error);
        }
    }
    simdjson::dom::parser restParser;
    Element root;
    if (const auto error = (rootIsObject ? restParser.parse(rest) : restParser.parse(bytes.data(), bytes.size(), false))
                               .get(root);
        error != simdjson::SUCCESS)
        return notJson(error);

    // Where the story's repeated keys go among the others.
    size_t storyKeysAt = problems.size();
    ReportDuplicateKeys(r, root, &storyKeysAt);
    Object top;
    if (root.get_object().get(top) != simdjson::SUCCESS) {
        r.WrongType(nullptr, "an object with \"story\", \"objects\" and \"templates\"", root);
        return false;
    }

    // Templates, then the scene's objects, then their components, then the story.
    RegisterComponentReaders();
    std::vector<std::pair<GameObject*, Element>> withComponents;
    std::vector<std::pair<GameObject*, bool>> roots;  // and whether each is active
    Element e;
    if (top["templates"].get(e) == simdjson::SUCCESS) {
        PathFrame f{nullptr, "templates", -1};
        r.ForEachItem(e, &f, [&](Element x, const PathFrame* tf) { CreateTree(r, x, tf, nullptr, true, withComponents); });
    }
    bool hasGui = false;
    if (top["objects"].get(e) == simdjson::SUCCESS) {
        PathFrame f{nullptr, "objects", -1};
        r.ForEachItem(e, &f, [&](Element x, const PathFrame* of) {
            CreateTree(r, x, of, nullptr, false, withComponents, &roots);
        });
        hasGui = HasGuiRoot(e);
    }
    // A game without a GUI of its own plays with the runtime's default GUI.
    simdjson::dom::parser guiParser;
    Element guiRoot;
    if (!hasGui && options.defaultGui) {
        if (auto error = guiParser.parse(DefaultGuiJson()).get(guiRoot); error != simdjson::SUCCESS) {
            problems.push_back({"share/default-gui/gui.json", "", "malformed JSON in the built-in default GUI"});
            return false;
        }
        PathFrame f{nullptr, "(default GUI)", -1};
        CreateTree(r, guiRoot, &f, nullptr, false, withComponents, &roots);
    }
    for (auto& entry : withComponents) {
        GameObject& object = *entry.first;
        const std::string objectPath = object.Path();
        PathFrame f{nullptr, "components", -1, objectPath};
        r.ForEachItem(entry.second, &f, [&](Element x, const PathFrame* cf) { ReadComponent(r, x, cf, object); });
    }
    // References to components, now that every object has its own.
    for (auto& step : deferred) step();
    if (!hasGui && options.defaultGui) AddLanguageButtons(world, folder);
    for (auto [key, value] : top) {
        PathFrame f{nullptr, key, -1};
        if (key == "id" || key == "title") {
            std::string s;
            r.Read(value, &f, s);
        } else if (key != "story" && key != "storyScripts" && key != "templates" && key != "objects" && key != "$schema" &&
                   options.reportUnknownFields) {
            r.Problem(&f, "unknown field", true);
        }
    }
    // The story, by the reader of the form the game's files hold it in.
    std::unique_ptr<TaleonDataAsset> asset = ReadGameStory({folder, r, top, options.placesOut, story.get()});
    if (r.malformed) return notJson(simdjson::TAPE_ERROR);
    if (!r.repeatedKeys.empty()) {
        problems.insert(problems.begin() + static_cast<std::ptrdiff_t>(storyKeysAt), r.repeatedKeys.begin(),
                        r.repeatedKeys.end());
        // The first kMaxProblems in their order are kept, as when every
        // repeated key was reported first.
        while (problems.size() > Reader::kMaxProblems) {
            ++(problems.back().warning ? r.moreWarnings : r.moreErrors);
            problems.pop_back();
        }
    }
    // Every form's story gets the same identities, from the model it built;
    // a reader may give a scene's as soon as it is read.
    if (asset && options.identities)
        for (const auto& scene : asset->scenes)
            if (!scene->actions.empty() && scene->actions.front()->identity == 0) AssignIdentities(*scene);
    // Expressions are compiled once, here, not as they are first worked out.
    if (asset) CompileExpressions(*asset);
    const bool storyInScripts = asset && top["story"].error() != simdjson::SUCCESS;
    if (asset) ResolveTextStyles(r, *asset, world, !storyInScripts);

    r.ReportHowManyMore();
    for (const auto& p : problems)
        if (!p.warning) return false;
    std::optional<std::string> id;
    if (std::string_view s; top["id"].get_string().get(s) == simdjson::SUCCESS) id.emplace(s);
    if (options.titleOut != nullptr) {
        std::string_view title;
        if (top["title"].get_string().get(title) == simdjson::SUCCESS && !title.empty())
            *options.titleOut = std::string(title);
        else
            *options.titleOut = IdOrFolderName(id, folder);
    }
    // Nothing reads the file from here on: it goes, with the on-demand
    // reading's index of it, before the host and its GUI are made.
    r.text = nullptr;
    r.onDemand = nullptr;
    story.reset();
    onDemand.reset();
    text.reset();
    const std::string gameId = IdOrFolderName(id, folder);
    if (asset) asset->gameId = gameId;
    if (options.beforeStart && !options.beforeStart(gameId)) return false;
    if (!options.createHost) {
        if (options.storyOut != nullptr) *options.storyOut = std::move(asset);
        return true;
    }

    // Assets by path (translations) come from this game's Resources/. The
    // language table is made anew before the roots wake up: their texts
    // register with it as they are created, and would be lost with an old one.
    Languages::Reset();
    Languages::SetGameFolder(folder);

    for (auto& [root, active] : roots)
        if (active) root->SetActive(true);
    // A game whose story is in scripts may leave out the two roots the
    // runner looks for (custom scripts, scene objects): they are made empty.
    if (storyInScripts)
        for (const char* name : {"_CustomScripts_", "_GameObjects_"})
            if (world.Find(name) == nullptr) world.CreateObject(name);

    // The host object last: its creation steps find the objects above.
    GameObject& host = world.CreateObject("TaleonGameGlobal");
    if (asset) host.AttachComponent(std::move(asset));
    host.AddComponent<TaleonGameGlobal>();
    return true;
}

}  // namespace taleon
