#pragma once
// Files of a folder that came from someone else (a downloaded game, a mod, a
// translation pack). Such a folder may hold symbolic links that point out of
// it, or a file whose name we are about to use; reading and writing here
// never follows a link out of the folder and never writes through a name
// that someone else prepared.
#include <filesystem>
#include <string>
#include <string_view>

namespace taleon {

// True when `path`, with every link in it followed, lies inside `folder`
// (links followed too) or is the folder itself. A path whose existing part
// cannot be resolved (a link loop, a folder that cannot be searched) is not
// inside. The part of `path` that does not exist yet is taken as written.
bool ResolvesInside(const std::filesystem::path& folder, const std::filesystem::path& path);

// Reads the whole of `file`, which must lie inside `folder` (a link out of
// it is refused, as a file about to be replaced must be the folder's own).
// True and the bytes in `text`; false and `error` (naming the file and the
// problem) when it leads out of `folder` or cannot be read.
bool ReadFileInside(const std::filesystem::path& folder, const std::filesystem::path& file, std::string& text,
                    std::string& error);

// Replaces `file` with `text` as a whole: the text goes to a new temporary
// file in the same folder, created under a fresh name without following a
// link (so a prepared "name.tmp" link is never written through), synced to
// disk, renamed over `file`, and then the folder is synced so that the new
// name is on disk too. A reader sees the old file or the new one, never half
// of one. A link at `file` itself is replaced, not followed. An existing file
// keeps its permission bits.
// True means the new text is on disk under `file`: it survives a crash or a
// power loss from then on. False and `error` (naming the file and the
// problem) when it cannot be written; `file` is then as it was, except when
// only the sync of the folder failed: then `file` holds the new text, which a
// power loss may still take back to the old one.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& error);

// As WriteFileAtomically, for a file that must stay inside `folder`: the
// missing folders on the way are created one by one, and the write is
// refused when the file's folder resolves outside `folder`.
bool WriteFileInside(const std::filesystem::path& folder, const std::filesystem::path& file, std::string_view text,
                     std::string& error);

namespace detail {

// The calls of WriteFileAtomically that decide what a power loss leaves
// behind. Tests replace them to see their order or to make one fail; the
// program never changes them.
struct DurableWriteCalls {
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
DurableWriteCalls& DurableWriteSystemCalls();

}  // namespace detail

}  // namespace taleon
