/*
 * Turns relative asset paths into sprites, pixels, audio clips, fonts and text. Each file read
 * goes through Resolve first, which gives a link-free path inside the boundary or nothing. Loading
 * an image has two stages: LoadSprite takes the size from the header, and LoadPixels later decodes
 * the file and holds the result against that size. Sprites, pixels and clips are kept in maps for
 * the life of the store; failures are not kept, so a later call tries the file again.
 */
#include "platform/assets/AssetStore.h"

#include "platform/assets/ImageHeader.h"

#include <sndfile.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace taleon {
namespace fs = std::filesystem;

// Only the last extension goes: "sounds/wave.old.ogg" gives "wave.old".
std::string AssetName(std::string_view path) { return fs::path(std::string(path)).stem().string(); }

std::optional<fs::path> AssetStore::Resolve(std::string_view relative) const {
    if (relative.empty()) return std::nullopt;
    // Normalizing folds inner steps first, so "images/../beach.png" becomes "beach.png" and
    // passes, while "images/../../beach.png" becomes "../beach.png" and is refused below.
    const fs::path rel = fs::path(std::string(relative)).lexically_normal();
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    const fs::path full = root_ / rel;
    // Follow links, then check the target is still inside the boundary. A
    // link loop or a folder that cannot be searched reads as missing. The
    // boundary is resolved once: every asset of a game is looked up below it.
    if (canonicalRoot_.empty()) canonicalRoot_ = fs::weakly_canonical(boundary_, ec);
    // On an error the cached root stays empty, so the next call resolves the boundary again.
    if (ec) return std::nullopt;
    const fs::path& canonicalRoot = canonicalRoot_;
    const fs::path canonicalFull = fs::weakly_canonical(full, ec);
    if (ec) return std::nullopt;
    // The paths are compared part by part, not as strings: with the boundary /game, a file in
    // /game2 differs at the first folder name and is refused. The file is inside only when every
    // part of the boundary was matched.
    auto [rootEnd, _] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonicalFull.begin(), canonicalFull.end());
    if (rootEnd != canonicalRoot.end()) return std::nullopt;
    if (!fs::is_regular_file(canonicalFull, ec)) return std::nullopt;
    return canonicalFull;
}

std::optional<std::string> AssetStore::ReadText(std::string_view relative) const {
    auto file = Resolve(relative);
    if (!file) return std::nullopt;
    // Binary mode keeps the bytes as they are in the file, line endings included.
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file gives an empty string, not none.
    return ss.str();
}

SpriteRef AssetStore::LoadSprite(std::string_view relative, const SpriteOptions& options, std::string& error) {
    // The options are part of the key because they are stored in the sprite: one file asked for
    // with two pivots gives two sprites. Their pixels are still shared, since LoadPixels goes by
    // path alone.
    const std::string key = std::string(relative) + "|" + std::to_string(options.pixelsPerUnit) + "|" +
                            std::to_string(options.pivot.x) + "," + std::to_string(options.pivot.y);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    auto file = Resolve(relative);
    if (!file) {
        error = "the image file '" + std::string(relative) + "' was not found in the game folder";
        return nullptr;
    }
    std::string problem;
    const std::optional<ImageInfo> info = ReadImageInfo(*file, problem);
    if (!info) {
        error = "the image file '" + std::string(relative) + "' cannot be used: " + problem;
        return nullptr;
    }
    // A size exactly on the limits passes: 16384 x 4096 is 67108864 pixels, just the maximum,
    // while 16384 x 4097 is refused.
    if (info->width > kMaxImageSide || info->height > kMaxImageSide ||
        std::int64_t{info->width} * info->height > kMaxImagePixels) {
        error = "the image file '" + std::string(relative) + "' is " + std::to_string(info->width) + " x " +
                std::to_string(info->height) + " pixels, larger than an image may be (" +
                std::to_string(kMaxImageSide) + " pixels on a side, " + std::to_string(kMaxImagePixels) +
                " pixels in all)";
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = AssetName(relative);
    sprite->path = std::string(relative);
    sprite->pixelWidth = info->width;
    sprite->pixelHeight = info->height;
    // Zero, negative and not-a-number values fall back to 100, so the stored scale is always
    // positive.
    sprite->pixelsPerUnit = options.pixelsPerUnit > 0 ? options.pixelsPerUnit : 100;
    sprite->pivot = options.pivot;
    sprites_.emplace(key, sprite);
    return sprite;
}

SpriteRef AssetStore::AddImage(const std::string& name, ImagePixels image, const SpriteOptions& options,
                               std::string& error) {
    // Four bytes are needed for each pixel, so a 2 x 2 image must bring exactly 16. The sides are
    // tested first, so the product is taken of positive numbers only.
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = "the image '" + name + "' has no pixels or is too large to show";
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->path = name;
    sprite->pixelWidth = image.width;
    sprite->pixelHeight = image.height;
    sprite->pixelsPerUnit = options.pixelsPerUnit > 0 ? options.pixelsPerUnit : 100;
    sprite->pivot = options.pivot;
    // Stored under the same string as the sprite's path, so LoadPixels finds it before it looks
    // for a file. The move comes last because the size is read from the image above. The sprite
    // does not enter sprites_, so CheckImageFiles passes it by.
    pixels_[name] = std::make_shared<const ImagePixels>(std::move(image));
    return sprite;
}

std::shared_ptr<const ImagePixels> AssetStore::LoadPixels(const Sprite& sprite, std::string& error) {
    if (auto it = pixels_.find(sprite.path); it != pixels_.end()) return it->second;
    auto pixels = DecodePixels(sprite, error);
    if (pixels) pixels_.emplace(sprite.path, pixels);
    return pixels;
}

std::vector<std::string> AssetStore::CheckImageFiles() {
    std::vector<std::string> problems;
    if (!decoder_) return problems;
    std::map<std::string, const Sprite*> files;  // one sprite for each file, in path order
    // Sprites that differ only in options share a path; emplace keeps the first, so each file is
    // decoded at most once here.
    for (const auto& [key, sprite] : sprites_) files.emplace(sprite->path, sprite.get());
    for (const auto& [path, sprite] : files) {
        std::string error;
        // Files with pixels already cached have passed these checks. Calling DecodePixels directly
        // lets each result go before the next file is decoded.
        if (!pixels_.contains(path) && !DecodePixels(*sprite, error)) problems.push_back(error);
    }
    return problems;
}

std::shared_ptr<const ImagePixels> AssetStore::DecodePixels(const Sprite& sprite, std::string& error) {
    if (!decoder_) {
        error = "the image file '" + sprite.path + "' cannot be shown: no image decoder is installed";
        return nullptr;
    }
    auto file = Resolve(sprite.path);
    if (!file) {
        error = "the image file '" + sprite.path + "' was not found in the game folder";
        return nullptr;
    }
    auto pixels = std::make_shared<ImagePixels>();
    std::string problem;
    if (!decoder_->Decode(*file, *pixels, problem)) {
        error = "the image file '" + sprite.path + "' could not be decoded: " + problem;
        return nullptr;
    }
    // Code that laid out the sprite has already used the header's size, so other dimensions are
    // refused, as is a buffer that is not four bytes for each pixel.
    if (pixels->width != sprite.pixelWidth || pixels->height != sprite.pixelHeight ||
        pixels->rgba.size() != static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height) * 4) {
        error = "the image file '" + sprite.path + "' decodes to " + std::to_string(pixels->width) + " x " +
                std::to_string(pixels->height) + " pixels where its header gives " + std::to_string(sprite.pixelWidth) +
                " x " + std::to_string(sprite.pixelHeight);
        return nullptr;
    }
    return pixels;
}

