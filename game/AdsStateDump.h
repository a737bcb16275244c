#pragma once
// The `ads` entry of the headless state dump.
#include <nlohmann/json.hpp>

#include "platform/ads/SimulatedAdsSdk.h"

namespace taleon {

class World;

// {"created": ads made, "loaded": ads whose load has succeeded by now,
//  "failed": ads whose load has failed, "showRequests": show requests made,
//  "shown": show requests that showed an ad}, all counts since the SDK was
// made.
nlohmann::json AdsStateDump(const SimulatedAdsSdk& sdk);
// The same for the SDK in use; null when that is not the simulated one.
nlohmann::json AdsStateDump(World& world);

}  // namespace taleon
