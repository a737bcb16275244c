#pragma once
// PNG pictures for the presenter tests: read with SDL_image, pixels read
// back as 8-bit RGBA, and two pictures compared with a tolerance.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace taleon::testing {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows from the top

    bool empty() const { return width == 0; }
    Rgba At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// The picture in the file; empty when it cannot be read.
inline Image LoadImage(const std::filesystem::path& file) {
    Image image;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr) return image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

// How far apart two colours are: the largest channel difference (alpha left out).
inline int Distance(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The share of pixels (0..1) whose colours differ by more than `tolerance`
// in some channel; 1 when the sizes differ.
inline double DifferingShare(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.empty()) return 1;
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (Distance(a.At(x, y), b.At(x, y)) > tolerance) ++differing;
    return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

}  // namespace taleon::testing
