// The scene controller's background: two layers, the current image and the
// incoming one that fades in over it and then takes its place.
#include "engine/story/TaleonSceneController.h"

#include <algorithm>

#include "engine/gui/TaleonGUI.h"
#include "engine/host/TaleonGameGlobal.h"

namespace taleon {

namespace {

// Shows `look` on a background layer while the fade runs: the whole screen
// is its frame; a `driver` (the incoming layer) gives the resting layer's
// progress. None takes the look away.
void SetLayerTransition(SpriteRenderer* layer, const TransitionLook* look, bool leaving, bool paired,
                        const SpriteRenderer* driver) {
    if (layer == nullptr) return;
    GameObject& o = layer->gameObject();
    auto* t = o.GetComponent<SpriteTransition>();
    if (look == nullptr || look->kind == TransitionKind::CrossFade) {
        if (t != nullptr) t->SetEnabled(false);
        return;
    }
    if (t == nullptr) t = &o.AddComponent<SpriteTransition>();
    t->look = *look;
    t->leaving = leaving;
    t->paired = paired;
    t->screenFrame = true;
    t->driver = Handle<SpriteRenderer>(driver);
    t->SetEnabled(true);
}

}  // namespace

void TaleonStage::ClearBackgroundTransitions() {
    SetLayerTransition(background[0].Get(), nullptr, false, false, nullptr);
    SetLayerTransition(background[1].Get(), nullptr, false, false, nullptr);
}

void TaleonSceneController::SetBackground(TA_ChangeBackground& ac) {
    FlushCharacterLayout();  // laid out for the usable width it changes
    RecordSource(backSetSceneIdx, backSetActionIdx);
    // A fade still running ends first, so its image is the current one under
    // whatever comes now; its completion runs exactly once.
    if (backgroundFadeTween.IsActive()) backgroundFadeTween.Kill(true);
    backgroundFadeTween = TweenHandle();
    ClearBackgroundTransitions();

    SpriteRenderer* current = background[0].Get();
    SpriteRenderer* incoming = background[1].Get();
    if (current == nullptr || incoming == nullptr) return;
    const zelEasing& fade = *ac.fadeEasing;
    TweenOptions options;
    options.duration = fade.time;
    options.ease = EaseFromId(fade.ease);
    options.onComplete = [this] { OnBackgroundFadeComplete(); };
    if (!loading && fade.time > 0 && !ac.image) {
        // To no image: there is nothing to fade in, so the image on show
        // fades out. The incoming layer stays hidden and holds the end state
        // (no image, opaque, its scale) that the completion moves down.
        if (current->gameObject().activeSelf() && current->sprite) {
            incoming->gameObject().SetActive(false);
            incoming->sprite = nullptr;
            incoming->color = Color::White();
            if (auto* scaler = backgroundScaler[1].Get()) scaler->Rescale(ac.scaleType, &Camera::Main(world()));
            backgroundFadeTween = TweenAlpha(*current, 0, std::move(options));
            const TransitionLook look = TransitionOf(ac);
            SetLayerTransition(current, &look, true, false, nullptr);
            return;
        }
    } else if (!loading && fade.time > 0) {
        incoming->gameObject().SetActive(true);
        incoming->sprite = ac.image;
        incoming->color = {1, 1, 1, 0};
        if (auto* scaler = backgroundScaler[1].Get()) scaler->Rescale(ac.scaleType, &Camera::Main(world()));
        backgroundFadeTween = TweenAlpha(*incoming, 1, std::move(options));
        if (ac.transition != TaleonTransition::CrossFade) {
            // The resting image goes as the new one comes, each half of a
            // pair; over no image the new one comes on alone.
            const TransitionLook look = TransitionOf(ac);
            const bool resting = current->gameObject().activeSelf() && current->sprite;
            SetLayerTransition(incoming, &look, false, resting, nullptr);
            if (resting) SetLayerTransition(current, &look, true, true, incoming);
        }
        // The usable width follows the new image once it has faded in.
        return;
    }
    incoming->gameObject().SetActive(false);
    current->gameObject().SetActive(true);
    current->sprite = ac.image;
    current->color = Color::White();
    if (auto* scaler = backgroundScaler[0].Get()) scaler->Rescale(ac.scaleType, &Camera::Main(world()));
    UpdateEdgeOffset();
}

void TaleonStage::StopBackgroundFade() {
    const bool fading = backgroundFadeTween.IsActive();
    if (fading) backgroundFadeTween.Kill(false);
    backgroundFadeTween = TweenHandle();
    ClearBackgroundTransitions();
    if (!fading) return;  // the layers hold the end state of the last change
    if (SpriteRenderer* incoming = background[1].Get()) {
        incoming->gameObject().SetActive(false);
        incoming->sprite = nullptr;
    }
    // A fade out leaves the current image part transparent.
    if (SpriteRenderer* current = background[0].Get()) current->color = Color::White();
}

void TaleonSceneController::OnBackgroundFadeComplete() {
    backgroundFadeTween = TweenHandle();
    ClearBackgroundTransitions();
    SpriteRenderer* current = background[0].Get();
    SpriteRenderer* incoming = background[1].Get();
    if (current == nullptr || incoming == nullptr) return;
    current->gameObject().SetActive(true);
    current->sprite = incoming->sprite;
    current->color = incoming->color;
    // The incoming layer's scale was computed for this image; it moves down
    // with it rather than being computed again.
    current->gameObject().transform.localScale = incoming->gameObject().transform.localScale;
    incoming->gameObject().SetActive(false);
    incoming->sprite = nullptr;
    UpdateEdgeOffset();
}

void TaleonSceneController::UpdateEdgeOffset() {
    // The panels follow first, to the image now on the current layer (none
    // while that layer is hidden or empty).
    if (TaleonGUI* gui = TaleonGUI::Instance) {
        const SpriteRenderer* current = background[0].Get();
        const bool shown = current != nullptr && current->sprite && current->gameObject().activeInHierarchy();
        gui->ReziseUI(shown ? current : nullptr);
    }
    const TaleonDataAsset* a = asset();
    Camera& camera = cam ? *cam.Get() : Camera::Main(world());
    const float halfView = camera.orthographicSize * camera.aspect();
    switch (a != nullptr ? a->sceneBorder : TaleonWidthAdapt::Screen) {
        case TaleonWidthAdapt::Background: {
            // Without an image (a change to no image) nothing narrows the
            // stage: an empty layer's bounds have no width, which would make
            // the stage zero wide and pile every character onto the middle.
            const SpriteRenderer* current = background[0].Get();
            if (current == nullptr || !current->sprite) {
                edgeOffs = 0;
                break;
            }
            edgeOffs = std::max(0.0f, halfView - current->WorldBounds().width * 0.5f);
            break;
        }
        case TaleonWidthAdapt::Design: {
            const float designAspect = a->designHeight != 0 ? static_cast<float>(a->designWidth) /
                                                                  static_cast<float>(a->designHeight)
                                                            : 0;
            edgeOffs = std::max(0.0f, halfView - designAspect * camera.orthographicSize);
            break;
        }
        default: return;  // the whole view is the stage; nothing to re-arrange
    }
    AdjustCharacterPositions();
}

}  // namespace taleon
