// The saved game: the runner's save and load handlers, the slot check and the slot listing.
#include "engine/story/SavedGame.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <charconv>
#include <climits>
#include <cstdio>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "common/loadsave/LoadSaveController.h"
#include "engine/gui/TaleonDialogueController.h"
#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"
#include "engine/story/SlotCodec.h"
#include "engine/story/StoryIdentity.h"
#include "engine/story/StoryStateDump.h"
#include "engine/story/TaleonSceneController.h"
#include "platform/core/Log.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Utf8.h"

namespace taleon {

namespace savedgame {

namespace {

// A recorded position and the kind of action it was recorded from.
struct Position {
    int32_t sceneIdx, actionIdx;
    // A view, not a copy: it points either at a literal or into the fingerprint text that
    // CheckSlot holds, so a Position must not outlive that string.
    std::string_view kind;
};

// Every position the slot records whose kind is known, in the order of the
// layout: the resume action, the background, the characters, the music,
// the four change lists and the seen lines.
std::vector<Position> RecordedPositions(const PlayState& state, std::string_view resumeKind) {
    std::vector<Position> out;
    ForEachStatePosition(state, [&](const StoryPosition& at, std::string_view kind, StatePart part, size_t) {
        if (part == StatePart::Resume) {
            if (at.actionIdx >= 0 && !resumeKind.empty()) out.push_back({at.sceneIdx, at.actionIdx, resumeKind});
        } else if (at.sceneIdx >= 0 || part == StatePart::CharacterEntry || part >= StatePart::Text) {
            out.push_back({at.sceneIdx, at.actionIdx, kind});
        }
    });
    for (const StoryPosition& at : state.seenLines) out.push_back({at.sceneIdx, at.actionIdx, "TA_Dialogue"});
    return out;
}

std::string WhatOf(StatePart part, size_t number) {
    const std::string n = std::to_string(number);
    switch (part) {
        case StatePart::Resume: return "the resume position";
        case StatePart::Background: return "the background";
        case StatePart::CharacterEntry: return "character " + n + "'s entry";
        case StatePart::CharacterPose: return "character " + n + "'s pose";
        case StatePart::Music: return "the music";
        case StatePart::Text: return "UI text " + n;
        case StatePart::Image: return "image " + n;
        case StatePart::Animation: return "animation " + n;
        case StatePart::Move: return "move " + n;
        case StatePart::Call: return "call " + n;
    }
    return "";
}

std::string PlaceText(StoryPosition at) {
    return "scene " + std::to_string(at.sceneIdx) + ", action " + std::to_string(at.actionIdx);
}

// A position a relocation leaves out, until it is taken from its list (a
// slot's own positions may be anything, none included).
constexpr StoryPosition kLeftOut{INT32_MIN, INT32_MIN};

// The identity of what stands at `at` in `story`: the action's, a scene's
// top's, or 0.
uint64_t IdentityAt(const TaleonDataAsset& story, StoryPosition at) {
    if (const TaleonAction* ac = story.ActionAt(at.sceneIdx, at.actionIdx)) return ac->identity;
    if (at.actionIdx == -1 && at.sceneIdx >= 0 && at.sceneIdx < story.SceneCount())
        return SceneIdentity(story.scenes[static_cast<size_t>(at.sceneIdx)]->name);
    return 0;
}

}  // namespace

PositionIdentities IdentitiesOf(const PlayState& state, const TaleonDataAsset& story) {
    PositionIdentities ids;
    ForEachStatePosition(state, [&](const StoryPosition& at, auto&&...) { ids.positions.push_back(IdentityAt(story, at)); });
    ids.seen.reserve(state.seenLines.size());
    for (const StoryPosition& at : state.seenLines) ids.seen.push_back(IdentityAt(story, at));
    return ids;
}

Relocation Relocate(PlayState& state, const PositionIdentities& ids, const TaleonDataAsset& story) {
    Relocation out;
    if (ids.empty()) return out;
    // Where the identity stands now; none when it is gone.
    enum class Found { Same, Moved, Gone };
    auto find = [&](StoryPosition& at, uint64_t id) {
        if (id == 0 || at.sceneIdx < 0 || IdentityAt(story, at) == id) return Found::Same;
        if (const auto now = story.FindIdentity(id)) {
            at = *now;
            return Found::Moved;
        }
        return Found::Gone;
    };
    auto holds = [&](StoryPosition at, std::string_view kind) {
        const TaleonAction* ac = story.ActionAt(at.sceneIdx, at.actionIdx);
        return ac != nullptr && (kind.empty() || ac->TypeName() == kind);
    };
    size_t i = 0;
    ForEachStatePosition(state, [&](StoryPosition& at, std::string_view kind, StatePart part, size_t number) {
        const uint64_t id = ids.positions[i++];
        const StoryPosition from = at;
        switch (find(at, id)) {
            case Found::Same: return;
            case Found::Moved: out.moved.push_back({WhatOf(part, number), from, at, true}); return;
            case Found::Gone: break;
        }
        // The resume position stays where it was whenever the story has that
        // place (the checks after refuse one it has not); any other part is
        // loaded from its place only when that place still holds its kind.
        const bool kept = part == StatePart::Resume
                              ? at.actionIdx == -1 || story.ActionAt(at.sceneIdx, at.actionIdx) != nullptr
                              : holds(at, kind);
        out.lost.push_back({WhatOf(part, number), from, from, kept});
        if (!kept && part != StatePart::Resume) at = kLeftOut;
    });
    // What was left out goes from the state: a character without its entry,
    // a change without its action.
    // A pose left out is the entry's pose.
    std::erase_if(state.characters, [](const PlayCharacter& c) { return c.enter == kLeftOut; });
    for (PlayCharacter& c : state.characters)
        if (c.pose == kLeftOut) c.pose = StoryPosition{};
    if (state.background == kLeftOut) state.background = StoryPosition{};
    if (state.music == kLeftOut) state.music = StoryPosition{};
    for (auto* list : {&state.texts, &state.images, &state.animations, &state.moves, &state.calls})
        std::erase_if(*list, [](const StoryPosition& at) { return at == kLeftOut; });
    if (!ids.seenRuns.empty()) {
        // A run reads the same where its lines stand now, or from where its
        // first line's identity stands now; else its lines are lost, and
        // those whose places still hold a line stay seen.
        std::vector<StoryPosition> lines;
        lines.reserve(state.seenLines.size());
        std::vector<uint64_t> runIds;
        auto same = [&](std::span<const StoryPosition> read, const SeenRun& run) {
            if (read.size() != run.count) return false;
            runIds.clear();
            for (const StoryPosition& at : read) runIds.push_back(IdentityAt(story, at));
            return SeenRunHash(runIds) == run.hash;
        };
        std::vector<StoryPosition> moved;
        for (const SeenRun& run : ids.seenRuns) {
            const std::span<const StoryPosition> read(state.seenLines.data() + run.begin, run.read);
            if (run.firstId == 0 || same(read, run)) {
                lines.insert(lines.end(), read.begin(), read.end());
                continue;
            }
            moved.clear();
            if (const auto now = story.FindIdentity(run.firstId); now && now->actionIdx >= 0) {
                moved.push_back(*now);
                for (StoryPosition at = *now; moved.size() < run.count;) {
                    at.actionIdx = NextLineAfter(story, at.sceneIdx, at.actionIdx);
                    if (at.actionIdx < 0) break;
                    moved.push_back(at);
                }
            }
            if (!moved.empty() && same(moved, run)) {
                out.seenMoved += run.count;
                lines.insert(lines.end(), moved.begin(), moved.end());
                continue;
            }
            out.seenLost += run.count;
            for (const StoryPosition& at : read)
                if (holds(at, "TA_Dialogue")) lines.push_back(at);
        }
        state.seenLines = std::move(lines);
    } else if (ids.seen.size() == state.seenLines.size()) {
        size_t k = 0;
        for (StoryPosition& at : state.seenLines) {
            switch (find(at, ids.seen[k++])) {
                case Found::Same: break;
                case Found::Moved: ++out.seenMoved; break;
                case Found::Gone:
                    ++out.seenLost;
                    if (!holds(at, "TA_Dialogue")) at = kLeftOut;
                    break;
            }
        }
        std::erase_if(state.seenLines, [](const StoryPosition& at) { return at == kLeftOut; });
    }
    return out;
}

std::string Relocation::Describe() const {
    std::string text;
    auto join = [&](const std::vector<const Entry*>& entries, std::string_view head, bool showTo) {
        if (entries.empty()) return;
        if (!text.empty()) text += "; ";
        text += head;
        for (size_t i = 0; i < entries.size(); ++i) {
            text += i == 0 ? " " : ", ";
            text += entries[i]->what + " (" + PlaceText(entries[i]->from);
            if (showTo)
                text += entries[i]->to.sceneIdx == entries[i]->from.sceneIdx
                            ? " -> action " + std::to_string(entries[i]->to.actionIdx)
                            : " -> " + PlaceText(entries[i]->to);
            text += ")";
        }
    };
    std::vector<const Entry*> movedList, kept, dropped;
    for (const Entry& e : moved) movedList.push_back(&e);
    for (const Entry& e : lost) (e.kept ? kept : dropped).push_back(&e);
    join(movedList, "found again by identity:", true);
    join(kept, "lost, loaded from their old place:", false);
    join(dropped, "lost and left out:", false);
    if (seenMoved != 0 || seenLost != 0) {
        if (!text.empty()) text += "; ";
        text += "seen lines: " + std::to_string(seenMoved) + " found again, " + std::to_string(seenLost) + " lost";
    }
    return text;
}

namespace {

constexpr std::string_view kAllSuffixes[] = {kSeenDialogue, kVariables, kSwitches, kBackground, kCharacters,
                                              kMusic,        kPanels,    kObjects,  kTexts,      kImages,
                                              kAnimations,   kMoves,     kStory,    kCharacterPlaces,
                                              kCharacterOrders, kGame, kIdentities, kSeenIdentities, kMotions, kCalls,
                                              kNvl};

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

// Turns a field count known at run time into the template argument ForEachRecord needs. The
// returned views point into `text`, which the caller must keep alive. With assertions disabled, an
// unsupported count gives an empty list.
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
        case Verdict::Relocated:
            return name + " was saved with another version of the story: " + relocation + ".";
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
        case Verdict::Relocated: return "older version, found again by identity";
        case Verdict::PositionChanged: return "story changed, refused";
        case Verdict::AnotherGame: return "another game, refused";
        case Verdict::CannotResume: return "cannot resume, refused";
        case Verdict::Malformed: return "malformed, refused";
    }
    return "";
}

SlotCheck CheckSlot(LoadSaveProviderBase& p, int32_t slot, const TaleonDataAsset& story,
                    const FingerprintFor& known) {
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
    const SlotStamp stamp = DecodeStamp(p, slot);
    std::optional<uint64_t> structure, content;
    // The story's fingerprint in the form the slot carries (version 1's
    // structure is version 2's).
    const int32_t form = stamp.version != 0 ? stamp.version : kFingerprintVersion;
    const StoryFingerprint now = known ? known(form) : FingerprintOf(story, form);
    if (stamp.version != 0) {
        structure = stamp.print.structure;
        content = stamp.version == 1 ? now.content : stamp.print.content;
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
        if (!stamp.game.empty() && stamp.game != story.gameId) {
            check.verdict = SlotCheck::Verdict::AnotherGame;
            check.game = stamp.game;
            return check;
        }
    }
    // A slot that records identities is found again by them in an edited
    // story; one written before them is judged by the kinds at its places.
    DecodedSlot decoded;
    const bool edited = check.verdict == SlotCheck::Verdict::PositionsHold ||
                        check.verdict == SlotCheck::Verdict::TextsChanged;
    if (edited) decoded = DecodeSlot(p, slot, &story);
    if (edited && !decoded.ids.empty()) {
        const Relocation relocation = Relocate(decoded.state, decoded.ids, story);
        if (relocation.any()) {
            check.verdict = SlotCheck::Verdict::Relocated;
            check.relocation = relocation.Describe();
        }
    } else if (check.verdict == SlotCheck::Verdict::PositionsHold) {
        for (const Position& at : RecordedPositions(decoded.state, stamp.resumeKind)) {
            const TaleonAction* ac = story.ActionAt(at.sceneIdx, at.actionIdx);
            if (ac == nullptr || (!at.kind.empty() && ac->TypeName() != at.kind)) {
                check.verdict = SlotCheck::Verdict::PositionChanged;
                check.sceneIdx = at.sceneIdx;
                check.actionIdx = at.actionIdx;
                check.expectedKind = std::string(at.kind);
                return check;
            }
        }
    }
    const int32_t scene = edited ? decoded.state.position.sceneIdx : p.GetInt(Key(slot, kScene), 0);
    const int32_t action = edited ? decoded.state.position.actionIdx : p.GetInt(Key(slot, kAction), -1);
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
    auto position = [&](StoryPosition at) {
        J j{{"scene", at.sceneIdx}, {"action", at.actionIdx}};
        if (story != nullptr) {
            if (at.sceneIdx >= 0 && at.sceneIdx < story->SceneCount())
                j["sceneName"] = story->scenes[static_cast<size_t>(at.sceneIdx)]->name;
            if (const TaleonAction* ac = story->ActionAt(at.sceneIdx, at.actionIdx)) j["label"] = ac->ToString();
        }
        return j;
    };
    auto pairs = [&](const std::vector<StoryPosition>& list) {
        J out = J::array();
        for (const StoryPosition& at : list) out.push_back(position(at));
        return out;
    };
    auto single = [&](StoryPosition at) { return at.sceneIdx >= 0 ? position(at) : J(nullptr); };
    // The positions as a load into `story` finds them again.
    DecodedSlot decoded = DecodeSlot(p, slot, story);
    if (story != nullptr) Relocate(decoded.state, decoded.ids, *story);
    const PlayState& s = decoded.state;
    J out;
    out["slot"] = slot;
    out["date"] = p.GetString(LoadSaveController::SlotDateKey(slot));
    out["resume"] = position(s.position);
    J vars = J::object(), switches = J::object(), panels = J::object();
    for (const auto& [name, value] : s.variables) AppendNewKey(vars, name, value);
    for (const auto& [name, on] : s.switches) AppendNewKey(switches, name, on);
    out["variables"] = std::move(vars);
    out["switches"] = std::move(switches);
    out["background"] = single(s.background);
    J chars = J::array();
    for (const PlayCharacter& c : s.characters)
        chars.push_back({{"enter", position(c.enter)}, {"pose", single(c.pose)}});
    out["characters"] = std::move(chars);
    out["music"] = single(s.music);
    {
        // The last state of a name wins, as in a load, at the place of its first.
        std::unordered_map<std::string_view, size_t> at;
        std::vector<std::pair<std::string_view, bool>> states;
        for (const auto& [name, on] : s.panels) {
            const auto [it, added] = at.emplace(name, states.size());
            if (added) states.emplace_back(name, on);
            else states[it->second].second = on;
        }
        for (const auto& [name, on] : states) AppendNewKey(panels, std::string(name), on);
    }
    out["panels"] = std::move(panels);
    J objects = J::array();
    for (bool on : s.objects) objects.push_back(on);
    out["objects"] = std::move(objects);
    out["texts"] = pairs(s.texts);
    out["images"] = pairs(s.images);
    out["animations"] = pairs(s.animations);
    out["moves"] = pairs(s.moves);
    if (!s.motions.empty()) {
        J motions = J::array();
        for (const PlayMotion& m : s.motions)
            motions.push_back({{m.character.empty() ? "object" : "character", m.character.empty() ? m.object : m.character},
                               {"transform", position(m.source)},
                               {"running", m.running.has_value()}});
        out["motions"] = std::move(motions);
    }
    if (!s.calls.empty()) out["calls"] = pairs(s.calls);
    out["seenLines"] = s.seenLines.size();
    if (story != nullptr) {
        const SlotCheck check = CheckSlot(p, slot, *story);
        out["story"] = check.Label();
        if (!check.relocation.empty()) out["relocation"] = check.relocation;
    }
    ShowIllFormedBytes(out);
    return out;
}

}  // namespace savedgame

