#include "presenters/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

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

// Shows a widget's state on the pixels of an ARGB8888 surface: all of them
// lightened when the picture is dark on average (over its visible pixels),
// else all darkened, so that its parts keep their contrast among them.
void ApplyLook(SDL_Surface& surface, WidgetLook look) {
    auto row = [&surface](int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
    };
    double weighted = 0, weight = 0;
    for (int y = 0; y < surface.h; ++y)
        for (int x = 0; x < surface.w; ++x) {
            const Uint32 p = row(y)[x];
            const double a = (p >> 24) / 255.0;
            weighted += a * (0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF)) / 255.0;
            weight += a;
        }
    const bool dark = weight <= 0 || weighted / weight < 0.5;
    for (int y = 0; y < surface.h; ++y)
        for (Uint32* p = row(y); p != row(y) + surface.w; ++p) {
            const Color c{((*p >> 16) & 0xFF) / 255.0f, ((*p >> 8) & 0xFF) / 255.0f, (*p & 0xFF) / 255.0f, 1};
            const Color l = LookColor(c, look, dark);
            *p = (*p & 0xFF000000u) | (Uint32{Channel(l.r)} << 16) | (Uint32{Channel(l.g)} << 8) | Channel(l.b);
        }
}

// Whites every pixel of an ARGB8888 surface, keeping its alpha: the
// image's shape, which a colour modulation then paints in one colour.
void MakeSilhouette(SDL_Surface& surface) {
    for (int y = 0; y < surface.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x) row[x] |= 0x00FFFFFFu;
    }
}

// A rectangle of whole pixels, in doubles: a rectangle drawn may lie far
// beyond what an int holds (a sprite scaled up a thousandfold).
struct PixelBox {
    double x = 0, y = 0, w = 0, h = 0;
};

// Where the software renderer puts a rectangle of draw space: it scales it
// by the renderer's scale (in float) and cuts the position and the size
// each toward zero, a size to at least `least` pixels. Nothing for a
// rectangle that is not a number or is infinite.
std::optional<PixelBox> WholePixels(const SDL_FRect& r, const SDL_FPoint& scale, double least) {
    const float x = scale.x != 1 ? r.x * scale.x : r.x, y = scale.y != 1 ? r.y * scale.y : r.y;
    const float w = scale.x != 1 ? r.w * scale.x : r.w, h = scale.y != 1 ? r.h * scale.y : r.h;
    for (const float v : {x, y, w, h})
        if (!std::isfinite(v)) return std::nullopt;
    return PixelBox{std::trunc(x), std::trunc(y), std::max<double>(std::trunc(w), least),
                    std::max<double>(std::trunc(h), least)};
}

// Whether a box reaches past any edge of a canvas of `width` x `height`.
bool Crosses(const PixelBox& b, int width, int height) {
    return b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height;
}

