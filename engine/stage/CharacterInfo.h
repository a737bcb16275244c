#pragma once
// The scene controller's record of one character on stage.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/stage/SpriteHelpers.h"

namespace taleon {

struct CharacterInfo {
    std::string name;       // also the key in the controller's table
    int32_t sortOrder = 0;  // of the root renderer; a multiple of 10
    Handle<GameObject> go;  // the clone of the template; owned by the controller
    // Element 0 on the root, element i + 1 on the root's child i.
    std::vector<Handle<SpriteRendererFadeGroup>> fadeGroup;
    // The measuring sprite: the root's renderer, or that of the active pose
    // when the root has none.
    Handle<SpriteRenderer> sprite;
    bool mainSpriteIsInPose = false;
    Vector3 pos;  // layout position (world units): where it stands or is moving to
    FloatRectOffset padding;
    bool _move = false;  // moved by the layout, move tween not yet started
    TweenHandle moveTween;
    int32_t enter_sceneIdx = -1, enter_actionIdx = -1;
    int32_t pose_sceneIdx = -1, pose_actionIdx = -1;

    // Not part of the saved record: what the state dump shows.
    std::string poseName;    // the pose last asked for
    TweenHandle enterSlide;  // the slide in from a side, while it runs

    // The visible width and edges along x (world units), from the measuring
    // sprite's world bounds less its margins; without a sprite the margins
    // alone.
    float Width() const;
    float Left() const;
    float Right() const;
};

}  // namespace taleon
