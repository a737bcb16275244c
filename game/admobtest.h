#pragma once
// The interstitial ad script. Placed on a scene object, it loads one
// interstitial ad each time it is enabled and shows it as soon as the SDK has
// it ready. Nothing else in the runtime calls it or is called by it.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/AdsSdk.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace taleon {

class admobtest final : public CloneableComponent<admobtest> {
public:
    // The ad placement in the game's advertising account (a setting of the
    // game project).
    std::string adUnitId;

    // The ad made by the latest run of ShowAd; none before the first enable.
    std::unique_ptr<InterstitialAd> interstitial;
    // The running ShowAd routine, kept so that a disable can stop it.
    RoutineHandle showAdCoroutine;

    admobtest() = default;
    // A clone copies the settings; it has no ad and no routine of its own.
    admobtest(const admobtest& other) : CloneableComponent(other), adUnitId(other.adUnitId) {}

    std::string_view KindName() const override { return "admobtest"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Makes and loads a new ad, then asks it to show once per frame until
    // the SDK reports it loaded.
    Routine ShowAd();
};

}  // namespace taleon