// The part of a box on a canvas of `width` x `height`; nothing when none.
std::optional<SDL_Rect> OnCanvas(const PixelBox& b, int width, int height) {
    const double x0 = std::max(b.x, 0.0), y0 = std::max(b.y, 0.0);
    const double x1 = std::min(b.x + b.w, static_cast<double>(width));
    const double y1 = std::min(b.y + b.h, static_cast<double>(height));
    if (!(x0 < x1 && y0 < y1)) return std::nullopt;
    return SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// A rectangle of output pixels as a rectangle of draw space that the
// software renderer puts on exactly those pixels (the half pixel keeps the
// cut toward zero from landing one short).
SDL_FRect ToDrawSpace(const SDL_Rect& r, const SDL_FPoint& scale) {
    return {(static_cast<float>(r.x) + 0.5f) / scale.x, (static_cast<float>(r.y) + 0.5f) / scale.y,
            (static_cast<float>(r.w) + 0.5f) / scale.x, (static_cast<float>(r.h) + 0.5f) / scale.y};
}

// One axis of the bilinear stretch the software renderer scales images
// with (SDL_SoftStretchLinear): for destination pixel `i` of `dst`, the two
// source pixels of `src` it mixes and the weight of the second, in 1/128.
struct Tap {
    int first = 0, second = 0, weight = 0;
};
Tap StretchTap(double i, int src, double dst) {
    // The source position of the pixel's centre, in 1/65536 of a pixel.
    std::int64_t at = 0;
    if (dst <= 65535) {
        // SDL's own fixed point, to the bit: it stretches up to 65535
        // pixels, and what it stretches whole must look the same cut.
        const std::int64_t step = (std::int64_t{src} << 16) / static_cast<std::int64_t>(dst);
        at = ((step + 1) >> 1) - (1 << 15) + static_cast<std::int64_t>(i) * step;
    } else {
        // Larger than SDL stretches: the same sampling, without the rounding
        // of its step (which would shift the picture by up to a source pixel).
        at = static_cast<std::int64_t>(std::floor(((i + 0.5) * src / dst - 0.5) * 65536));
    }
    if (at < 0) return {0, 0, 0};
    const std::int64_t index = at >> 16;
    if (index > src - 2) return {src - 1, src - 1, 0};
    return {static_cast<int>(index), static_cast<int>(index) + 1, static_cast<int>((at >> 9) & 127)};
}

// The pixels `part` (output pixels) of an image stretched over `whole`
// (output pixels, mirrored as `flip` says), as an ARGB8888 surface: the
// same pixels the software renderer gives that part when it stretches the
// whole image, without stretching the whole. The caller frees it; nullptr
// when SDL has no memory for it.
SDL_Surface* StretchPart(const ImagePixels& image, int flip, const PixelBox& whole, const SDL_Rect& part) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr || image.width <= 0 || image.height <= 0) return out;
    const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0, mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
    std::vector<Tap> columns(static_cast<size_t>(part.w));
    for (int x = 0; x < part.w; ++x) {
        Tap t = StretchTap(part.x + x - whole.x, image.width, whole.w);
        if (mirrorX) t = {image.width - 1 - t.first, image.width - 1 - t.second, t.weight};
        columns[static_cast<size_t>(x)] = t;
    }
    const auto pixel = [&image](int x, int y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
        return image.rgba.data() + at * 4;
    };
    for (int y = 0; y < part.h; ++y) {
        Tap row = StretchTap(part.y + y - whole.y, image.height, whole.h);
        if (mirrorY) row = {image.height - 1 - row.first, image.height - 1 - row.second, row.weight};
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        const int wy = row.weight;
        for (int x = 0; x < part.w; ++x) {
            const Tap& col = columns[static_cast<size_t>(x)];
            const int wx = col.weight;
            // The four weights in 1/16384, as SDL mixes them (one rounding).
            const int w00 = (128 - wx) * (128 - wy), w01 = wx * (128 - wy), w10 = (128 - wx) * wy, w11 = wx * wy;
            const std::uint8_t *p00 = pixel(col.first, row.first), *p01 = pixel(col.second, row.first);
            const std::uint8_t *p10 = pixel(col.first, row.second), *p11 = pixel(col.second, row.second);
            Uint32 mixed[4];
            for (int c = 0; c < 4; ++c)
                mixed[c] = static_cast<Uint32>(p00[c] * w00 + p01[c] * w01 + p10[c] * w10 + p11[c] * w11) >> 14;
            dst[x] = (mixed[3] << 24) | (mixed[0] << 16) | (mixed[1] << 8) | mixed[2];  // RGBA to ARGB
        }
    }
    return out;
}

