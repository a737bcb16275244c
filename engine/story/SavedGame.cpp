// The saved game: the runner's save and load handlers and the slot helpers.
#include "engine/story/SavedGame.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/StoryStateDump.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {

namespace savedgame {

namespace {

constexpr char kUnit = '\x1F';
constexpr char kRecord = '\x1E';
// Version 2 hashes every field of every action; version 1 (action labels
// and dialogue lines only) is still read: its positions are checked, its
// content hash is not compared.
constexpr int kFingerprintVersion = 2;

void AppendInt(std::string& out, int32_t value) {
    char buffer[12];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendPair(std::string& out, int32_t sceneIdx, int32_t actionIdx) {
    AppendInt(out, sceneIdx);
    out += kUnit;
    AppendInt(out, actionIdx);
}

// Writes records [from, end) of `list` at the end of `out`.
void AppendPairList(std::string& out, const std::vector<ObjectSaveData>& list, size_t from) {
    // Written straight into a buffer of the largest size it can take (two
    // 11-character integers and two separators a record), then cut: 25,000
    // seen lines are one pass with no appends.
    const size_t start = out.size();
    out.resize(start + (list.size() - from) * 24);
    char* at = out.data() + start;
    char* const end = out.data() + out.size();
    for (size_t i = from; i < list.size(); ++i) {
        at = std::to_chars(at, end, list[i].sceneIdx).ptr;
        *at++ = kUnit;
        at = std::to_chars(at, end, list[i].actionIdx).ptr;
        *at++ = kRecord;
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

std::string PairList(const std::vector<ObjectSaveData>& list) {
    std::string out;
    AppendPairList(out, list, 0);
    return out;
}

std::optional<std::pair<int32_t, int32_t>> ParsePair(std::string_view a, std::string_view b) {
    const auto s = numfmt::ParseInt32(a);
    const auto c = numfmt::ParseInt32(b);
    if (!s || !c) return std::nullopt;
    return std::pair{*s, *c};
}

// The two-field value of the background and the music (no record separator).
std::optional<std::pair<int32_t, int32_t>> ParseSinglePair(std::string_view text) {
    const size_t at = text.find(kUnit);
    if (at == std::string_view::npos || text.find(kUnit, at + 1) != std::string_view::npos) return std::nullopt;
    return ParsePair(text.substr(0, at), text.substr(at + 1));
}

// FNV-1a, 64 bits: stable across runs and builds, which std::hash is not.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFFu) * 1099511628211ull;  // ends each text, so "ab"+"c" differs from "a"+"bc"
    }
};

std::string Hex(uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

std::optional<uint64_t> ParseHex(std::string_view s) {
    if (s.empty() || s.size() > 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    return v;
}

const TaleonAction* ActionAt(const TaleonDataAsset& story, int32_t sceneIdx, int32_t actionIdx) {
    if (sceneIdx < 0 || actionIdx < 0 || sceneIdx >= story.SceneCount()) return nullptr;
    const auto& actions = story.scenes[static_cast<size_t>(sceneIdx)]->actions;
    return static_cast<size_t>(actionIdx) < actions.size() ? actions[static_cast<size_t>(actionIdx)].get() : nullptr;
}

// A recorded position and the kind of action it was recorded from.
struct Position {
    int32_t sceneIdx, actionIdx;
    std::string_view kind;
};

// Every position the slot records whose kind is known, in the order of the
// layout: the resume action, the background, the characters, the music,
// the four change lists and the seen lines.
std::vector<Position> RecordedPositions(LoadSaveProviderBase& p, int32_t slot, std::string_view resumeKind) {
    std::vector<Position> out;
    const int32_t scene = p.GetInt(Key(slot, kScene), 0);
    const int32_t action = p.GetInt(Key(slot, kAction), -1);
    if (action >= 0 && !resumeKind.empty()) out.push_back({scene, action, resumeKind});
    auto single = [&](std::string_view suffix, std::string_view kind) {
        if (auto pair = ParseSinglePair(p.GetString(Key(slot, suffix))); pair && pair->first >= 0)
            out.push_back({pair->first, pair->second, kind});
    };
    auto list = [&](std::string_view suffix, std::string_view kind) {
        const std::string text = p.GetString(Key(slot, suffix));
        for (const auto& r : Records(text, 2))
            if (auto pair = ParsePair(r[0], r[1])) out.push_back({pair->first, pair->second, kind});
    };
    single(kBackground, "TA_ChangeBackground");
    {
        const std::string text = p.GetString(Key(slot, kCharacters));
        for (const auto& r : Records(text, 4)) {
            if (auto pair = ParsePair(r[0], r[1])) out.push_back({pair->first, pair->second, "TA_CharaEnter"});
            if (auto pair = ParsePair(r[2], r[3]); pair && pair->first >= 0)
                out.push_back({pair->first, pair->second, "TA_CharaPose"});
        }
    }
    single(kMusic, "TA_StartMusic");
    list(kTexts, "TA_UIText");
    list(kImages, "TA_SetImage");
    list(kAnimations, "TA_Animation");
    list(kMoves, "TA_MoveObj");
    list(kSeenDialogue, "TA_Dialogue");
    return out;
}

constexpr std::string_view kAllSuffixes[] = {kSeenDialogue, kVariables, kSwitches, kBackground, kCharacters,
                                              kMusic,        kPanels,    kObjects,  kTexts,      kImages,
                                              kAnimations,   kMoves,     kStory,    kCharacterPlaces,
                                              kCharacterOrders, kGame};

// The store keeps the bytes a game wrote, which need not be UTF-8 (a typed
// name, a value from an old version); JSON holds only text. The bytes that
// are not are shown as \xHH, in names and values alike.
void ShowIllFormedBytes(nlohmann::ordered_json& j) {
    if (j.is_string()) {
        j = utf8::EscapeIllFormed(j.get_ref<const std::string&>());
    } else if (j.is_array()) {
        for (auto& item : j) ShowIllFormedBytes(item);
    } else if (j.is_object()) {
        nlohmann::ordered_json shown = nlohmann::ordered_json::object();
        for (auto& [key, value] : j.items()) {
            ShowIllFormedBytes(value);
            shown[utf8::EscapeIllFormed(key)] = std::move(value);
        }
        j = std::move(shown);
    }
}

}  // namespace

std::string Key(int32_t slot, std::string_view suffix) { return std::to_string(slot) + std::string(suffix); }

std::vector<std::vector<std::string_view>> Records(std::string_view text, size_t fields) {
    std::vector<std::vector<std::string_view>> out;
    auto keep = [&out](auto record) { out.emplace_back(record.begin(), record.end()); };
    switch (fields) {
        case 1: ForEachRecord<1>(text, keep); break;
        case 2: ForEachRecord<2>(text, keep); break;
        case 3: ForEachRecord<3>(text, keep); break;
        case 4: ForEachRecord<4>(text, keep); break;
        default: assert(false && "records have 1 to 4 fields");
    }
    return out;
}

StoryFingerprint FingerprintOf(const TaleonDataAsset& story) {
    Hasher structure;
    struct Content final : FieldTextSink {
        Hasher hasher;
        void Add(std::string_view text) override { hasher.Add(text); }
    } content;
    structure.Add(std::to_string(story.scenes.size()));
    for (const auto& scene : story.scenes) {
        structure.Add(std::to_string(scene->actions.size()));
        content.Add(scene->name);
        for (const auto& ac : scene->actions) {
            structure.Add(ac->TypeName());
            // Every field the action plays with, whole: a changed line, a
            // caption, a jump's label, a fade time or the active flag all count.
            ac->AddFieldTexts(content);
        }
    }
    return {structure.h, content.hasher.h};
}

std::string SlotCheck::Message(int32_t slot) const {
    const std::string name = "Slot " + std::to_string(slot);
    const std::string at = "scene " + std::to_string(sceneIdx) + ", action " + std::to_string(actionIdx);
    switch (verdict) {
        case Verdict::Same:
        case Verdict::NoFingerprint: return "";
        case Verdict::TextsChanged:
            return name + " was saved with another version of the story: texts or settings of its actions have "
                          "changed since, positions are the same.";
        case Verdict::PositionsHold:
            return name + " was saved with another version of the story: actions have moved since, but every saved "
                          "position still holds the same kind of action.";
        case Verdict::PositionChanged:
            return name + " cannot be loaded: it was saved with another version of the story, and " + at +
                   " is no longer a " + expectedKind + ".";
        case Verdict::AnotherGame:
            return name + " cannot be loaded: it was saved by another game, \"" + game + "\".";
        case Verdict::CannotResume:
            return name + " cannot be loaded: it resumes at " + at + ", which the story does not have.";
        case Verdict::Malformed:
            return name + " cannot be loaded: its value " + key +
                   (notAnInteger ? " is not a whole number." : " is too large to be a saved game.");
    }
    return "";
}

std::string_view SlotCheck::Label() const {
    switch (verdict) {
        case Verdict::Same: return "same story";
        case Verdict::NoFingerprint: return "no fingerprint";
        case Verdict::TextsChanged: return "texts changed";
        case Verdict::PositionsHold: return "actions moved, positions hold";
        case Verdict::PositionChanged: return "story changed, refused";
        case Verdict::AnotherGame: return "another game, refused";
        case Verdict::CannotResume: return "cannot resume, refused";
        case Verdict::Malformed: return "malformed, refused";
    }
    return "";
}

SlotCheck CheckSlot(LoadSaveProviderBase& p, int32_t slot, const TaleonDataAsset& story,
                    const StoryFingerprint* known) {
    SlotCheck check;
    for (std::string_view suffix : kAllSuffixes) {
        const std::string key = Key(slot, suffix);
        if (p.GetString(key).size() > kMaxValueBytes) {
            check.verdict = SlotCheck::Verdict::Malformed;
            check.key = key;
            return check;
        }
    }
    // The two integers are the store's own: a key that holds them as text
    // (or any other kind) reads as the default, and would resume somewhere
    // the slot never was.
    for (std::string_view suffix : {kScene, kAction}) {
        const std::string key = Key(slot, suffix);
        if (p.HasKey(key) && p.GetInt(key, 0) == 0 && p.GetInt(key, 1) == 1) {
            check.verdict = SlotCheck::Verdict::Malformed;
            check.key = key;
            check.notAnInteger = true;
            return check;
        }
    }
    const std::string stored = p.GetString(Key(slot, kStory));
    const auto fields = Records(stored, 4);
    std::optional<uint64_t> structure, content;
    const int32_t version = fields.size() == 1 ? numfmt::ParseInt32(fields[0][0]).value_or(0) : 0;
    const StoryFingerprint now = known != nullptr ? *known : FingerprintOf(story);
    if (version == kFingerprintVersion || version == 1) {
        structure = ParseHex(fields[0][1]);
        content = ParseHex(fields[0][2]);
        if (version == 1 && content) content = now.content;
    }
    // An edited story is judged first: its message says why the slot no
    // longer fits better than a position that is out of range.
    if (!structure || !content) check.verdict = SlotCheck::Verdict::NoFingerprint;
    else if (*structure == now.structure)
        check.verdict = *content == now.content ? SlotCheck::Verdict::Same : SlotCheck::Verdict::TextsChanged;
    else check.verdict = SlotCheck::Verdict::PositionsHold;
    // Another story under another game's name is another game, not an edit:
    // the same story under another name (a game folder renamed) still loads.
    if (check.verdict == SlotCheck::Verdict::PositionsHold) {
        const std::string game = p.GetString(Key(slot, kGame));
        if (!game.empty() && game != story.gameId) {
            check.verdict = SlotCheck::Verdict::AnotherGame;
            check.game = game;
            return check;
        }
    }
    if (check.verdict == SlotCheck::Verdict::PositionsHold) {
        for (const Position& at : RecordedPositions(p, slot, fields[0][3])) {
            const TaleonAction* ac = ActionAt(story, at.sceneIdx, at.actionIdx);
            if (ac == nullptr || ac->TypeName() != at.kind) {
                check.verdict = SlotCheck::Verdict::PositionChanged;
                check.sceneIdx = at.sceneIdx;
                check.actionIdx = at.actionIdx;
                check.expectedKind = std::string(at.kind);
                return check;
            }
        }
    }
    const int32_t scene = p.GetInt(Key(slot, kScene), 0);
    const int32_t action = p.GetInt(Key(slot, kAction), -1);
    const bool sceneOk = scene >= 0 && scene < story.SceneCount();
    if (!sceneOk || action < -1 ||
        (action >= 0 && static_cast<size_t>(action) >= story.scenes[static_cast<size_t>(scene)]->actions.size())) {
        check.verdict = SlotCheck::Verdict::CannotResume;
        check.sceneIdx = scene;
        check.actionIdx = action;
        return check;
    }
    return check;
}

nlohmann::ordered_json SlotToJson(LoadSaveProviderBase& p, int32_t slot, const TaleonDataAsset* story) {
    using J = nlohmann::ordered_json;
    auto position = [&](int32_t s, int32_t a) {
        J j{{"scene", s}, {"action", a}};
        if (story != nullptr) {
            if (s >= 0 && s < story->SceneCount()) j["sceneName"] = story->scenes[static_cast<size_t>(s)]->name;
            if (const TaleonAction* ac = ActionAt(*story, s, a)) j["label"] = ac->ToString();
        }
        return j;
    };
    auto pairs = [&](std::string_view suffix) {
        J list = J::array();
        const std::string text = p.GetString(Key(slot, suffix));
        for (const auto& r : Records(text, 2))
            if (auto pair = ParsePair(r[0], r[1])) list.push_back(position(pair->first, pair->second));
        return list;
    };
    auto single = [&](std::string_view suffix) {
        auto pair = ParseSinglePair(p.GetString(Key(slot, suffix)));
        return pair && pair->first >= 0 ? position(pair->first, pair->second) : J(nullptr);
    };
    J out;
    out["slot"] = slot;
    out["date"] = p.GetString(LoadSaveController::SlotDateKey(slot));
    out["resume"] = position(p.GetInt(Key(slot, kScene), 0), p.GetInt(Key(slot, kAction), -1));
    J vars = J::object(), switches = J::object(), panels = J::object();
    {
        // The first occurrence of a name wins, as in a load.
        const std::string text = p.GetString(Key(slot, kVariables));
        std::unordered_set<std::string_view> names;
        for (const auto& r : Records(text, 2))
            if (!r[0].empty() && names.insert(r[0]).second) AppendNewKey(vars, std::string(r[0]), std::string(r[1]));
    }
    {
        const std::string text = p.GetString(Key(slot, kSwitches));
        std::unordered_set<std::string_view> names;
        for (const auto& r : Records(text, 2))
            if (!r[0].empty() && names.insert(r[0]).second) AppendNewKey(switches, std::string(r[0]), r[1] == "1");
    }
    out["variables"] = std::move(vars);
    out["switches"] = std::move(switches);
    out["background"] = single(kBackground);
    J chars = J::array();
    {
        const std::string text = p.GetString(Key(slot, kCharacters));
        for (const auto& r : Records(text, 4)) {
            auto enter = ParsePair(r[0], r[1]);
            auto pose = ParsePair(r[2], r[3]);
            if (!enter) continue;
            chars.push_back({{"enter", position(enter->first, enter->second)},
                             {"pose", pose && pose->first >= 0 ? position(pose->first, pose->second) : J(nullptr)}});
        }
    }
    out["characters"] = std::move(chars);
    out["music"] = single(kMusic);
    {
        // The last state of a name wins, as in a load, at the place of its first.
        const std::string text = p.GetString(Key(slot, kPanels));
        std::unordered_map<std::string_view, size_t> at;
        std::vector<std::pair<std::string_view, bool>> states;
        for (const auto& r : Records(text, 2)) {
            const auto [it, added] = at.emplace(r[0], states.size());
            if (added) states.emplace_back(r[0], r[1] == "1");
            else states[it->second].second = r[1] == "1";
        }
        for (const auto& [name, on] : states) AppendNewKey(panels, std::string(name), on);
    }
    out["panels"] = std::move(panels);
    J objects = J::array();
    {
        const std::string text = p.GetString(Key(slot, kObjects));
        size_t from = 0;
        while (from < text.size()) {
            size_t at = text.find(kUnit, from);
            if (at == std::string::npos) at = text.size();
            if (at > from) objects.push_back(std::string_view(text).substr(from, at - from) == "1");
            from = at + 1;
        }
    }
    out["objects"] = std::move(objects);
    out["texts"] = pairs(kTexts);
    out["images"] = pairs(kImages);
    out["animations"] = pairs(kAnimations);
    out["moves"] = pairs(kMoves);
    const std::string seen = p.GetString(Key(slot, kSeenDialogue));
    out["seenLines"] = Records(seen, 2).size();
    if (story != nullptr) out["story"] = CheckSlot(p, slot, *story).Label();
    ShowIllFormedBytes(out);
    return out;
}

}  // namespace savedgame

// ---------------------------------------------------------------- save

using namespace savedgame;

StoryFingerprint TaleonSceneController::StoryPrint() {
    if (!storyPrintKnown_) {
        if (const TaleonDataAsset* a = asset()) {
            const StoryFingerprint print = FingerprintOf(*a);
            storyPrint_ = {print.structure, print.content};
            storyPrintKnown_ = true;
        }
    }
    return {storyPrint_.first, storyPrint_.second};
}

const std::string& TaleonSceneController::SeenLinesSaveData() {
    if (dialogueSeen.generation() != seenWrittenGeneration_ || dialogueSeen.size() < seenWrittenLines_) {
        seenText_.clear();
        seenWrittenLines_ = 0;
        seenWrittenGeneration_ = dialogueSeen.generation();
    }
    AppendPairList(seenText_, dialogueSeen.lines(), seenWrittenLines_);
    seenWrittenLines_ = dialogueSeen.size();
    // A log too long to be loaded back keeps its newest lines, cut at a
    // record: a load refuses a longer value, and the oldest lines are the
    // ones the dialogue log has long cut anyway.
    if (seenText_.size() > kMaxValueBytes) {
        const size_t cut = seenText_.find(kRecord, seenText_.size() - kMaxValueBytes - 1) + 1;
        seenText_.erase(0, cut);
    }
    return seenText_;
}

std::string TaleonSceneController::CharactersSaveData() const {
    std::string out;
    characters.ForEach([&](const std::string&, const CharacterInfo& c) {
        AppendPair(out, c.enter_sceneIdx, c.enter_actionIdx);
        out += kUnit;
        AppendPair(out, c.pose_sceneIdx, c.pose_actionIdx);
        out += kRecord;
    });
    return out;
}

bool TaleonSceneController::GameInProgress() const {
    return RunningAction() != nullptr;
}

void TaleonSceneController::OnSave(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    const TaleonDataAsset* a = asset();
    if (saves == nullptr || a == nullptr) return;
    // A slot that a load would refuse is never written: the slot keeps what
    // it held. With no running action there is nothing to resume.
    if (!GameInProgress()) {
        Log::Error("There is no game in progress: slot " + std::to_string(slot) +
                   " is not saved (it would hold no action to resume).");
        saves->RefuseSave();
        return;
    }
    const int32_t resume = RunningActionIdx();
    const TaleonAction* resumeAction = RunningAction();

    // Every text value first, in the order of the layout, so that a value a
    // load would take as too large refuses the save before anything is written.
    std::vector<std::pair<std::string_view, std::string>> values;
    values.reserve(16);
    std::string text;
    auto put = [&](std::string_view suffix) {
        values.emplace_back(suffix, std::move(text));
        text.clear();
    };
    variables.ForEach([&](const std::string& name, const std::string& value) {
        text += name;
        text += kUnit;
        text += value;
        text += kRecord;
    });
    put(kVariables);
    switches.ForEach([&](const std::string& name, bool on) {
        text += name;
        text += kUnit;
        text += on ? '1' : '0';
        text += kRecord;
    });
    put(kSwitches);
    AppendPair(text, backSetSceneIdx, backSetActionIdx);
    put(kBackground);
    text = CharactersSaveData();
    put(kCharacters);
    AppendPair(text, musicSetSceneIdx, musicSetActionIdx);
    put(kMusic);
    if (TaleonGUI* gui = TaleonGUI::Instance) {
        for (GameObject* child : gui->gameObject().children()) {
            const auto* visibility = child->GetComponent<AutoPanelVisibility>();
            if (visibility == nullptr || visibility->option != AutoPanelVisibility::Option::RememberState) continue;
            text += child->name;
            text += kUnit;
            text += child->activeSelf() ? '1' : '0';
            text += kRecord;
        }
    }
    put(kPanels);
    if (GameObject* root = gameObjectsRoot.Get())
        for (GameObject* child : root->children()) {
            text += child->activeSelf() ? '1' : '0';
            text += kUnit;
        }
    put(kObjects);
    text = PairList(textActionChanges);
    put(kTexts);
    text = PairList(imageActionChanges);
    put(kImages);
    text = PairList(animActionChanges);
    put(kAnimations);
    text = PairList(moveActionChanges);
    put(kMoves);
    // The fingerprint: version, structure, content, the resume action's kind.
    const StoryFingerprint print = StoryPrint();
    text = std::to_string(kFingerprintVersion);
    text += kUnit;
    text += Hex(print.structure);
    text += kUnit;
    text += Hex(print.content);
    text += kUnit;
    text += resumeAction->TypeName();
    put(kStory);
    characters.ForEach([&](const std::string&, const CharacterInfo& c) {
        text += numfmt::General(c.pos.x, 9);  // nine digits give the float back exactly
        text += kRecord;
    });
    put(kCharacterPlaces);
    characters.ForEach([&](const std::string&, const CharacterInfo& c) {
        AppendInt(text, c.sortOrder);
        text += kRecord;
    });
    put(kCharacterOrders);
    text = a->gameId;
    put(kGame);
    for (const auto& [suffix, value] : values)
        if (value.size() > kMaxValueBytes) {
            Log::Error("Slot " + std::to_string(slot) + " is not saved: its value " + Key(slot, suffix) + " (" +
                       std::to_string(value.size()) + " bytes) would be too large to be loaded.");
            saves->RefuseSave();
            return;
        }

    // The seen lines are the one value that grows with play alone; the log
    // keeps its newest lines within the limit instead (SeenLinesSaveData).
    saves->SetString(Key(slot, kSeenDialogue), SeenLinesSaveData());
    saves->SetInt(Key(slot, kScene), activeSceneIdx);
    saves->SetInt(Key(slot, kAction), resume);
    for (const auto& [suffix, value] : values) saves->SetString(Key(slot, suffix), value);
}

// ---------------------------------------------------------------- load

bool TaleonSceneController::CheckSlotBeforeLoad(int32_t slot, bool warn) {
    LoadSaveController* saves = LoadSaveController::Instance();
    const TaleonDataAsset* a = asset();
    if (saves == nullptr || a == nullptr) return false;
    const StoryFingerprint print = StoryPrint();
    const SlotCheck check = CheckSlot(saves->provider(), slot, *a, &print);
    if (check.refused()) {
        Log::Error(check.Message(slot));
        return false;
    }
    if (const std::string message = check.Message(slot); warn && !message.empty()) Log::Warning(message);
    return true;
}

void TaleonSceneController::StopEverythingRunning() {
    // The loaded state replaces the running one: no countdown, timer or
    // waiting action of the old game may fire into it later.
    if (cursor_.running != nullptr) cursor_.running->Stop();
    if (TaleonGameGlobal* host = TaleonGameGlobal::Instance)
        while (!host->timers.empty()) host->RemoveTimer(static_cast<int32_t>(host->timers.size()) - 1);
    // Nor may the old game's background, still fading in, come in over the
    // loaded stage when its fade ends (a slot without a background keeps
    // the stage bare).
    StopBackgroundFade();
}

void TaleonSceneController::OnLoad(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    if (saves == nullptr || asset() == nullptr) return;
    // Refusals come first, so that a refused slot leaves the game as it was.
    if (!CheckSlotBeforeLoad(slot, true)) return;
    StopEverythingRunning();

    // 1. Restore mode and a cleared stage.
    loading = true;
    ClearScenes(true);

    // 2. Seen lines: the log becomes the slot's log, and its lines join the
    // lines this run has seen (appending the slot's log to the running one
    // would repeat every line at each load, and save the repeats).
    {
        const std::string text = saves->GetString(Key(slot, kSeenDialogue));
        std::vector<ObjectSaveData> log;
        log.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), kRecord)));
        ForEachRecord<2>(text, [&](auto r) {
            simSceneIdx = simActionIdx = -1;
            if (auto pair = ParsePair(r[0], r[1])) {
                std::tie(simSceneIdx, simActionIdx) = *pair;
                ObjectSaveData seen;
                seen.sceneIdx = simSceneIdx;
                seen.actionIdx = simActionIdx;
                log.push_back(std::move(seen));
            }
        });
        dialogueSeen.Load(std::move(log));
    }

    // 3. Position.
    activeSceneIdx = saves->GetInt(Key(slot, kScene), 0);
    const int32_t resume = saves->GetInt(Key(slot, kAction), -1);

    // 4. Variables and switches; the first occurrence of a name wins.
    variables.Clear();
    switches.Clear();
    {
        const std::string text = saves->GetString(Key(slot, kVariables));
        for (const auto& r : Records(text, 2)) {
            const std::string name(r[0]);
            if (name.empty() || variables.Contains(name)) continue;
            const std::string value(r[1]);
            variables.Insert(name, value);
            if (const auto* links = variableLinks.Find(name)) {
                const auto copy = *links;  // a listener may link or unlink
                for (const auto& link : copy) link.Invoke(value);
            }
        }
    }
    {
        const std::string text = saves->GetString(Key(slot, kSwitches));
        for (const auto& r : Records(text, 2)) {
            const std::string name(r[0]);
            if (name.empty() || switches.Contains(name)) continue;
            const bool on = r[1] == "1";
            switches.Insert(name, on);
            if (const auto* links = switcheLinks.Find(name)) {
                const auto copy = *links;
                for (const auto& link : copy) link.Invoke(on);
            }
        }
    }

    // 5, 6. Background and characters.
    if (const std::string text = saves->GetString(Key(slot, kBackground)); !text.empty()) RestoreBackground(text);
    if (const std::string text = saves->GetString(Key(slot, kCharacters)); !text.empty())
        RestoreCharacters(text, saves->GetString(Key(slot, kCharacterPlaces)),
                          saves->GetString(Key(slot, kCharacterOrders)));

    // 7. Resume the story as in normal play; nothing more is cleared.
    loading = false;
    RunScene(activeSceneIdx, resume, true);
    // 8.
    loading = true;

    // 9, 10. Music: stopped at once, then the saved start replayed.
    if (TaleonGameGlobal* host = TaleonGameGlobal::Instance) {
        // Both players, with any fade of the old game (the menu's
        // fade-out, a cross-fade): no music of the old game goes on.
        for (int32_t i = 0; i < 2; ++i) {
            TweenHandle& fade = host->musicTweener[static_cast<size_t>(i)];
            if (fade.IsActive()) fade.Kill(false);
            fade = TweenHandle();
            host->_StopMusic(i);
        }
        zelEasing now;
        now.time = 0;
        host->StopMusic(now);
    }
    if (const std::string text = saves->GetString(Key(slot, kMusic)); !text.empty()) RestoreMusic(text);

    // 11. Remembered panels.
    if (TaleonGUI* gui = TaleonGUI::Instance) {
        const std::string text = saves->GetString(Key(slot, kPanels));
        for (const auto& r : Records(text, 2)) {
            GameObject* found = nullptr;
            for (GameObject* child : gui->gameObject().children())
                if (child->name == r[0]) {
                    found = child;
                    break;
                }
            if (found != nullptr) found->SetActive(r[1] == "1");
            else
                Log::Error(
                    "The saved Panel name was not found. You need to clean the saved data before testing again: " +
                    std::string(r[0]));
        }
    }

    // 12. Scene objects by child position.
    if (GameObject* root = gameObjectsRoot.Get()) {
        const std::string text = saves->GetString(Key(slot, kObjects));
        if (!text.empty()) {
            std::vector<std::string_view> states;
            size_t from = 0;
            while (from <= text.size()) {
                size_t at = text.find(kUnit, from);
                if (at == std::string::npos) at = text.size();
                if (at > from) states.push_back(std::string_view(text).substr(from, at - from));
                from = at + 1;
            }
            const std::vector<GameObject*> children = root->children();  // activation runs component code
            for (size_t i = 0; i < children.size(); ++i) {
                if (i >= states.size()) {
                    Log::Error(
                        "The saved GameObjects entries does not match. You need to clean the saved data before "
                        "testing again.");
                    break;
                }
                children[i]->SetActive(states[i] == "1");
            }
        }
    }

    // 13. The change lists, replayed in restore mode.
    ReplayChanges<TA_UIText>(saves->GetString(Key(slot, kTexts)), &TaleonSceneController::SetUIText,
                             "Error while restoring Text actions. You need to clean the saved data before testing again.");
    ReplayChanges<TA_SetImage>(saves->GetString(Key(slot, kImages)), &TaleonSceneController::SetImage,
                               "Error while restoring Image actions. You need to clean the saved data before testing "
                               "again.");
    ReplayChanges<TA_Animation>(saves->GetString(Key(slot, kAnimations)), &TaleonSceneController::PlayAnimation,
                                "Error while restoring Animation actions. You need to clean the saved data before "
                                "testing again.");
    ReplayChanges<TA_MoveObj>(saves->GetString(Key(slot, kMoves)), &TaleonSceneController::MoveObject,
                              "Error while restoring Object Move actions. You need to clean the saved data before "
                              "testing again.");
    // 14.
    loading = false;
}

