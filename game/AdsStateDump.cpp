/*
 * Tallies the simulated SDK's ad records and show requests, as they stand at the call, into one
 * JSON object.
 */
#include "game/AdsStateDump.h"

namespace taleon {

nlohmann::json AdsStateDump(const SimulatedAdsSdk& sdk) {
    int loaded = 0, failed = 0, shown = 0;
    for (size_t i = 0; i < sdk.Ads().size(); ++i) {
        // An ad still loading, or never loaded, counts in created only: one loaded, one failed and
        // one loading give 3, 1 and 1.
        const SimulatedAdStatus status = sdk.Status(i);
        if (status == SimulatedAdStatus::Loaded) ++loaded;
        else if (status == SimulatedAdStatus::Failed) ++failed;
    }
    for (const auto& request : sdk.ShowRequests())
        if (request.shown) ++shown;
    return {{"created", sdk.Ads().size()},
            {"loaded", loaded},
            {"failed", failed},
            {"showRequests", sdk.ShowRequests().size()},
            {"shown", shown}};
}

nlohmann::json AdsStateDump(World&) {
    if (const SimulatedAdsSdk* sdk = SimulatedAdsSdk::Installed()) return AdsStateDump(*sdk);
    return nullptr;
}

}  // namespace taleon
