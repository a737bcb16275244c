#pragma once
// The host's parts of the state dump: its music and sound players.
#include <nlohmann/json.hpp>

namespace taleon {

class World;

// Both music players: [{"clip", "volume", "muted", "looping", "playing",
// "position"}], volume and position rounded to 3 decimals; [] without a host.
nlohmann::json MusicStateDump(World& world);
// Every pooled sound player: [{"channel", "clip", "playing"}].
nlohmann::json SoundsStateDump(World& world);

}  // namespace taleon
