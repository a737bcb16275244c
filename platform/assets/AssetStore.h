#pragma once
// Assets by path, confined to one folder: a path that would leave it (an
// absolute path, a ".." step) is refused exactly like a missing file.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/text/Font.h"

namespace taleon {

struct SpriteOptions {
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};
};

class AssetStore {
public:
    explicit AssetStore(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }

    // The file for a relative path inside the root, or none when the path is
    // empty, leaves the root or names no regular file.
    std::optional<std::filesystem::path> Resolve(std::string_view relative) const;

    // Reads a whole text file inside the root; none when it cannot be read.
    std::optional<std::string> ReadText(std::string_view relative) const;

    // Loads (once) and returns an image as a sprite; on failure returns
    // nullptr and sets `error` to a sentence naming the file and the problem.
    SpriteRef LoadSprite(std::string_view relative, const SpriteOptions& options, std::string& error);
    // Loads (once) an audio file (WAV, Ogg Vorbis, Opus, FLAC) and reads its
    // duration; nullptr and `error` on failure.
    AudioClipRef LoadAudioClip(std::string_view relative, std::string& error);
    // Loads (once per process) face `index` of a font file (TrueType,
    // OpenType, a collection); nullptr and `error` on failure.
    FontFaceRef LoadFont(std::string_view relative, int index, std::string& error);

private:
    std::filesystem::path root_;
    std::map<std::string, SpriteRef> sprites_;
    std::map<std::string, AudioClipRef> clips_;
};

// The asset name of a path: "images/beach.png" gives "beach".
std::string AssetName(std::string_view path);

}  // namespace taleon
