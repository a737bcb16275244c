// The scene controller's characters: entering, the side-by-side layout,
// sort orders, poses and leaving.
#include "engine/story/TaleonSceneController.h"

#include <algorithm>

#include "engine/host/TaleonGameGlobal.h"
#include "platform/core/Log.h"

namespace taleon {

namespace {

void LogNotPresent(const std::string& name) { Log::Error("The character is not present in the scene: " + name); }

TweenOptions Easing(float time, int32_t ease) {
    TweenOptions options;
    options.duration = time;
    options.ease = EaseFromId(ease);
    return options;
}

// Spreads the row over the usable stage -w..w: evenly spaced from edge to
// edge when the widths fit, overlapping evenly when they do not. Marks every
// character of the row as moved.
void Spread(const std::vector<CharacterInfo*>& row, float total, float w) {
    // The row must not be empty, must be sorted from left to right, and total must be the sum of
    // its widths. A lone character is set flush against the left edge, and returning early also
    // avoids dividing by zero below.
    const size_t c = row.size();
    row[0]->pos.x = row[0]->Width() * 0.5f - w;
    row[0]->_move = true;
    if (c < 2) return;
    // The overlap between neighbours; a negative value is free space. With w = 5 and three
    // characters 2 wide, it is (6 - 10) / 2 = -2 and the centres land on -4, 0 and 4. With widths
    // of 4 it is 1, giving -3, 0 and 3. Both rows run from -5 to 5.
    const float gap = (total - 2 * w) / static_cast<float>(c - 1);
    for (size_t i = 1; i < c; ++i) {
        // Reads the new position of the left neighbour, so the loop has to run from left to right.
        row[i]->pos.x = row[i - 1]->Right() + row[i]->Width() * 0.5f - gap;
        row[i]->_move = true;
    }
}

// Starts the slides of the marked characters, left to right, each 0.1 s
// longer than the one before (the first takes 0.3 s). `skip` (the character
// just entering) is never slid and keeps its mark. `atOnce` (restore mode)
// puts each one at its place instead: a loaded game shows the row as it
// ended, not sliding into it.
void StartLayoutMoves(const std::vector<CharacterInfo*>& row, const CharacterInfo* skip, bool atOnce) {
    float duration = 0.2f;
    for (CharacterInfo* c : row) {
        if (!c->_move || c == skip) continue;
        c->_move = false;
        // The old slide is ended first; otherwise two tweens would steer the same object, and in
        // restore mode the old one could overwrite the position set below.
        if (c->moveTween.IsActive()) c->moveTween.Kill(true);
        duration += 0.1f;
        GameObject* go = c->go.Get();
        if (go == nullptr) continue;
        if (atOnce) {
            go->SetWorldPosition(c->pos);
            continue;
        }
        TweenOptions options;
        options.duration = duration;  // the tween layer's default curve
        c->moveTween = TweenPosition(*go, c->pos, std::move(options));
    }
}

void SortByX(std::vector<CharacterInfo*>& row) {
    // Compares the planned positions, not where sliding objects are on screen at the moment.
    // Characters with equal x may come out in either order, as std::sort is not stable.
    std::sort(row.begin(), row.end(), [](const CharacterInfo* a, const CharacterInfo* b) { return a->pos.x < b->pos.x; });
}

}  // namespace

float TaleonSceneController::UsableHalfWidth() const {
    const Camera* camera = cam.Get();
    if (camera == nullptr) return 0;
    // Half the view's width minus the strip lost at each side. With a size of 5, an aspect of 1.6
    // and edgeOffs of 2 the stage runs from -6 to 6.
    return camera->orthographicSize * camera->aspect() - edgeOffs;
}

void TaleonSceneController::EnterCharacter(TA_CharaEnter& ac) {
    const GameObject* fab = ac.characterFab.Get();
    if (fab == nullptr) return;
    const std::string& name = ac.characterName;
    if (characters.Contains(name)) {
        Log::Error("The character is already present in the scene: " + name);
        return;
    }
    GameObject& clone = world().Instantiate(*fab, nullptr);
    clone.name = name;
    clone.SetParent(charactersRoot.Get(), true);

    // The entry has to exist before the steps below, because SetCharacterSortOrder looks the
    // character up by name.
    CharacterInfo& chara = characters.Insert(name, CharacterInfo{});
    chara.name = name;
    chara.go = &clone;
    chara.fadeGroup.push_back(&clone.AddComponent<SpriteRendererFadeGroup>());
    // Fixes the index rule the pose code relies on: fadeGroup[0] belongs to the root and
    // fadeGroup[i + 1] to child i. Adding, removing or reordering children later would break that
    // match.
    const std::vector<GameObject*> poses = clone.children();
    for (GameObject* child : poses) chara.fadeGroup.push_back(&child->AddComponent<SpriteRendererFadeGroup>());
    RecordSource(chara.enter_sceneIdx, chara.enter_actionIdx);

    if (ac.mirror) clone.transform.localScale.x = -clone.transform.localScale.x;
    SetCharacterSortOrder(name, ac.sortOrder, ac.customSortOrder);
    // The pose is set without a fade, since the root's group fades the whole character in. It must
    // come before the layout and the slide, because it chooses chara.sprite, whose size
    // CalculateSceneSidePosition needs.
    SetCharacterPose(chara, ac.poseName, nullptr);
    const zelEasing& fade = *ac.fadeEasing;
    if (!loading && fade.time > 0)
        if (auto* group = chara.fadeGroup[0].Get()) group->Fade(1, fade.time, fade.ease, true, 0);

    const Vector3 offset = ac.offset.isUsed ? ac.offset.ToVector3() : clone.WorldPosition();
    // Also moves the others aside. The returned place is final, so the new character can go
    // straight there or slide towards it.
    const Vector3 target = AdjustCharacterPositions(chara, offset, ac.sceneLocation, ac.customLocation.value);
    const zelEasing& move = *ac.moveEasing;
    if (loading || ac.enterFrom == TaleonSceneSide::InPlace || move.time <= 0) {
        clone.SetWorldPosition(target);
        return;
    }
    clone.SetWorldPosition(CalculateSceneSidePosition(target, chara.sprite.Get(), ac.enterFrom));
    chara.moveTween = TweenPosition(clone, target, Easing(move.time, move.ease));
    chara.enterSlide = chara.moveTween;
}

void TaleonSceneController::SetCharacterSortOrder(const std::string& charaName, TaleonSceneSortOrder opt,
                                                  int32_t order) {
    CharacterInfo* chara = characters.Find(charaName);
    if (chara == nullptr) {
        LogNotPresent(charaName);
        return;
    }
    if (opt != TaleonSceneSortOrder::Custom) {
        // Both limits start at 0 and the character itself is left out. With others at 10 and 20,
        // Front gives 20 / 10 + 1 = 3, stored as 30; Back gives -1, stored as -10. For the first
        // character on stage Front is 10.
        int32_t lo = 0, hi = 0;
        characters.ForEach([&](const std::string& name, const CharacterInfo& other) {
            if (name == charaName) return;
            lo = std::min(lo, other.sortOrder);
            hi = std::max(hi, other.sortOrder);
        });
        if (opt == TaleonSceneSortOrder::Front) order = hi / 10 + 1;
        else if (opt == TaleonSceneSortOrder::Back) order = lo / 10 - 1;
    }
    // Recorded even if the object is gone, so later Front and Back requests still count this
    // entry.
    chara->sortOrder = order * 10;
    GameObject* root = chara->go.Get();
    if (root == nullptr) return;
    if (auto* renderer = root->GetComponent<Renderer>()) {
        renderer->sortingLayerName = TaleonGameGlobal::SortLayer::Character;
        renderer->sortingOrder = chara->sortOrder;
    }
    zel2D::UpdateSpriteSortOrderRecursive(*root, TaleonGameGlobal::SortLayer::Character, chara->sortOrder);
}

void TaleonSceneController::SetCharacterPose(TA_CharaPose& ac) {
    CharacterInfo* chara = characters.Find(ac.characterName);
    if (chara == nullptr) {
        LogNotPresent(ac.characterName);
        return;
    }
    RecordSource(chara->pose_sceneIdx, chara->pose_actionIdx);
    SetCharacterPose(*chara, ac.poseName, loading ? nullptr : ac.fadeEasing.get());
}

void TaleonSceneController::SetCharacterPose(CharacterInfo& chara, const std::string& poseName,
                                             const zelEasing* fade) {
    GameObject* root = chara.go.Get();
    if (root == nullptr) return;
    chara.poseName = poseName;
    // A root with its own renderer keeps that as chara.sprite for every pose. Otherwise the flag
    // is set on the first call, and each later call clears the sprite so that it is taken from the
    // newly chosen child instead of the previous pose.
    if (chara.mainSpriteIsInPose) {
        chara.sprite = Handle<SpriteRenderer>();
    } else if (!chara.sprite) {
        if (auto* own = root->GetComponent<SpriteRenderer>()) chara.sprite = own;
        else chara.mainSpriteIsInPose = true;
    }
    auto group = [&](size_t i) { return i < chara.fadeGroup.size() ? chara.fadeGroup[i].Get() : nullptr; };
    // Every fade still running on the character ends now, the poses' own
    // included: a pose fading out would otherwise end its fade (and hide
    // itself) only inside its new fade-in, and the character would be left
    // with no pose shown.
    if (fade != nullptr)
        for (size_t i = 0; i < chara.fadeGroup.size(); ++i)
            if (auto* g = group(i)) g->Stop();
    const std::vector<GameObject*> children = root->children();
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject* child = children[i];
        if (child->name == poseName) {
            if (!chara.sprite)
                if (auto* own = child->GetComponent<SpriteRenderer>()) chara.sprite = own;
            // Activated before its fade starts. If no child has the requested name, nothing is
            // activated here and the other poses are still hidden or faded out.
            child->SetActive(true);
            if (fade != nullptr)
                if (auto* g = group(i + 1)) g->Fade(1, fade->time, fade->ease, true, 0);
        } else if (child->activeSelf()) {
            if (fade == nullptr) child->SetActive(false);
            else if (auto* g = group(i + 1)) g->Fade(0, fade->time, fade->ease, false, 0);
        }
    }
    // Reset first, so that a pose without SpritePadding does not inherit the padding of the one
    // before.
    chara.padding = FloatRectOffset::zero();
    if (const SpriteRenderer* s = chara.sprite.Get())
        if (const auto* padding = s->gameObject().GetComponent<SpritePadding>()) chara.padding = padding->padding;
}

