#include "presenters/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/files/FolderFiles.h"
#include "platform/text/GlyphRaster.h"
#include "presenters/sdl/SdlImageDecoder.h"

namespace taleon {

namespace {

// Whether every pixel of an ARGB8888 surface is fully opaque: such an image
// is copied without blending while it is drawn at full alpha.
bool IsOpaque(const SDL_Surface& surface) {
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Mirrors a 32-bit surface in place.
void Mirror(SDL_Surface& surface, bool horizontal, bool vertical) {
    auto row = [&surface](int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
    };
    if (horizontal)
        for (int y = 0; y < surface.h; ++y) std::reverse(row(y), row(y) + surface.w);
    if (vertical)
        for (int y = 0; y < surface.h / 2; ++y) std::swap_ranges(row(y), row(y) + surface.w, row(surface.h - 1 - y));
}

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Blends a colour over a rectangle of an ARGB8888 surface: the pixels a
// fill of the software renderer covers (it cuts the position and the size
// to whole pixels, at least one).
void BlendFill(SDL_Surface& surface, const SDL_FRect& rect, const Color& color) {
    // Far off screen (or not a number) is nothing to blend; the bounds keep
    // the conversions to int defined.
    constexpr float kFar = 1 << 24;
    for (const float v : {rect.x, rect.y, rect.w, rect.h})
        if (!(std::abs(v) < kFar)) return;
    const int left = static_cast<int>(rect.x), top = static_cast<int>(rect.y);
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(surface.w, left + std::max(static_cast<int>(rect.w), 1));
    const int y1 = std::min(surface.h, top + std::max(static_cast<int>(rect.h), 1));
    const Uint32 a = Channel(color.a);
    if (a == 0 || x0 >= x1 || y0 >= y1) return;
    const Uint32 keep = 255 - a;
    // One colour over every pixel: each channel's result is a table of its
    // 256 possible values (x / 255 rounded as (x + 128 + ((x + 128) >> 8)) >> 8).
    auto div255 = [](Uint32 x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
    std::array<Uint32, 256> red{}, green{}, blue{}, alpha{};
    const Uint32 r = Channel(color.r) * a, g = Channel(color.g) * a, b = Channel(color.b) * a;
    for (Uint32 v = 0; v < 256; ++v) {
        red[v] = div255(r + v * keep) << 16;
        green[v] = div255(g + v * keep) << 8;
        blue[v] = div255(b + v * keep);
        alpha[v] = (a + div255(v * keep)) << 24;
    }
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = x0; x < x1; ++x) {
            const Uint32 d = row[x];
            row[x] = alpha[d >> 24] | red[(d >> 16) & 0xFF] | green[(d >> 8) & 0xFF] | blue[d & 0xFF];
        }
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, AssetStore& assets) : renderer_(renderer), assets_(assets) {
    if (!assets_.HasImageDecoder()) assets_.SetImageDecoder(std::make_shared<SdlImageDecoder>());
}

SdlRenderer::~SdlRenderer() {
    for (auto& [path, texture] : textures_)
        if (texture != nullptr) SDL_DestroyTexture(texture);
    for (auto& [key, image] : glyphs_)
        if (image.texture != nullptr) SDL_DestroyTexture(image.texture);
}

const SdlRenderer::GlyphImage& SdlRenderer::GlyphFor(const DrawItem& item) {
    const GlyphKey key{item.face, item.glyph, static_cast<int>(std::lround(item.size * 64)), item.synthetic};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphImage image;
    // The platform draws the glyph as the layout placed it (synthetic bold
    // and slant included); this only turns its coverage into a texture.
    LaidOutGlyph glyph;
    glyph.face = item.face;
    glyph.glyph = item.glyph;
    glyph.size = item.size;
    glyph.synthetic = item.synthetic;
    const GlyphBitmap& bitmap = RasterizeGlyph(glyph);
    if (bitmap.width > 0 && bitmap.height > 0) {
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, bitmap.width, bitmap.height, 32,
                                                                  SDL_PIXELFORMAT_ARGB8888)) {
            // White, with the coverage as alpha; the colour comes from the
            // texture's colour modulation when drawn.
            for (int y = 0; y < bitmap.height; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
                const uint8_t* src = bitmap.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width);
                for (int x = 0; x < bitmap.width; ++x) row[x] = (static_cast<Uint32>(src[x]) << 24) | 0x00FFFFFFu;
            }
            image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
            if (image.texture != nullptr) SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
            image.left = bitmap.left;
            image.top = bitmap.top;
            image.width = bitmap.width;
            image.height = bitmap.height;
        }
    }
    return glyphs_.emplace(key, image).first->second;
}

