// Fuzzes the image header reader: any bytes either give a positive size in
// a known format or a failure with a message, never a read past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/assets/ImageHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string error;
    const auto info = taleon::ReadImageInfo(std::span<const std::uint8_t>(data, size), error);
    if (info) {
        if (info->width <= 0 || info->height <= 0) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