Vector3 TaleonSceneController::AdjustCharacterPositions(CharacterInfo& newChara, Vector3 offs,
                                                        TaleonSceneLocation location, Vector2 customPos) {
    newChara.pos = offs;
    const float w = UsableHalfWidth();
    switch (location) {
        case TaleonSceneLocation::Custom:
            newChara.pos.x += customPos.x;
            newChara.pos.y += customPos.y;
            break;
        // Right and Left shift by one full character width from the base position; pushes and
        // spreading come on top of that.
        case TaleonSceneLocation::Right: newChara.pos.x += newChara.Width(); break;
        case TaleonSceneLocation::Left: newChara.pos.x -= newChara.Width(); break;
        default: break;
    }
    if (characters.size() < 2) return newChara.pos;

    // The newcomer is left out while sorting and inserted by location afterwards, so its place in
    // the row follows the request and not its x.
    std::vector<CharacterInfo*> row;
    row.reserve(characters.size());
    characters.ForEach([&](const std::string&, CharacterInfo& c) {
        if (&c != &newChara) row.push_back(&c);
    });
    SortByX(row);

    float total = 0;
    bool changed = false;
    auto push = [&](CharacterInfo* c, float shift) {
        c->pos.x += shift;
        c->_move = true;
        changed = true;
    };
    // Each comparison sees the pushes made before it, so a push passes on
    // down the row.
    auto forward = [&](size_t k) {
        // Only the right-hand neighbour is pushed, so the character at k stays put. If it spans -1
        // to 1 and the next, 2 wide, is centred on 1, the overlap is 1 and that one moves to 2.
        for (size_t i = k; i < row.size(); ++i) {
            total += row[i]->Width();
            if (i + 1 < row.size()) {
                const float overlap = row[i]->Left() + row[i]->Width() - row[i + 1]->Left();
                if (overlap > 0) push(row[i + 1], overlap);
            }
        }
    };
    auto backward = [&](size_t k) {
        // Counts k down to 0 inclusive without the unsigned index going below zero: k = 1 visits
        // 1, then 0.
        for (size_t j = k + 1; j-- > 0;) {
            total += row[j]->Width();
            if (j + 1 < row.size()) {
                const float gap = row[j + 1]->Left() - row[j]->Right();
                if (gap < 0) push(row[j], gap);
            }
        }
    };
    switch (location) {
        case TaleonSceneLocation::Middle: {
            const size_t n = row.size();
            const size_t at = n / 2;
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), &newChara);
            forward(at);
            // With one other character, at is 0 and at - 1 would wrap around; forward(0) has then
            // covered the whole row already. With two, forward(1) and backward(0) together count
            // each width once.
            if (n >= 2) backward(at - 1);
            break;
        }
        case TaleonSceneLocation::Left:
            row.insert(row.begin(), &newChara);
            forward(0);
            break;
        case TaleonSceneLocation::Right:
            row.push_back(&newChara);
            backward(row.size() - 1);
            break;
        default: break;  // Custom: the new character stays out of the row
    }

    const float left = row[0]->Left();
    // Spreading replaces the pushed positions and may move the newcomer too, which is why its pos
    // is read only at the return.
    if (left < -w || left + total > w) Spread(row, total, w);
    else if (!changed) return newChara.pos;
    StartLayoutMoves(row, &newChara, loading);
    return newChara.pos;
}

