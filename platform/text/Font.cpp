#include "platform/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"

namespace taleon {

namespace {

// FreeType's library makes and frees faces one at a time: every FT_New_*
// and FT_Done_Face of this file holds this lock.
std::mutex& FaceLock() {
    static std::mutex lock;
    return lock;
}

FT_Library FreeType() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// Bounds the shaping cache of one face (entries, not bytes: an entry holds at
// most kCachedLength characters' glyphs).
constexpr size_t kMaxCacheEntries = 20000;
// Characters (and glyphs) of an average entry, for the arenas' reservation.
constexpr size_t kReservedPerEntry = 8;

}  // namespace

FontFace::~FontFace() {
    if (buffer_) hb_buffer_destroy(buffer_);
    if (hbFont_) hb_font_destroy(hbFont_);
    if (ftFace_) {
        const std::lock_guard lock(FaceLock());
        FT_Done_Face(ftFace_);
    }
}

std::shared_ptr<const FontFace> FontFace::Load(const std::filesystem::path& file, int index, std::string& error,
                                               std::string_view displayName) {
    const std::string name = "'" + (displayName.empty() ? file.string() : std::string(displayName)) + "'";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "the font file " + name + " was not found";
        return nullptr;
    }
    // Mapped, not read: a text touches the tables of the glyphs it uses, a
    // small part of a font with the CJK ideographs (tens of megabytes).
    MappedFile data;
    if (!data.Open(file)) {
        error = "the font file " + name + " could not be read";
        return nullptr;
    }
    FT_Library library = FreeType();
    if (!library) {
        error = "the font file " + name + " could not be read: FreeType did not start";
        return nullptr;
    }
    std::shared_ptr<FontFace> face(new FontFace());
    face->path_ = file;
    face->index_ = index;
    face->data_ = std::move(data);
    FT_Error ftError = 0;
    {
        const std::lock_guard lock(FaceLock());
        ftError = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face->data_.bytes().data()),
                                     static_cast<FT_Long>(face->data_.bytes().size()), index, &face->ftFace_);
    }
    if (ftError != 0) {
        face->ftFace_ = nullptr;
        if (ftError == FT_Err_Invalid_Argument && index > 0)
            error = "the font file " + name + " has no face number " + std::to_string(index);
        else
            error = "the file " + name + " is not a font (FreeType cannot read it)";
        return nullptr;
    }
    FT_Face ft = face->ftFace_;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
        error = "the font file " + name + " has no scalable outlines (only bitmaps at fixed sizes)";
        return nullptr;
    }
    face->familyName_ = ft->family_name ? ft->family_name : "";
    face->styleName_ = ft->style_name ? ft->style_name : "";
    face->unitsPerEm_ = ft->units_per_EM;
    const float em = static_cast<float>(ft->units_per_EM);
    // The hhea metrics, or the OS/2 typographic ones when the font asks for
    // them; the hhea line gap is what a text line adds below its descender.
    float ascender = ft->ascender, descender = ft->descender, gap = ft->height - ft->ascender + ft->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7))) {
        ascender = os2->sTypoAscender;
        descender = os2->sTypoDescender;
        gap = os2->sTypoLineGap;
    }
    if (ascender <= descender) {  // broken metrics: fall back to the em square
        ascender = 0.8f * em;
        descender = -0.2f * em;
        gap = 0;
    }
    face->ascender_ = ascender / em;
    face->descender_ = descender / em;
    face->lineGap_ = gap > 0 ? gap / em : 0;

    hb_blob_t* blob = hb_blob_create(face->data_.bytes().data(), static_cast<unsigned>(face->data_.bytes().size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    hb_blob_destroy(blob);
    face->hbFont_ = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // Shaping in font units: the results scale to any size without reshaping.
    hb_font_set_scale(face->hbFont_, face->unitsPerEm_, face->unitsPerEm_);
    hb_ot_font_set_funcs(face->hbFont_);
    for (char32_t c = 0; c < face->ascii_.size(); ++c) {
        hb_codepoint_t glyph = 0;
        face->ascii_[c] = hb_font_get_nominal_glyph(face->hbFont_, c, &glyph) ? glyph : 0;
    }
    return face;
}

std::shared_ptr<const FontFace> FontFace::ForAnotherThread(const std::shared_ptr<const FontFace>& face) {
    if (!face) return nullptr;
    // HarfBuzz settles the process's default language (which shaping asks
    // for) at its first use: here, before any other thread shapes.
    hb_language_get_default();
    std::shared_ptr<FontFace> copy(new FontFace());
    copy->path_ = face->path_;
    copy->index_ = face->index_;
    copy->original_ = face->original_ ? face->original_ : face;
    // A font of its own over the same HarfBuzz face (the face is shared and
    // thread-safe; the font's lazily loaded tables are its own).
    copy->hbFont_ = hb_font_create(hb_font_get_face(face->hbFont_));
    hb_font_set_scale(copy->hbFont_, face->unitsPerEm_, face->unitsPerEm_);
    hb_ot_font_set_funcs(copy->hbFont_);
    copy->ascii_ = face->ascii_;
    copy->familyName_ = face->familyName_;
    copy->styleName_ = face->styleName_;
    copy->unitsPerEm_ = face->unitsPerEm_;
    copy->ascender_ = face->ascender_;
    copy->descender_ = face->descender_;
    copy->lineGap_ = face->lineGap_;
    return copy;
}

FT_Face FontFace::MakeFtFace() const {
    if (original_) {
        // A face for another thread reads the bytes the original read as a
        // face when it is first drawn with (the layout never asks).
        const std::string_view bytes = original_->data_.bytes();
        const std::lock_guard lock(FaceLock());
        if (FT_New_Memory_Face(FreeType(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), index_, &ftFace_) != 0)
            ftFace_ = nullptr;
    }
    return ftFace_;
}

uint32_t FontFace::GlyphIndexBeyondAscii(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hbFont_, c, &glyph) ? glyph : 0;
}

