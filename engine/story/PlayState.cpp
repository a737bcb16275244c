#include "engine/story/PlayState.h"

#include <bit>
#include <string_view>

namespace taleon {

namespace {

// FNV-1a over 64-bit words and texts.
struct Mix {
    uint64_t h = 1469598103934665603ull;
    void Word(uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFFu)) * 1099511628211ull;
    }
    void Text(std::string_view s) {
        Word(s.size());
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    }
    void Position(const StoryPosition& p) {
        Word((static_cast<uint64_t>(static_cast<uint32_t>(p.sceneIdx)) << 32) | static_cast<uint32_t>(p.actionIdx));
    }
    void Positions(const std::vector<StoryPosition>& list) {
        Word(list.size());
        for (const StoryPosition& p : list) Position(p);
    }
};

}  // namespace

size_t HashOf(const PlayState& s) {
    Mix m;
    m.Position(s.position);
    m.Word(s.variables.size());
    for (const auto& [name, value] : s.variables) {
        m.Text(name);
        m.Text(value);
    }
    m.Word(s.switches.size());
    for (const auto& [name, on] : s.switches) {
        m.Text(name);
        m.Word(on);
    }
    m.Position(s.background);
    m.Position(s.music);
    m.Word(s.characters.size());
    for (const PlayCharacter& c : s.characters) {
        m.Position(c.enter);
        m.Position(c.pose);
        // 0 and -0 are equal places; a NaN place equals none, so hashes as anything.
        m.Word(c.place ? std::bit_cast<uint32_t>(*c.place == 0 ? 0.0f : *c.place) : 0xFFFFFFFFFull);
        m.Word(c.sortOrder ? static_cast<uint32_t>(*c.sortOrder) : 0xFFFFFFFFFull);
    }
    m.Word(s.panels.size());
    for (const auto& [name, on] : s.panels) {
        m.Text(name);
        m.Word(on);
    }
    m.Word(s.objects.size());
    for (bool on : s.objects) m.Word(on);
    for (const auto* list : {&s.texts, &s.images, &s.animations, &s.moves, &s.seenLines, &s.seenElsewhere, &s.calls})
        m.Positions(*list);
    // Motions by who and what they set; equal records agree on these.
    m.Word(s.motions.size());
    for (const PlayMotion& mo : s.motions) {
        m.Text(mo.character);
        m.Text(mo.object);
        m.Word(mo.channels);
        m.Word(mo.running.has_value());
        m.Position(mo.source);
    }
    m.Word(s.nvl);
    m.Positions(s.nvlLines);
    m.Word(s.dialogueAuto);
    m.Word(s.random.has_value());
    if (s.random) {
        // Equal engines make the same outputs; the first few stand for the state.
        std::mt19937 copy = s.random->engine;
        for (int i = 0; i < 4; ++i) m.Word(copy());
    }
    m.Word(s.moment.has_value());
    if (const auto& t = s.moment) {
        // -0 seconds equal 0; every NaN differs from all, so hashes as anything.
        auto seconds = [&](float v) { m.Word(std::bit_cast<uint32_t>(v == 0 ? 0.0f : v)); };
        m.Word(t->countdown.has_value());
        if (t->countdown) seconds(*t->countdown);
        m.Word(static_cast<uint32_t>(t->page));
        seconds(t->autoLeft);
        m.Word(t->reveal.has_value());
        if (t->reveal) {
            m.Word(t->reveal->first);
            seconds(t->reveal->second);
        }
        seconds(t->choiceLeft);
        m.Word(static_cast<uint32_t>(t->choiceScroll));
    }
    return static_cast<size_t>(m.h);
}

}  // namespace taleon
