#include "game/admobtest.h"

namespace taleon {

void admobtest::OnEnable() { showAdCoroutine = StartRoutine(*this, ShowAd()); }

void admobtest::OnDisable() { StopRoutine(showAdCoroutine); }

Routine admobtest::ShowAd() {
    // A new ad each run: one from an earlier run is dropped, not shown again.
    interstitial = AdsSdk::Instance().CreateInterstitial(adUnitId);
    interstitial->LoadAd(AdRequest{});
    // The show request comes right after the wait and before the loaded
    // test, so the frame in which the ad is first ready shows it and the test
    // that follows ends the routine. A show before the ad is ready is
    // ignored by the SDK.
    while (!interstitial->IsLoaded()) {
        co_await NextFrame{};
        interstitial->Show();
    }
}

}  // namespace taleon
