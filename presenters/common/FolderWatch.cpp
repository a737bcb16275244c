/*
 * Walks a folder tree into a map from relative path to modification time and size, and finds
 * changes by comparing that map with the one kept from the previous walk.
 */
#include "presenters/common/FolderWatch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

namespace taleon {

namespace {

bool Watched(const std::filesystem::path& file) {
    static constexpr std::array<std::string_view, 11> kExtensions = {".json", ".tale", ".png", ".jpg", ".jpeg", ".bmp",
                                                                     ".ogg",  ".wav",  ".mp3", ".ttf", ".otf"};
    std::string ext = file.extension().string();
    // The cast matters because tolower is undefined for negative char values other than EOF;
    // "Cover.PNG" gives ".png" and matches.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

}  // namespace

// folder_ must stay declared before last_, since Look() already walks it here.
FolderWatch::FolderWatch(std::filesystem::path folder) : folder_(std::move(folder)), last_(Look()) {}

FolderWatch::Snapshot FolderWatch::Look() const {
    Snapshot out;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder_, std::filesystem::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec)) {
            // Takes effect at the loop's next increment, which would otherwise descend into the
            // folder.
            if (!name.empty() && name[0] == '.') it.disable_recursion_pending();
            continue;
        }
        if (!Watched(it->path())) continue;
        std::error_code fileEc;
        const auto time = it->last_write_time(fileEc);
        const auto size = it->file_size(fileEc);
        if (!fileEc) out[it->path().lexically_relative(folder_).string()] = {time, size};
    }
    return out;
}

bool FolderWatch::Changed() {
    Snapshot now = Look();
    const bool changed = now != last_;
    // Replaced only after the comparison, so the same edit is not reported again by the next call.
    last_ = std::move(now);
    return changed;
}

}  // namespace taleon
