#pragma once
// The pixel size of an image, read from the first bytes of its file. Loading
// a game needs only the size of every image (bounds, layout, scaling), so the
// platform reads it from the header itself and never decodes pixels: a game
// loads without any display or image library. Pixels for drawing come from
// an ImageDecoder that a presenter installs (platform/render/ImageDecoder.h).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace taleon {

enum class ImageFormat { Png, Jpeg, Bmp, Gif, WebP };

// The format's usual name ("PNG", "JPEG", ...).
std::string_view ImageFormatName(ImageFormat format);

struct ImageInfo {
    ImageFormat format = ImageFormat::Png;
    int width = 0;   // pixels, always > 0
    int height = 0;  // pixels, always > 0
};

// Reads the format and size from the start of an image file held in `bytes`
// (the whole file, or at least its header: a JPEG may need the bytes up to its
// frame header, past any metadata segments). On failure returns none and sets
// `error` to a phrase saying what is wrong ("the PNG header is truncated"),
// without the file's name: the caller adds it. A header that states a zero
// width or height is a failure too.
std::optional<ImageInfo> ReadImageInfo(std::span<const std::uint8_t> bytes, std::string& error);

// As above, reading from a file: only as much of it as the header needs.
// A file that cannot be opened is a failure ("the file cannot be read").
std::optional<ImageInfo> ReadImageInfo(const std::filesystem::path& file, std::string& error);

}  // namespace taleon
