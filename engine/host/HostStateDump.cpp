/*
 * Turns the present state of the host's audio players into JSON arrays. Both dumps reach the
 * players through TaleonGameGlobal::Instance and ignore the World they are given.
 */
#include "engine/host/HostStateDump.h"

#include <cmath>

#include "engine/host/TaleonGameGlobal.h"

namespace taleon {

namespace {

nlohmann::json ClipName(const AudioSource& a) {
    return a.clip() ? nlohmann::json(a.clip()->name) : nlohmann::json(nullptr);
}

// Keeps three decimals: 0.12345 is scaled to 123.45, rounded to 123 and scaled back to 0.123.
double Rounded(double value) { return std::round(value * 1000.0) / 1000.0; }

}  // namespace

nlohmann::json MusicStateDump(World&) {
    nlohmann::json music = nlohmann::json::array();
    // A player whose handle gives null is skipped, so an entry's place need not be its index in
    // musicSources.
    if (const TaleonGameGlobal* host = TaleonGameGlobal::Instance)
        for (const auto& player : host->musicSources)
            if (const AudioSource* a = player.Get())
                music.push_back({{"clip", ClipName(*a)},
                                 {"volume", Rounded(a->volume())},
                                 {"muted", a->mute},
                                 {"looping", a->loop},
                                 {"playing", a->isPlaying()},
                                 {"position", Rounded(a->time())}});
    return music;
}

nlohmann::json SoundsStateDump(World&) {
    nlohmann::json sounds = nlohmann::json::array();
    // StopSound leaves the entry's name, so an idle player still shows its last channel.
    if (const TaleonGameGlobal* host = TaleonGameGlobal::Instance)
        for (const auto& info : host->soundSources)
            if (const AudioSource* a = info.audio.Get())
                sounds.push_back({{"channel", info.name}, {"clip", ClipName(*a)}, {"playing", a->isPlaying()}});
    return sounds;
}

}  // namespace taleon
