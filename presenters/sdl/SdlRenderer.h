#pragma once
// Paints a draw list with an SDL renderer (a window's hardware or software
// renderer, or a software renderer on a memory surface). Images are decoded
// once from the game folder with SDL_image and kept as textures.
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/assets/AssetStore.h"
#include "presenters/draw/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace taleon {

class SdlRenderer {
public:
    // `renderer` stays owned by the caller and must outlive this object, as
    // must `assets` (the game's asset store). When the store has no image
    // decoder yet, SDL_image's is installed.
    SdlRenderer(SDL_Renderer* renderer, AssetStore& assets);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to the list's background and paints every item, back to front.
    // An image that cannot be decoded is reported once as a warning and
    // painted as nothing. On a software renderer an image or a fill that
    // reaches past the canvas is cut to it first (the same pixels, however
    // large it is drawn), and a glyph off the canvas is passed over.
    void Paint(const DrawList& list);

    // The renderer draws on this memory surface (a software renderer's):
    // translucent fills are then blended straight into it, many times
    // faster than the software renderer blends them. It must outlive this.
    void SetTargetSurface(SDL_Surface* surface) { target_ = surface; }

    // Textures decoded so far, a mirrored one counted apart (a frame that
    // shows nothing new adds none).
    size_t TextureCount() const { return textures_.size(); }

    // Glyph images made so far (a glyph is rasterised once per face, size
    // and synthetic style).
    size_t GlyphCount() const { return glyphs_.size(); }

private:
    // The sprite's texture, mirrored as `flip` (SDL_RendererFlip bits) asks,
    // its pixels in a widget's `look` (made once per look it is shown in).
    // With `silhouette`, its shape alone, white (DrawItem::silhouette).
    SDL_Texture* TextureFor(const Sprite& sprite, int flip, WidgetLook look = WidgetLook::Normal,
                            bool silhouette = false);
    // An image item in the middle of a transition: clipped, pixellated,
    // seen through an iris or a dissolve's mask (DrawItem).
    void PaintTransitioned(const DrawItem& item, int flip);
    struct GlyphKey {
        const FontFace* face;
        std::uint32_t glyph;
        int size64;  // pixels per em in 1/64
        FontStyle synthetic;
        int outline64;  // grown by this many 1/64 pixels (DrawItem::outline)
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& k) const {
            return std::hash<const void*>{}(k.face) ^ (static_cast<size_t>(k.glyph) << 20) ^
                   (static_cast<size_t>(k.size64) << 4) ^ static_cast<size_t>(k.synthetic) ^
                   (static_cast<size_t>(k.outline64) << 40);
        }
    };
    struct GlyphImage {
        SDL_Texture* texture = nullptr;  // nullptr: nothing to draw (a space)
        int left = 0, top = 0;           // from the pen position to the image's upper-left corner
        int width = 0, height = 0;
    };
    const GlyphImage& GlyphFor(const DrawItem& item);

    SDL_Renderer* renderer_;
    // A software renderer (a memory surface's, or a window's without a
    // graphics driver): images that reach past the canvas and fills are cut
    // to it before they are drawn.
    bool software_ = false;
    SDL_Surface* target_ = nullptr;
    AssetStore& assets_;
    // By image path; nullptr remembers an image that failed to decode.
    std::unordered_map<std::string, SDL_Texture*> textures_;
    // Whether a texture's image has no transparent pixel.
    std::unordered_map<SDL_Texture*, bool> opaqueTextures_;
    std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> glyphs_;
    // Dissolve masks that could not be decoded, each reported once.
    std::unordered_set<std::string> warnedMasks_;
};

// A software renderer on a memory surface of a given size: no display, no
// video driver. Used for PNG frames and for the terminal player's picture.
class OffscreenCanvas {
public:
    // `assets` must outlive the canvas.
    OffscreenCanvas(int width, int height, AssetStore& assets);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // False (with `error()`) when SDL could not make the surface or renderer.
    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }

    // Paints the list, opaque (every pixel's alpha is 255); the canvas takes
    // the list's size first when it differs.
    void Paint(const DrawList& list);
    // Paints the list scaled to `width` x `height` pixels (the canvas takes
    // that size first when it differs): a picture of the frame made smaller.
    void PaintScaled(const DrawList& list, int width, int height);
    // The canvas as the bytes of a PNG file (RGB: a painted canvas is
    // opaque), zlib's `compression` level from 0 (none, fastest) to 9;
    // false and `error` on failure.
    bool EncodePng(std::string& png, std::string& error, int compression = 6) const;
    // Writes the canvas as the PNG file `file`, replacing it whole as
    // WriteFileAtomically does (a link at that name is replaced, never
    // written through); false and `error` on failure.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;

    int width() const;
    int height() const;
    // The pixels as bytes B, G, R, A (SDL's ARGB8888 on a little-endian
    // machine: the software renderer's fastest format), rows of `pitch()`
    // bytes from the top; valid until the next Paint.
    const std::uint8_t* pixels() const;
    int pitch() const;

private:
    void Make(int width, int height);
    void Free();
    AssetStore& assets_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    std::string error_;
};

}  // namespace taleon
