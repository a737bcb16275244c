/*
 * Turns a play state into the text values of a save slot and back. A value is mostly a series of
 * records ended by kRecord whose fields are split by kUnit, and the writers and readers agree only
 * through field order and count, so a change to one needs the same change to the other. EncodeSlot
 * builds the values of the state; SeenLinesEncoder grows the log of seen lines one line at a time
 * and packs it into runs. DecodeSlot reads the slot through DecodeValues, reads the log apart from
 * it to keep its runs, and then keeps identities only where their number matches what they belong
 * to.
 */
#include "engine/story/SlotCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "common/loadsave/LoadSaveController.h"
#include "engine/story/TaleonAction.h"
#include "platform/text/NumberFormat.h"

namespace taleon {
namespace savedgame {

namespace {

constexpr char kUnit = LoadSaveController::SEP_UNIT;
constexpr char kRecord = LoadSaveController::SEP_RECORD;

void AppendInt(std::string& out, int32_t value) {
    // The longest value, -2147483648, takes 11 characters, and to_chars writes no terminator, so
    // the end comes from the returned pointer.
    char buffer[12];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Writes no separator after the second number: the caller adds kUnit when more fields follow,
// kRecord to end a record, or nothing for a value that is a single pair.
void AppendPair(std::string& out, StoryPosition at) {
    AppendInt(out, at.sceneIdx);
    out += kUnit;
    AppendInt(out, at.actionIdx);
}

// EncodeSeenLines serves here for any list of positions, whatever they point at; ParsePairList is
// the reader of this form.
std::string PairList(std::span<const StoryPosition> list) {
    std::string out;
    EncodeSeenLines(out, list);
    return out;
}

// Both numbers must read, so a half-readable pair never gives a position with one good index.
// Whether the position exists in a story is not checked here.
std::optional<StoryPosition> ParsePair(std::string_view a, std::string_view b) {
    const auto s = numfmt::ParseInt32(a);
    const auto c = numfmt::ParseInt32(b);
    if (!s || !c) return std::nullopt;
    return StoryPosition{*s, *c};
}

// The two-field value of the background and the music (no record separator).
StoryPosition ParseSinglePair(std::string_view text) {
    const size_t at = text.find(kUnit);
    // Exactly one separator is accepted: "3" US "7" gives {3, 7}, while an empty value or one with
    // a third field gives the default position.
    if (at == std::string_view::npos || text.find(kUnit, at + 1) != std::string_view::npos) return {};
    return ParsePair(text.substr(0, at), text.substr(at + 1)).value_or(StoryPosition{});
}

std::vector<StoryPosition> ParsePairList(std::string_view text) {
    std::vector<StoryPosition> out;
    out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), kRecord)));
    ForEachRecord<2>(text, [&](auto r) {
        if (auto pair = ParsePair(r[0], r[1])) out.push_back(*pair);
    });
    return out;
}

