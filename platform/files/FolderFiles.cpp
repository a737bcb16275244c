#include "platform/files/FolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace taleon {
namespace fs = std::filesystem;

namespace {

// The canonical form of `path`: its existing leading part with every link
// followed, then the rest as written. Empty when the existing part cannot be
// resolved.
fs::path ResolveExisting(const fs::path& path) {
    std::error_code ec;
    // Not normalised first: "link/.." is where the link leads, then up, as
    // the system resolves it, not the folder the name was written in.
    const fs::path full = fs::absolute(path, ec);
    if (ec) return {};
    fs::path head = full;
    fs::path tail;
    // Walk up to the deepest part that exists (as an entry: a dangling link
    // exists and must be resolved, not skipped).
    while (!head.empty() && !fs::exists(fs::symlink_status(head, ec))) {
        if (ec && ec != std::errc::no_such_file_or_directory) return {};
        tail = head.filename() / tail;
        if (head == head.parent_path()) break;
        head = head.parent_path();
    }
    fs::path resolved = fs::canonical(head, ec);
    if (ec) return {};
    for (const auto& step : tail)
        if (step == "..") return {};  // a missing part cannot be walked up from
    return tail.empty() ? resolved : (resolved / tail).lexically_normal();
}

std::string SystemError(int code) { return std::strerror(code); }

// Syncs the folder that holds a name just renamed, so the name survives a
// power loss: without it the rename may be lost while the file's data is on
// disk. A file system that cannot sync folders says EINVAL; it keeps its
// names by other means, so that is no failure.
int SyncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int code = detail::DurableWriteSystemCalls().fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    ::close(fd);
    return code;
}

}  // namespace

namespace detail {

DurableWriteCalls& DurableWriteSystemCalls() {
    static DurableWriteCalls calls{::fsync, ::rename};
    return calls;
}

}  // namespace detail

bool ResolvesInside(const fs::path& folder, const fs::path& path) {
    const fs::path root = ResolveExisting(folder);
    const fs::path full = ResolveExisting(path);
    if (root.empty() || full.empty()) return false;
    auto rootEnd = std::mismatch(root.begin(), root.end(), full.begin(), full.end()).first;
    return rootEnd == root.end();
}

bool WriteFileAtomically(const fs::path& file, std::string_view text, std::string& error) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // mkstemp opens with O_CREAT | O_EXCL: a name that exists (a file or a
    // link someone left there) is never opened, a new one is drawn instead.
    std::string templ = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = file.string() + ": cannot be written: " + SystemError(errno);
        return false;
    }
    const std::string temporary(name.data());
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        error = file.string() + ": cannot be written: " + SystemError(code);
        return false;
    };
    // mkstemp gives 0600; keep the mode of the file being replaced, or give a
    // new file what an ordinary create would (0666 less the umask).
    struct stat existing {};
    mode_t mode;
    if (::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // The data reaches the disk before the name does: renamed first, a power
    // loss could leave the name on a file with nothing in it.
    const detail::DurableWriteCalls& calls = detail::DurableWriteSystemCalls();
    if (calls.fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        error = file.string() + ": cannot be written: " + SystemError(code);
        return false;
    }
    if (calls.rename(temporary.c_str(), file.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        error = file.string() + ": cannot be written: " + SystemError(code);
        return false;
    }
    if (const int code = SyncFolder(dir); code != 0) {
        error = file.string() + ": written, but its folder could not be synced, so a power loss may undo it: " +
                SystemError(code);
        return false;
    }
    return true;
}

bool ReadFileInside(const fs::path& folder, const fs::path& file, std::string& text, std::string& error) {
    if (!ResolvesInside(folder, file)) {
        error = file.string() + ": leads out of the folder " + folder.string();
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    text = std::move(bytes).str();
    return true;
}

bool WriteFileInside(const fs::path& folder, const fs::path& file, std::string_view text, std::string& error) {
    const fs::path dir = file.parent_path();
    if (!ResolvesInside(folder, dir.empty() ? fs::path(".") : dir)) {
        error = file.string() + ": cannot be written: it leads out of the folder " + folder.string();
        return false;
    }
    // Make the missing folders one step at a time: mkdir never follows a
    // link at the name it creates, and each step is checked again, so a
    // link planted on the way is not walked through.
    std::error_code ec;
    fs::path walk;
    for (const auto& step : dir) {
        walk /= step;
        if (fs::exists(fs::symlink_status(walk, ec))) continue;
        if (::mkdir(walk.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "Cannot create the folder '" + walk.string() + "': " + SystemError(errno);
            return false;
        }
        if (!ResolvesInside(folder, walk)) {
            error = file.string() + ": cannot be written: it leads out of the folder " + folder.string();
            return false;
        }
    }
    if (!ResolvesInside(folder, dir.empty() ? fs::path(".") : dir)) {
        error = file.string() + ": cannot be written: it leads out of the folder " + folder.string();
        return false;
    }
    return WriteFileAtomically(file, text, error);
}

}  // namespace taleon