// ---------------------------------------------------------------- save

using namespace savedgame;

// The seen lines as a save writes them: a cache of the record, kept here
// with the slot layout it is written in.
const std::string& PlayRecord::SeenLinesSaveData(const TaleonDataAsset* story) {
    const auto& lines = dialogueSeen.lines();
    if (dialogueSeen.generation() != seenWrittenGeneration_ || lines.size() < seenWrittenLines_) {
        seenRuns_.Clear();
        seenWrittenLines_ = 0;
        seenWrittenGeneration_ = dialogueSeen.generation();
    }
    for (size_t i = seenWrittenLines_; i < lines.size(); ++i) seenRuns_.Add({lines[i].sceneIdx, lines[i].actionIdx}, story);
    seenWrittenLines_ = lines.size();
    // A log too long to be loaded back keeps its newest lines, cut at a
    // record: a load refuses a longer value, and the oldest lines are the
    // ones the dialogue log has long cut anyway.
    seenRuns_.Trim(kMaxValueBytes);
    seenRuns_.Write(seenText_, seenIdsText_);
    return seenText_;
}

StoryPosition TaleonSceneController::RunningPosition() const {
    return {activeSceneIdx, RunningActionIdx()};
}

bool TaleonSceneController::GameInProgress() const {
    return RunningAction() != nullptr;
}