namespace {

// The length in sample frames. libsndfile gives it from the header for most
// files; for a stream whose length it cannot tell (SF_COUNT_MAX, or no seek)
// the file is decoded once to count.
sf_count_t CountFrames(SNDFILE* snd, const SF_INFO& info) {
    if (info.seekable && info.frames >= 0 && info.frames != SF_COUNT_MAX) return info.frames;
    // Room for 4096 frames of one float per channel, 8192 floats for stereo. The caller must have
    // ruled out a channel count of zero or less.
    std::vector<float> buffer(4096 * static_cast<size_t>(info.channels));
    sf_count_t total = 0;
    // sf_readf_float counts frames, not single samples, so the total needs no division by
    // channels. This leaves the stream at its end; the caller only closes it afterwards.
    for (sf_count_t got; (got = sf_readf_float(snd, buffer.data(), 4096)) > 0;) total += got;
    return total;
}

}  // namespace

FontFaceRef AssetStore::LoadFont(std::string_view relative, int index, std::string& error) {
    auto file = Resolve(relative);
    if (!file) {
        error = "the font file '" + std::string(relative) + "' was not found in the game folder";
        return nullptr;
    }
    // No map of this store is involved: the font library gets both the resolved file and the
    // relative path.
    return FontLibrary::Instance().LoadFace(*file, index, error, relative);
}

AudioClipRef AssetStore::LoadAudioClip(std::string_view relative, std::string& error) {
    if (auto it = clips_.find(std::string(relative)); it != clips_.end()) return it->second;
    auto file = Resolve(relative);
    if (!file) {
        error = "the audio file '" + std::string(relative) + "' was not found in the game folder";
        return nullptr;
    }
    // libsndfile wants the format field zero when a file is opened for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* snd = sf_open(file->string().c_str(), SFM_READ, &info);
    if (!snd) {
        // With no handle to ask, a null argument makes sf_strerror report the failed open.
        error = "the audio file '" + std::string(relative) + "' could not be decoded: " + sf_strerror(nullptr);
        return nullptr;
    }
    // Checked before CountFrames sizes its buffer by channels and before the duration is divided
    // by the rate. The handle is closed on this path too.
    if (info.samplerate <= 0 || info.channels <= 0) {
        sf_close(snd);
        error = "the audio file '" + std::string(relative) + "' has no usable sample rate or channel count";
        return nullptr;
    }
    const sf_count_t frames = CountFrames(snd, info);
    sf_close(snd);
    auto clip = std::make_shared<AudioClip>();
    clip->name = AssetName(relative);
    clip->path = std::string(relative);
    clip->channels = info.channels;
    clip->sampleRate = info.samplerate;
    clip->frames = frames;
    // The cast keeps the fraction: 66150 frames at 44100 per second give 1.5 seconds, where
    // integer division would give 1.
    clip->duration = static_cast<double>(frames) / info.samplerate;
    clips_.emplace(std::string(relative), clip);
    return clip;
}

}  // namespace taleon
