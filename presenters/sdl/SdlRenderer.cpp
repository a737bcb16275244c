#include "presenters/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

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

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : renderer_(renderer), assetRoot_(std::move(assetRoot)) {}

SdlRenderer::~SdlRenderer() {
    for (auto& [path, texture] : textures_)
        if (texture != nullptr) SDL_DestroyTexture(texture);
}

SDL_Texture* SdlRenderer::TextureFor(const Sprite& sprite) {
    if (auto it = textures_.find(sprite.path); it != textures_.end()) return it->second;
    // The path was checked against the game folder when the sprite was
    // loaded; it is relative to the folder.
    const std::filesystem::path file = assetRoot_ / sprite.path;
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
        // In the renderer's own pixel layout blits copy rows instead of
        // converting every pixel, every frame.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (surface != nullptr) {
            opaque = IsOpaque(*surface);
            texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
        }
        if (texture == nullptr)
            Log::Warning("The image '" + sprite.path + "' could not be made a texture: " + SDL_GetError());
    } else {
        Log::Warning("The image '" + sprite.path + "' could not be decoded: " + IMG_GetError());
    }
    if (texture != nullptr) opaqueTextures_.emplace(texture, opaque);
    textures_.emplace(sprite.path, texture);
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
            if (SDL_Texture* t = TextureFor(*first.sprite)) covered = opaqueTextures_[t];
    }
    if (!covered) {
        SDL_SetRenderDrawColor(renderer_, Channel(list.background.r), Channel(list.background.g),
                               Channel(list.background.b), 255);
        SDL_RenderClear(renderer_);
    }
    for (const DrawItem& item : list.items) {
        const SDL_FRect dest{item.dest.x, item.dest.y, item.dest.width, item.dest.height};
        if (item.kind == DrawItem::Kind::Fill) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b),
                                   Channel(item.color.a));
            SDL_RenderFillRectF(renderer_, &dest);
            continue;
        }
        if (item.sprite == nullptr) continue;
        SDL_Texture* texture = TextureFor(*item.sprite);
        if (texture == nullptr) continue;
        SDL_SetTextureColorMod(texture, Channel(item.color.r), Channel(item.color.g), Channel(item.color.b));
        const Uint8 alpha = Channel(item.color.a);
        SDL_SetTextureAlphaMod(texture, alpha);
        SDL_SetTextureBlendMode(texture,
                                alpha == 255 && opaqueTextures_[texture] ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0)
            SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
        else
            SDL_RenderCopyExF(renderer_, texture, nullptr, &dest, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
}

OffscreenCanvas::OffscreenCanvas(int width, int height, std::filesystem::path assetRoot)
    : assetRoot_(std::move(assetRoot)) {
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
    painter_ = std::make_unique<SdlRenderer>(renderer_, assetRoot_);
}

void OffscreenCanvas::Paint(const DrawList& list) {
    if (surface_ == nullptr || surface_->w != std::max(list.width, 1) || surface_->h != std::max(list.height, 1))
        Make(list.width, list.height);
    if (painter_ == nullptr) return;
    painter_->Paint(list);
    SDL_RenderFlush(renderer_);
}

bool OffscreenCanvas::SavePng(const std::filesystem::path& file, std::string& error) const {
    if (surface_ == nullptr) {
        error = error_;
        return false;
    }
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
        error = file.string() + ": cannot write the PNG file: " + IMG_GetError();
        return false;
    }
    return true;
}

int OffscreenCanvas::width() const { return surface_ ? surface_->w : 0; }
int OffscreenCanvas::height() const { return surface_ ? surface_->h : 0; }
const std::uint8_t* OffscreenCanvas::pixels() const {
    return surface_ ? static_cast<const std::uint8_t*>(surface_->pixels) : nullptr;
}
int OffscreenCanvas::pitch() const { return surface_ ? surface_->pitch : 0; }

}  // namespace taleon