// Called when the usable width has changed. It leaves the row alone while the leftmost edge and
// the summed widths stay within the stage, so existing overlaps are not resolved here. All
// characters take part, including those placed with Custom.
void TaleonSceneController::AdjustCharacterPositions() {
    if (characters.empty()) return;
    const float w = UsableHalfWidth();
    std::vector<CharacterInfo*> row;
    float total = 0;
    characters.ForEach([&](const std::string&, CharacterInfo& c) {
        row.push_back(&c);
        total += c.Width();
    });
    SortByX(row);
    const float left = row[0]->Left();
    if (left >= -w && left + total <= w) return;
    Spread(row, total, w);
    StartLayoutMoves(row, nullptr, loading);
}

Vector3 TaleonSceneController::CalculateSceneSidePosition(Vector3 pos, const SpriteRenderer* sprite,
                                                          TaleonSceneSide sideOpt) const {
    const Camera* camera = cam.Get();
    const ScreenInfo& screen = world().screen();
    const float o = camera != nullptr ? camera->orthographicSize : 0;
    // Half the width of the full view, without edgeOffs, since a character must clear the screen
    // and not just the stage. With a size of 5 on 1600 by 800 it is 10, so a sprite 2 wide starts
    // at -11 or 11. The result is centred on the world origin.
    const float v = screen.height > 0 ? o / static_cast<float>(screen.height) * static_cast<float>(screen.width) : 0;
    float hx = 0, hy = 0;
    if (sprite != nullptr && sprite->sprite) {
        const Rect bounds = sprite->WorldBounds();
        hx = bounds.width * 0.5f;
        hy = bounds.height * 0.5f;
    }
    const float left = -v - hx, right = v + hx, top = o + hy, bottom = -o - hy;
    // A plain side changes one coordinate and keeps the other; corners change both, and InPlace
    // returns pos unchanged.
    switch (sideOpt) {
        case TaleonSceneSide::Left: pos.x = left; break;
        case TaleonSceneSide::Right: pos.x = right; break;
        case TaleonSceneSide::Top: pos.y = top; break;
        case TaleonSceneSide::Bottom: pos.y = bottom; break;
        case TaleonSceneSide::TopLeft: pos.x = left, pos.y = top; break;
        case TaleonSceneSide::TopRight: pos.x = right, pos.y = top; break;
        case TaleonSceneSide::BottomLeft: pos.x = left, pos.y = bottom; break;
        case TaleonSceneSide::BottomRight: pos.x = right, pos.y = bottom; break;
        default: break;
    }
    return pos;
}

