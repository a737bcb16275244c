#include "engine/stage/SpriteHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace taleon {
namespace {

// A world whose main camera has orthographic size 5 (view height 10) on a
// screen of the given shape.
struct View {
    World world;
    View(int screenW, int screenH) {
        world.screen().width = screenW;
        world.screen().height = screenH;
        Camera::Main(world).orthographicSize = 5;
    }
    SpriteRenderer& Sprite(int pxW, int pxH, Vector3 scale = {1, 1, 1}) {
        GameObject& o = world.CreateObject("sprite");
        o.transform.localScale = scale;
        auto& r = o.AddComponent<SpriteRenderer>();
        auto s = std::make_shared<taleon::Sprite>();
        s->pixelWidth = pxW;
        s->pixelHeight = pxH;
        s->pixelsPerUnit = 1;
        r.sprite = s;
        return r;
    }
};

using T = zel2D::ScaleType;

TEST(SpriteScaleTest, EveryTypeOnWideEqualAndTallViews) {
    // A 16 x 9 sprite (world units) in a view of height 10; previous scale
    // (7, 8, 3), whose z must survive.
    struct Case {
        int screenW, screenH;
        T type;
        float x, y;
    };
    const float h = 10.0f / 9, wWide = 20.0f / 16, wEq = (10.0f * 16 / 9) / 16, wTall = 5.0f / 16;
    const Case cases[] = {
        // aspect 2: the view is relatively wider than the sprite
        {2000, 1000, T::None, 7, 8},
        {2000, 1000, T::ScaleAndCrop, wWide, wWide},
        {2000, 1000, T::FitToHeight, h, h},
        {2000, 1000, T::FitToWidth, wWide, wWide},
        {2000, 1000, T::FitToBoth, h, h},
        {2000, 1000, T::StretchWidth, wWide, 1},
        {2000, 1000, T::StretchHeight, 1, h},
        {2000, 1000, T::StretchBoth, wWide, h},
        // aspect 16:9, the sprite's own: both branches give the same scale
        {1600, 900, T::ScaleAndCrop, h, h},
        {1600, 900, T::FitToBoth, wEq, wEq},
        {1600, 900, T::StretchBoth, wEq, h},
        // aspect 1/2: a portrait view
        {500, 1000, T::ScaleAndCrop, h, h},
        {500, 1000, T::FitToHeight, h, h},
        {500, 1000, T::FitToWidth, wTall, wTall},
        {500, 1000, T::FitToBoth, wTall, wTall},
        {500, 1000, T::StretchWidth, wTall, 1},
        {500, 1000, T::StretchHeight, 1, h},
        // a number outside the enumeration gives the sprite's own size
        {2000, 1000, static_cast<T>(99), 16, 9},
    };
    for (const Case& c : cases) {
        View view(c.screenW, c.screenH);
        SpriteRenderer& r = view.Sprite(16, 9, {7, 8, 3});
        const Vector3 s = zel2D::SpriteScale(r, Camera::Main(view.world), c.type, 0, 0);
        const std::string what = std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " type " +
                                 std::to_string(static_cast<int>(c.type));
        EXPECT_NEAR(s.x, c.x, 1e-5) << what;
        EXPECT_NEAR(s.y, c.y, 1e-5) << what;
        EXPECT_EQ(s.z, 3) << what;
        // Screen sizes passed in do not change the result.
        EXPECT_EQ(zel2D::SpriteScale(r, Camera::Main(view.world), c.type, 123, 45), s) << what;
    }
}

TEST(SpriteScaleTest, NoSpriteZeroSizeOrFlatViewKeepsTheScale) {
    View view(2000, 1000);
    SpriteRenderer& empty = view.Sprite(16, 9, {2, 3, 4});
    empty.sprite = nullptr;
    EXPECT_EQ(zel2D::SpriteScale(empty, Camera::Main(view.world), T::StretchBoth, 0, 0), Vector3(2, 3, 4));
    for (auto [w, h] : {std::pair{0, 9}, std::pair{16, 0}, std::pair{0, 0}})
        for (int type = 1; type <= 7; ++type) {
            SpriteRenderer& r = view.Sprite(w, h, {2, 3, 4});
            const Vector3 s = zel2D::SpriteScale(r, Camera::Main(view.world), static_cast<T>(type), 0, 0);
            EXPECT_EQ(s, Vector3(2, 3, 4)) << w << "x" << h << " type " << type;
        }
    // A screen of zero width: the aspect is 0; no NaN or infinity comes out.
    View flat(0, 1000);
    for (int type = 1; type <= 7; ++type) {
        const Vector3 s = zel2D::SpriteScale(flat.Sprite(16, 9, {2, 3, 4}), Camera::Main(flat.world),
                                             static_cast<T>(type), 0, 0);
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << "type " << type;
    }
}

TEST(SpriteSortOrderTest, ChildrenGetTheOrderPlusTheirDepthAndTheRootIsLeftAlone) {
    World world;
    GameObject& root = world.CreateObject("root");
    auto& rootRenderer = root.AddComponent<SpriteRenderer>();
    rootRenderer.sortingOrder = 5;
    GameObject& child = world.CreateObject("child", &root);
    auto& childRenderer = child.AddComponent<SpriteRenderer>();
    GameObject& grandchild = world.CreateObject("grandchild", &child);
    auto& grandchildRenderer = grandchild.AddComponent<SpriteRenderer>();
    GameObject& bare = world.CreateObject("bare", &root);  // no renderer, a child with one
    GameObject& under = world.CreateObject("under", &bare);
    auto& underRenderer = under.AddComponent<SpriteRenderer>();
    bare.SetActive(false);  // inactive objects are sorted too

    zel2D::UpdateSpriteSortOrderRecursive(root, "Character", 20);
    EXPECT_EQ(rootRenderer.sortingOrder, 5);
    EXPECT_EQ(rootRenderer.sortingLayerName, "Default");
    EXPECT_EQ(childRenderer.sortingOrder, 21);
    EXPECT_EQ(grandchildRenderer.sortingOrder, 22);
    EXPECT_EQ(underRenderer.sortingOrder, 22);
    EXPECT_EQ(grandchildRenderer.sortingLayerName, "Character");
}

// A character-like tree: a root sprite and two pose children with sprites.
struct FadeTree {
    World world;
    GameObject& root = world.CreateObject("root");
    SpriteRenderer& rootSprite = root.AddComponent<SpriteRenderer>();
    GameObject& a = world.CreateObject("a", &root);
    SpriteRenderer& aSprite = a.AddComponent<SpriteRenderer>();
    GameObject& b = world.CreateObject("b", &root);
    SpriteRenderer& bSprite = b.AddComponent<SpriteRenderer>();
    SpriteRendererFadeGroup& group = root.AddComponent<SpriteRendererFadeGroup>();
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) world.Step(1.0f / 60);
    }
};

