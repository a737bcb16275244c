#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace taleon {

// An audio asset (shared, immutable): where it came from and how long it is.
struct AudioClip {
    std::string name;          // asset name: file name without folder and extension
    std::string path;          // path in the game folder
    double duration = 0;       // seconds: frames / sampleRate
    std::int64_t frames = 0;   // sample frames (one sample per channel)
    int channels = 0;
    int sampleRate = 0;        // frames per second
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace taleon
