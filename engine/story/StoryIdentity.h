#pragma once
// Identities of the actions of a story: a 64-bit value per action that
// stays the same when other actions are inserted, removed or moved around
// it, so that a saved position, a seen line or a translation can be found
// again in an edited story. An identity is either pinned by the author (an
// action's non-zero `id`) or derived from where the action stands and what
// it says: its scene, the label above it, its kind and its texts (for a line
// the speaker and the text, for a choice its captions, for any other action
// every field playing reads), with a counter for the same action said again
// under the same label. Editing an action gives it a new identity; so does
// renaming its scene or the label above it.
//
// The hash (IdentityHasher) takes eight bytes at a step, in little-endian
// order on every machine: the same story gives the same identities in every
// run and every build, which saves rely on.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace taleon {

class TaleonDataAsset;
class TaleonScene;

// FNV-1a, 64 bits: stable across runs and builds, which std::hash is not.
// The story's fingerprint is taken with it (and the fingerprints saved so
// far were), so it stays as it is.
struct StoryHasher {
    uint64_t h = 1469598103934665603ull;
    void Add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFFu) * 1099511628211ull;  // ends each text, so "ab"+"c" differs from "a"+"bc"
    }
};

// The identities' hash: two lanes of a multiply each, sixteen bytes a step,
// about ten times as fast as FNV-1a on a line, as the load of every action
// needs. Each step is a bijection of the lane for a given input, so texts
// of the same lengths that differ in one place never hash alike; each text
// ends with its length, so "ab"+"c" differs from "a"+"bc".
struct IdentityHasher {
    uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
    [[gnu::always_inline]] void Add(std::string_view s) {
        const char* p = s.data();
        size_t n = s.size();
        for (; n >= 16; n -= 16, p += 16) {
            a = (a ^ Load(p, 8)) * kA;
            b = (b ^ Load(p + 8, 8)) * kB;
        }
        if (n >= 8) {
            a = (a ^ Load(p, 8)) * kA;
            p += 8;
            n -= 8;
        }
        // The last 0 to 7 bytes: from a whole word ending at the text's end
        // where the text is that long (a load of a variable size would go
        // through memory), shifted down to them.
        uint64_t tail = 0;
        if (n != 0) tail = s.size() >= 8 ? Load(p + n - 8, 8) >> (8 * (8 - n)) : Load(p, n);
        b = (b ^ tail ^ (static_cast<uint64_t>(s.size()) << 56) ^ s.size()) * kB;
    }
    void Add(uint64_t v) { a = (a ^ v) * kA; }
    // The hash of everything added so far (the hasher goes on as it was).
    uint64_t Value() const {
        uint64_t h = a ^ ((b << 31) | (b >> 33));
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

private:
    static constexpr uint64_t kA = 0x9FB21C651E98DF25ull, kB = 0xFF51AFD7ED558CCDull;
    static uint64_t Load(const char* p, size_t n) {
        uint64_t w = 0;
        if (n == 8) {
            std::memcpy(&w, p, 8);
            if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        } else {
            for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        }
        return w;
    }
};

// Gives every action of `story` its identity (TaleonAction::identity), in
// one walk; a reader calls it once the story is read. Never 0 (0 is "no
// identity" in a save).
void AssignIdentities(TaleonDataAsset& story);
// The same for the actions of one scene (a pinned id is the same in every
// scene: the author keeps pinned ids unique in the story).
void AssignIdentities(TaleonScene& scene);

// The derived string id of a text without an id (LanguageString::key): its
// identity as 16 hexadecimal digits.
std::string TextKey(uint64_t identity);
// The identity of a speaker's name: the name alone, so that every line of
// a speaker shares one string for it.
uint64_t NameIdentity(std::string_view name);

// The identity a scene's top position has: its name's.
uint64_t SceneIdentity(std::string_view sceneName);

}  // namespace taleon
