/*
 * Checks that ReadImageInfo gets an image's format and size from its header, and that AssetStore
 * builds sprites from that size alone. Small builders write just enough bytes of each format for a
 * header to be read, without pixel data, and can damage, shorten or zero them. Tables of cases
 * pass these bytes straight to the reader and compare the size or the exact error text. Other
 * tests go through files, taken from the fixtures or written to a temporary folder. The last test
 * adds a counting decoder to show when the store decodes and when it reuses the result.
 */
#include "platform/assets/ImageHeader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/AssetStore.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kFixtures = fs::path(TALEON_SOURCE_DIR) / "tests/fixtures/images";

// Most significant byte first, the order PNG uses: 640 is written as 00 00 02 80.
void Be32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
// Least significant byte first, and bits above the low 16 are dropped: 300 is written as 2C 01.
void Le16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
// The terminating zero is not written, so a four-letter tag takes exactly four bytes.
void Text(Bytes& b, const char* s) {
    for (; *s; ++s) b.push_back(static_cast<std::uint8_t>(*s));
}
// The CRC-32 that PNG uses, worked out bit by bit from the low end. The range must lie inside the
// buffer, as nothing checks it.
std::uint32_t Crc(const Bytes& b, size_t from, size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + n; ++i) {
        c ^= b[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

Bytes Png(std::uint32_t w, std::uint32_t h, bool goodCrc = true) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length counts only the 13 data bytes, not the tag or the checksum. The whole
    // result is 8 + 4 + 4 + 13 + 4 = 33 bytes.
    Be32(b, 13);
    Text(b, "IHDR");
    Be32(b, w);
    Be32(b, h);
    for (std::uint8_t x : {8, 6, 0, 0, 0}) b.push_back(x);
    // The checksum covers the tag and the data but not the length, so it starts at 12 (8 signature
    // + 4 length) and spans 4 + 13 = 17 bytes. Flipping one bit is enough to make it wrong.
    Be32(b, Crc(b, 12, 17) ^ (goodCrc ? 0u : 1u));
    return b;
}

// SOI, an APP0 segment of `appBytes` payload bytes, then a baseline frame
// header (unless `withFrame` is false: the scan starts at once).
Bytes Jpeg(std::uint32_t w, std::uint32_t h, size_t appBytes = 14, bool withFrame = true) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
    // A segment's length includes its own two bytes: 14 payload bytes are stored as 16. The field
    // has 16 bits, so appBytes can be at most 65533.
    b.push_back(static_cast<std::uint8_t>((appBytes + 2) >> 8));
    b.push_back(static_cast<std::uint8_t>(appBytes + 2));
    b.insert(b.end(), appBytes, 0);
    if (withFrame) {
        b.insert(b.end(), {0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x08});  // a fill byte before the marker
        // Height comes before width in a JPEG frame header, the reverse of the other formats here.
        b.push_back(static_cast<std::uint8_t>(h >> 8));
        b.push_back(static_cast<std::uint8_t>(h));
        b.push_back(static_cast<std::uint8_t>(w >> 8));
        b.push_back(static_cast<std::uint8_t>(w));
        b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    }
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
    return b;
}

// Always 54 bytes, a 14-byte file header and 40 bytes of information header, whatever infoSize
// claims. The v5 case states 124, so it passes only if the reader does not ask for the remaining
// bytes.
Bytes Bmp(std::int32_t w, std::int32_t h, std::uint32_t infoSize = 40) {
    Bytes b;
    Text(b, "BM");
    Le32(b, 54);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, infoSize);
    Le32(b, static_cast<std::uint32_t>(w));
    // The cast keeps the bit pattern of a negative height, which marks rows stored top down: -10
    // becomes F6 FF FF FF, and the reader must report 10.
    Le32(b, static_cast<std::uint32_t>(h));
    b.insert(b.end(), 28, 0);
    return b;
}

Bytes Gif(std::uint32_t w, std::uint32_t h) {
    Bytes b;
    Text(b, "GIF89a");
    Le16(b, w);
    Le16(b, h);
    b.insert(b.end(), {0, 0, 0, ';'});
    return b;
}

