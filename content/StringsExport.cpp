/*
 * Lists a game's translatable texts and writes them as a translation template or as one language's
 * PO file, giving ids on the way; an import uses the same list to tell which entries of a PO file
 * no longer match a text. Export loads the story and the objects, collects their texts, and
 * gathers new ids as edits to game.json's text in memory. Up to its `write` check nothing has gone
 * to disk, which is where an import stops. After it the template is written first, then the
 * languages list, then game.json.
 */
#include "content/StringsExport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "common/languages/Languages_Behaviour.h"
#include "common/languages/PoFile.h"
#include "content/GameProject.h"
#include "content/detail/JsonEdit.h"
#include "engine/story/Actions.h"
#include "engine/story/StoryIdentity.h"
#include "platform/files/FolderFiles.h"

namespace taleon {

namespace {

// A path inside the game folder as written (before any link is followed).
bool NamedInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    // Both paths are made absolute and normal by their text alone, so "game/../out.pot" counts as
    // outside "game".
    const auto root = std::filesystem::absolute(folder).lexically_normal();
    const auto full = std::filesystem::absolute(path).lexically_normal();
    auto rootEnd = std::mismatch(root.begin(), root.end(), full.begin(), full.end()).first;
    // Inside means that every part of the folder's path was matched. A folder named with a
    // trailing slash ends in an empty part: "/g/" is "/", "g", "" and stops matching "/g/a.pot" at
    // that last part, which still counts as inside.
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

}  // namespace

namespace {

// ExportStrings, writing nothing when `write` is false (what an import
// compares with).
bool Export(const std::filesystem::path& gameFolder, const std::filesystem::path& potFile, StringsExportResult& result,
            std::string& error, const std::optional<std::string>& language, bool write) {
    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    LoadOptions options;
    options.defaultGui = false;  // its texts are not the game's until it is exported into the game
    if (!GameProject::LoadStory(gameFolder, world, problems, story, options)) {
        // Warnings may come before the error that stopped the load, so the first problem that is
        // not a warning is the one passed on.
        for (const auto& p : problems)
            if (!p.warning) {
                error = p.ToString();
                break;
            }
        return false;
    }
    std::optional<LanguagesAsset> languages = ReadLanguagesAsset(gameFolder, error);
    if (!languages) {
        // An empty `error` means there is no list yet, and the game starts from a default one.
        if (!error.empty()) return false;  // a list that exists but does not read
        languages = LanguagesAsset{};
    }
    // Taken before any text is collected, since the count of new ids is worked out from it at the
    // end.
    const int32_t firstNewId = languages->nextStringId;

    // The project file in its own key order, to write the new ids into. It
    // is replaced below, so it must be the game's own file, not a link out.
    const std::filesystem::path projectFile = gameFolder / "game.json";
    std::string text;
    if (!ReadFileInside(gameFolder, projectFile, text, error)) return false;
    // Parsed without exceptions; text that is not JSON comes back as a discarded value. This copy
    // is only looked at: edits go into `text`, which keeps the author's layout.
    const nlohmann::json project = nlohmann::json::parse(text, nullptr, false);
    if (project.is_discarded()) {
        error = projectFile.string() + ": cannot be read";
        return false;
    }
    // The ids given now go into the author's file as they are, each where
    // the text it stands for is: only a text that had none gets a member.
    std::vector<detail::JsonMemberSet> sets;
    // Queues an edit only for an id that is positive and has changed. A text that went from 0 to
    // 12 gets a member; one that had 7 and still has 7 leaves its line alone.
    auto given = [&](detail::JsonPath at, const char* key, int32_t before, int32_t now) {
        if (now > 0 && now != before) sets.push_back({std::move(at), key, std::to_string(now)});
    };
    // A story in scripts: its texts by their derived ids, the scripts left
    // as they are.
    const bool scripted = story && !project.contains("story");
    // No ids are given on this path. A text with a positive id is listed by that id and an empty
    // key; any other is listed by the key made from its identity. Empty texts are left out.
    if (scripted) {
        for (const auto& scene : story->scenes)
            for (const auto& ac : scene->actions) {
                if (const auto* d = dynamic_cast<const TA_Dialogue*>(ac.get())) {
                    if (!d->characterName.empty())
                        result.strings.push_back({d->langId_characterName, d->characterName, "Character Name",
                                                  d->langId_characterName > 0 ? "" : TextKey(NameIdentity(d->characterName))});
                    if (!d->text.empty())
                        result.strings.push_back({d->langId_text, d->text, scene->name + ": Dialogue Text",
                                                  d->langId_text > 0 ? "" : TextKey(d->identity)});
                } else if (const auto* b = dynamic_cast<const TA_Buttons*>(ac.get())) {
                    for (size_t k = 0; k < b->buttons.size(); ++k)
                        if (!b->buttons[k].text.empty())
                            result.strings.push_back({b->buttons[k].langId_text, b->buttons[k].text,
                                                      scene->name + ": Button " + std::to_string(k + 1),
                                                      b->buttons[k].langId_text > 0 ? "" : TextKey(b->buttons[k].identity)});
                    if (!b->caption.empty())
                        result.strings.push_back({b->langId_caption, b->caption, scene->name + ": Caption",
                                                  b->langId_caption > 0 ? "" : TextKey(b->captionIdentity)});
                }
            }
    }
    // A speaker's name is one text: the id the first of her lines has.
    std::map<std::string, int32_t> speakerIds;
    if (story && !scripted)
        for (const auto& scene : story->scenes)
            for (const auto& ac : scene->actions)
                if (const auto* d = dynamic_cast<const TA_Dialogue*>(ac.get()); d && d->langId_characterName > 0)
                    speakerIds.emplace(d->characterName, d->langId_characterName);
    if (story && !scripted) {
        for (size_t i = 0; i < story->scenes.size(); ++i) {
            auto& scene = *story->scenes[i];
            for (size_t j = 0; j < scene.actions.size(); ++j) {
                TaleonAction& ac = *scene.actions[j];
                auto* d = dynamic_cast<TA_Dialogue*>(&ac);
                const auto* b = dynamic_cast<const TA_Buttons*>(&ac);
                // The ids are noted before anything below can change them, because `given`
                // compares before with after. Taken any later, a shared or new id would look
                // unchanged and never reach game.json.
                const int32_t nameBefore = d ? d->langId_characterName : 0, textBefore = d ? d->langId_text : 0;
                // Runs before GetStrings, so that a line whose speaker is already known arrives
                // there with the speaker's id.
                if (d && d->langId_characterName <= 0 && !d->characterName.empty())
                    if (const auto it = speakerIds.find(d->characterName); it != speakerIds.end())
                        d->langId_characterName = it->second;
                // One entry for each button in order, so that index k below means the same button
                // before and after.
                std::vector<int32_t> buttonsBefore;
                if (b)
                    for (const auto& button : b->buttons) buttonsBefore.push_back(button.langId_text);
                const int32_t captionBefore = b ? b->langId_caption : 0;
                auto strings = ac.GetStrings(*languages);
                // An action without a list of texts has nothing to record and is passed over.
                if (!strings) continue;
                for (auto& str : *strings) result.strings.push_back(str);
                // The indexes of the loaded scenes and actions serve as indexes into the file's
                // arrays, so both must stay in the same order.
                const detail::JsonPath at{"story", "scenes", i, "actions", j};
                if (d) {
                    // Makes an id that this line has just received known to the speaker's later
                    // lines. For a speaker already in the map this does nothing.
                    if (!d->characterName.empty()) speakerIds.emplace(d->characterName, d->langId_characterName);
                    given(at, "langId_characterName", nameBefore, d->langId_characterName);
                    given(at, "langId_text", textBefore, d->langId_text);
                } else if (b) {
                    for (size_t k = 0; k < b->buttons.size(); ++k) {
                        detail::JsonPath button = at;
                        // Extends the action's path to one button: the second button of the third
                        // action in the first scene is story, scenes, 0, actions, 2, buttons, 1.
                        button.insert(button.end(), {"buttons", k});
                        given(std::move(button), "langId_text", buttonsBefore[k], b->buttons[k].langId_text);
                    }
                    given(at, "langId_caption", captionBefore, b->langId_caption);
                }
            }
        }
    }
    // The UI texts of the scene's objects, walking the project's object
    // tree and the loaded one side by side (the loader keeps the order).
    std::function<void(const nlohmann::json&, GameObject&, const detail::JsonPath&)> collect =
        [&](const nlohmann::json& node, GameObject& object, const detail::JsonPath& at) {
            if (node.contains("components") && node["components"].is_array()) {
                // Two counters run here: m over all components in the file, n over the loaded UI
                // texts only. With an image at 0 and a UI text at 1, the text is texts[0] but its
                // edit goes to components[1].
                const auto texts = object.GetComponents<Languages_UIText>();
                size_t n = 0;
                for (size_t m = 0; m < node["components"].size(); ++m) {
                    const auto& component = node["components"][m];
                    if (!component.is_object() || component.value("type", "") != "Languages_UIText") continue;
                    // Fewer loaded texts than the file lists: the rest have no partner to take an
                    // id from.
                    if (n >= texts.size()) break;
                    Languages_UIText& uiText = *texts[n++];
                    const int32_t before = uiText.langId_text;
                    for (auto& str : uiText.GetStrings(*languages)) result.strings.push_back(str);
                    detail::JsonPath place = at;
                    place.insert(place.end(), {"components", m});
                    given(std::move(place), "langId_text", before, uiText.langId_text);
                }
            }
            // Stops at the shorter of the two lists, so a child without a counterpart is not
            // visited.
            if (node.contains("children") && node["children"].is_array())
                for (size_t i = 0; i < node["children"].size() && i < object.childCount(); ++i) {
                    detail::JsonPath child = at;
                    child.insert(child.end(), {"children", i});
                    collect(node["children"][i], *object.GetChild(i), child);
                }
        };
    if (project.contains("objects") && project["objects"].is_array()) {
        std::vector<GameObject*> roots;
        // Templates are left out so that the remaining roots line up with the entries of
        // "objects".
        for (GameObject* root : world.Roots())
            if (!root->isTemplate()) roots.push_back(root);
        // Pairs by position and then checks the name; a pair whose names differ is skipped, so
        // that ids are not written into another object's components.
        for (size_t i = 0; i < project["objects"].size() && i < roots.size(); ++i)
            if (project["objects"][i].value("name", "") == roots[i]->name)
                collect(project["objects"][i], *roots[i], {"objects", i});
    }
    // The counter's advance is the number of ids given: from 12 to 15 means three new ones.
    result.idsAssigned = languages->nextStringId - firstNewId;
    // Applies the queued edits to the text in memory. The file itself is replaced at the very end.
    if (!detail::SetJsonMembers(text, sets, error)) {
        error = projectFile.string() + ": " + error;
        return false;
    }

    // An import ends here with result.strings filled; the new ids exist only in the loaded objects
    // and are dropped with them.
    if (!write) return true;
    // A template named inside the game folder stays inside it; one named
    // elsewhere is where the user asked for it.
    // Every language's translations of texts that are gone.
    std::string pot;
    for (const std::string& name : languages->languages) {
        // The name becomes part of a file path just below, so one that is not a language name is
        // skipped first.
        if (!IsLanguageName(name)) continue;
        // Stays empty for a language that has no file yet, so its texts are written without
        // translations.
        StringsAsset translation;
        if (const auto file = ResourceFile(gameFolder, StringsAssetPath(name))) {
            std::string text, ignored;
            if (ReadFileInside(gameFolder, *file, text, ignored))
                if (auto read = ParseStringsAsset(text, file->string(), ignored)) translation = std::move(*read);
        }
        std::vector<StaleTranslation> stale;
        // Run for every listed language, not just the requested one, because this call also finds
        // the stale translations. The text is kept only for the requested language.
        const std::string po = WritePo(result.strings, translation, stale);
        if (language && *language == name) pot = po;
        if (!stale.empty()) result.stale.emplace_back(name, std::move(stale));
    }
    // The requested language gave no text above, for example because it is not in the list: its
    // file is written with no translations, and there is nothing stale to report.
    if (language && pot.empty()) {
        std::vector<StaleTranslation> none;
        pot = WritePo(result.strings, StringsAsset{}, none);
    }
    // Without a language the output is the blank template.
    if (!language) pot = WritePot(result.strings);
    if (!(NamedInside(gameFolder, potFile) ? WriteFileInside(gameFolder, potFile, pot, error)
                                           : WriteFileAtomically(potFile, pot, error)))
        return false;
    if (result.idsAssigned > 0) {
        // The list goes first because it holds the next free id. If writing game.json then fails,
        // some numbers are merely skipped; the other way round, a later export could give the same
        // ids to other texts.
        if (!WriteLanguagesAsset(gameFolder, *languages, error)) return false;
        if (!WriteFileInside(gameFolder, projectFile, text, error)) return false;
    }
    return true;
}

}  // namespace

bool ExportStrings(const std::filesystem::path& gameFolder, const std::filesystem::path& potFile,
                   StringsExportResult& result, std::string& error, const std::optional<std::string>& language) {
    return Export(gameFolder, potFile, result, error, language, true);
}

// Compares the PO file with the game's present texts and adds the entries that match none to
// `gone`. The import itself is left to ImportPoFile, and its result decides success.
bool ImportStrings(const std::filesystem::path& gameFolder, const std::string& language,
                   const std::filesystem::path& poFile, std::vector<std::string>& gone, std::string& error) {
    // The game's texts as an export lists them, written nowhere.
    StringsExportResult now;
    {
        std::string ignored;
        // The empty template path is never used, since nothing is written. A failed export may
        // have listed some texts already, so the partial list is cleared; its message is not
        // passed on and the import continues.
        if (!Export(gameFolder, {}, now, ignored, std::nullopt, false)) now.strings.clear();
    }
    std::string text;
    {
        std::ifstream in(poFile, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::string readError;
    // This reading serves only the comparison below. If it fails, `gone` gets nothing and
    // readError is not passed on; errors for the caller come from ImportPoFile.
    const auto po = ReadPo(text, poFile.string(), readError);
    // Comes before the comparison, so a failed import adds nothing to `gone`.
    if (!ImportPoFile(gameFolder, language, poFile, error)) return false;
    if (po) {
        std::map<int32_t, bool> ids;
        std::map<std::string, bool> keys;
        for (const auto& s : now.strings) {
            // Ids and keys are kept apart because an entry is looked up by its id when that is
            // positive and by its key otherwise.
            if (s.id > 0) ids[s.id] = true;
            if (!s.key.empty()) keys[s.key] = true;
        }
        std::map<std::string, bool> said;
        for (const auto& s : po->strings) {
            const std::string name = s.id > 0 ? "id:" + std::to_string(s.id) : "key:" + s.key;
            // `said` lets each missing name through once: two entries with id 7 that the game no
            // longer has add a single "id:7".
            if ((s.id > 0 ? ids.count(s.id) : keys.count(s.key)) == 0 && said.emplace(name, true).second)
                gone.push_back(name);
        }
    }
    return true;
}

}  // namespace taleon