template <class A>
void TaleonSceneController::ReplayChanges(const std::string& text, void (TaleonSceneController::*replay)(A&),
                                          std::string_view error) {
    for (const auto& r : Records(text, 2)) {
        simSceneIdx = simActionIdx = -1;
        auto pair = ParsePair(r[0], r[1]);
        if (!pair) continue;
        std::tie(simSceneIdx, simActionIdx) = *pair;
        if (auto* ac = dynamic_cast<A*>(GetAction(simSceneIdx, simActionIdx))) (this->*replay)(*ac);
        else Log::Error(error);
    }
}

void TaleonSceneController::RestoreBackground(const std::string& data) {
    simSceneIdx = simActionIdx = -1;
    auto pair = ParseSinglePair(data);
    if (!pair) return;
    std::tie(simSceneIdx, simActionIdx) = *pair;
    if (auto* ac = dynamic_cast<TA_ChangeBackground*>(GetAction(simSceneIdx, simActionIdx))) SetBackground(*ac);
}

void TaleonSceneController::RestoreCharacters(const std::string& data, const std::string& places,
                                              const std::string& orders) {
    // The character each record brought back (empty when none), so that the
    // saved places go to the right ones once the whole row stands.
    std::vector<std::string> entered;
    for (const auto& r : Records(data, 4)) {
        entered.emplace_back();
        simSceneIdx = simActionIdx = -1;
        if (auto pair = ParsePair(r[0], r[1])) {
            std::tie(simSceneIdx, simActionIdx) = *pair;
            if (auto* ac = dynamic_cast<TA_CharaEnter*>(GetAction(simSceneIdx, simActionIdx))) {
                const bool isNew = !characters.Contains(ac->characterName);
                EnterCharacter(*ac);
                if (isNew && characters.Contains(ac->characterName)) entered.back() = ac->characterName;
            }
        }
        simSceneIdx = simActionIdx = -1;
        if (auto pair = ParsePair(r[2], r[3])) {
            std::tie(simSceneIdx, simActionIdx) = *pair;
            if (auto* ac = dynamic_cast<TA_CharaPose*>(GetAction(simSceneIdx, simActionIdx))) SetCharacterPose(*ac);
        }
    }
    // The places and the orders pair with the records one to one; when a
    // record was dropped as malformed the pairing is lost and the replayed
    // row stays.
    const size_t pieces = static_cast<size_t>(std::count(data.begin(), data.end(), kRecord));
    if (pieces != entered.size()) return;
    if (const auto xs = Records(places, 1); xs.size() == entered.size())
        for (size_t i = 0; i < entered.size(); ++i) {
            CharacterInfo* chara = entered[i].empty() ? nullptr : characters.Find(entered[i]);
            const auto x = numfmt::ParseFloat(xs[i][0]);
            if (chara == nullptr || !x || !std::isfinite(*x)) continue;
            chara->pos.x = *x;
            if (GameObject* go = chara->go.Get()) go->SetWorldPosition(chara->pos);
        }
    if (const auto sorts = Records(orders, 1); sorts.size() == entered.size())
        for (size_t i = 0; i < entered.size(); ++i) {
            // Orders are multiples of 10 (each level of a character's
            // children one higher); any other value is not one a save wrote.
            const auto order = numfmt::ParseInt32(sorts[i][0]);
            if (entered[i].empty() || !order || *order % 10 != 0) continue;
            SetCharacterSortOrder(entered[i], TaleonSceneSortOrder::Custom, *order / 10);
        }
}

void TaleonSceneController::RestoreMusic(const std::string& data) {
    simSceneIdx = simActionIdx = -1;
    auto pair = ParseSinglePair(data);
    if (!pair) return;
    std::tie(simSceneIdx, simActionIdx) = *pair;
    if (auto* ac = dynamic_cast<TA_StartMusic*>(GetAction(simSceneIdx, simActionIdx))) StartMusic(*ac);
}

}  // namespace taleon
