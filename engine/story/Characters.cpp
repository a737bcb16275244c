// The scene controller's characters: entering, the side-by-side layout,
// sort orders, poses and leaving.
#include "engine/story/TaleonSceneController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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

// The sum of the widths in the order an entry's layout adds them: from the
// entering character's row index `at` to the right end, then from `at` - 1
// to the left end.
float RowTotal(const std::vector<CharacterInfo*>& row, size_t at) {
    float total = 0;
    for (size_t i = at; i < row.size(); ++i) total += row[i]->Width();
    for (size_t j = at; j-- > 0;) total += row[j]->Width();
    return total;
}

// What the checks of a deferred entry need of one character, from the same
// float values that Width() and Right() use.
struct Measure {
    float width;    // Width()
    double right;   // Right() - pos.x
    double half;    // Width() * 0.5f, as the spread adds it
    double bounds;  // a bound on the magnitudes it adds to a place
};

Measure MeasureOf(const CharacterInfo& c) {
    const float width = c.Width();
    const SpriteRenderer* s = c.sprite.Get();
    const float halfBounds = s != nullptr ? s->WorldBounds().width * 0.5f : 0;
    const double right = s != nullptr ? static_cast<double>(halfBounds) - c.padding.right : -c.padding.right;
    return {width, right, width * 0.5f,
            2.0 * std::abs(halfBounds) + std::abs(c.padding.left) + std::abs(c.padding.right) + std::abs(width)};
}

void Add(PendingRowLayout& p, const Measure& m) {
    if (p.sameWidth && m.width == p.width) p.widthSum += m.width;
    else p.sameWidth = false;
    p.total += m.width;
    p.minRight = std::min(p.minRight, m.right);
    p.minHalf = std::min(p.minHalf, m.half);
    p.maxBounds = std::max(p.maxBounds, m.bounds);
}

// Keeps the first size / 2 names in the left half.
void Rebalance(PendingRowLayout& p) {
    while (p.left.size() < p.size() / 2) {
        p.left.push_back(std::move(p.right.front()));
        p.right.pop_front();
    }
    while (p.left.size() > p.size() / 2) {
        p.right.push_front(std::move(p.left.back()));
        p.left.pop_back();
    }
}

void SortByX(std::vector<CharacterInfo*>& row) {
    // Compares the planned positions, not where sliding objects are on screen at the moment.
    // Characters with equal x may come out in either order, as std::sort is not stable.
    std::sort(row.begin(), row.end(), [](const CharacterInfo* a, const CharacterInfo* b) { return a->pos.x < b->pos.x; });
}

}  // namespace

float TaleonStage::UsableHalfWidth() const {
    const Camera* camera = cam.Get();
    if (camera == nullptr) return 0;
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

    CharacterInfo& chara = characters.Insert(name, CharacterInfo{});
    chara.name = name;
    chara.go = &clone;
    chara.fadeGroup.push_back(&clone.AddComponent<SpriteRendererFadeGroup>());
    const std::vector<GameObject*> poses = clone.children();
    for (GameObject* child : poses) chara.fadeGroup.push_back(&child->AddComponent<SpriteRendererFadeGroup>());
    RecordSource(chara.enter_sceneIdx, chara.enter_actionIdx);

    if (ac.mirror) clone.transform.localScale.x = -clone.transform.localScale.x;
    SetCharacterSortOrder(name, ac.sortOrder, ac.customSortOrder);
    SetCharacterPose(chara, ac.poseName, nullptr);
    const zelEasing& fade = *ac.fadeEasing;
    if (!loading && fade.time > 0)
        if (auto* group = chara.fadeGroup[0].Get()) {
            group->Fade(1, fade.time, fade.ease, true, 0);
            if (ac.transition != TaleonTransition::CrossFade) {
                const TransitionLook look = TransitionOf(ac);
                group->SetTransition(&look, false, false, chara.sprite.Get());
            }
        }

    const Vector3 offset = ac.offset.isUsed ? ac.offset.ToVector3() : clone.WorldPosition();
    if (DeferCharacterEntry(chara, offset, ac.sceneLocation, ac)) return;
    FlushCharacterLayout();
    const Vector3 target = AdjustCharacterPositions(chara, offset, ac.sceneLocation, ac.customLocation.value);
    const zelEasing& move = *ac.moveEasing;
    PlaceEnteringCharacter(chara, target, loading || ac.enterFrom == TaleonSceneSide::InPlace || move.time <= 0,
                           ac.enterFrom, move.time, move.ease);
}