// Sixteen digits with leading zeros, plus the terminator snprintf writes. EncodeIdentities leaves
// the zeros out; ParseHex reads both forms.
std::string Hex(uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// Takes lowercase digits alone, without sign or prefix. The limit of 16 digits is what keeps v *
// 16 from overflowing 64 bits. "1f" reads as 1 * 16 + 15 = 31.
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

// Hexadecimal records; a record that is not one reads as 0 (no identity),
// which keeps the others paired with their positions.
std::vector<uint64_t> ParseIdentities(std::string_view text) {
    std::vector<uint64_t> out;
    ForEachRecord<1>(text, [&](auto r) { out.push_back(ParseHex(r[0]).value_or(0)); });
    return out;
}

// Name/value records where the first occurrence of a name wins.
template <class V, class Read>
std::vector<std::pair<std::string, V>> ParseNamed(std::string_view text, Read read) {
    std::vector<std::pair<std::string, V>> out;
    // The set holds views into `text`, which must therefore outlive the loop; names that are kept
    // are copied into the result, which stays in the order of first occurrence.
    std::unordered_set<std::string_view> names;
    ForEachRecord<2>(text, [&](auto r) {
        if (!r[0].empty() && names.insert(r[0]).second) out.emplace_back(std::string(r[0]), read(r[1]));
    });
    return out;
}

// A motion record's fields, in order: who (character, object), what is
// set (channels, base scale x y z, now: x y scale rotation alpha flipped),
// the source (scene, action), and the running sequence (running, repeat,
// where its cycle started as "now", cycles done, seconds in, its steps).
constexpr size_t kMotionFields = 25;

// Adds the separator after the number, unlike AppendInt and AppendPair, so it does not suit the
// last field of a record.
void AppendFloat(std::string& out, float v) {
    out += numfmt::General(v, 9);  // nine digits give the float back exactly
    out += kUnit;
}

// Six fields, each closed by kUnit. The `transform` reader in DecodeMotions takes them by offset
// from the first, so their order is fixed.
void AppendTransform(std::string& out, const StageTransform& t) {
    AppendFloat(out, t.position.x);
    AppendFloat(out, t.position.y);
    AppendFloat(out, t.scale);
    AppendFloat(out, t.rotation);
    AppendFloat(out, t.alpha);
    out += t.flipped ? '1' : '0';
    out += kUnit;
}

// DecodeMotions reads by index: 0-1 who, 2 channels, 3-5 base scale, 6-11 now, 12-13 source, 14
// running, 15 repeat, 16-21 the start of the cycle, 22 cycles done, 23 seconds in, 24 steps. A
// field added here moves all the indices after it and changes kMotionFields.
void EncodeMotions(std::string& out, const std::vector<PlayMotion>& motions) {
    for (const PlayMotion& m : motions) {
        out += m.character;
        out += kUnit;
        out += m.object;
        out += kUnit;
        AppendInt(out, m.channels);
        out += kUnit;
        AppendFloat(out, m.baseScale.x);
        AppendFloat(out, m.baseScale.y);
        AppendFloat(out, m.baseScale.z);
        AppendTransform(out, m.now);
        AppendPair(out, m.source);
        out += kUnit;
        // A motion that is not running still writes every field, from these defaults, so that each
        // record has the same field count. They are named locals because the references below bind
        // to them.
        const TransformSequence none;
        const TransformRun stopped;
        const TransformSequence& sequence = m.running ? m.running->first : none;
        const TransformRun& run = m.running ? m.running->second : stopped;
        out += m.running ? '1' : '0';
        out += kUnit;
        AppendInt(out, sequence.repeat);
        out += kUnit;
        AppendTransform(out, run.cycleFrom);
        AppendInt(out, run.cyclesDone);
        out += kUnit;
        AppendFloat(out, run.elapsed);
        // The steps are the last field, so the record separator follows them directly.
        out += TransformStepsText(sequence.steps);
        out += kRecord;
    }
}

// A record that does not read (a number that is none, steps that do not
// parse, a running sequence without steps) is left out.
std::vector<PlayMotion> DecodeMotions(std::string_view text) {
    std::vector<PlayMotion> out;
    ForEachRecord<kMotionFields>(text, [&](auto r) {
        bool ok = true;
        // A bad number does not stop the reading: it clears `ok`, stands in as 0, and the record
        // is refused at the end. Infinities and NaN count as bad.
        const auto number = [&](std::string_view v) {
            const auto f = numfmt::ParseFloat(v);
            if (!f || !std::isfinite(*f)) ok = false;
            return f && std::isfinite(*f) ? *f : 0.0f;
        };
        const auto transform = [&](size_t at) {
            StageTransform t;
            t.position = {number(r[at]), number(r[at + 1])};
            t.scale = number(r[at + 2]);
            t.rotation = number(r[at + 3]);
            t.alpha = number(r[at + 4]);
            t.flipped = r[at + 5] == "1";
            return t;
        };
        PlayMotion m;
        m.character = std::string(r[0]);
        m.object = std::string(r[1]);
        const auto channels = numfmt::ParseInt32(r[2]);
        // Exactly one of character and object must be named: both empty or both filled drops the
        // record. The range 0 to 31 also makes the cast to uint8_t lossless.
        if (!channels || *channels < 0 || *channels > 31 || (m.character.empty() == m.object.empty())) return;
        m.channels = static_cast<uint8_t>(*channels);
        m.baseScale = {number(r[3]), number(r[4]), number(r[5])};
        m.now = transform(6);
        // A source that does not read costs only the source, not the motion.
        m.source = ParsePair(r[12], r[13]).value_or(StoryPosition{});
        // The sequence fields are read only for a running motion, so what they hold in a stopped
        // one cannot drop its record.
        if (r[14] == "1") {
            TransformSequence sequence;
            TransformRun run;
            const auto repeat = numfmt::ParseInt32(r[15]);
            const auto cycles = numfmt::ParseInt32(r[22]);
            // Any integer is taken for the repeat, negative ones too, but a negative number of
            // cycles done drops the record.
            if (!repeat || !cycles || *cycles < 0) return;
            sequence.repeat = *repeat;
            run.cycleFrom = transform(16);
            run.cyclesDone = *cycles;
            run.elapsed = number(r[23]);
            std::string problem;
            size_t at = 0;
            auto steps = ParseTransformSteps(r[24], problem, at);
            if (!steps) return;
            sequence.steps = std::move(*steps);
            m.running.emplace(std::move(sequence), run);
        }
        // Checked last because `number` may have cleared it in any of the transforms, the base
        // scale or the elapsed time.
        if (ok) out.push_back(std::move(m));
    });
    return out;
}

}  // namespace

