#pragma once
// Font files and the chain of fonts a text is drawn with.
//
// A FontFace is one face of a font file (TrueType, OpenType, a collection),
// read once into memory and shared: FreeType reads its metrics and draws its
// glyphs, HarfBuzz shapes text with it. Faces are immutable once loaded
// (apart from the shaping cache, which only speeds up what they answer), so
// they are handed out as shared references and live as long as anyone holds
// one.
//
// Threads: a face is used by one thread at a time (its FreeType face, its
// shaping cache and its buffers are its own); faces are made and freed on
// the main thread (FreeType's own faces are made and freed under one lock).
// Work shared out between threads gives each thread faces of its own
// (FontFace::ForAnotherThread, FontChainCopies), which read the same file
// bytes. The font library and the default chain belong to the main thread.
//
// A FontFamily groups the regular, bold, italic and bold-italic faces of one
// design; a style the family does not ship is drawn with the regular face and
// a synthetic flag for the renderer. A FontChain is the main family followed
// by its fallbacks: a character is drawn with the first family that has a
// glyph for it, and takes that family's metrics.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/MappedFile.h"

// FreeType's and HarfBuzz's handle types, declared as they declare them so
// that this header does not pull in their headers.
using FT_Face = struct FT_FaceRec_*;
struct hb_font_t;
struct hb_buffer_t;

namespace taleon {

// One glyph of a shaped piece of text, in font units (the face's units per
// em); `cluster` is the index in the shaped text of the first character the
// glyph draws.
struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    int32_t xAdvance = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Reads face `index` of a font file. On failure returns nullptr and sets
    // `error` to a phrase naming the file (as `displayName` when given) and
    // the problem: missing, not a font, no scalable outlines, no such face in
    // the collection.
    static std::shared_ptr<const FontFace> Load(const std::filesystem::path& file, int index, std::string& error,
                                                std::string_view displayName = {});
    // A face of the same file bytes that answers exactly as `face` does,
    // with a FreeType face (made when first asked for), a shaping cache and
    // buffers of its own, for another thread to use while `face` is used
    // elsewhere. Made and freed on the main thread; keeps `face` (and so the
    // bytes) alive.
    static std::shared_ptr<const FontFace> ForAnotherThread(const std::shared_ptr<const FontFace>& face);

    const std::filesystem::path& path() const { return path_; }
    int faceIndex() const { return index_; }
    const std::string& familyName() const { return familyName_; }
    const std::string& styleName() const { return styleName_; }
    int unitsPerEm() const { return unitsPerEm_; }
    // Vertical metrics per em: ascender above the baseline (positive),
    // descender below it (negative) and the gap the font asks for between
    // lines. A line of this face at size s is (ascender - descender + lineGap) * s.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineGap() const { return lineGap_; }

    // The glyph drawing a character; 0 when the face has none. ASCII is
    // answered from a table (the layout asks once per character).
    uint32_t GlyphIndex(char32_t c) const { return c < ascii_.size() ? ascii_[c] : GlyphIndexBeyondAscii(c); }

    // Shapes a piece of text (one direction, no line break inside). The
    // result lives until the next call of Shape on this face; pieces of up to
    // kCachedLength characters are kept in a bounded cache of this face.
    std::span<const ShapedGlyph> Shape(std::u32string_view text) const;
    static constexpr size_t kCachedLength = 48;

    // The FreeType face for drawing glyphs (sizes may be set on it; the
    // layout never reads its size state). Valid while this face lives.
    FT_Face ftFace() const { return ftFace_ != nullptr ? ftFace_ : MakeFtFace(); }

private:
    FontFace() = default;
    uint32_t GlyphIndexBeyondAscii(char32_t c) const;
    FT_Face MakeFtFace() const;

    std::filesystem::path path_;
    int index_ = 0;
    MappedFile data_;  // the file's bytes, read by FreeType and HarfBuzz in place
    std::shared_ptr<const FontFace> original_;  // whose bytes a face for another thread reads
    mutable FT_Face ftFace_ = nullptr;  // of a face for another thread: made at the first ftFace()
    hb_font_t* hbFont_ = nullptr;
    mutable hb_buffer_t* buffer_ = nullptr;  // shaping's working buffer, made at the first shaping
    std::array<uint32_t, 128> ascii_{};  // GlyphIndex of the ASCII characters
    std::string familyName_, styleName_;
    int unitsPerEm_ = 1000;
    float ascender_ = 0.8f, descender_ = -0.2f, lineGap_ = 0;

    // The shaping cache: short pieces (words, single ideographs) come back
    // again and again in a story. An open-addressing table over two arenas
    // (the pieces' characters and their glyphs), so a look-up touches one
    // slot and a hit allocates nothing. Cleared whole when it grows past its
    // bound.
    struct CacheSlot {
        uint32_t hash = 0;
        uint32_t key = 0;     // in cacheKeys_
        uint32_t glyphs = 0;  // in cacheGlyphs_
        uint16_t keyLength = 0, glyphCount = 0;
        bool used = false;
    };
    void CacheClear() const;
    void CacheGrow() const;
    mutable std::vector<CacheSlot> cacheSlots_;  // a power of two in size, or empty
    mutable std::vector<char32_t> cacheKeys_;
    mutable std::vector<ShapedGlyph> cacheGlyphs_;
    mutable size_t cacheEntries_ = 0;
    mutable std::vector<ShapedGlyph> scratch_;
};

using FontFaceRef = std::shared_ptr<const FontFace>;

enum class FontStyle : uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct FontFamily {
    FontFaceRef regular, bold, italic, boldItalic;

    // The face for a style: the family's own when it has one, else the
    // nearest it has (bold-italic falls back to bold, then italic, then
    // regular); `synthetic` tells which of bold and italic the renderer must
    // make itself.
    const FontFace* FaceFor(FontStyle style, FontStyle& synthetic) const;
};

struct FontChain {
    std::vector<FontFamily> families;  // the main family first

    // DejaVu Sans, then Noto Sans CJK for the characters it lacks. Built once;
    // a file that cannot be read is reported once and left out.
    static std::shared_ptr<const FontChain> Default();
    // `main` followed by the default chain.
    static std::shared_ptr<const FontChain> WithFallback(FontFamily main);
};

using FontChainRef = std::shared_ptr<const FontChain>;

// Font chains for one other thread: each chain asked for is rebuilt of faces
// for another thread (FontFace::ForAnotherThread), a face that several chains
// share copied once. Made, asked and freed on the main thread, before and
// after the thread runs; the chains it gives are then used by that thread
// alone (they live as long as this does).
class FontChainCopies {
public:
    FontChainCopies() = default;
    FontChainCopies(const FontChainCopies&) = delete;
    FontChainCopies& operator=(const FontChainCopies&) = delete;

    // The copy of `chain`; of FontChain::Default() when `chain` is none.
    FontChainRef Copy(const FontChainRef& chain);

private:
    FontFaceRef CopyFace(const FontFaceRef& face);
    std::vector<std::pair<FontChainRef, FontChainRef>> chains_;  // original, copy
    std::vector<std::pair<FontFaceRef, FontFaceRef>> faces_;
};

// Every face loaded in this process, by file and face index, so a font is
// read once however many texts use it.
class FontLibrary {
public:
    static FontLibrary& Instance();
    // As FontFace::Load, returning the face already loaded from the same file.
    FontFaceRef LoadFace(const std::filesystem::path& file, int index, std::string& error,
                         std::string_view displayName = {});

private:
    std::unordered_map<std::string, FontFaceRef> faces_;
};

}  // namespace taleon
