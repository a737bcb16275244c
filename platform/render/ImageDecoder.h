#pragma once
// Decoding image files into pixels, for the presenters that draw. The
// platform itself only reads image sizes from file headers
// (platform/assets/ImageHeader.h); a presenter that shows pixels installs a
// decoder into the asset store (AssetStore::SetImageDecoder). A headless run
// installs none and never decodes an image.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace taleon {

// 8-bit RGBA pixels, four bytes a pixel, rows from the top down.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes the whole image file into `out`. On failure returns false, sets
    // `error` to a phrase saying what went wrong (without the file's name:
    // the caller adds it) and leaves `out` as it was. Must not crash or read
    // out of bounds on a damaged file.
    virtual bool Decode(const std::filesystem::path& file, ImagePixels& out, std::string& error) = 0;
    // The same for an image file's bytes held in memory.
    virtual bool DecodeBytes(std::string_view bytes, ImagePixels& out, std::string& error) = 0;
};

}  // namespace taleon