void EncodeSeenLines(std::string& out, std::span<const StoryPosition> list) {
    // Written straight into a buffer of the largest size it can take (two
    // 11-character integers and two separators a record), then cut: 25,000
    // seen lines are one pass with no appends.
    const size_t start = out.size();
    out.resize(start + list.size() * 24);
    char* at = out.data() + start;
    char* const end = out.data() + out.size();
    for (const StoryPosition& p : list) {
        // The end can't be reached early, as each record has 24 bytes set aside. {3, 12} uses 5 of
        // them: one digit, a separator, two digits, a separator.
        at = std::to_chars(at, end, p.sceneIdx).ptr;
        *at++ = kUnit;
        at = std::to_chars(at, end, p.actionIdx).ptr;
        *at++ = kRecord;
    }
    // Cuts the unused tail; left in, its zero bytes would become part of the value.
    out.resize(static_cast<size_t>(at - out.data()));
}

std::vector<StoryPosition> DecodeSeenLines(std::string_view text) { return ParsePairList(text); }

void EncodeIdentities(std::string& out, std::span<const uint64_t> ids) {
    const size_t start = out.size();
    // The largest record is 16 hexadecimal digits and a separator. Without leading zeros most
    // small values take less: 255 is "ff" and the separator.
    out.resize(start + ids.size() * 17);
    char* at = out.data() + start;
    char* const end = out.data() + out.size();
    for (uint64_t id : ids) {
        at = std::to_chars(at, end, id, 16).ptr;
        *at++ = kRecord;
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

// Must feed the hasher in log order, one identity a line, as SeenLinesEncoder::Add does, or the
// hash of an unchanged run would differ from the stored one.
uint64_t SeenRunHash(std::span<const uint64_t> identities) {
    IdentityHasher h;
    for (uint64_t id : identities) h.Add(id);
    return h.Value();
}

// Decides what a run means for both the encoder and the decoder. With dialogue at actions 0, 2 and
// 5, the line after 0 is 2 and the line after 5 is -1.
int32_t NextLineAfter(const TaleonDataAsset& story, int32_t sceneIdx, int32_t actionIdx) {
    // -1 is a valid start and searches from the scene's first action; anything lower, or a scene
    // outside the story, gives -1.
    if (sceneIdx < 0 || sceneIdx >= story.SceneCount() || actionIdx < -1) return -1;
    const auto& actions = story.scenes[static_cast<size_t>(sceneIdx)]->actions;
    // Adding in 64 bits keeps the largest int32_t from overflowing before the conversion to
    // size_t.
    for (size_t i = static_cast<size_t>(int64_t{actionIdx} + 1); i < actions.size(); ++i)
        if (actions[i]->TypeName() == "TA_Dialogue") return static_cast<int32_t>(i);
    return -1;
}

// Either extends the open run or closes it and opens a new one. With dialogue at actions 0, 2 and
// 5 of scene 1, adding (1,0), (1,2), (1,5) leaves one open run of 3; adding (1,0) again closes it,
// since 0 does not follow 5.
void SeenLinesEncoder::Add(StoryPosition line, const TaleonDataAsset* story) {
    const TaleonAction* ac = story != nullptr ? story->ActionAt(line.sceneIdx, line.actionIdx) : nullptr;
    // 0 stands for no identity, when there is no story or it has no action at that position. The
    // line is logged all the same.
    const uint64_t id = ac != nullptr ? ac->identity : 0;
    // The count stays within int32_t because WriteRun writes it, and the decoder reads it, as one.
    if (open_.count != 0 && story != nullptr && line.sceneIdx == open_.last.sceneIdx && open_.count < INT32_MAX &&
        NextLineAfter(*story, line.sceneIdx, open_.last.actionIdx) == line.actionIdx) {
        open_.last = line;
        ++open_.count;
        open_.hash.Add(id);
        return;
    }
    // A closed run is turned into text once and not touched again except by Trim, so a long log
    // costs no new encoding at each save.
    if (open_.count != 0) WriteRun(open_, closedLines_, closedIds_);
    open_ = Run{line, line, 1, id, IdentityHasher{}};
    open_.hash.Add(id);
}

// Adds one record to each string, which is what keeps the two values paired. A run of one has no
// count field, and the decoder reads a missing count as 1; the run of 3 above is written "1" US
// "0" US "3" RS.
void SeenLinesEncoder::WriteRun(const Run& run, std::string& lines, std::string& ids) {
    AppendPair(lines, run.first);
    if (run.count > 1) {
        lines += kUnit;
        AppendInt(lines, static_cast<int32_t>(run.count));
    }
    lines += kRecord;
    // One buffer serves both numbers in turn; 16 hexadecimal digits are the most either needs.
    char buffer[20];
    ids.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, run.firstId, 16).ptr);
    ids += kUnit;
    ids.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, run.hash.Value(), 16).ptr);
    ids += kRecord;
}