SDL_Texture* SdlRenderer::TextureFor(const Sprite& sprite, int flip) {
    // A mirrored image is kept as a texture of its own: the software
    // renderer mirrors through a slow general path on every copy.
    const std::string key = flip == 0 ? sprite.path : sprite.path + '\0' + static_cast<char>('0' + flip);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    std::string error;
    // An image larger than the renderer's largest texture is never decoded:
    // its pixels could not be shown and would only be kept.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 &&
        ((info.max_texture_width > 0 && sprite.pixelWidth > info.max_texture_width) ||
         (info.max_texture_height > 0 && sprite.pixelHeight > info.max_texture_height))) {
        Log::Warning("The image '" + sprite.path + "' is " + std::to_string(sprite.pixelWidth) + " x " +
                     std::to_string(sprite.pixelHeight) + " pixels, larger than this window can show (" +
                     std::to_string(info.max_texture_width) + " x " + std::to_string(info.max_texture_height) + ")");
    } else if (auto pixels = assets_.LoadPixels(sprite, error)) {
        // In the renderer's own pixel layout blits copy rows instead of
        // converting every pixel, every frame.
        SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels->rgba.data()),
                                                               pixels->width, pixels->height, 32, pixels->width * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* surface = rgba ? SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (rgba) SDL_FreeSurface(rgba);
        if (surface != nullptr) {
            if (flip != 0) Mirror(*surface, (flip & SDL_FLIP_HORIZONTAL) != 0, (flip & SDL_FLIP_VERTICAL) != 0);
            opaque = IsOpaque(*surface);
            texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
            // Scaled pictures are smoothed, not blocky.
            if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
        if (texture == nullptr)
            Log::Warning("The image '" + sprite.path + "' could not be made a texture: " + SDL_GetError());
    } else {
        Log::Warning(error);
    }
    if (texture != nullptr) opaqueTextures_.emplace(texture, opaque);
    textures_.emplace(key, texture);
    return texture;
}

void SdlRenderer::Paint(const DrawList& list) {
    // A first image that is opaque and covers the screen (a background)
    // hides the clear colour: the clear is left out.
    bool covered = false;
    if (!list.items.empty()) {
        const DrawItem& first = list.items.front();
        if (first.kind == DrawItem::Kind::Image && first.sprite != nullptr && Channel(first.color.a) == 255 &&
            first.dest.x <= 0 && first.dest.y <= 0 && first.dest.x + first.dest.width >= static_cast<float>(list.width) &&
            first.dest.y + first.dest.height >= static_cast<float>(list.height))
            if (SDL_Texture* t = TextureFor(*first.sprite, (first.flipX ? SDL_FLIP_HORIZONTAL : 0) | (first.flipY ? SDL_FLIP_VERTICAL : 0))) covered = opaqueTextures_[t];
    }
    if (!covered) {
        SDL_SetRenderDrawColor(renderer_, Channel(list.background.r), Channel(list.background.g),
                               Channel(list.background.b), 255);
        SDL_RenderClear(renderer_);
    }
    for (const DrawItem& item : list.items) {
        const SDL_FRect dest{item.dest.x, item.dest.y, item.dest.width, item.dest.height};
        if (item.kind == DrawItem::Kind::Fill) {
            const Uint8 alpha = Channel(item.color.a);
            if (target_ != nullptr && alpha != 255) {
                // The software renderer blends a fill pixel by pixel through
                // a general path; on a memory surface it is blended here, in
                // order after what the renderer has drawn so far.
                SDL_RenderFlush(renderer_);
                BlendFill(*target_, dest, item.color);
                continue;
            }
            // An opaque fill is a plain fill: blending would only cost time.
            SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b), alpha);
            SDL_RenderFillRectF(renderer_, &dest);
            continue;
        }
        if (item.kind == DrawItem::Kind::Glyph) {
            if (item.face == nullptr) continue;
            const GlyphImage& glyph = GlyphFor(item);
            if (glyph.texture == nullptr) continue;
            SDL_SetTextureColorMod(glyph.texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
            SDL_SetTextureAlphaMod(glyph.texture, Channel(item.color.a));
            // Glyph images sit on whole pixels, so that they stay sharp.
            const SDL_Rect at{static_cast<int>(std::lround(item.dest.x)) + glyph.left,
                              static_cast<int>(std::lround(item.dest.y)) - glyph.top, glyph.width, glyph.height};
            SDL_RenderCopy(renderer_, glyph.texture, nullptr, &at);
            continue;
        }
        if (item.sprite == nullptr) continue;
        const int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_Texture* texture = TextureFor(*item.sprite, flip);
        if (texture == nullptr) continue;
        SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
        const Uint8 alpha = Channel(item.color.a);
        SDL_SetTextureAlphaMod(texture, alpha);
        SDL_SetTextureBlendMode(texture,
                                alpha == 255 && opaqueTextures_[texture] ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
    }
}