// Draws the part on the canvas (`outWidth` x `outHeight` output pixels) of
// an image item whose stretch covers `whole`, tinted and blended as the
// whole would be, with a texture made for that part alone.
void PaintPart(SDL_Renderer* renderer, AssetStore& assets, const DrawItem& item, int flip, const PixelBox& whole,
               int outWidth, int outHeight, const SDL_FPoint& scale, SDL_BlendMode blend) {
    const auto on = OnCanvas(whole, outWidth, outHeight);
    if (!on) return;
    std::string error;
    const auto pixels = assets.LoadPixels(*item.sprite, error);  // kept by the store since TextureFor
    if (!pixels) return;
    SDL_Surface* part = StretchPart(*pixels, flip, whole, *on);
    SDL_Texture* texture = part != nullptr ? SDL_CreateTextureFromSurface(renderer, part) : nullptr;
    if (part != nullptr) SDL_FreeSurface(part);
    if (texture == nullptr) return;
    SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
    SDL_SetTextureAlphaMod(texture, Channel(item.color.a));
    SDL_SetTextureBlendMode(texture, blend);
    const SDL_FRect at = ToDrawSpace(*on, scale);
    SDL_RenderCopyF(renderer, texture, nullptr, &at);
    SDL_DestroyTexture(texture);  // SDL first draws what is queued with it
}

// Blends a colour over the pixels of an ARGB8888 surface that a fill of the
// software renderer covers.
void BlendFill(SDL_Surface& surface, const SDL_FRect& rect, const Color& color, const SDL_FPoint& scale) {
    const Uint32 a = Channel(color.a);
    const auto box = WholePixels(rect, scale, 1);
    if (a == 0 || !box) return;
    const auto on = OnCanvas(*box, surface.w, surface.h);
    if (!on) return;
    const int x0 = on->x, y0 = on->y, x1 = on->x + on->w, y1 = on->y + on->h;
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

// The source pixel (nearest) under output column `i` of an image `src`
// pixels wide stretched over `dst` output pixels, mirrored when `mirror`.
int NearestIndex(double i, int src, double dst, bool mirror) {
    const int at = std::clamp(static_cast<int>(std::floor((i + 0.5) * src / dst)), 0, src - 1);
    return mirror ? src - 1 - at : at;
}

Uint32 ArgbAt(const ImagePixels& image, int x, int y) {
    const std::uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                                  static_cast<size_t>(x)) * 4;
    return (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | p[2];
}

// Draws `surface` (freed here) as a texture over `at` (draw space), tinted
// as `item` says, blended unless `opaque`.
void PaintSurface(SDL_Renderer* renderer, SDL_Surface* surface, const SDL_FRect& at, const DrawItem& item,
                  bool opaque, SDL_ScaleMode scaleMode) {
    if (surface == nullptr) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr) return;
    SDL_SetTextureScaleMode(texture, scaleMode);
    SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
    SDL_SetTextureAlphaMod(texture, Channel(item.color.a));
    SDL_SetTextureBlendMode(texture, opaque && Channel(item.color.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(renderer, texture, nullptr, &at);
    SDL_DestroyTexture(texture);  // SDL first draws what is queued with it
}

// The most blocks a pixellated image is made of along one side: a sprite
// drawn far larger than the screen is not sampled finer than this (and
// its picture of blocks stays a few megabytes at most).
constexpr double kMostBlocks = 1024;

// An image item drawn in blocks of `item.block` draw pixels: a small
// picture of one pixel per block, sampled at the blocks' centres and
// stretched over the item without smoothing.
void PaintPixellated(SDL_Renderer* renderer, const ImagePixels& image, const DrawItem& item, int flip) {
    if (image.width <= 0 || image.height <= 0 || !(item.block > 0)) return;
    const double w = item.dest.width, h = item.dest.height;
    const int cols = static_cast<int>(std::clamp(std::ceil(w / item.block), 1.0, kMostBlocks));
    const int rows = static_cast<int>(std::clamp(std::ceil(h / item.block), 1.0, kMostBlocks));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, cols, rows, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) return;
    bool opaque = true;
    for (int y = 0; y < rows; ++y) {
        const int sy = NearestIndex(y, image.height, rows, (flip & SDL_FLIP_VERTICAL) != 0);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < cols; ++x) {
            dst[x] = ArgbAt(image, NearestIndex(x, image.width, cols, (flip & SDL_FLIP_HORIZONTAL) != 0), sy);
            opaque = opaque && (dst[x] >> 24) == 0xFF;
        }
    }
    const SDL_FRect at{item.dest.x, item.dest.y, item.dest.width, item.dest.height};
    PaintSurface(renderer, out, at, item, opaque, SDL_ScaleModeNearest);
}