// Replaces what the two strings held. The open run is written to the copies only and stays open,
// so lines added after a save can still extend it.
void SeenLinesEncoder::Write(std::string& lines, std::string& ids) const {
    lines = closedLines_;
    ids = closedIds_;
    if (open_.count != 0) WriteRun(open_, lines, ids);
}

// Cuts whole records from the front, as many from the identities as from the lines. The open run
// is not cut, and room for it is counted in. With three closed records of 10 bytes and a limit of
// 60, 30 + 40 is too much, so one goes; 20 + 40 fits. A limit of 40 or less drops all closed
// records.
void SeenLinesEncoder::Trim(size_t bytes) {
    // The open run's record is a few dozen bytes at most.
    constexpr size_t kOpenRecord = 40;
    size_t cutLines = 0, cutIds = 0;
    while (cutLines < closedLines_.size() && closedLines_.size() - cutLines + kOpenRecord > bytes) {
        // The search finds a separator each time, as WriteRun ends each record with one and the
        // cut sits at the start of a record.
        cutLines = closedLines_.find(kRecord, cutLines) + 1;
        cutIds = closedIds_.find(kRecord, cutIds) + 1;
    }
    closedLines_.erase(0, cutLines);
    closedIds_.erase(0, cutIds);
}

std::vector<StoryPosition> DecodeSeenLines(std::string_view text, const TaleonDataAsset* story,
                                           std::vector<SeenRun>* runs) {
    std::vector<StoryPosition> out;
    // Counts records, not lines, so it is only a first guess: long runs make the list grow past
    // it.
    out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), kRecord)));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(kRecord, start);
        // A last record without its separator is still read.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const size_t u1 = piece.find(kUnit);
        if (u1 == std::string_view::npos) continue;
        const size_t u2 = piece.find(kUnit, u1 + 1);
        // More than three fields is no record of the log.
        if (u2 != std::string_view::npos && piece.find(kUnit, u2 + 1) != std::string_view::npos) continue;
        const std::optional<StoryPosition> first =
            ParsePair(piece.substr(0, u1), piece.substr(u1 + 1, u2 == std::string_view::npos ? u2 : u2 - u1 - 1));
        if (!first) continue;
        uint32_t count = 1;
        if (u2 != std::string_view::npos) {
            const auto n = numfmt::ParseInt32(piece.substr(u2 + 1));
            // A count that is unreadable or below 1 drops the whole record, its first line
            // included.
            if (!n || *n < 1) continue;
            count = static_cast<uint32_t>(*n);
        }
        // `begin` is the index in the result of the run's first line. The identity and the hash
        // stay 0 here; DecodeSlot fills them in from their own key.
        SeenRun run{*first, count, 0, 0, out.size(), 0};
        out.push_back(*first);
        // The lines that followed it, as the scene has them now.
        if (story != nullptr)
            for (StoryPosition at = *first; out.size() - run.begin < count;) {
                // The same step that let the encoder extend the run, so an unchanged story gives
                // the same lines back. A record of 3 from action 0, in a scene with lines at 0 and
                // 2 only, gives two lines and stops.
                at.actionIdx = NextLineAfter(*story, at.sceneIdx, at.actionIdx);
                if (at.actionIdx < 0) break;
                out.push_back(at);
            }
        // Less than the count when the scene ran out of lines or no story was given.
        run.read = out.size() - run.begin;
        if (runs != nullptr) runs->push_back(run);
    }
    return out;
}

