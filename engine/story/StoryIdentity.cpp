// The identities of a story's actions (StoryIdentity.h).
#include "engine/story/StoryIdentity.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/story/Actions.h"
#include "engine/story/SavedGame.h"

namespace taleon {

namespace {

// Takes an action's field texts into a hash (AddFieldTexts).
struct HashSink final : FieldTextSink {
    IdentityHasher& hasher;
    explicit HashSink(IdentityHasher& h) : hasher(h) {}
    void Add(std::string_view text) override { hasher.Add(text); }
};

// What the action says, for its identity: the string ids are left out, so
// that handing ids to a game's texts (strings export) keeps its identities.
void AddWhatItSays(const TaleonAction& ac, std::string_view type, IdentityHasher& h) {
    // The most common kind first.
    if (type == TA_Dialogue::kTypeName) {
        const auto* d = static_cast<const TA_Dialogue*>(&ac);
        h.Add(uint64_t{1});  // the kind, in one step
        h.Add(d->characterName);
        h.Add(d->text);
        return;
    }
    if (type == TA_Buttons::kTypeName) {
        h.Add(type);
        for (const TaleonButtonDef& b : static_cast<const TA_Buttons&>(ac).buttons) h.Add(b.text);
    } else if (type == TA_Label::kTypeName) {
        h.Add(type);
        h.Add(static_cast<const TA_Label&>(ac).labelName);
    } else {
        h.Add(type);
        HashSink sink(h);
        ac.AddFieldTexts(sink);
    }
}

}  // namespace

std::string TextKey(uint64_t identity) {
    // Sixteen lower-case hex digits, zero-padded (asked for each line shown).
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, identity, 16).ptr;
    const auto n = static_cast<size_t>(end - digits);
    std::string key(sizeof digits - n, '0');
    key.append(digits, n);
    return key;
}

uint64_t NameIdentity(std::string_view name) {
    IdentityHasher h;
    h.Add(std::string_view("name"));
    h.Add(name);
    return h.Value() != 0 ? h.Value() : 1;
}

uint64_t SceneIdentity(std::string_view sceneName) {
    IdentityHasher h;
    h.Add(std::string_view("scene"));
    h.Add(sceneName);
    return h.Value() != 0 ? h.Value() : 1;
}

namespace {

// How often each place-and-content has been seen so far: the counter that
// tells the same action said twice under one label apart. A flat table of
// keys and counts (open addressing over a power of two, small enough to stay
// in the cache): the load asks it once for every action.
class RepeatCounter {
public:
    explicit RepeatCounter(size_t count) {
        size_t capacity = 16;
        int bits = 4;
        while (capacity < count + count / 3) {
            capacity *= 2;
            ++bits;
        }
        keys_.assign(capacity, 0);
        counts_.assign(capacity, 0);
        mask_ = capacity - 1;
        shift_ = 64 - bits;
    }
    // The times `key` was counted before, counting it once more.
    uint32_t Next(uint64_t key) {
        if (key == 0) key = 1;  // 0 marks a free place
        // The place from the key's high bits after a multiply, which spread
        // keys evenly.
        for (size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);; at = (at + 1) & mask_) {
            if (keys_[at] == key) return counts_[at]++;
            if (keys_[at] == 0) {
                keys_[at] = key;
                counts_[at] = 1;
                return 0;
            }
        }
    }

private:
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> counts_;
    size_t mask_ = 0;
    int shift_ = 60;
};

}  // namespace

void AssignIdentities(TaleonScene& scene) {
    // Identities include the scene's name: repeats are counted within it.
    RepeatCounter seen(scene.actions.size());
    IdentityHasher where;
    where.Add(scene.name);
    IdentityHasher under = where;  // the scene, then the label above
    // The scene's part of the fingerprint for saves, in the same pass,
    // while its texts are still in the cache.
    savedgame::ScenePrinter print(scene);
    for (const auto& ac : scene.actions) {
        const std::string_view type = ac->TypeName();  // once: a call through the class's table
        print.Add(*ac, type);
        IdentityHasher h;
        if (ac->id != 0) {
            h.Add(std::string_view("#"));
            h.Add(static_cast<uint64_t>(static_cast<uint32_t>(ac->id)));
        } else {
            if (type == TA_Label::kTypeName) {
                under = where;
                under.Add(static_cast<const TA_Label&>(*ac).labelName);
            }
            h = under;
            AddWhatItSays(*ac, type, h);
        }
        h.Add(static_cast<uint64_t>(seen.Next(h.Value())));
        const uint64_t identity = h.Value();
        ac->identity = identity != 0 ? identity : 1;
        // Each caption of a choice: where it stands and what it says, so
        // that an edit of one caption leaves the others' translations.
        if (type == TA_Buttons::kTypeName)
            for (TaleonButtonDef& b : static_cast<TA_Buttons&>(*ac).buttons) {
                IdentityHasher c = under;
                c.Add(std::string_view("caption"));
                c.Add(b.text);
                c.Add(static_cast<uint64_t>(seen.Next(c.Value())));
                b.identity = c.Value() != 0 ? c.Value() : 1;
            }
        // A choice's own question, likewise.
        if (type == TA_Buttons::kTypeName)
            if (auto& choice = static_cast<TA_Buttons&>(*ac); !choice.caption.empty()) {
                IdentityHasher q = under;
                q.Add(std::string_view("question"));
                q.Add(choice.caption);
                q.Add(static_cast<uint64_t>(seen.Next(q.Value())));
                choice.captionIdentity = q.Value() != 0 ? q.Value() : 1;
            }
    }
    print.TakeInto(scene);
}

void AssignIdentities(TaleonDataAsset& story) {
    for (const auto& scene : story.scenes) AssignIdentities(*scene);
}

}  // namespace taleon
