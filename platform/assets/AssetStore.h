#pragma once
// Assets by path, confined to one folder: a path that would leave it (an
// absolute path, a ".." step, a link that leads out) is refused exactly like
// a missing file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/render/ImageDecoder.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"

namespace taleon {

struct SpriteOptions {
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};
};

class AssetStore {
public:
    explicit AssetStore(std::filesystem::path root) : root_(root), boundary_(std::move(root)) {}
    // Paths are relative to `root`, and every file, links followed, must lie
    // inside `boundary` (a folder holding `root`): the game folder for its
    // Resources/, so that a Resources/ that is a link out of the game is
    // refused like any other link out.
    AssetStore(std::filesystem::path root, std::filesystem::path boundary)
        : root_(std::move(root)), boundary_(std::move(boundary)) {}
    const std::filesystem::path& root() const { return root_; }

    // The file for a relative path inside the root, or none when the path is
    // empty, leaves the root or names no regular file.
    std::optional<std::filesystem::path> Resolve(std::string_view relative) const;

    // Reads a whole text file inside the root; none when it cannot be read.
    std::optional<std::string> ReadText(std::string_view relative) const;

    // The largest image a game may use: a side longer than most windows'
    // renderers take as a texture, or more pixels than this (256 MB once
    // decoded, as a drawing presenter keeps them), is refused when the
    // sprite loads, before anything decodes it.
    static constexpr int kMaxImageSide = 16384;
    static constexpr std::int64_t kMaxImagePixels = std::int64_t{8192} * 8192;

    // Loads (once) and returns an image as a sprite. Only the file's header
    // is read, for the pixel size; no pixels are decoded. On failure (no such
    // file, not an image, a damaged or truncated header, a zero size, a size
    // past the limits above) returns nullptr and sets `error` to a sentence
    // naming the file and the problem.
    SpriteRef LoadSprite(std::string_view relative, const SpriteOptions& options, std::string& error);

    // The decoder that LoadPixels uses; a presenter that draws installs one.
    // Without one (a headless run) no image is ever decoded.
    void SetImageDecoder(std::shared_ptr<ImageDecoder> decoder) { decoder_ = std::move(decoder); }
    bool HasImageDecoder() const { return decoder_ != nullptr; }
    // The pixels of a sprite's image file, decoded once per file and shared
    // with every later caller. nullptr with `error` set (a sentence naming
    // the file) when no decoder is installed, the decoder fails, or the
    // decoded size differs from the size the header gave.
    std::shared_ptr<const ImagePixels> LoadPixels(const Sprite& sprite, std::string& error);
    // An image made while the game plays (a save's picture of the frame), as
    // a sprite whose pixels are `image`'s: LoadPixels gives them as they are.
    // `name` must differ from every image path and every earlier name (a
    // drawing presenter keeps its texture by it). nullptr and `error` when
    // the image holds no pixels or is past the size limits.
    SpriteRef AddImage(const std::string& name, ImagePixels image, const SpriteOptions& options, std::string& error);
    // Decodes the image file of every sprite loaded so far, one file at a
    // time, and keeps none of the pixels (a game's images together may be
    // more than memory holds). Returns, in path order, the error LoadPixels
    // would give for each file it would refuse. Needs a decoder: without
    // one, nothing is decoded and nothing returned.
    std::vector<std::string> CheckImageFiles();
    // Loads (once) an audio file (WAV, Ogg Vorbis, Opus, FLAC) and reads its
    // duration; nullptr and `error` on failure.
    AudioClipRef LoadAudioClip(std::string_view relative, std::string& error);
    // Loads (once per process) face `index` of a font file (TrueType,
    // OpenType, a collection); nullptr and `error` on failure.
    FontFaceRef LoadFont(std::string_view relative, int index, std::string& error);

private:
    // LoadPixels without its cache.
    std::shared_ptr<const ImagePixels> DecodePixels(const Sprite& sprite, std::string& error);

    std::filesystem::path root_;
    std::filesystem::path boundary_;
    mutable std::filesystem::path canonicalRoot_;  // root_ with its links resolved, on first use
    std::map<std::string, SpriteRef> sprites_;
    std::map<std::string, AudioClipRef> clips_;
    std::shared_ptr<ImageDecoder> decoder_;
    std::map<std::string, std::shared_ptr<const ImagePixels>> pixels_;
};

// The asset name of a path: "images/beach.png" gives "beach".
std::string AssetName(std::string_view path);

}  // namespace taleon