void TaleonSceneController::OnSave(int32_t slot) {
    FlushCharacterLayout();
    // The lines read reach the file with the save.
    StoreReadLines();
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
    const PlayState state = CaptureImpl(false);
    SlotStamp stamp;
    stamp.version = kFingerprintVersion;
    stamp.print = StoryPrint(kFingerprintVersion);
    stamp.resumeKind = std::string(RunningAction()->TypeName());
    stamp.game = a->gameId;

    // Every text value first, so that a value a load would take as too
    // large refuses the save before anything is written.
    const auto values = EncodeSlot(state, stamp, IdentitiesOf(state, *a));
    for (const auto& [suffix, value] : values)
        if (value.size() > kMaxValueBytes) {
            Log::Error("Slot " + std::to_string(slot) + " is not saved: its value " + Key(slot, suffix) + " (" +
                       std::to_string(value.size()) + " bytes) would be too large to be loaded.");
            saves->RefuseSave();
            return;
        }

    // The seen lines are the one value that grows with play alone; the log
    // keeps its newest lines within the limit instead (SeenLinesSaveData).
    saves->SetString(Key(slot, kSeenDialogue), SeenLinesSaveData(asset()));
    saves->SetString(Key(slot, kSeenIdentities), SeenIdentitiesSaveData());
    saves->SetInt(Key(slot, kScene), state.position.sceneIdx);
    saves->SetInt(Key(slot, kAction), state.position.actionIdx);
    for (const auto& [suffix, value] : values) saves->SetString(Key(slot, suffix), value);
    // Written only when there are transforms: a slot saved over keeps none
    // of an earlier game's.
    if (state.motions.empty() && saves->provider().HasKey(Key(slot, kMotions)))
        saves->provider().DeleteKey(Key(slot, kMotions));
    // A save outside any call leaves no stack of an earlier save in the slot.
    if (state.calls.empty()) saves->provider().DeleteKey(Key(slot, kCalls));
    // A save without an NVL page leaves none of an earlier save in the slot.
    if (!state.nvl && state.nvlLines.empty()) saves->provider().DeleteKey(Key(slot, kNvl));
}