void TaleonSceneController::ExitCharacter(const std::string& characterName, TaleonSceneSide exitTo,
                                          const zelEasing& moveEasing, const zelEasing& fadeEasing) {
    CharacterInfo* found = characters.Find(characterName);
    if (found == nullptr) {
        LogNotPresent(characterName);
        return;
    }
    // The name leaves the table at once: the character can enter again while
    // its old object still fades or slides out.
    CharacterInfo chara = std::move(*found);
    characters.Erase(characterName);
    GameObject* go = chara.go.Get();

    float delay = 0;
    if (fadeEasing.time > 0) {
        if (auto* group = chara.fadeGroup.empty() ? nullptr : chara.fadeGroup[0].Get())
            group->Fade(0, fadeEasing.time, fadeEasing.ease, false, 0);
        delay = fadeEasing.time + 0.1f;
    }
    if (exitTo != TaleonSceneSide::InPlace && go != nullptr) {
        // Starts from the planned position, so leaving by the left or right keeps the character's
        // planned height.
        const Vector3 end = CalculateSceneSidePosition(chara.pos, chara.sprite.Get(), exitTo);
        if (chara.moveTween.IsActive()) chara.moveTween.Kill(true);
        chara.moveTween = TweenPosition(*go, end, Easing(moveEasing.time, moveEasing.ease));
        // The object has to outlive both effects. A fade of 0.5 s gives 0.6; a move of 1 s raises
        // that to 1.1, while one of 0.55 s is covered already. With neither effect the delay stays
        // 0.
        if (moveEasing.time > delay) delay = moveEasing.time + 0.1f;
    }
    if (go != nullptr) world().Destroy(*go, delay);

    // Entries of destroyed objects are cleared out only here, when another character leaves. The
    // remaining row is not laid out again.
    std::erase_if(leavingCharacters, [](const CharacterInfo& c) { return !c.go; });
    if (go != nullptr) leavingCharacters.push_back(std::move(chara));
}

void TaleonSceneController::RemoveAllCharacters() {
    characters.ForEach([&](const std::string&, CharacterInfo& c) {
        // Destroys without delay or fade, and before Clear, which drops the handles. Characters
        // already leaving are not touched and keep their own scheduled end.
        if (GameObject* go = c.go.Get()) world().Destroy(*go);
    });
    characters.Clear();
}

}  // namespace taleon