// The chunk tag must have four characters, hence the trailing space in "VP8 ".
Bytes WebP(const char* chunk, const Bytes& payload) {
    Bytes b;
    Text(b, "RIFF");
    // The RIFF size counts what follows it: 4 bytes of "WEBP", 4 of chunk tag, 4 of chunk size,
    // then the payload.
    Le32(b, static_cast<std::uint32_t>(payload.size() + 12));
    Text(b, "WEBP");
    Text(b, chunk);
    Le32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes WebPLossless(std::uint32_t w, std::uint32_t h) {
    Bytes p = {0x2F};
    // Each side is stored less one in 14 bits, so 16384 becomes 16383 and just fits. A larger
    // width would spill into the height's bits.
    Le32(p, (w - 1) | ((h - 1) << 14));
    return WebP("VP8L", p);
}
// Sides are stored less one in 24 bits, low byte first: 70000 becomes 69999, written as 6F 11 01.
Bytes WebPExtended(std::uint32_t w, std::uint32_t h) {
    Bytes p = {0x10, 0, 0, 0};
    for (std::uint32_t v : {w - 1, h - 1})
        for (int s = 0; s < 24; s += 8) p.push_back(static_cast<std::uint8_t>(v >> s));
    return WebP("VP8X", p);
}
// Three frame tag bytes, the start code 9D 01 2A, then the sides as they are, not less one, so a
// width of 0 can be written. The top two bits of each field are a scale, so sides must stay below
// 16384.
Bytes WebPLossy(std::uint32_t w, std::uint32_t h, bool goodStart = true) {
    Bytes p = {0x50, 0x01, 0x00, 0x9D, 0x01, static_cast<std::uint8_t>(goodStart ? 0x2A : 0x2B)};
    Le16(p, w);
    Le16(p, h);
    return WebP("VP8 ", p);
}

// Works on its own copy. A length beyond the end would pad with zeros instead of cutting.
Bytes Cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

TEST(ImageHeaderTest, ReadsTheSizeOfEveryFormat) {
    struct Case {
        const char* what;
        Bytes bytes;
        ImageFormat format;
        int w, h;
    };
    const std::vector<Case> cases = {
        {"png", Png(640, 480), ImageFormat::Png, 640, 480},
        {"png wider than 16 bits", Png(70000, 3), ImageFormat::Png, 70000, 3},
        {"jpeg", Jpeg(1920, 1080), ImageFormat::Jpeg, 1920, 1080},
        {"jpeg with a large metadata segment", Jpeg(33, 44, 3000), ImageFormat::Jpeg, 33, 44},
        {"bmp", Bmp(20, 10), ImageFormat::Bmp, 20, 10},
        {"bmp stored top down", Bmp(20, -10), ImageFormat::Bmp, 20, 10},
        {"bmp v5 header", Bmp(7, 9, 124), ImageFormat::Bmp, 7, 9},
        {"gif", Gif(300, 200), ImageFormat::Gif, 300, 200},
        {"webp lossless", WebPLossless(16384, 1), ImageFormat::WebP, 16384, 1},
        {"webp extended", WebPExtended(5000, 70000), ImageFormat::WebP, 5000, 70000},
        {"webp lossy", WebPLossy(800, 600), ImageFormat::WebP, 800, 600},
    };
    for (const auto& c : cases) {
        std::string error;
        auto info = ReadImageInfo(c.bytes, error);
        // Stops at the first failed case, because the checks below dereference info.
        ASSERT_TRUE(info) << c.what << ": " << error;
        EXPECT_EQ(info->format, c.format) << c.what;
        EXPECT_EQ(info->width, c.w) << c.what;
        EXPECT_EQ(info->height, c.h) << c.what;
    }
}

TEST(ImageHeaderTest, DamagedTruncatedAndZeroSizedHeadersAreErrors) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // The cuts fall at chosen fields. A PNG of 25 bytes still holds both sides (bytes 16 to 23)
    // but not its checksum, and must be refused. With 14 metadata bytes the JPEG height is at 26
    // and 27, so 27 bytes keep half of it. The GIF keeps only its width, and the lossless WebP one
    // byte of its packed sides. The width 0x80000000 is one more than a signed 32-bit int can
    // hold.
    const std::vector<Case> cases = {
        {"empty", {}, "the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "the file is not a PNG, JPEG, BMP, GIF or WebP image"},
        {"png signature only", Cut(Png(4, 4), 8), "the PNG header is truncated"},
        {"png cut inside IHDR", Cut(Png(4, 4), 25), "the PNG header is truncated"},
        {"png bad checksum", Png(4, 4, false), "the PNG header chunk is damaged (its checksum does not match)"},
        {"png zero width", Png(0, 4), "the PNG header gives a size of 0 x 4 pixels"},
        {"png width past 31 bits", Png(0x80000000u, 4), "the PNG header gives a size too large for an image"},
        {"jpeg cut in its metadata", Cut(Jpeg(4, 4, 3000), 100), "the JPEG header is truncated"},
        {"jpeg cut in its frame header", Cut(Jpeg(4, 4), 27), "the JPEG header is truncated"},
        {"jpeg without a frame header", Jpeg(4, 4, 14, false), "the JPEG file has no frame header before its image data"},
        {"jpeg zero height", Jpeg(4, 0), "the JPEG header gives a size of 4 x 0 pixels"},
        {"bmp unknown info header", Bmp(4, 4, 99), "the BMP file has an unknown information header (99 bytes)"},
        {"bmp cut", Cut(Bmp(4, 4), 20), "the BMP header is truncated"},
        {"bmp zero width", Bmp(0, 4), "the BMP header gives a size of 0 x 4 pixels"},
        {"gif cut", Cut(Gif(4, 4), 8), "the GIF header is truncated"},
        {"webp cut", Cut(WebPLossless(4, 4), 22), "the WebP header is truncated"},
        {"webp lossy bad start code", WebPLossy(4, 4, false), "the WebP lossy header is damaged (wrong start code)"},
        {"webp lossy zero size", WebPLossy(0, 4), "the WebP header gives a size of 0 x 4 pixels"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadImageInfo(c.bytes, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(ImageHeaderTest, RealFilesAreReadFromDisk) {
    struct Case {
        const char* file;
        ImageFormat format;
        int w, h;
    };
    // Each fixture has unequal sides, so swapping width and height would be noticed.
    for (const Case& c : {Case{"tile_32x16.png", ImageFormat::Png, 32, 16},
                          Case{"face_24x40.jpg", ImageFormat::Jpeg, 24, 40},
                          Case{"small_20x10.bmp", ImageFormat::Bmp, 20, 10},
                          Case{"tiny_12x6.webp", ImageFormat::WebP, 12, 6}}) {
        std::string error;
        auto info = ReadImageInfo(kFixtures / c.file, error);
        ASSERT_TRUE(info) << c.file << ": " << error;
        EXPECT_EQ(info->format, c.format) << c.file;
        EXPECT_EQ(info->width, c.w) << c.file;
        EXPECT_EQ(info->height, c.h) << c.file;
    }
}

TEST(ImageHeaderTest, FramesPastTheFirstBlockAreFoundInTheFile) {
    testing::TempDir dir;
    // The frame header starts at byte 20006, after 6 bytes of markers and length and 20000 of
    // metadata.
    const Bytes bytes = Jpeg(123, 45, 20000);
    dir.Write("big.jpg", std::string(bytes.begin(), bytes.end()));
    std::string error;
    auto info = ReadImageInfo(dir / "big.jpg", error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->width, 123);
    EXPECT_EQ(info->height, 45);
    // This cut ends inside the metadata, so the reader must report a truncated file rather than a
    // missing frame header.
    const Bytes cut = Cut(bytes, 10000);
    dir.Write("cut.jpg", std::string(cut.begin(), cut.end()));
    EXPECT_FALSE(ReadImageInfo(dir / "cut.jpg", error));
    EXPECT_EQ(error, "the JPEG header is truncated");
}

// A decoder that hands out a flat colour of a chosen size, counting calls.
class FlatDecoder : public ImageDecoder {
public:
    // Tests set these directly. A negative width makes decoding fail, and calls counts failed
    // attempts too.
    int width = 32, height = 16, calls = 0;
    bool Decode(const fs::path&, ImagePixels& out, std::string& error) override {
        ++calls;
        if (width < 0) {
            error = "bad data";
            return false;
        }
        out.width = width;
        out.height = height;
        out.rgba.assign(static_cast<size_t>(width * height * 4), 0x80);
        return true;
    }
    bool DecodeBytes(std::string_view, ImagePixels& out, std::string& error) override {
        // The bytes are ignored, and both entry points share one count.
        return Decode({}, out, error);
    }
};

TEST(AssetStoreImageTest, SpritesCarrySizeFromTheHeaderAndPixelsComeOnlyFromADecoder) {
    testing::TempDir dir;
    fs::copy_file(kFixtures / "tile_32x16.png", dir / "tile.png");
    const Bytes damaged = Png(4, 4, false);
    dir.Write("damaged.png", std::string(damaged.begin(), damaged.end()));
    AssetStore store(dir.path());
    std::string error;

    SpriteRef sprite = store.LoadSprite("tile.png", {50, {0, 0}}, error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->pixelWidth, 32);
    EXPECT_EQ(sprite->pixelHeight, 16);
    // The 50 is the number of pixels to a unit: 32 / 50 = 0.64 and 16 / 50 = 0.32.
    EXPECT_EQ(sprite->size(), Vector2(0.64f, 0.32f));

    EXPECT_FALSE(store.LoadSprite("damaged.png", {}, error));
    EXPECT_EQ(error, "the image file 'damaged.png' cannot be used: the PNG header chunk is damaged (its checksum does "
                     "not match)");
    // A header may state any size; past the limits nothing is loaded (and so
    // nothing ever decoded), a few bytes being enough to ask for gigabytes.
    const struct {
        const char* file;
        Bytes bytes;
        const char* size;
    } huge[] = {
        {"wide.png", Png(AssetStore::kMaxImageSide + 1, 1), "16385 x 1"},
        {"tall.png", Png(1, AssetStore::kMaxImageSide + 1), "1 x 16385"},
        {"bomb.png", Png(20000, 20000), "20000 x 20000"},
        {"many.bmp", Bmp(16384, 8193), "16384 x 8193"},
    };
    // The first two break only the side limit. 20000 x 20000 breaks both limits, and 16384 x 8193
    // only the total, as its sides are allowed.
    for (const auto& h : huge) {
        dir.Write(h.file, std::string(h.bytes.begin(), h.bytes.end()));
        EXPECT_FALSE(store.LoadSprite(h.file, {}, error)) << h.file;
        EXPECT_EQ(error, std::string("the image file '") + h.file + "' is " + h.size +
                             " pixels, larger than an image may be (16384 pixels on a side, 67108864 pixels in all)");
    }
    // 16384 x 4096 is exactly 67108864 pixels, so both limits are inclusive.
    const Bytes largest = Png(AssetStore::kMaxImageSide, 4096);
    dir.Write("largest.png", std::string(largest.begin(), largest.end()));
    EXPECT_TRUE(store.LoadSprite("largest.png", {}, error)) << error;

    EXPECT_FALSE(store.LoadSprite("missing.png", {}, error));
    EXPECT_EQ(error, "the image file 'missing.png' was not found in the game folder");

    // Headless: nothing decodes.
    EXPECT_FALSE(store.LoadPixels(*sprite, error));
    EXPECT_EQ(error, "the image file 'tile.png' cannot be shown: no image decoder is installed");

    auto decoder = std::make_shared<FlatDecoder>();
    store.SetImageDecoder(decoder);
    // The earlier failure without a decoder is not remembered: the same store and sprite now
    // succeed.
    auto pixels = store.LoadPixels(*sprite, error);
    ASSERT_TRUE(pixels) << error;
    EXPECT_EQ(pixels->rgba.size(), 32u * 16u * 4u);
    // The second request returns the same pixels without another decode.
    EXPECT_EQ(store.LoadPixels(*sprite, error), pixels);
    EXPECT_EQ(decoder->calls, 1);

    // A decoder that disagrees with the header, or fails, gives an error.
    AssetStore other(dir.path());
    // A separate store is needed, since the first already holds this sprite's pixels and would not
    // ask the new decoder.
    auto liar = std::make_shared<FlatDecoder>();
    liar->width = 31;
    other.SetImageDecoder(liar);
    EXPECT_FALSE(other.LoadPixels(*sprite, error));
    EXPECT_EQ(error, "the image file 'tile.png' decodes to 31 x 16 pixels where its header gives 32 x 16");
    // The size mismatch was not kept as a result either, so this store asks the decoder again and
    // passes on its message.
    liar->width = -1;
    EXPECT_FALSE(other.LoadPixels(*sprite, error));
    EXPECT_EQ(error, "the image file 'tile.png' could not be decoded: bad data");
}

}  // namespace
}  // namespace taleon