// ---------------------------------------------------------------- load

bool TaleonSceneController::CheckSlotBeforeLoad(int32_t slot, bool warn) {
    LoadSaveController* saves = LoadSaveController::Instance();
    const TaleonDataAsset* a = asset();
    if (saves == nullptr || a == nullptr) return false;
    const SlotCheck check =
        CheckSlot(saves->provider(), slot, *a, [this](int32_t version) { return StoryPrint(version); });
    if (check.refused()) {
        Log::Error(check.Message(slot));
        return false;
    }
    if (const std::string message = check.Message(slot); warn && !message.empty()) Log::Warning(message);
    return true;
}

std::string TaleonSceneController::SlotNote(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    const TaleonDataAsset* a = asset();
    if (saves == nullptr || a == nullptr || !saves->SlotHasData(slot)) return "";
    const SlotCheck check =
        CheckSlot(saves->provider(), slot, *a, [this](int32_t version) { return StoryPrint(version); });
    if (check.refused()) return " (cannot be loaded)";
    if (check.verdict == SlotCheck::Verdict::Same || check.verdict == SlotCheck::Verdict::NoFingerprint) return "";
    return " (older version)";
}

void TaleonSceneController::OnLoad(int32_t slot) {
    LoadSaveController* saves = LoadSaveController::Instance();
    if (saves == nullptr || asset() == nullptr) return;
    // Refusals come first, so that a refused slot leaves the game as it was.
    if (!CheckSlotBeforeLoad(slot, true)) return;
    DecodedSlot decoded = DecodeSlot(saves->provider(), slot, asset());
    PlayState& state = decoded.state;
    // In an edited story each position is found again by its identity (the
    // check above said which moved and which were lost); in the story it was
    // saved with every identity stands where it was.
    Relocate(state, decoded.ids, *asset());
    // The log becomes the slot's log, and the lines this run has seen stay
    // seen (appending the slot's log to the running one would repeat every
    // line at each load, and save the repeats). The random source and the
    // dialogue's auto mode go on.
    if (TaleonGUI* gui = TaleonGUI::Instance)
        if (const TaleonDialogueController* dialogue = gui->dialogueController.Get()) state.dialogueAuto = dialogue->autoOn;
    RestoreImpl(state, SeenOnRestore::Join);
}

}  // namespace taleon
