#pragma once
// The scene controller's record of one character on stage.
#include <cstdint>
#include <deque>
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
    // Layout position (world units): where it stands or is moving to (inside
    // a layout batch, once the controller's FlushCharacterLayout has run).
    Vector3 pos;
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

// The row as a run of entries left it when their layouts are not yet
// applied: each entry spread the whole row, so only the last two layouts
// decide where the characters stand and slide (the character each entry
// pushed was slid on from its place in the layout before). Held by the scene
// controller, which applies it before anything reads or changes the row.
struct PendingRowLayout {
    bool active = false;  // the row below stands spread by its last layout
    int deferred = 0;     // layouts taken since the last one applied at once
    // Every character on stage by name, left to right, as two halves (the
    // left one holds the first size / 2), so that an entry in the middle or
    // at either end is inserted at once.
    std::deque<std::string> left, right;
    // The last layout's entering character and its row index, and those of
    // the layout before it.
    std::string newest;
    size_t newestAt = 0, previousAt = 0;
    float halfWidth = 0;  // the usable half-width the layouts were made for
    bool loading = false;
    // Over the row (doubles of the float values): the sum of the widths, and
    // the least Right() - x and half width, and the largest sprite width, by
    // which an entry proves its layout without placing anyone.
    double total = 0, minRight = 0, minHalf = 0, maxBounds = 0;
    // While every width is the same float `width`: their float sum, which
    // is then the one a layout adds up whatever its order.
    bool sameWidth = true;
    float width = 0, widthSum = 0;
    // How the newest deferred entry comes on stage once its place is known.
    bool placeAtOnce = true;
    int32_t enterFrom = 0;  // a TaleonSceneSide
    float moveTime = 0;
    int32_t moveEase = 0;

    size_t size() const { return left.size() + right.size(); }
};

}  // namespace taleon