void TaleonStage::PlaceEnteringCharacter(CharacterInfo& chara, Vector3 target, bool atOnce,
                                                   TaleonSceneSide from, float time, int32_t ease) {
    GameObject* clone = chara.go.Get();
    if (clone == nullptr) return;
    if (atOnce) {
        clone->SetWorldPosition(target);
        return;
    }
    clone->SetWorldPosition(CalculateSceneSidePosition(target, chara.sprite.Get(), from));
    chara.moveTween = TweenPosition(*clone, target, Easing(time, ease));
    chara.enterSlide = chara.moveTween;
}

bool TaleonStage::DeferCharacterEntry(CharacterInfo& chara, Vector3 offs, TaleonSceneLocation location,
                                                const TA_CharaEnter& ac) {
    PendingRowLayout& p = pendingRow_;
    if (!p.active || layoutDepth_ == 0) return false;
    if (location != TaleonSceneLocation::Middle && location != TaleonSceneLocation::Left &&
        location != TaleonSceneLocation::Right)
        return false;
    if (loading != p.loading || UsableHalfWidth() != p.halfWidth || characters.size() != p.size() + 1) return false;
    // The layout of this entry sorts the others by their places, which the
    // pending spread put in row order when each place lies right of the one
    // before: Right() of the one before + half this one's width - gap
    // exceeds it by at least minRight + minHalf - gap, less what rounding
    // can take: four float steps per place, and in the gap the error of the
    // float sum of the widths, unless all are the same (that sum is known).
    const double c = static_cast<double>(p.size()), w = p.halfWidth, eps = FLT_EPSILON;
    double gap = (p.total - 2 * w) / (c - 1);
    double gapError = (c + 4) * eps * (p.total + 2 * std::abs(w)) / (c - 1);
    if (p.sameWidth) {
        gap = (p.widthSum - 2 * p.halfWidth) / static_cast<float>(p.size() - 1);  // as the spread works it out
        gapError = 0;
    }
    const double placeError = 4 * eps * (std::abs(w) + 4 * p.maxBounds + 2 * std::abs(gap) + 1);
    if (!(p.minRight + p.minHalf - gap > gapError + placeError)) return false;
    // And it spreads the row whatever its pushes did: the widths overflow
    // the usable stage even from its left edge.
    const Measure m = MeasureOf(chara);
    const double total = p.total + m.width;
    if (!(total - 2 * w > (c + 5) * eps * (total + 2 * std::abs(w)) + eps)) return false;

    size_t at = p.size();
    if (location == TaleonSceneLocation::Middle) {
        at = p.size() / 2;  // == left.size()
        p.right.push_front(chara.name);
    } else if (location == TaleonSceneLocation::Left) {
        at = 0;
        p.left.push_front(chara.name);
    } else {
        p.right.push_back(chara.name);
    }
    Rebalance(p);
    Add(p, m);
    p.previousAt = p.newestAt;
    p.newest = chara.name;
    p.newestAt = at;
    ++p.deferred;
    const zelEasing& move = *ac.moveEasing;
    p.placeAtOnce = loading || ac.enterFrom == TaleonSceneSide::InPlace || move.time <= 0;
    p.enterFrom = static_cast<int32_t>(ac.enterFrom);
    p.moveTime = move.time;
    p.moveEase = move.ease;
    chara.pos = offs;  // its x comes with the spread
    return true;
}