std::vector<std::pair<std::string_view, std::string>> EncodeSlot(const PlayState& state, const SlotStamp& stamp,
                                                                 const PositionIdentities& ids) {
    std::vector<std::pair<std::string_view, std::string>> values;
    // Sixteen values are written for any state; motions, calls and NVL are added only when there
    // is something to hold.
    values.reserve(16);
    std::string text;
    auto put = [&](std::string_view suffix) {
        values.emplace_back(suffix, std::move(text));
        // A moved-from string has no guaranteed content, and the next value is appended to this
        // one, so it must be emptied.
        text.clear();
    };
    // Names with an on/off flag each: "name" US "1" RS ...
    const auto appendFlags = [&text](const std::vector<std::pair<std::string, bool>>& flags) {
        for (const auto& [name, on] : flags) {
            text += name;
            text += kUnit;
            text += on ? '1' : '0';
            text += kRecord;
        }
    };
    for (const auto& [name, value] : state.variables) {
        text += name;
        text += kUnit;
        text += value;
        text += kRecord;
    }
    put(kVariables);
    appendFlags(state.switches);
    put(kSwitches);
    AppendPair(text, state.background);
    put(kBackground);
    for (const PlayCharacter& c : state.characters) {
        AppendPair(text, c.enter);
        text += kUnit;
        AppendPair(text, c.pose);
        text += kRecord;
    }
    put(kCharacters);
    AppendPair(text, state.music);
    put(kMusic);
    appendFlags(state.panels);
    put(kPanels);
    // Flags ended by kUnit rather than records: on, off, on is "1" US "0" US "1" US. The place in
    // the list is the only thing that tells which object a flag belongs to.
    for (bool on : state.objects) {
        text += on ? '1' : '0';
        text += kUnit;
    }
    put(kObjects);
    text = PairList(state.texts);
    put(kTexts);
    text = PairList(state.images);
    put(kImages);
    text = PairList(state.animations);
    put(kAnimations);
    text = PairList(state.moves);
    put(kMoves);
    // The fingerprint: version, structure, content, the resume action's kind.
    text = std::to_string(stamp.version);
    // One record of four fields without a closing separator, which DecodeStamp reads.
    text += kUnit;
    text += Hex(stamp.print.structure);
    text += kUnit;
    text += Hex(stamp.print.content);
    text += kUnit;
    text += stamp.resumeKind;
    put(kStory);
    // A place or an order the state does not know is written as one that
    // a load skips ("nan", an order that is no multiple of 10), which keeps
    // the others paired with their characters.
    for (const PlayCharacter& c : state.characters) {
        text += c.place ? numfmt::General(*c.place, 9) : "nan";  // nine digits give the float back exactly
        text += kRecord;
    }
    put(kCharacterPlaces);
    for (const PlayCharacter& c : state.characters) {
        AppendInt(text, c.sortOrder.value_or(1));
        text += kRecord;
    }
    put(kCharacterOrders);
    text = stamp.game;
    put(kGame);
    // The identities must come in the order ForEachStatePosition visits the state, one a position:
    // DecodeSlot compares only their number, so a wrong order would go unnoticed there.
    EncodeIdentities(text, ids.positions);
    put(kIdentities);
    if (!state.motions.empty()) {
        EncodeMotions(text, state.motions);
        put(kMotions);
    }
    // Only a game inside a call has a stack to write: the slots of a story
    // without calls keep the keys they always had.
    if (!state.calls.empty()) {
        text = PairList(state.calls);
        put(kCalls);
    }
    // The lines are kept even while the mode is off. Their list has unit separators of its own, so
    // the reader splits at the first one only: on with line (2,5) is "1" US "2" US "5" RS.
    if (state.nvl || !state.nvlLines.empty()) {
        text = state.nvl ? "1" : "0";
        text += kUnit;
        text += PairList(state.nvlLines);
        put(kNvl);
    }
    return values;
}