OffscreenCanvas::OffscreenCanvas(int width, int height, AssetStore& assets) : assets_(assets) {
    Make(width, height);
}

OffscreenCanvas::~OffscreenCanvas() { Free(); }

void OffscreenCanvas::Free() {
    painter_.reset();  // its textures belong to the renderer
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

void OffscreenCanvas::Make(int width, int height) {
    Free();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ == nullptr) {
        error_ = std::string("no memory surface of ") + std::to_string(width) + "x" + std::to_string(height) +
                 ": " + SDL_GetError();
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        error_ = std::string("no software renderer: ") + SDL_GetError();
        return;
    }
    painter_ = std::make_unique<SdlRenderer>(renderer_, assets_);
    painter_->SetTargetSurface(surface_);
}

void OffscreenCanvas::Paint(const DrawList& list) {
    if (surface_ == nullptr || surface_->w != std::max(list.width, 1) || surface_->h != std::max(list.height, 1))
        Make(list.width, list.height);
    if (painter_ == nullptr) return;
    painter_->Paint(list);
    SDL_RenderFlush(renderer_);
    // A frame is opaque. The software renderer blends a translucent image
    // into the alpha of what lies under it too, and rounds it below 255
    // (0.98 or so where a translucent panel is drawn): nothing lies behind
    // a frame, so its alpha is set whole.
    for (int y = 0; y < surface_->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch);
        for (int x = 0; x < surface_->w; ++x) row[x] |= 0xFF000000u;
    }
}

bool OffscreenCanvas::SavePng(const std::filesystem::path& file, std::string& error) const {
    if (surface_ == nullptr) {
        error = error_;
        return false;
    }
    // Encoded in memory, then written as the project's files are: a link or
    // a file someone left at the name is replaced, never written through.
    std::string png;
    SDL_RWops* sink = SDL_AllocRW();
    if (sink == nullptr) {
        error = file.string() + ": cannot write the PNG file: " + SDL_GetError();
        return false;
    }
    sink->type = SDL_RWOPS_UNKNOWN;
    sink->hidden.unknown.data1 = &png;
    sink->size = [](SDL_RWops*) -> Sint64 { return -1; };
    sink->seek = [](SDL_RWops* rw, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    };
    sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    sink->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    if (IMG_SavePNG_RW(surface_, sink, 1) != 0) {
        error = file.string() + ": cannot write the PNG file: " + IMG_GetError();
        return false;
    }
    return WriteFileAtomically(file, png, error);
}

int OffscreenCanvas::width() const { return surface_ ? surface_->w : 0; }
int OffscreenCanvas::height() const { return surface_ ? surface_->h : 0; }
const std::uint8_t* OffscreenCanvas::pixels() const {
    return surface_ ? static_cast<const std::uint8_t*>(surface_->pixels) : nullptr;
}
int OffscreenCanvas::pitch() const { return surface_ ? surface_->pitch : 0; }

}  // namespace taleon