// An opaque image item drawn in blocks straight onto an ARGB8888 memory
// surface (the software canvas), each block one fill: many times faster
// than stretching a picture of the blocks. False, with nothing drawn, when
// a block is not opaque (the caller blends a picture of them instead).
bool FillBlocks(SDL_Surface& surface, const ImagePixels& image, const DrawItem& item, int flip,
                const SDL_FPoint& scale) {
    const auto whole = WholePixels({item.dest.x, item.dest.y, item.dest.width, item.dest.height}, scale, 0);
    if (!whole || image.width <= 0 || image.height <= 0 || !(item.block > 0) || whole->w <= 0 || whole->h <= 0)
        return false;
    const double w = item.dest.width, h = item.dest.height;
    const int cols = static_cast<int>(std::clamp(std::ceil(w / item.block), 1.0, kMostBlocks));
    const int rows = static_cast<int>(std::clamp(std::ceil(h / item.block), 1.0, kMostBlocks));
    thread_local std::vector<Uint32> blocks;
    blocks.resize(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const int sy = NearestIndex(y, image.height, rows, (flip & SDL_FLIP_VERTICAL) != 0);
        for (int x = 0; x < cols; ++x) {
            const Uint32 p = ArgbAt(image, NearestIndex(x, image.width, cols, (flip & SDL_FLIP_HORIZONTAL) != 0), sy);
            if ((p >> 24) != 0xFF) return false;
            blocks[static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x)] = p;
        }
    }
    // Block edges where the stretch of the picture of blocks would put them;
    // one row of blocks is made once and copied onto each of its pixel rows.
    const auto edge = [](double start, double size, int i, int n) {
        return static_cast<int>(std::clamp(start + std::floor(size * i / n), -1e9, 1e9));
    };
    const int left = std::max(0, edge(whole->x, whole->w, 0, cols));
    const int right = std::min(surface.w, edge(whole->x, whole->w, cols, cols));
    if (right <= left) return true;
    thread_local std::vector<Uint32> line;
    line.assign(static_cast<size_t>(right - left), 0);
    for (int y = 0; y < rows; ++y) {
        const int y0 = std::max(0, edge(whole->y, whole->h, y, rows));
        const int y1 = std::min(surface.h, edge(whole->y, whole->h, y + 1, rows));
        if (y1 <= y0) continue;
        for (int x = 0; x < cols; ++x) {
            const int x0 = std::max(left, edge(whole->x, whole->w, x, cols));
            const int x1 = std::min(right, edge(whole->x, whole->w, x + 1, cols));
            if (x1 > x0)
                std::fill(line.begin() + (x0 - left), line.begin() + (x1 - left),
                          blocks[static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x)]);
        }
        for (int py = y0; py < y1; ++py)
            std::memcpy(static_cast<Uint8*>(surface.pixels) + py * surface.pitch + left * 4, line.data(),
                        line.size() * 4);
    }
    return true;
}

