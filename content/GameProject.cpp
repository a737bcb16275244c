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
#include "content/detail/StoryForms.h"
#include "common/languages/Languages.h"
#include "engine/gui/LanguageButton.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/StoryIdentity.h"
#include "platform/files/MappedFile.h"
#include "common/languages/LanguageAssets.h"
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
    // The parsed document lives only while the project is read. It holds a
    // copy of every string, so the text goes as soon as it is parsed, and
    // with it the parser and its index of the text: of the memory a parse
    // takes, only the document is kept while the model is built, and the
    // strings of the story's actions go as they are read (SpentStrings).
    // The text is mapped, not read: no copy, and its pages are the page
    // cache's own.
    auto document = std::make_unique<simdjson::dom::document>();
    Element root;
    {
        MappedFile text;
        if (!text.Open(path, {.padding = simdjson::SIMDJSON_PADDING, .readWhole = true})) {
            problems.push_back({path.string(), "", "cannot read the game project file"});
            return false;
        }
        simdjson::dom::parser parser;
        if (auto error = parser.parse_into_document(*document, text.bytes().data(), text.bytes().size(), false)
                             .get(root);
            error != simdjson::SUCCESS) {
            if (error == simdjson::MEMALLOC) problems.push_back({path.string(), "", "not enough memory to read it"});
            else problems.push_back(SyntaxProblem(file, text.bytes(), simdjson::error_message(error)));
            return false;
        }
    }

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
    SpentStrings spent(*document);
    r.spent = &spent;

    ReportDuplicateKeys(r, root);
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
    std::unique_ptr<TaleonDataAsset> asset = ReadGameStory({folder, r, top, options.placesOut});
    // Every form's story gets the same identities, from the model it built;
    // a reader may give a scene's as soon as it is read.
    if (asset && options.identities)
        for (const auto& scene : asset->scenes)
            if (!scene->actions.empty() && scene->actions.front()->identity == 0) AssignIdentities(*scene);
    // Expressions are compiled once, here, not as they are first worked out.
    if (asset) CompileExpressions(*asset);
    const bool storyInScripts = asset && top["story"].error() != simdjson::SUCCESS;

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
    // Nothing reads the document from here on: it goes before the host and
    // its GUI are made.
    document.reset();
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
