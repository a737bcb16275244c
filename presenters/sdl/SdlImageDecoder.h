#pragma once
// The image decoder of the presenters that draw: SDL_image reads PNG, JPEG,
// BMP, GIF, WebP and the other formats it knows.
#include "platform/render/ImageDecoder.h"

struct SDL_RWops;

namespace taleon {

class SdlImageDecoder final : public ImageDecoder {
public:
    bool Decode(const std::filesystem::path& file, ImagePixels& out, std::string& error) override;
    bool DecodeBytes(std::string_view bytes, ImagePixels& out, std::string& error) override;

private:
    // Decodes what `source` reads (and closes it).
    bool DecodeFrom(SDL_RWops* source, ImagePixels& out, std::string& error);
};

}  // namespace taleon
