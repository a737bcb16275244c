#pragma once
// The image decoder of the presenters that draw: SDL_image reads PNG, JPEG,
// BMP, GIF, WebP and the other formats it knows.
#include "platform/render/ImageDecoder.h"

namespace taleon {

class SdlImageDecoder final : public ImageDecoder {
public:
    bool Decode(const std::filesystem::path& file, ImagePixels& out, std::string& error) override;
};

}  // namespace taleon