void TaleonStage::StartPendingRow(const std::vector<CharacterInfo*>& row, const CharacterInfo& newest,
                                            size_t at) {
    if (layoutDepth_ == 0 || row.size() < 2) return;
    PendingRowLayout& p = pendingRow_;
    p = PendingRowLayout{};
    p.active = true;
    p.halfWidth = UsableHalfWidth();
    p.loading = loading;
    p.minRight = p.minHalf = INFINITY;
    p.maxBounds = 0;
    p.width = row[0]->Width();
    for (size_t i = 0; i < row.size(); ++i) {
        (i < row.size() / 2 ? p.left : p.right).push_back(row[i]->name);
        Add(p, MeasureOf(*row[i]));
    }
    p.newest = newest.name;
    p.newestAt = at;
}

void TaleonStage::FlushCharacterLayout() {
    PendingRowLayout& p = pendingRow_;
    if (!p.active) return;
    PendingRowLayout taken = std::move(p);
    p = PendingRowLayout{};
    if (taken.deferred == 0) return;  // the last layout was applied at once
    std::vector<CharacterInfo*> row;
    row.reserve(taken.size());
    for (const auto* half : {&taken.left, &taken.right})
        for (const std::string& name : *half)
            if (CharacterInfo* c = characters.Find(name)) row.push_back(c);
    if (row.size() != taken.size()) return;  // not reached: every change of the table flushes first
    CharacterInfo* newest = row[taken.newestAt];
    const float w = taken.halfWidth;
    // Everyone but the newest stands where the layout before the last put
    // it (the last one slides each from there), its earlier slide ended.
    if (taken.deferred >= 2) {
        std::vector<CharacterInfo*> before = row;
        before.erase(before.begin() + static_cast<std::ptrdiff_t>(taken.newestAt));
        Spread(before, RowTotal(before, taken.previousAt), w);
        ++rowLayouts;
    }
    for (CharacterInfo* c : row) {
        if (c == newest) continue;
        if (c->moveTween.IsActive()) c->moveTween.Kill(true);
        if (GameObject* go = c->go.Get()) go->SetWorldPosition(c->pos);
    }
    Spread(row, RowTotal(row, taken.newestAt), w);
    ++rowLayouts;
    StartLayoutMoves(row, newest, taken.loading);
    PlaceEnteringCharacter(*newest, newest->pos, taken.placeAtOnce, static_cast<TaleonSceneSide>(taken.enterFrom),
                           taken.moveTime, taken.moveEase);
}

void TaleonStage::SetCharacterSortOrder(const std::string& charaName, TaleonSceneSortOrder opt,
                                                  int32_t order) {
    CharacterInfo* chara = characters.Find(charaName);
    if (chara == nullptr) {
        LogNotPresent(charaName);
        return;
    }
    const int32_t old = chara->sortOrder;
    const bool sortRangeKnown = layoutDepth_ > 0 && sortRangeBatch_ == layoutSerial_;
    if (opt != TaleonSceneSortOrder::Custom) {
        // The range of the others: the one kept when this character's order
        // cannot be the only one at either end of it.
        int32_t lo = 0, hi = 0;
        if (sortRangeKnown && (old == 0 || (old > sortLo_ && old < sortHi_))) {
            lo = sortLo_;
            hi = sortHi_;
        } else {
            characters.ForEach([&](const std::string& name, const CharacterInfo& other) {
                if (name == charaName) return;
                lo = std::min(lo, other.sortOrder);
                hi = std::max(hi, other.sortOrder);
            });
            sortLo_ = lo;
            sortHi_ = hi;
            if (layoutDepth_ > 0) sortRangeBatch_ = layoutSerial_;
        }
        if (opt == TaleonSceneSortOrder::Front) order = hi / 10 + 1;
        else if (opt == TaleonSceneSortOrder::Back) order = lo / 10 - 1;
    } else if (sortRangeKnown && old != 0 && (old == sortLo_ || old == sortHi_)) {
        sortRangeBatch_ = 0;  // its old order may have been the only one at that end
    }
    chara->sortOrder = order * 10;
    sortLo_ = std::min(sortLo_, chara->sortOrder);
    sortHi_ = std::max(sortHi_, chara->sortOrder);
    GameObject* root = chara->go.Get();
    if (root == nullptr) return;
    if (auto* renderer = root->GetComponent<Renderer>()) {
        renderer->sortingLayerName = TaleonGameGlobal::SortLayer::Character;
        renderer->sortingOrder = chara->sortOrder;
    }
    zel2D::UpdateSpriteSortOrderRecursive(*root, TaleonGameGlobal::SortLayer::Character, chara->sortOrder);
}

