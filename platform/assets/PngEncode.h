#pragma once
// PNG files written without a compression library: 8-bit RGBA, the pixel
// rows in stored (uncompressed) deflate blocks. For pictures a tool makes
// (placeholder art, fixtures), not for size.
#include <cstdint>
#include <span>
#include <vector>

namespace taleon {

// The PNG file of a `width` x `height` picture whose pixels are `rgba`, four
// bytes a pixel, row by row from the top. `rgba` must hold width * height * 4
// bytes.
std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace taleon
