/*
 * Maps a regular file read-only with mmap and holds the mapping as its single owner. Open drops
 * the old mapping first and sets the three fields only once mapping has succeeded, so a failure
 * leaves the object empty. Moves hand the fields over, and Close unmaps by the full mapped length,
 * not the file's size.
 */
#include "platform/files/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace taleon {

MappedFile::~MappedFile() { Close(); }

// The source is left null, so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // A self-move would otherwise unmap the bytes it is about to keep.
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void MappedFile::Close() {
    if (data_ != nullptr) ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = 0;
}

void MappedFile::Release(size_t end) {
    if (data_ == nullptr) return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded down to whole pages: with 4096-byte pages, an end of 10000 releases 8192 bytes.
    const size_t length = std::min(end, size_) / page * page;
    if (length > 0) ::madvise(data_, length, MADV_DONTNEED);
}

bool MappedFile::Open(const std::filesystem::path& file, const Options& options) {
    Close();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const size_t size = ok ? static_cast<size_t>(st.st_size) : 0;
    // mmap refuses a length of zero, so an empty file without padding succeeds with data_ still
    // null.
    if (ok && (size > 0 || options.padding > 0)) {
        const int populate = options.readWhole ? MAP_POPULATE : 0;
        if (options.padding == 0) {
            void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, fd, 0);
            if (map == MAP_FAILED) {
                ok = false;
            } else {
                data_ = map;
                size_ = mapped_ = size;
            }
        } else {
            // Zero pages for the whole length first, then the file over their
            // start: the rest of the file's last page reads as zero, and so do
            // the pages after it.
            const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
            // With 4096-byte pages, 5000 bytes and 64 of padding give 8192.
            const size_t length = (size + options.padding + page - 1) / page * page;
            void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED) {
                ok = false;
            } else if (size > 0 &&
                       ::mmap(map, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | populate, fd, 0) == MAP_FAILED) {
                ::munmap(map, length);
                ok = false;
            } else {
                data_ = map;
                size_ = size;
                mapped_ = length;
            }
        }
    }
    ::close(fd);
    // The mapping stays valid after its descriptor is closed.
    return ok;
}

}  // namespace taleon
