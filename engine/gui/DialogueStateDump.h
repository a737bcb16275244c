#pragma once
// The dialogue's parts of the state dump: the dialogue panel, the choice
// buttons and the dialogue log.
#include <nlohmann/json.hpp>

namespace taleon {

class World;

// {visible, speaker, text (the page as handed over), page, pages, shown (the
// characters the text widget shows now: fewer than the page's while the
// typewriter reveals it), auto}; null without a GUI.
nlohmann::json DialogueStateDump(World& world);
// {visible, captions (of the shown buttons, in order), defaultButton (0-based,
// -1 for none), timeLeft (seconds)}; null without a GUI.
nlohmann::json ButtonsStateDump(World& world);
// {lines (seen so far), last (the last three, oldest first, as speaker and
// text in the active language)}; null without a scene runner.
nlohmann::json LogStateDump(World& world);

}  // namespace taleon
