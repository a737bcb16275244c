#pragma once
// Tells when the files a game is made of change on disk, for the players'
// live reload: game.json, the story scripts, the pictures, the sounds and
// the language files (every file under the game folder whose name ends in
// one of their extensions; folders whose name starts with '.' are passed
// over). It compares each file's size and modification time with those of
// the last look, so it reads no file's contents.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace taleon {

class FolderWatch {
public:
    // Takes the first look at `folder`.
    explicit FolderWatch(std::filesystem::path folder);
    // Looks again: true when a watched file was added, removed or changed
    // since the last look (which this one becomes). A folder that cannot be
    // read counts as holding no file.
    bool Changed();

private:
    using Snapshot = std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>>;
    Snapshot Look() const;
    std::filesystem::path folder_;
    Snapshot last_;
};

}  // namespace taleon
