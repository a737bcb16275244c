/*
 * Turns an image file or a block of bytes into tightly packed RGBA pixels. Both entry points only
 * open an SDL stream and leave the rest to DecodeFrom, which loads, converts and copies the
 * picture.
 */
#include "presenters/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace taleon {

bool SdlImageDecoder::Decode(const std::filesystem::path& file, ImagePixels& out, std::string& error) {
    return DecodeFrom(SDL_RWFromFile(file.string().c_str(), "rb"), out, error);
}

bool SdlImageDecoder::DecodeBytes(std::string_view bytes, ImagePixels& out, std::string& error) {
    // The stream reads the caller's bytes in place, which is enough because DecodeFrom closes it
    // before returning.
    return DecodeFrom(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), out, error);
}

bool SdlImageDecoder::DecodeFrom(SDL_RWops* source, ImagePixels& out, std::string& error) {
    // The error of an earlier call must not pass for this one's.
    SDL_ClearError();
    if (source == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // The 1 makes SDL_image close the source, on failure too, so no path below closes it.
    SDL_Surface* loaded = IMG_Load_RW(source, 1);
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
    // An SDL row may be padded: at a width of 3 the output takes 12 bytes a row whatever the
    // pitch, hence the copy row by row.
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    pixels.rgba.resize(rowBytes * static_cast<size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const Uint8*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    rowBytes);
    SDL_FreeSurface(rgba);
    // Assigned last, so a failed decode leaves the caller's pixels as they were.
    out = std::move(pixels);
    return true;
}

}  // namespace taleon
