#pragma once
// Writes real PNG files of any size in a flat colour (EncodePng), for
// fixtures that need images of chosen sizes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/PngEncode.h"

namespace taleon::testing {

inline std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height,
                                         std::array<std::uint8_t, 4> rgba = {200, 120, 40, 255}) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    return EncodePng(width, height, pixels);
}

// Uses the default colour and replaces an existing file.
inline void WritePng(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height) {
    std::filesystem::create_directories(file.parent_path());
    const auto bytes = MakePng(width, height);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace taleon::testing
