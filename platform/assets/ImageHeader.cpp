/*
 * Finds the format and pixel size of an image from its header, without decoding pixels. Both
 * ReadImageInfo overloads wrap their input, memory or a file, as a ByteSource and hand it to Read,
 * which picks a parser by the leading bytes and not by the file name. The parsers ask for bytes at
 * absolute offsets and report a refused read as a truncated header. The size they find goes
 * through Sized, which rejects what an ImageInfo must not hold.
 */
#include "platform/assets/ImageHeader.h"

#include <array>
#include <cstring>
#include <fstream>
#include <functional>

namespace taleon {
namespace {

// Reads n bytes at an offset; false when the source ends before.
using ByteSource = std::function<bool(std::uint64_t offset, std::uint8_t* out, size_t n)>;

// Widened to 32 bits so that Be32 can shift the result by 16 without loss; the bytes 01 E0 give
// 480.
std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
// The low byte comes first: 80 02 gives 0x0280, which is 640.
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t Le24(const std::uint8_t* p) { return Le16(p) | (std::uint32_t(p[2]) << 16); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// CRC-32 of PNG chunks (ISO 3309), to tell a damaged header from a valid one.
std::uint32_t Crc32(const std::uint8_t* data, size_t n) {
    // Built once, on the first call: entry i is what eight single-bit steps make of the byte i, so
    // the loop below handles a byte per lookup.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Sizes arrive as 64-bit values so that a PNG width above INT32_MAX is still positive here and
// gets refused, where an earlier cast to int could have made it negative.
std::optional<ImageInfo> Sized(ImageFormat format, std::int64_t width, std::int64_t height, std::string& error) {
    const std::string name(ImageFormatName(format));
    if (width <= 0 || height <= 0) {
        error = "the " + name + " header gives a size of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels";
        return std::nullopt;
    }
    if (width > INT32_MAX || height > INT32_MAX) {
        error = "the " + name + " header gives a size too large for an image";
        return std::nullopt;
    }
    return ImageInfo{format, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageInfo> Truncated(ImageFormat format, std::string& error) {
    error = "the " + std::string(ImageFormatName(format)) + " header is truncated";
    return std::nullopt;
}

std::optional<ImageInfo> ReadPng(const ByteSource& read, std::string& error) {
    // Signature, then the IHDR chunk: length, type, width, height, five
    // one-byte fields and the chunk's CRC.
    std::uint8_t h[33];
    // 8 bytes of signature, 4 of length, 4 of type, 13 of data and 4 of checksum make 33.
    if (!read(0, h, sizeof h)) return Truncated(ImageFormat::Png, error);
    if (Be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        error = "the PNG file does not start with its IHDR header chunk";
        return std::nullopt;
    }
    // The checksum covers the type and the data but not the length: 4 + 13 = 17 bytes from offset
    // 12, which puts the stored value at 29.
    if (Crc32(h + 12, 17) != Be32(h + 29)) {
        error = "the PNG header chunk is damaged (its checksum does not match)";
        return std::nullopt;
    }
    const std::uint32_t w = Be32(h + 16), ht = Be32(h + 20);
    return Sized(ImageFormat::Png, w, ht, error);
}

std::optional<ImageInfo> ReadJpeg(const ByteSource& read, std::string& error) {
    // Walk the marker segments from after SOI to the first frame header
    // (SOF0..SOF15 but DHT, JPG and DAC), which holds the size.
    std::uint64_t at = 2;
    // The cap ends the walk through a file made of very many tiny segments.
    for (int segments = 0; segments < 100000; ++segments) {
        std::uint8_t m[2];
        if (!read(at, m, 2)) return Truncated(ImageFormat::Jpeg, error);
        if (m[0] != 0xFF) {
            error = "the JPEG file has a damaged marker before its frame header";
            return std::nullopt;
        }
        std::uint8_t marker = m[1];
        at += 2;
        // Several 0xFF bytes may precede a marker code: FF FF FF C0 is read as C0. Afterwards `at`
        // is just past the code.
        while (marker == 0xFF) {  // fill bytes
            if (!read(at, &marker, 1)) return Truncated(ImageFormat::Jpeg, error);
            ++at;
        }
        // These markers stand alone, so the next one follows directly and there is nothing to
        // skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        // End of image, start of scan, a second start of image or a stuffed zero: the size can no
        // longer follow in a valid file.
        if (marker == 0xD9 || marker == 0xDA || marker == 0xD8 || marker == 0x00) {
            error = "the JPEG file has no frame header before its image data";
            return std::nullopt;
        }
        std::uint8_t len[2];
        if (!read(at, len, 2)) return Truncated(ImageFormat::Jpeg, error);
        const std::uint32_t length = Be16(len);
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (length < 2) {
            error = "the JPEG file has a segment with a damaged length";
            return std::nullopt;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, height, width, component count.
            std::uint8_t f[6];
            // 2 length bytes and the 6 read here make the minimum of 8. Height comes before width:
            // 08 01 E0 02 80 03 is 640 x 480, hence the swapped offsets in the call below.
            if (length < 8 || !read(at + 2, f, sizeof f)) return Truncated(ImageFormat::Jpeg, error);
            return Sized(ImageFormat::Jpeg, Be16(f + 3), Be16(f + 1), error);
        }
        // `at` is still on the length field, which counts itself: a length of 16 at offset 4 leads
        // to the next marker at 20.
        at += length;
    }
    error = "the JPEG file has no frame header";
    return std::nullopt;
}

std::optional<ImageInfo> ReadBmp(const ByteSource& read, std::string& error) {
    std::uint8_t h[26];
    // 14 bytes of file header and the 4-byte size of the information header, which tells the
    // layout of the rest.
    if (!read(0, h, 18)) return Truncated(ImageFormat::Bmp, error);
    const std::uint32_t dib = Le32(h + 14);
    if (dib == 12) {  // the old OS/2 core header: 16-bit unsigned sizes
        if (!read(0, h, 22)) return Truncated(ImageFormat::Bmp, error);
        return Sized(ImageFormat::Bmp, Le16(h + 18), Le16(h + 20), error);
    }
    // Headers of these sizes share one start: 32-bit width at offset 18 and height at 22.
    if (dib != 16 && dib != 40 && dib != 52 && dib != 56 && dib != 64 && dib != 108 && dib != 124) {
        error = "the BMP file has an unknown information header (" + std::to_string(dib) + " bytes)";
        return std::nullopt;
    }
    if (!read(0, h, 26)) return Truncated(ImageFormat::Bmp, error);
    // Read as signed, so a negative width stays negative and is refused by Sized.
    const auto w = static_cast<std::int32_t>(Le32(h + 18));
    // The sign is dropped in 64 bits below because -2147483648 has no positive 32-bit counterpart;
    // it becomes 2147483648 and Sized refuses it as too large.
    const auto ht = static_cast<std::int32_t>(Le32(h + 22));
    // A negative height marks rows stored top to bottom.
    const std::int64_t height = ht < 0 ? -static_cast<std::int64_t>(ht) : ht;
    return Sized(ImageFormat::Bmp, w, height, error);
}

std::optional<ImageInfo> ReadGif(const ByteSource& read, std::string& error) {
    std::uint8_t h[10];
    if (!read(0, h, sizeof h)) return Truncated(ImageFormat::Gif, error);
    // This is the logical screen that the frames are drawn on, not the size of a single frame.
    return Sized(ImageFormat::Gif, Le16(h + 6), Le16(h + 8), error);
}

std::optional<ImageInfo> ReadWebP(const ByteSource& read, std::string& error) {
    std::uint8_t h[30];
    // 12 bytes of RIFF header and 8 of chunk header, so the chunk's data starts at 20.
    if (!read(0, h, 20)) return Truncated(ImageFormat::WebP, error);
    const std::uint8_t* chunk = h + 12;
    if (std::memcmp(chunk, "VP8X", 4) == 0) {  // extended: the canvas size, each less one, 24 bits
        if (!read(0, h, 30)) return Truncated(ImageFormat::WebP, error);
        // Four bytes of flags and reserved bits come first, so the width is at 24; 7F 02 00 is 639
        // and means 640.
        return Sized(ImageFormat::WebP, std::int64_t(Le24(h + 24)) + 1, std::int64_t(Le24(h + 27)) + 1, error);
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) {  // lossless: signature 0x2F, then 14 + 14 bits, each less one
        if (!read(0, h, 25)) return Truncated(ImageFormat::WebP, error);
        if (h[20] != 0x2F) {
            error = "the WebP lossless header is damaged (wrong signature)";
            return std::nullopt;
        }
        const std::uint32_t bits = Le32(h + 21);
        // Width is in the low 14 bits and height in the next 14: 7848575 is 479 * 16384 + 639, so
        // 640 x 480.
        return Sized(ImageFormat::WebP, std::int64_t(bits & 0x3FFF) + 1, std::int64_t((bits >> 14) & 0x3FFF) + 1,
                     error);
    }
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {  // lossy: frame tag, start code 9D 01 2A, 14-bit sizes
        if (!read(0, h, 30)) return Truncated(ImageFormat::WebP, error);
        // The start code follows the three bytes of the frame tag at 20 to 22.
        if (h[23] != 0x9D || h[24] != 0x01 || h[25] != 0x2A) {
            error = "the WebP lossy header is damaged (wrong start code)";
            return std::nullopt;
        }
        // The top two bits of each field are a scaling hint and are masked off. Unlike the other
        // two kinds, the sizes are stored as they are, without one subtracted.
        return Sized(ImageFormat::WebP, Le16(h + 26) & 0x3FFF, Le16(h + 28) & 0x3FFF, error);
    }
    error = "the WebP file has no VP8, VP8L or VP8X image chunk first";
    return std::nullopt;
}

std::optional<ImageInfo> Read(const ByteSource& read, std::string& error) {
    std::uint8_t sig[12] = {};
    // Read byte by byte because a single request for 12 would fail as a whole on a shorter file.
    // `have` then guards each comparison, so a cut-off file is still recognised by its signature
    // and gets the truncation message of its format.
    size_t have = 0;
    while (have < sizeof sig && read(have, sig + have, 1)) ++have;
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (have >= 8 && std::memcmp(sig, kPng, 8) == 0) return ReadPng(read, error);
    if (have >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) return ReadJpeg(read, error);
    if (have >= 2 && sig[0] == 'B' && sig[1] == 'M') return ReadBmp(read, error);
    if (have >= 6 && (std::memcmp(sig, "GIF87a", 6) == 0 || std::memcmp(sig, "GIF89a", 6) == 0))
        return ReadGif(read, error);
    if (have >= 12 && std::memcmp(sig, "RIFF", 4) == 0 && std::memcmp(sig + 8, "WEBP", 4) == 0)
        return ReadWebP(read, error);
    error = have == 0 ? "the file is empty" : "the file is not a PNG, JPEG, BMP, GIF or WebP image";
    return std::nullopt;
}

}  // namespace

std::string_view ImageFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Jpeg: return "JPEG";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Gif: return "GIF";
        case ImageFormat::WebP: return "WebP";
    }
    // Reached only by a value outside the enumeration.
    return "image";
}

std::optional<ImageInfo> ReadImageInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    return Read(
        [bytes](std::uint64_t offset, std::uint8_t* out, size_t n) {
            // Written as a subtraction so that no sum can overflow: with 32 bytes, offset 30 and n
            // 4, 4 is more than 2 and the read is refused.
            if (offset > bytes.size() || n > bytes.size() - offset) return false;
            std::memcpy(out, bytes.data() + offset, n);
            return true;
        },
        error);
}

std::optional<ImageInfo> ReadImageInfo(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the file cannot be read";
        return std::nullopt;
    }
    // Most headers sit in the first few hundred bytes; keep one block and go
    // to the file only for what lies beyond it (JPEG metadata segments).
    std::uint8_t block[512];
    in.read(reinterpret_cast<char*>(block), sizeof block);
    // A file shorter than the block gives a smaller count, and only that many bytes are served
    // from memory.
    const auto blockSize = static_cast<std::uint64_t>(in.gcount());
    return Read(
        [&](std::uint64_t offset, std::uint8_t* out, size_t n) {
            // A request that crosses the end of the block goes to the file whole: offset 510 with
            // n 4 ends at 514.
            if (offset + n <= blockSize) {
                std::memcpy(out, block + offset, n);
                return true;
            }
            // A short read, the first one included, leaves the stream in a failed state in which
            // seeking and reading do nothing.
            in.clear();
            in.seekg(static_cast<std::streamoff>(offset));
            if (!in) return false;
            in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
            // Fewer bytes than asked for means that the file ended, which the parsers report as
            // truncation.
            return static_cast<size_t>(in.gcount()) == n;
        },
        error);
}

}  // namespace taleon