namespace {

uint32_t PieceHash(std::u32string_view text) {
    uint64_t h = 0xcbf29ce484222325ull ^ text.size();
    for (const char32_t c : text) h = (h ^ c) * 0x100000001b3ull;
    // The multiplications carry the characters upwards only; the slot is
    // taken from the low bits, so mix the high ones down.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

}  // namespace

void FontFace::CacheClear() const {
    cacheSlots_.clear();
    cacheKeys_.clear();
    cacheGlyphs_.clear();
    cacheEntries_ = 0;
}

// Doubles the table (at least 256 slots) and puts every entry back.
void FontFace::CacheGrow() const {
    std::vector<CacheSlot> old;
    old.swap(cacheSlots_);
    cacheSlots_.resize(std::max<size_t>(256, old.size() * 2));
    const size_t mask = cacheSlots_.size() - 1;
    for (const CacheSlot& slot : old) {
        if (!slot.used) continue;
        size_t i = slot.hash & mask;
        while (cacheSlots_[i].used) i = (i + 1) & mask;
        cacheSlots_[i] = slot;
    }
}

std::span<const ShapedGlyph> FontFace::Shape(std::u32string_view text) const {
    const bool cacheable = text.size() <= kCachedLength;
    uint32_t hash = 0;
    size_t slot = 0;
    if (cacheable) {
        hash = PieceHash(text);
        if (!cacheSlots_.empty()) {
            const size_t mask = cacheSlots_.size() - 1;
            for (slot = hash & mask; cacheSlots_[slot].used; slot = (slot + 1) & mask) {
                const CacheSlot& s = cacheSlots_[slot];
                if (s.hash == hash && s.keyLength == text.size() &&
                    std::u32string_view(cacheKeys_.data() + s.key, s.keyLength) == text)
                    return {cacheGlyphs_.data() + s.glyphs, s.glyphCount};
            }
        }
    }
    if (buffer_ == nullptr) buffer_ = hb_buffer_create();
    hb_buffer_t* buffer = buffer_;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Lines are laid out left to right; a right-to-left script is shaped in
    // that order too (bidirectional text is not supported).
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    hb_shape(hbFont_, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const auto shaped = [&](unsigned i) {
        return ShapedGlyph{info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset};
    };
    if (!cacheable || count > UINT16_MAX) {
        scratch_.resize(count);
        for (unsigned i = 0; i < count; ++i) scratch_[i] = shaped(i);
        return scratch_;
    }
    if (cacheEntries_ >= kMaxCacheEntries) CacheClear();
    if (cacheGlyphs_.capacity() == 0) {
        // Room for the whole cache of pieces of a few characters, reserved
        // at once: pages are only taken as entries fill them, and growing
        // by doubling would copy the arenas and leave up to half of the
        // last one unused.
        cacheKeys_.reserve(kMaxCacheEntries * kReservedPerEntry);
        cacheGlyphs_.reserve(kMaxCacheEntries * kReservedPerEntry);
    }
    // At most 70% full, so that a miss meets an empty slot soon.
    if ((cacheEntries_ + 1) * 10 > cacheSlots_.size() * 7) CacheGrow();
    const size_t mask = cacheSlots_.size() - 1;
    for (slot = hash & mask; cacheSlots_[slot].used; slot = (slot + 1) & mask) {
    }
    CacheSlot& s = cacheSlots_[slot];
    s.used = true;
    s.hash = hash;
    s.key = static_cast<uint32_t>(cacheKeys_.size());
    s.keyLength = static_cast<uint16_t>(text.size());
    s.glyphs = static_cast<uint32_t>(cacheGlyphs_.size());
    s.glyphCount = static_cast<uint16_t>(count);
    cacheKeys_.insert(cacheKeys_.end(), text.begin(), text.end());
    for (unsigned i = 0; i < count; ++i) cacheGlyphs_.push_back(shaped(i));
    ++cacheEntries_;
    return {cacheGlyphs_.data() + s.glyphs, s.glyphCount};
}

const FontFace* FontFamily::FaceFor(FontStyle style, FontStyle& synthetic) const {
    const bool wantBold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    const bool wantItalic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    const FontFace* face = nullptr;
    bool haveBold = false, haveItalic = false;
    if (wantBold && wantItalic && boldItalic) {
        face = boldItalic.get();
        haveBold = haveItalic = true;
    } else if (wantBold && bold) {
        face = bold.get();
        haveBold = true;
    } else if (wantItalic && italic) {
        face = italic.get();
        haveItalic = true;
    } else {
        face = regular.get();
    }
    if (!face) face = bold ? bold.get() : italic ? italic.get() : boldItalic.get();
    const int s = (wantBold && !haveBold ? 1 : 0) | (wantItalic && !haveItalic ? 2 : 0);
    synthetic = static_cast<FontStyle>(s);
    return face;
}

namespace {

FontFamily LoadFamily(const std::filesystem::path& regular, const std::filesystem::path& bold,
                      const std::filesystem::path& italic, const std::filesystem::path& boldItalic) {
    FontFamily family;
    const auto load = [](const std::filesystem::path& file) -> FontFaceRef {
        if (file.empty()) return nullptr;
        std::string error;
        FontFaceRef face = FontLibrary::Instance().LoadFace(file, 0, error);
        if (!face) Log::Error("A default font is missing: " + error + ".");
        return face;
    };
    family.regular = load(regular);
    family.bold = load(bold);
    family.italic = load(italic);
    family.boldItalic = load(boldItalic);
    return family;
}

bool HasAnyFace(const FontFamily& f) { return f.regular || f.bold || f.italic || f.boldItalic; }

}  // namespace

std::shared_ptr<const FontChain> FontChain::Default() {
    static const std::shared_ptr<const FontChain> chain = [] {
        auto c = std::make_shared<FontChain>();
        const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
        const std::filesystem::path noto = "/usr/share/fonts/opentype/noto";
        FontFamily sans = LoadFamily(dejavu / "DejaVuSans.ttf", dejavu / "DejaVuSans-Bold.ttf",
                                     dejavu / "DejaVuSans-Oblique.ttf", dejavu / "DejaVuSans-BoldOblique.ttf");
        FontFamily cjk = LoadFamily(noto / "NotoSansCJK-Regular.ttc", noto / "NotoSansCJK-Bold.ttc", {}, {});
        if (HasAnyFace(sans)) c->families.push_back(std::move(sans));
        if (HasAnyFace(cjk)) c->families.push_back(std::move(cjk));
        return c;
    }();
    return chain;
}

std::shared_ptr<const FontChain> FontChain::WithFallback(FontFamily main) {
    auto c = std::make_shared<FontChain>();
    if (HasAnyFace(main)) c->families.push_back(std::move(main));
    for (const auto& f : Default()->families) c->families.push_back(f);
    return c;
}

FontFaceRef FontChainCopies::CopyFace(const FontFaceRef& face) {
    if (!face) return nullptr;
    for (const auto& [original, copy] : faces_)
        if (original == face) return copy;
    return faces_.emplace_back(face, FontFace::ForAnotherThread(face)).second;
}

FontChainRef FontChainCopies::Copy(const FontChainRef& chain) {
    const FontChainRef from = chain ? chain : FontChain::Default();
    for (const auto& [original, copy] : chains_)
        if (original == from) return copy;
    auto copy = std::make_shared<FontChain>();
    for (const FontFamily& family : from->families)
        copy->families.push_back(
            {CopyFace(family.regular), CopyFace(family.bold), CopyFace(family.italic), CopyFace(family.boldItalic)});
    return chains_.emplace_back(from, std::move(copy)).second;
}

FontLibrary& FontLibrary::Instance() {
    static FontLibrary library;
    return library;
}

FontFaceRef FontLibrary::LoadFace(const std::filesystem::path& file, int index, std::string& error,
                                  std::string_view displayName) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
    if (ec) key = file;
    const std::string id = key.string() + "#" + std::to_string(index);
    if (auto it = faces_.find(id); it != faces_.end()) return it->second;
    FontFaceRef face = FontFace::Load(file, index, error, displayName);
    if (face) faces_.emplace(id, face);
    return face;
}

}  // namespace taleon