SlotStamp DecodeStamp(LoadSaveProviderBase& p, int32_t slot) {
    SlotStamp stamp;
    const std::string stored = p.GetString(Key(slot, kStory));
    const auto fields = Records(stored, 4);
    if (fields.size() == 1) {
        // An unreadable version becomes 0 and fails the range check below, as does one above
        // kFingerprintVersion. The fingerprint is then left out with version 0, while the resume
        // kind is still taken.
        const int32_t version = numfmt::ParseInt32(fields[0][0]).value_or(0);
        const auto structure = ParseHex(fields[0][1]);
        const auto content = ParseHex(fields[0][2]);
        if (version >= 1 && version <= kFingerprintVersion && structure && content) {
            stamp.version = version;
            stamp.print = {*structure, *content};
        }
        stamp.resumeKind = std::string(fields[0][3]);
    }
    stamp.game = p.GetString(Key(slot, kGame));
    return stamp;
}

PlayState DecodeValues(const std::function<std::string(std::string_view suffix)>& value, StoryPosition position,
                       const TaleonDataAsset* story) {
    PlayState s;
    s.seenLines = DecodeSeenLines(value(kSeenDialogue), story, nullptr);
    s.position = position;
    s.variables = ParseNamed<std::string>(value(kVariables),
                                          [](std::string_view v) { return std::string(v); });
    s.switches = ParseNamed<bool>(value(kSwitches), [](std::string_view v) { return v == "1"; });
    s.background = ParseSinglePair(value(kBackground));
    {
        const std::string text = value(kCharacters);
        ForEachRecord<4>(text, [&](auto r) {
            PlayCharacter c;
            // A pair that does not read becomes the default position instead of dropping the
            // character, since a dropped one would shift the places and orders that pair by index.
            c.enter = ParsePair(r[0], r[1]).value_or(StoryPosition{});
            c.pose = ParsePair(r[2], r[3]).value_or(StoryPosition{});
            s.characters.push_back(c);
        });
        // The places and the orders pair with the records one to one; when
        // a record was dropped as malformed the pairing is lost and the
        // replayed row stays.
        const size_t pieces = static_cast<size_t>(std::count(text.begin(), text.end(), kRecord));
        // The separators count the records written, the list those that were read; a difference
        // means at least one was lost.
        if (pieces == s.characters.size()) {
            const std::string places = value(kCharacterPlaces);
            if (const auto xs = Records(places, 1); xs.size() == s.characters.size())
                for (size_t i = 0; i < xs.size(); ++i)
                    if (const auto x = numfmt::ParseFloat(xs[i][0]); x && std::isfinite(*x)) s.characters[i].place = *x;
            const std::string orders = value(kCharacterOrders);
            if (const auto sorts = Records(orders, 1); sorts.size() == s.characters.size())
                for (size_t i = 0; i < sorts.size(); ++i)
                    // Orders are multiples of 10 (each level of a character's
                    // children one higher); any other value is not one a save wrote.
                    if (const auto order = numfmt::ParseInt32(sorts[i][0]); order && *order % 10 == 0)
                        s.characters[i].sortOrder = *order;
        }
    }
    s.music = ParseSinglePair(value(kMusic));
    // Unlike variables and switches, a panel named twice keeps both entries, in order.
    ForEachRecord<2>(value(kPanels),
                     [&](auto r) { s.panels.emplace_back(std::string(r[0]), r[1] == "1"); });
    {
        const std::string text = value(kObjects);
        size_t from = 0;
        while (from < text.size()) {
            size_t at = text.find(kUnit, from);
            if (at == std::string::npos) at = text.size();
            // Empty pieces add no flag, and the separator after the last flag adds none either.
            if (at > from) s.objects.push_back(std::string_view(text).substr(from, at - from) == "1");
            from = at + 1;
        }
    }
    s.texts = ParsePairList(value(kTexts));
    s.images = ParsePairList(value(kImages));
    s.animations = ParsePairList(value(kAnimations));
    s.moves = ParsePairList(value(kMoves));
    s.motions = DecodeMotions(value(kMotions));
    s.calls = ParsePairList(value(kCalls));
    if (const std::string nvl = value(kNvl); !nvl.empty()) {
        const size_t unit = nvl.find(kUnit);
        // Without a separator the whole value is the flag and there are no lines.
        s.nvl = nvl.substr(0, unit) == "1";
        if (unit != std::string::npos) s.nvlLines = ParsePairList(std::string_view(nvl).substr(unit + 1));
    }
    return s;
}

