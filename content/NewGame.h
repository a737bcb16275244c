#pragma once
// `taleon new DIR`: a game that plays at once, for an author to start from.
#include <filesystem>
#include <string>
#include <vector>

namespace taleon {

// Makes a playable game in `folder` (made, with its parents, when it is not
// there): a story script of two scenes with a character, a choice and
// music (story/story.tale), game.json with the character's template and the
// built-in GUI, placeholder pictures and a music loop without a silent
// moment, all made here (nothing is downloaded), and a README of five lines
// (run, check, translate). `files` gets the files written, relative to the
// folder. False and `error` (naming the folder or the file and the problem)
// when the folder holds anything already (nothing is overwritten) or a file
// cannot be written.
bool MakeNewGame(const std::filesystem::path& folder, std::vector<std::string>& files, std::string& error);

// The music loop MakeNewGame writes, as 16-bit samples at `rate` per second:
// chords that cross-fade into each other, its end running into its start.
std::vector<int16_t> NewGameMusic(int rate);

}  // namespace taleon