// An image item shown only where its iris or its mask lets it: the part
// of it on the canvas (`outWidth` x `outHeight` output pixels) made again
// pixel by pixel, each one's alpha times how much of it shows.
void PaintMasked(SDL_Renderer* renderer, const ImagePixels& image, const ImagePixels* mask, const DrawItem& item,
                 int flip, int outWidth, int outHeight, const SDL_FPoint& scale) {
    const auto whole = WholePixels({item.dest.x, item.dest.y, item.dest.width, item.dest.height}, scale, 0);
    if (!whole || image.width <= 0 || image.height <= 0 || whole->w <= 0 || whole->h <= 0) return;
    const auto on = OnCanvas(*whole, outWidth, outHeight);
    if (!on) return;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, on->w, on->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) return;
    const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0, mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
    std::vector<int> columns(static_cast<size_t>(on->w)), maskColumns;
    for (int x = 0; x < on->w; ++x)
        columns[static_cast<size_t>(x)] = NearestIndex(on->x + x - whole->x, image.width, whole->w, mirrorX);
    const bool masked = item.effect == DrawItem::Effect::Dissolve && mask != nullptr && mask->width > 0 &&
                        mask->height > 0;
    if (masked) {
        maskColumns.resize(static_cast<size_t>(on->w));
        for (int x = 0; x < on->w; ++x)
            maskColumns[static_cast<size_t>(x)] = NearestIndex(on->x + x - whole->x, mask->width, whole->w, false);
    }
    // The iris in output pixels; its edge is smoothed over one pixel.
    const double cx = item.centerX * scale.x, cy = item.centerY * scale.y;
    const double radius = item.radius * scale.x;
    // The grey levels in 1/255 against the threshold, as a table of the
    // 256 levels: how much of a pixel of that grey shows.
    std::array<float, 256> shows{};
    for (int v = 0; masked && v < 256; ++v) {
        const float c = std::clamp((item.threshold - v / 255.0f) / item.softness, 0.0f, 1.0f);
        shows[static_cast<size_t>(v)] = item.outside ? 1 - c : c;
    }
    for (int y = 0; y < on->h; ++y) {
        const int sy = NearestIndex(on->y + y - whole->y, image.height, whole->h, mirrorY);
        const int my = masked ? NearestIndex(on->y + y - whole->y, mask->height, whole->h, false) : 0;
        const double dy = on->y + y + 0.5 - cy;
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < on->w; ++x) {
            const Uint32 p = ArgbAt(image, columns[static_cast<size_t>(x)], sy);
            float cover = 1;
            if (masked) {
                const std::uint8_t* m = mask->rgba.data() + (static_cast<size_t>(my) * static_cast<size_t>(mask->width) +
                                                            static_cast<size_t>(maskColumns[static_cast<size_t>(x)])) * 4;
                // Grey by luma; a transparent mask pixel reads as black.
                const int grey = (m[0] * 77 + m[1] * 150 + m[2] * 29) >> 8;
                cover = shows[static_cast<size_t>(grey * m[3] / 255)];
            } else if (item.effect == DrawItem::Effect::Iris) {
                const double dx = on->x + x + 0.5 - cx;
                const float in = static_cast<float>(std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0));
                cover = item.outside ? 1 - in : in;
            }
            const Uint32 a = static_cast<Uint32>(std::lround((p >> 24) * cover));
            dst[x] = (a << 24) | (p & 0x00FFFFFFu);
        }
    }
    PaintSurface(renderer, out, ToDrawSpace(*on, scale), item, false, SDL_ScaleModeNearest);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, AssetStore& assets) : renderer_(renderer), assets_(assets) {
    if (!assets_.HasImageDecoder()) assets_.SetImageDecoder(std::make_shared<SdlImageDecoder>());
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [path, texture] : textures_)
        if (texture != nullptr) SDL_DestroyTexture(texture);
    for (auto& [key, image] : glyphs_)
        if (image.texture != nullptr) SDL_DestroyTexture(image.texture);
}

