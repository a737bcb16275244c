#pragma once
// A file's bytes mapped read-only into memory: only the pages that are read
// are brought in, and they are the page cache's own, not a copy. For large
// files that are read in part (fonts with tens of thousands of glyphs) or
// once (a long game.json looked through for one key).
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace taleon {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // How a file is mapped.
    struct Options {
        // Bytes past the end that can be read, all zero: a parser that reads
        // in wide steps may look past the last byte (an empty file has them
        // too).
        size_t padding = 0;
        // Every page brought in at once, for a file that is read whole: one
        // call instead of a fault per page.
        bool readWhole = false;
    };
    // Maps the regular file `file`; false when it cannot be opened or mapped
    // (this object is then empty). An empty file maps to no bytes.
    bool Open(const std::filesystem::path& file) { return Open(file, Options{}); }
    bool Open(const std::filesystem::path& file, const Options& options);
    // The bytes, valid while this object lives and is not opened again. A
    // file cut short by someone else while it is mapped cannot be read past
    // its new end (the system stops the process): map only files that are
    // replaced, not rewritten, while they are in use.
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    // Lets the pages that lie wholly before byte `end` go from the
    // process's memory (a file read from its start to its end, a part at a
    // time). The bytes stay readable: a page read again is brought in again
    // from the file.
    void Release(size_t end);

private:
    void Close();
    void* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // the length of the mapping: the file and its padding
};

}  // namespace taleon