void TaleonSceneController::SetCharacterPose(TA_CharaPose& ac) {
    FlushCharacterLayout();
    CharacterInfo* chara = characters.Find(ac.characterName);
    if (chara == nullptr) {
        LogNotPresent(ac.characterName);
        return;
    }
    RecordSource(chara->pose_sceneIdx, chara->pose_actionIdx);
    const TransitionLook look = TransitionOf(ac);
    SetCharacterPose(*chara, ac.poseName, loading ? nullptr : ac.fadeEasing.get(), &look);
}

void TaleonStage::SetCharacterPose(CharacterInfo& chara, const std::string& poseName,
                                             const zelEasing* fade, const TransitionLook* transition) {
    GameObject* root = chara.go.Get();
    if (root == nullptr) return;
    chara.poseName = poseName;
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
            child->SetActive(true);
            if (auto* g = group(i + 1)) {
                // Two poses hand over (paired) when another one is on to go.
                if (fade != nullptr) g->Fade(TransformedAlpha(chara.name), fade->time, fade->ease, true, 0);
                g->SetTransition(fade != nullptr && fade->time > 0 ? transition : nullptr, false, true,
                                 chara.sprite.Get());
            }
        } else if (child->activeSelf()) {
            if (fade == nullptr) child->SetActive(false);
            else if (auto* g = group(i + 1)) {
                g->Fade(0, fade->time, fade->ease, false, 0);
                g->SetTransition(fade->time > 0 ? transition : nullptr, true, true, chara.sprite.Get());
            }
        }
    }
    chara.padding = FloatRectOffset::zero();
    if (const SpriteRenderer* s = chara.sprite.Get())
        if (const auto* padding = s->gameObject().GetComponent<SpritePadding>()) chara.padding = padding->padding;
}

Vector3 TaleonStage::AdjustCharacterPositions(CharacterInfo& newChara, Vector3 offs,
                                                        TaleonSceneLocation location, Vector2 customPos) {
    newChara.pos = offs;
    const float w = UsableHalfWidth();
    switch (location) {
        case TaleonSceneLocation::Custom:
            newChara.pos.x += customPos.x;
            newChara.pos.y += customPos.y;
            break;
        case TaleonSceneLocation::Right: newChara.pos.x += newChara.Width(); break;
        case TaleonSceneLocation::Left: newChara.pos.x -= newChara.Width(); break;
        default: break;
    }
    if (characters.size() < 2) return newChara.pos;
    ++rowLayouts;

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
        for (size_t i = k; i < row.size(); ++i) {
            total += row[i]->Width();
            if (i + 1 < row.size()) {
                const float overlap = row[i]->Left() + row[i]->Width() - row[i + 1]->Left();
                if (overlap > 0) push(row[i + 1], overlap);
            }
        }
    };
    auto backward = [&](size_t k) {
        for (size_t j = k + 1; j-- > 0;) {
            total += row[j]->Width();
            if (j + 1 < row.size()) {
                const float gap = row[j + 1]->Left() - row[j]->Right();
                if (gap < 0) push(row[j], gap);
            }
        }
    };
    size_t at = 0;  // the new character's row index
    switch (location) {
        case TaleonSceneLocation::Middle: {
            const size_t n = row.size();
            at = n / 2;
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), &newChara);
            forward(at);
            if (n >= 2) backward(at - 1);
            break;
        }
        case TaleonSceneLocation::Left:
            row.insert(row.begin(), &newChara);
            forward(0);
            break;
        case TaleonSceneLocation::Right:
            row.push_back(&newChara);
            at = row.size() - 1;
            backward(at);
            break;
        default: break;  // Custom: the new character stays out of the row
    }

    const float left = row[0]->Left();
    if (left < -w || left + total > w) {
        Spread(row, total, w);
        if (location != TaleonSceneLocation::Custom) StartPendingRow(row, newChara, at);
    } else if (!changed) {
        return newChara.pos;
    }
    StartLayoutMoves(row, &newChara, loading);
    return newChara.pos;
}