DecodedSlot DecodeSlot(LoadSaveProviderBase& p, int32_t slot, const TaleonDataAsset* story) {
    DecodedSlot out;
    // The state is read without a story, as only the seen lines need one.
    out.state = DecodeValues(
        [&](std::string_view suffix) {
            // The seen lines are read below, with their runs.
            return suffix == kSeenDialogue ? std::string() : p.GetString(Key(slot, suffix));
        },
        {p.GetInt(Key(slot, kScene), 0), p.GetInt(Key(slot, kAction), -1)});
    std::vector<SeenRun> runs;
    out.state.seenLines = DecodeSeenLines(p.GetString(Key(slot, kSeenDialogue)), story, &runs);
    out.stamp = DecodeStamp(p, slot);
    {
        size_t count = 0;
        ForEachStatePosition(out.state, [&](auto&&...) { ++count; });
        out.ids.positions = ParseIdentities(p.GetString(Key(slot, kIdentities)));
        // Identities are matched by index, so with one missing or extra none can be trusted to
        // belong to its position.
        if (out.ids.positions.size() != count) out.ids.positions.clear();
        // One identity a line (slots written before the runs), or the
        // first line's identity and the run's hash a run.
        const std::string seenIds = p.GetString(Key(slot, kSeenIdentities));
        size_t pairs = 0;
        // Records past the last run are still counted, so that a surplus shows in the comparison
        // below.
        ForEachRecord<2>(seenIds, [&](auto r) {
            if (pairs < runs.size()) {
                runs[pairs].firstId = ParseHex(r[0]).value_or(0);
                runs[pairs].hash = ParseHex(r[1]).value_or(0);
            }
            ++pairs;
        });
        // Any two-field record marks the value as one of runs. It is used only if there is one for
        // each run that was read and no other record stands between them, since a skipped one
        // would shift the rest.
        if (pairs != 0) {
            if (pairs == runs.size() &&
                pairs == static_cast<size_t>(std::count(seenIds.begin(), seenIds.end(), kRecord)))
                out.ids.seenRuns = std::move(runs);
        } else {
            out.ids.seen = ParseIdentities(seenIds);
            // Also clears them when the runs were read out to a different number of lines than
            // there are identities.
            if (out.ids.seen.size() != out.state.seenLines.size()) out.ids.seen.clear();
        }
    }
    return out;
}

}  // namespace savedgame
}  // namespace taleon