const SdlRenderer::GlyphImage& SdlRenderer::GlyphFor(const DrawItem& item) {
    const GlyphKey key{item.face, item.glyph, static_cast<int>(std::lround(item.size * 64)), item.synthetic,
                       static_cast<int>(std::lround(std::min(item.outline, kMaxOutline) * 64))};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphImage image;
    // The platform draws the glyph as the layout placed it (synthetic bold
    // and slant included); this only turns its coverage into a texture.
    LaidOutGlyph glyph;
    glyph.face = item.face;
    glyph.glyph = item.glyph;
    glyph.size = item.size;
    glyph.synthetic = item.synthetic;
    const GlyphBitmap& raster = RasterizeGlyph(glyph);
    // An outline's (or an outlined shadow's) image is the glyph grown; the
    // common glyph is drawn from the raster as it is.
    GlyphBitmap grown;
    if (key.outline64 > 0) grown = OutlinedGlyph(raster, static_cast<float>(key.outline64) / 64);
    const GlyphBitmap& bitmap = key.outline64 > 0 ? grown : raster;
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

SDL_Texture* SdlRenderer::TextureFor(const Sprite& sprite, int flip, WidgetLook look, bool silhouette) {
    // A mirrored image is kept as a texture of its own: the software
    // renderer mirrors through a slow general path on every copy.
    std::string key = flip == 0 ? sprite.path : sprite.path + '\0' + static_cast<char>('0' + flip);
    if (look != WidgetLook::Normal) key += std::string("\0L", 2) + static_cast<char>('0' + static_cast<int>(look));
    if (silhouette) key += std::string("\0S", 2);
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
            if (look != WidgetLook::Normal) ApplyLook(*surface, look);
            if (silhouette) MakeSilhouette(*surface);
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
            first.rotation == 0 &&
            !first.clipped && !first.silhouette && first.effect != DrawItem::Effect::Dissolve &&
            first.effect != DrawItem::Effect::Iris &&
            first.dest.x <= 0 && first.dest.y <= 0 && first.dest.x + first.dest.width >= static_cast<float>(list.width) &&
            first.dest.y + first.dest.height >= static_cast<float>(list.height))
            if (SDL_Texture* t = TextureFor(*first.sprite, (first.flipX ? SDL_FLIP_HORIZONTAL : 0) | (first.flipY ? SDL_FLIP_VERTICAL : 0))) covered = opaqueTextures_[t];
    }
    if (!covered) {
        SDL_SetRenderDrawColor(renderer_, Channel(list.background.r), Channel(list.background.g),
                               Channel(list.background.b), 255);
        SDL_RenderClear(renderer_);
    }
    // The software renderer stretches an image that reaches past the canvas
    // into a picture of its whole size first, then copies the part on the
    // canvas: an image drawn huge would take more memory than there is (and
    // SDL's int arithmetic overflows on it). Such images, and fills, are cut
    // to the canvas here, in output pixels as that renderer places them.
    SDL_FPoint scale{1, 1};
    int outWidth = 0, outHeight = 0;
    SDL_RenderGetScale(renderer_, &scale.x, &scale.y);
    if (software_) SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
    for (const DrawItem& item : list.items) {
        SDL_FRect dest{item.dest.x, item.dest.y, item.dest.width, item.dest.height};
        if (item.kind == DrawItem::Kind::Fill) {
            const Uint8 alpha = Channel(item.color.a);
            if (target_ != nullptr && alpha != 255) {
                // The software renderer blends a fill pixel by pixel through
                // a general path; on a memory surface it is blended here, in
                // order after what the renderer has drawn so far.
                SDL_RenderFlush(renderer_);
                BlendFill(*target_, dest, item.color, scale);
                continue;
            }
            if (software_) {
                const auto box = WholePixels(dest, scale, 1);
                if (!box) continue;
                if (Crosses(*box, outWidth, outHeight)) {
                    const auto on = OnCanvas(*box, outWidth, outHeight);
                    if (!on) continue;
                    dest = ToDrawSpace(*on, scale);
                }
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
            // Glyph images sit on whole pixels, so that they stay sharp. One
            // wholly off the canvas is passed over before its place is made
            // an int (a text placed far away would wrap round onto it).
            const double left = std::round(static_cast<double>(item.dest.x)) + glyph.left;
            const double top = std::round(static_cast<double>(item.dest.y)) - glyph.top;
            if (!(left < list.width && top < list.height && left + glyph.width > 0 && top + glyph.height > 0))
                continue;
            SDL_SetTextureColorMod(glyph.texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
            SDL_SetTextureAlphaMod(glyph.texture, Channel(item.color.a));
            const SDL_Rect at{static_cast<int>(left), static_cast<int>(top), glyph.width, glyph.height};
            SDL_RenderCopy(renderer_, glyph.texture, nullptr, &at);
            continue;
        }
        if (item.sprite == nullptr) continue;
        const int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_Texture* texture = TextureFor(*item.sprite, flip, item.look, item.silhouette);
        if (texture == nullptr) continue;
        if (item.clipped || item.effect != DrawItem::Effect::None) {
            PaintTransitioned(item, flip);
            continue;
        }
        const Uint8 alpha = Channel(item.color.a);
        const SDL_BlendMode blend = alpha == 255 && opaqueTextures_[texture] ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (item.rotation != 0) {
            // Turned about its pivot; SDL turns clockwise on screen.
            SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
            SDL_SetTextureAlphaMod(texture, alpha);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            const SDL_FPoint pivot{item.pivotX, item.pivotY};
            SDL_RenderCopyExF(renderer_, texture, nullptr, &dest, -static_cast<double>(item.rotation), &pivot,
                              SDL_FLIP_NONE);
            continue;
        }
        if (software_) {
            const auto box = WholePixels(dest, scale, 0);
            if (!box) continue;
            int textureWidth = 0, textureHeight = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
            // Drawn at its own size, the renderer copies only the part on the
            // canvas itself. A stretch of a few canvases' size (a background
            // a little wider than the screen) is left to the renderer: only
            // one far larger is worth making a texture of its part each frame.
            const double canvas = static_cast<double>(outWidth) * outHeight;
            if (Crosses(*box, outWidth, outHeight) && (box->w != textureWidth || box->h != textureHeight) &&
                box->w * box->h > 4 * canvas) {
                PaintPart(renderer_, assets_, item, flip, *box, outWidth, outHeight, scale, blend);
                continue;
            }
        }
        SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
        SDL_SetTextureAlphaMod(texture, alpha);
        SDL_SetTextureBlendMode(texture, blend);
        SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
    }
}

void SdlRenderer::PaintTransitioned(const DrawItem& item, int flip) {
    if (item.clipped) {
        // The clip in whole draw pixels; nothing shows through an empty one.
        const double x0 = std::ceil(item.clip.x - 0.5), y0 = std::ceil(item.clip.y - 0.5);
        const double x1 = std::ceil(item.clip.x + item.clip.width - 0.5);
        const double y1 = std::ceil(item.clip.y + item.clip.height - 0.5);
        if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) return;
        constexpr double kFar = 1 << 24;
        const SDL_Rect clip{static_cast<int>(std::clamp(x0, -kFar, kFar)), static_cast<int>(std::clamp(y0, -kFar, kFar)),
                            static_cast<int>(std::clamp(x1 - x0, 0.0, kFar)),
                            static_cast<int>(std::clamp(y1 - y0, 0.0, kFar))};
        SDL_RenderSetClipRect(renderer_, &clip);
    }
    if (item.effect == DrawItem::Effect::None) {
        SDL_Texture* texture = TextureFor(*item.sprite, flip, item.look, item.silhouette);
        const Uint8 alpha = Channel(item.color.a);
        SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
        SDL_SetTextureAlphaMod(texture, alpha);
        SDL_SetTextureBlendMode(texture, alpha == 255 && opaqueTextures_[texture] && !item.silhouette
                                             ? SDL_BLENDMODE_NONE
                                             : SDL_BLENDMODE_BLEND);
        const SDL_FRect dest{item.dest.x, item.dest.y, item.dest.width, item.dest.height};
        SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
    } else {
        std::string error;
        const auto pixels = assets_.LoadPixels(*item.sprite, error);  // kept by the store since TextureFor
        if (pixels && item.effect == DrawItem::Effect::Pixellate) {
            SDL_FPoint scale{1, 1};
            SDL_RenderGetScale(renderer_, &scale.x, &scale.y);
            const bool plain = Channel(item.color.a) == 255 && Channel(item.color.r) == 255 &&
                               Channel(item.color.g) == 255 && Channel(item.color.b) == 255 && !item.clipped;
            if (plain && target_ != nullptr) SDL_RenderFlush(renderer_);  // the blocks go on what is drawn so far
            if (!(plain && target_ != nullptr && FillBlocks(*target_, *pixels, item, flip, scale)))
                PaintPixellated(renderer_, *pixels, item, flip);
        } else if (pixels) {
            std::shared_ptr<const ImagePixels> mask;
            if (item.mask != nullptr) {
                mask = assets_.LoadPixels(*item.mask, error);
                if (!mask && warnedMasks_.insert(item.mask->path).second) Log::Warning(error);
            }
            SDL_FPoint scale{1, 1};
            int outWidth = 0, outHeight = 0;
            SDL_RenderGetScale(renderer_, &scale.x, &scale.y);
            SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
            PaintMasked(renderer_, *pixels, mask.get(), item, flip, outWidth, outHeight, scale);
        }
    }
    if (item.clipped) SDL_RenderSetClipRect(renderer_, nullptr);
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

void OffscreenCanvas::Paint(const DrawList& list) { PaintScaled(list, list.width, list.height); }

void OffscreenCanvas::PaintScaled(const DrawList& list, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (surface_ == nullptr || surface_->w != width || surface_->h != height) Make(width, height);
    if (painter_ == nullptr) return;
    SDL_RenderSetScale(renderer_, static_cast<float>(width) / static_cast<float>(std::max(list.width, 1)),
                       static_cast<float>(height) / static_cast<float>(std::max(list.height, 1)));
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
    // Encoded in memory, then written as the project's files are: a link or
    // a file someone left at the name is replaced, never written through.
    std::string png;
    if (!EncodePng(png, error)) {
        error = file.string() + ": cannot write the PNG file: " + error;
        return false;
    }
    return WriteFileAtomically(file, png, error);
}

bool OffscreenCanvas::EncodePng(std::string& png, std::string& error, int compression) const {
    if (surface_ == nullptr) {
        error = error_;
        return false;
    }
    png.clear();
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        error = "no memory to encode a PNG picture";
        return false;
    }
    // libpng reports a failure by a jump back here; nothing below owns
    // anything but the writer and the row, freed on both ways out.
    std::vector<png_byte> row(static_cast<size_t>(surface_->w) * 3);
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        error = "the PNG picture could not be encoded";
        return false;
    }
    png_set_write_fn(
        writer, &png,
        [](png_structp w, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(w))->append(reinterpret_cast<const char*>(data), size);
        },
        [](png_structp) {});
    png_set_compression_level(writer, std::clamp(compression, 0, 9));
    // Fast pictures (a save's) are not filtered: filtering costs more time
    // than it saves bytes at a low compression level.
    if (compression < 3) png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(surface_->w), static_cast<png_uint_32>(surface_->h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(writer, info);
    // A frame is opaque (Paint makes it so): its pixels are written as RGB.
    for (int y = 0; y < surface_->h; ++y) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
        for (int x = 0; x < surface_->w; ++x) {
            const Uint32 p = src[x];
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(writer, row.data());
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

int OffscreenCanvas::width() const { return surface_ ? surface_->w : 0; }
int OffscreenCanvas::height() const { return surface_ ? surface_->h : 0; }
const std::uint8_t* OffscreenCanvas::pixels() const {
    return surface_ ? static_cast<const std::uint8_t*>(surface_->pixels) : nullptr;
}
int OffscreenCanvas::pitch() const { return surface_ ? surface_->pitch : 0; }

}  // namespace taleon
