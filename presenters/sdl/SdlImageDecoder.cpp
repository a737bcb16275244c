#include "presenters/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace taleon {

bool SdlImageDecoder::Decode(const std::filesystem::path& file, ImagePixels& out, std::string& error) {
    // The error of an earlier call must not pass for this one's.
    SDL_ClearError();
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr) {
        error = IMG_GetError();
        // SDL_image fails some damaged files (a GIF frame of no pixels)
        // without a word.
        if (error.empty()) error = "its image data cannot be read (the image decoder gives no reason)";
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = SDL_GetError();
        return false;
    }
    ImagePixels pixels;
    pixels.width = rgba->w;
    pixels.height = rgba->h;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    pixels.rgba.resize(rowBytes * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const Uint8*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    rowBytes);
    SDL_FreeSurface(rgba);
    out = std::move(pixels);
    return true;
}

}  // namespace taleon