TEST(SpriteRendererFadeGroupTest, FadesActiveRenderersAndAFadeOutDeactivatesTheirObjects) {
    FadeTree t;
    t.b.SetActive(false);
    t.group.Fade(0.5f, 1, 1, true, 1);
    EXPECT_EQ(t.group.tweens.size(), 2u);  // b is inactive: left out
    EXPECT_EQ(t.aSprite.color.a, 1);
    t.Seconds(0.5f);
    EXPECT_NEAR(t.aSprite.color.a, 0.75f, 0.02f);
    EXPECT_EQ(t.bSprite.color.a, 1);
    t.Seconds(0.6f);
    EXPECT_EQ(t.rootSprite.color.a, 0.5f);
    EXPECT_TRUE(t.a.activeSelf());  // only a fade to exactly 0 deactivates
    EXPECT_EQ(t.group.tweens.size(), 2u);  // finished tweens stay until Stop

    t.group.Fade(0, 1, 1, false, 0);
    t.Seconds(1.1f);
    EXPECT_FALSE(t.root.activeSelf());
    EXPECT_FALSE(t.a.activeSelf());
    EXPECT_EQ(t.aSprite.color.a, 0);
}

TEST(SpriteRendererFadeGroupTest, AFadeStartedDuringAFadeOutEndsItFirst) {
    FadeTree t;
    t.group.Fade(0, 1, 1, false, 0);
    t.Seconds(0.2f);
    t.a.SetActive(true);
    // The new fade stops the old one at its end: every object is deactivated
    // at once, so no renderer is left to fade in.
    t.group.Fade(1, 1, 1, true, 0);
    EXPECT_FALSE(t.root.activeSelf());
    EXPECT_TRUE(t.group.tweens.empty());
    EXPECT_EQ(t.rootSprite.color.a, 0);
}

TEST(SpriteRendererFadeGroupTest, StopRunsCompletionsAndAKillWithoutOneLeavesTheValue) {
    FadeTree t;
    t.group.Fade(0, 2, 1, true, 1);
    t.Seconds(1);
    const TweenHandle first = t.group.tweens.front();
    first.Kill(false);  // a kill without completion: the value stays, no deactivation
    EXPECT_NEAR(t.rootSprite.color.a, 0.5f, 0.02f);
    EXPECT_TRUE(t.root.activeSelf());
    t.group.Stop();  // the rest complete now: a and b reach 0 and go inactive
    EXPECT_TRUE(t.group.tweens.empty());
    EXPECT_EQ(t.aSprite.color.a, 0);
    EXPECT_FALSE(t.a.activeSelf());
    EXPECT_FALSE(t.b.activeSelf());
    EXPECT_TRUE(t.root.activeSelf());
    EXPECT_NEAR(t.rootSprite.color.a, 0.5f, 0.02f);
    t.group.Stop();  // stopping again does nothing
    EXPECT_TRUE(t.root.activeSelf());
}

TEST(SpriteRendererFadeGroupTest, ADestroyedRendererEndsItsTweenUntouched) {
    FadeTree t;
    t.group.Fade(0, 1, 1, false, 0);
    t.world.DestroyImmediate(t.b);
    t.Seconds(1.1f);
    t.group.Stop();
    EXPECT_FALSE(t.a.activeSelf());
    EXPECT_EQ(TweenManager::Of(t.world).ActiveCount(), 0u);
}

TEST(SpriteHelperComponentsTest, ScalerStartsWithoutChangeAndSizeGuideHidesItself) {
    View view(2000, 1000);
    SpriteRenderer& r = view.Sprite(16, 9, {2, 2, 1});
    auto& scaler = r.gameObject().AddComponent<SpriteToScreenScaler>();
    view.world.Step(1.0f / 60);
    EXPECT_EQ(r.gameObject().transform.localScale, Vector3(2, 2, 1));
    scaler.Rescale(T::StretchHeight, nullptr);
    EXPECT_NEAR(r.gameObject().transform.localScale.y, 10.0f / 9, 1e-5);
    EXPECT_EQ(r.gameObject().transform.localScale.x, 1);

    SpriteRenderer& guided = view.Sprite(16, 9);
    auto& guide = guided.gameObject().AddComponent<SizeGuide>();
    EXPECT_FALSE(guided.gameObject().activeSelf());
    guide.scaleType = T::FitToWidth;
    guide.UpdateSize(640, 480);
    EXPECT_NEAR(guided.gameObject().transform.localScale.x, 20.0f / 16, 1e-5);
}

}  // namespace
}  // namespace taleon