void TaleonStage::AdjustCharacterPositions() {
    FlushCharacterLayout();
    if (characters.empty()) return;
    ++rowLayouts;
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

Vector3 TaleonStage::CalculateSceneSidePosition(Vector3 pos, const SpriteRenderer* sprite,
                                                          TaleonSceneSide sideOpt) const {
    const Camera* camera = cam.Get();
    const ScreenInfo& screen = stageWorld().screen();
    const float o = camera != nullptr ? camera->orthographicSize : 0;
    const float v = screen.height > 0 ? o / static_cast<float>(screen.height) * static_cast<float>(screen.width) : 0;
    float hx = 0, hy = 0;
    if (sprite != nullptr && sprite->sprite) {
        const Rect bounds = sprite->WorldBounds();
        hx = bounds.width * 0.5f;
        hy = bounds.height * 0.5f;
    }
    const float left = -v - hx, right = v + hx, top = o + hy, bottom = -o - hy;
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
                                          const zelEasing& moveEasing, const zelEasing& fadeEasing,
                                          const TransitionLook* transition) {
    FlushCharacterLayout();
    CharacterInfo* found = characters.Find(characterName);
    if (found == nullptr) {
        LogNotPresent(characterName);
        return;
    }
    // The name leaves the table at once: the character can enter again while
    // its old object still fades or slides out.
    CharacterInfo chara = std::move(*found);
    characters.Erase(characterName);
    sortRangeBatch_ = 0;
    GameObject* go = chara.go.Get();

    float delay = 0;
    if (fadeEasing.time > 0) {
        if (auto* group = chara.fadeGroup.empty() ? nullptr : chara.fadeGroup[0].Get()) {
            group->Fade(0, fadeEasing.time, fadeEasing.ease, false, 0);
            group->SetTransition(transition, true, false, chara.sprite.Get());
        }
        delay = fadeEasing.time + 0.1f;
    }
    if (exitTo != TaleonSceneSide::InPlace && go != nullptr) {
        const Vector3 end = CalculateSceneSidePosition(chara.pos, chara.sprite.Get(), exitTo);
        if (chara.moveTween.IsActive()) chara.moveTween.Kill(true);
        chara.moveTween = TweenPosition(*go, end, Easing(moveEasing.time, moveEasing.ease));
        if (moveEasing.time > delay) delay = moveEasing.time + 0.1f;
    }
    if (go != nullptr) world().Destroy(*go, delay);

    std::erase_if(leavingCharacters, [](const CharacterInfo& c) { return !c.go; });
    if (go != nullptr) leavingCharacters.push_back(std::move(chara));
}

void TaleonStage::RemoveAllCharacters() {
    FlushCharacterLayout();
    sortRangeBatch_ = 0;
    characters.ForEach([&](const std::string&, CharacterInfo& c) {
        if (GameObject* go = c.go.Get()) stageWorld().Destroy(*go);
    });
    characters.Clear();
}

}  // namespace taleon
