// The UI part of the draw list: how a widget's image shows the pointer, and
// texts drawn as they were measured at every screen size.
#include <gtest/gtest.h>

#include "engine/gui/DialoguePaging.h"
#include "engine/gui/TaleonDialogueController.h"
#include "platform/text/Utf8.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteTransition.h"
#include "presenters/draw/DrawList.h"
#include "tests/support/TestGame.h"

namespace taleon {
namespace {

// GIVEN a light and a dark button side by side on a 400x100 screen.
struct TwoButtons : ::testing::Test {
    World world;
    Button* light = nullptr;
    Button* dark = nullptr;
    void SetUp() override {
        world.screen().width = 400;
        world.screen().height = 100;
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>().referenceResolution = {400, 100};
        light = &Make(canvas, "Light", 0, {0.9f, 0.9f, 0.9f, 1});
        dark = &Make(canvas, "Dark", 200, {0.2f, 0.2f, 0.2f, 1});
    }
    Button& Make(GameObject& canvas, const char* name, float x, Color color) {
        GameObject& o = world.CreateObject(name, &canvas);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.offsetMin = {x, 0};
        rt.offsetMax = {x + 200, 100};
        o.AddComponent<Image>().color = color;
        return o.AddComponent<Button>();
    }
    // The fill colours of the light and the dark button, in that order.
    std::pair<Color, Color> Fills() {
        DrawList list;
        BuildDrawList(world, list);
        std::vector<Color> fills;
        for (const DrawItem& item : list.items)
            if (item.kind == DrawItem::Kind::Fill) fills.push_back(item.color);
        EXPECT_EQ(fills.size(), 2u);
        return fills.size() == 2 ? std::pair{fills[0], fills[1]} : std::pair<Color, Color>{};
    }
    void Frame(Vector2 pointer, bool pressed) {
        world.input().pointer = pointer;
        world.input().primaryPressed = pressed;
        world.input().primaryHeld = pressed;
        world.Step(1.0f / 60);
        world.input().EndFrame();
    }
};

TEST_F(TwoButtons, UnderThePointerALightImageDarkensAndADarkOneLightens) {
    auto near = [](Color a, float grey) {
        return std::abs(a.r - grey) < 1e-3f && std::abs(a.g - grey) < 1e-3f && std::abs(a.b - grey) < 1e-3f;
    };
    // WHEN nothing is under the pointer THEN both show their own colour.
    Frame({-10, -10}, false);
    auto [l, d] = Fills();
    EXPECT_TRUE(near(l, 0.9f) && near(d, 0.2f));
    // WHEN the pointer rests on each THEN that one changes, the other not.
    Frame({100, 50}, false);
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(l, 0.72f) && near(d, 0.2f)) << l.r << " " << d.r;
    Frame({300, 50}, false);
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(l, 0.9f) && near(d, 0.376f)) << l.r << " " << d.r;
    // WHEN it is pressed THEN the change is stronger.
    Frame({300, 50}, true);
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(d, 0.52f)) << d.r;
    // WHEN a button takes no input THEN it is dimmed and half transparent.
    Frame({300, 50}, false);
    light->interactable = false;
    std::tie(l, d) = Fills();
    EXPECT_TRUE(near(l, 0.648f)) << l.r;
    EXPECT_FLOAT_EQ(l.a, 0.5f);
}

// The glyph each character of a plain text is drawn with: from the first
// family of the default chain that has one, in the text's style.
std::vector<std::pair<const FontFace*, uint32_t>> GlyphsOf(std::string_view text, FontStyle style) {
    std::vector<std::pair<const FontFace*, uint32_t>> out;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = utf8::Decode(text, i);
        std::pair<const FontFace*, uint32_t> glyph{nullptr, 0};
        for (const FontFamily& family : FontChain::Default()->families) {
            FontStyle synthetic;
            const FontFace* face = family.FaceFor(style, synthetic);
            if (face != nullptr && face->GlyphIndex(c) != 0) {
                glyph = {face, face->GlyphIndex(c)};
                break;
            }
        }
        out.push_back(glyph);
    }
    return out;
}

// GIVEN a canvas designed for 1280x720 with one text box: a dialogue box of
// two lines, a button caption that just fits its button, a Japanese
// speaker's name (whose font has taller lines than the Latin one).
// WHEN the text is cut as the dialogue pager cuts it (the project check's
// measure too) and its first page is drawn on screens of other sizes
// THEN every character of the page is drawn, at the font size scaled as the
// canvas is, inside the box on the screen.
TEST(DrawListText, WhatIsCutToFitIsWhatIsDrawnAtEveryScreenSize) {
    const std::string longLine =
        "Once upon a time a keeper lived in a lighthouse by the sea, and every night he climbed the stairs to "
        "light the lamp while the ships went by on the dark water.";
    struct Case {
        const char* what;
        std::string text;
        float fontSize;
        FontStyle style;
        TextAnchor alignment;
        Vector2 box;  // canvas units; a width of 0: the text's own width and a little more
        bool wholeText;  // the text is one page (it fits)
    };
    const Case cases[] = {
        {"dialogue box", longLine, 24, FontStyle::Normal, TextAnchor::UpperLeft, {600, 60}, false},
        {"button caption", "Walk away from the gate", 24, FontStyle::Normal, TextAnchor::MiddleCenter, {0, 40}, true},
        {"Japanese name", "\u30C8\u30E0", 26, FontStyle::Bold, TextAnchor::MiddleLeft, {300, 40}, true},
    };
    const std::pair<int, int> screens[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
    for (const Case& c : cases) {
        for (const auto& [width, height] : screens) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width) + "x" + std::to_string(height));
            World world;
            world.screen().width = width;
            world.screen().height = height;
            GameObject& root = world.CreateObject("Canvas");
            auto& canvas = root.AddComponent<Canvas>();
            canvas.referenceResolution = {1280, 720};
            GameObject& box = world.CreateObject("Box", &root);
            auto& rt = box.AddComponent<RectTransform>();
            auto& text = box.AddComponent<Text>();
            text.fontSize = c.fontSize;
            text.fontStyle = c.style;
            text.alignment = c.alignment;
            text.color = Color::White();
            Vector2 size = c.box;
            if (size.x == 0) {
                TextSettings wide = text.Settings();
                wide.horizontalOverflow = HorizontalWrapMode::Overflow;
                size.x = LayoutText(c.text, wide, 1e4f, 1e4f).lines.at(0).width + 2;
            }
            rt.offsetMin = {-size.x / 2, -size.y / 2};
            rt.offsetMax = {size.x / 2, size.y / 2};

            const std::vector<DialoguePart> pages = GenerateDialogueParts("", c.text, FitCountOf(text));
            ASSERT_FALSE(pages.empty());
            if (c.wholeText) ASSERT_EQ(pages[0].text, c.text);
            else ASSERT_GT(pages.size(), 1u);
            text.text = pages[0].text;

            DrawList list;
            BuildDrawList(world, list);
            std::vector<std::pair<const FontFace*, uint32_t>> drawn;
            const float scale = canvas.Scale();
            const Rect r = rt.ScreenRect();  // lower-left origin
            float smallest = 1e9f, largest = 0;
            bool inside = true;
            for (const DrawItem& item : list.items) {
                if (item.kind != DrawItem::Kind::Glyph) continue;
                drawn.emplace_back(item.face, item.glyph);
                smallest = std::min(smallest, item.size);
                largest = std::max(largest, item.size);
                const float baselineUp = static_cast<float>(height) - item.dest.y;
                inside = inside && item.dest.x >= r.x - 0.5f && item.dest.x <= r.x + r.width + 0.5f &&
                         baselineUp >= r.y && baselineUp <= r.y + r.height;
            }
            EXPECT_NEAR(smallest, c.fontSize * scale, 1e-3f);
            EXPECT_NEAR(largest, c.fontSize * scale, 1e-3f);
            EXPECT_TRUE(inside);
            EXPECT_EQ(drawn, GlyphsOf(pages[0].text, c.style)) << pages[0].text;
        }
    }
}

// A turned sprite is drawn at its unturned place, turned about its
// object's position on screen; a sprite turned out of its own rectangle is
// still drawn where it reaches onto the screen.
TEST(DrawListStage, ATurnedSpriteCarriesItsTurnAndItsPivot) {
    World world;
    world.screen().width = 200;
    world.screen().height = 100;
    Camera::Main(world).orthographicSize = 5;  // 10 pixels a unit
    GameObject& o = world.CreateObject("turned");
    o.transform.localPosition = {2, -1, 0};
    o.transform.localRotation = 30;
    auto& r = o.AddComponent<SpriteRenderer>();
    auto sprite = std::make_shared<Sprite>();
    sprite->pixelWidth = 20;
    sprite->pixelHeight = 40;
    sprite->pixelsPerUnit = 10;
    sprite->pivot = {0.5f, 0};  // at its feet
    r.sprite = sprite;
    DrawList list;
    BuildDrawList(world, list);
    ASSERT_EQ(list.items.size(), 1u);
    const DrawItem& item = list.items[0];
    EXPECT_FLOAT_EQ(item.rotation, 30);
    EXPECT_EQ(item.dest, (PixelRect{110, 20, 20, 40}));
    EXPECT_FLOAT_EQ(item.pivotX, 10);  // the feet: the middle of the bottom edge
    EXPECT_FLOAT_EQ(item.pivotY, 40);
    // Unturned, nothing of a turn is in the list.
    o.transform.localRotation = 0;
    BuildDrawList(world, list);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].rotation, 0);
    EXPECT_EQ(list.items[0].pivotX, 0);
    // Just off the left edge it is left out; turned a quarter about its
    // feet, it reaches in.
    o.transform.localPosition = {-11.5f, -1, 0};
    BuildDrawList(world, list);
    EXPECT_TRUE(list.items.empty());
    o.transform.localRotation = -90;
    BuildDrawList(world, list);
    EXPECT_EQ(list.items.size(), 1u);
}

TEST(DrawListText, AnOutlinedAndShadowedTextDrawsItsShadowThenItsOutlineThenItsGlyphs) {
    // GIVEN a text of two glyphs with an outline and a shadow, on a canvas at twice its size
    World world;
    world.screen().width = 800;
    world.screen().height = 200;
    GameObject& root = world.CreateObject("Canvas");
    root.AddComponent<Canvas>().referenceResolution = {400, 100};
    GameObject& box = world.CreateObject("Box", &root);
    box.AddComponent<RectTransform>();
    auto& text = box.AddComponent<Text>();
    text.text = "Hi";
    text.color = {1, 1, 1, 0.5f};
    text.outlineWidth = 1.5f;
    text.outlineColor = {0, 0, 1, 1};
    text.shadowOffset = {2, 3};
    text.shadowColor = {0, 0, 0, 0.5f};
    DrawList list;
    BuildDrawList(world, list);
    std::vector<DrawItem> glyphs;
    for (const DrawItem& item : list.items)
        if (item.kind == DrawItem::Kind::Glyph) glyphs.push_back(item);
    // THEN three passes of the two glyphs: the shadow (outlined, moved, its
    // alpha times the text's), the outline, the glyphs
    ASSERT_EQ(glyphs.size(), 6u);
    for (size_t i = 0; i < 2; ++i) {
        const DrawItem &shadow = glyphs[i], &outline = glyphs[2 + i], &glyph = glyphs[4 + i];
        EXPECT_EQ(glyph.outline, 0);
        EXPECT_EQ(glyph.color, text.color);
        EXPECT_EQ(outline.outline, 3);  // pixels, at the canvas scale
        EXPECT_EQ(outline.color, (Color{0, 0, 1, 0.5f}));
        EXPECT_EQ(outline.dest, glyph.dest);
        EXPECT_EQ(shadow.outline, 3);
        EXPECT_EQ(shadow.color, (Color{0, 0, 0, 0.25f}));
        EXPECT_FLOAT_EQ(shadow.dest.x, glyph.dest.x + 4);
        EXPECT_FLOAT_EQ(shadow.dest.y, glyph.dest.y + 6);
        EXPECT_EQ(shadow.glyph, glyph.glyph);
    }
    // A text without them draws its glyphs alone.
    text.outlineWidth = 0;
    text.shadowColor.a = 0;
    BuildDrawList(world, list);
    size_t count = 0;
    for (const DrawItem& item : list.items) count += item.kind == DrawItem::Kind::Glyph;
    EXPECT_EQ(count, 2u);
}

// GIVEN a story whose background wipes from day to night over one second,
// then a character pixellates in over one second.
struct WipeStory {
    testing::TempDir dir;
    LogCapture log;
    GameSession session;
    WipeStory() {
        const std::filesystem::path images = std::filesystem::path(TALEON_SOURCE_DIR) / "examples/stage/images";
        dir.Write("images/day.png", testing::ReadFile(images / "beach.png"));
        dir.Write("images/night.jpg", testing::ReadFile(images / "night.jpg"));
        dir.Write("images/mira.png", testing::ReadFile(images / "mira_calm.png"));
        dir.Write("game.json", "{ \"story\": " + testing::Story({{"One", R"(
            { "type": "TA_ChangeBackground", "image": "images/day.png", "fadeEasing": { "time": 0 } },
            { "type": "TA_ChangeBackground", "image": "images/night.jpg", "transition": "Wipe",
              "transitionDirection": "Left", "waitComplete": true },
            { "type": "TA_CharaEnter", "characterFab": "Mira", "characterName": "Mira", "poseName": "calm",
              "transition": "Pixellate" },
            { "type": "TA_Wait", "opt": "Forever" })"}}) +
                                  ", \"objects\": " + testing::kStandardObjects +
                                  R"(, "templates": [ { "name": "Mira", "children": [ { "name": "calm", "components": [
                                      { "type": "SpriteRenderer", "sprite": "images/mira.png" } ] } ] } ] })");
        SessionOptions options;
        options.keepInstalledStore = true;
        EXPECT_TRUE(session.Open(dir.path(), options));
        std::string error;
        EXPECT_TRUE(session.Call("StartNewGame", std::nullopt, error)) << error;
    }
    void Frame(int n) {
        for (int i = 0; i < n; ++i) session.Step(1.0f / 60, session.world().input());
    }
    DrawList Stage() {
        DrawList list;
        BuildDrawList(session.world(), list);
        std::erase_if(list.items, [](const DrawItem& i) { return i.kind != DrawItem::Kind::Image; });
        return list;
    }
};

TEST(DrawTransitions, HalfwayBothPicturesShowInTheirPartsAndAtTheEndTheNewOneAlone) {
    WipeStory s;
    // WHEN half of the wipe has run
    s.Frame(31);
    DrawList list = s.Stage();
    // THEN the day keeps the left part of the screen and the night the right.
    ASSERT_EQ(list.items.size(), 2u);
    const DrawItem& day = list.items[0];
    const DrawItem& night = list.items[1];
    EXPECT_EQ(day.sprite->path, "images/day.png");
    EXPECT_EQ(night.sprite->path, "images/night.jpg");
    ASSERT_TRUE(day.clipped && night.clipped);
    const float w = static_cast<float>(list.width);
    EXPECT_EQ(day.clip.x, 0);
    EXPECT_NEAR(day.clip.width + night.clip.width, w, 0.01f);
    EXPECT_NEAR(night.clip.x, day.clip.width, 0.01f);
    EXPECT_GT(night.clip.width, w * 0.3f);
    EXPECT_LT(night.clip.width, w * 0.7f);
    // WHEN the wipe is over and the character is halfway in
    s.Frame(60);
    list = s.Stage();
    // THEN the night is drawn whole, the character in blocks.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].sprite->path, "images/night.jpg");
    EXPECT_FALSE(list.items[0].clipped);
    EXPECT_EQ(list.items[0].effect, DrawItem::Effect::None);
    EXPECT_EQ(list.items[1].effect, DrawItem::Effect::Pixellate);
    EXPECT_GT(list.items[1].block, 1);
    // WHEN it has come on THEN it is drawn as it is.
    s.Frame(40);
    list = s.Stage();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].effect, DrawItem::Effect::None);
    EXPECT_EQ(list.items[1].color.a, 1);
}

TEST(DrawTransitions, ACaptureHalfwayIsRestoredAtTheTransitionsEnd) {
    // Halfway through the background's wipe, then through the character's
    // pixellation.
    for (const int frames : {31, 91}) {
        SCOPED_TRACE(frames);
        WipeStory s;
        s.Frame(frames);
        const auto captured = s.session.Capture();
        ASSERT_TRUE(captured);
        // WHEN a fresh run of the game is restored to the capture
        WipeStory fresh;
        ASSERT_TRUE(fresh.session.Restore(*captured));
        fresh.Frame(1);
        // THEN the new background shows whole, and the character as she is.
        const DrawList list = fresh.Stage();
        ASSERT_EQ(list.items.size(), frames < 60 ? 1u : 2u);
        EXPECT_EQ(list.items[0].sprite->path, "images/night.jpg");
        for (const DrawItem& item : list.items) {
            EXPECT_FALSE(item.clipped);
            EXPECT_EQ(item.effect, DrawItem::Effect::None);
            EXPECT_EQ(item.color.a, 1);
        }
    }
}

// GIVEN a screen-filling background a quarter of the way into each kind of
// transition (the new picture's alpha 0.25) over the resting one.
TEST(DrawTransitions, EachKindAndDirectionPlacesBothPictures) {
    const auto text = [](const DrawItem& i) {
        std::string s = i.sprite->name + " at " + std::to_string(std::lround(i.dest.x)) + "," +
                        std::to_string(std::lround(i.dest.y));
        if (i.clipped)
            s += " clip " + std::to_string(std::lround(i.clip.x)) + "," + std::to_string(std::lround(i.clip.y)) + "," +
                 std::to_string(std::lround(i.clip.width)) + "," + std::to_string(std::lround(i.clip.height));
        if (i.silhouette) s += " shape " + std::to_string(std::lround(i.color.a * 100)) + "%";
        if (i.effect == DrawItem::Effect::Iris)
            s += std::string(i.outside ? " outside " : " inside ") + std::to_string(std::lround(i.radius));
        if (i.effect == DrawItem::Effect::Pixellate) s += " blocks " + std::to_string(std::lround(i.block));
        if (i.effect == DrawItem::Effect::Dissolve)
            s += std::string(i.outside ? " undissolved " : " dissolved ") + std::to_string(std::lround(i.threshold * 1000));
        return s;
    };
    using K = TransitionKind;
    using D = TransitionDirection;
    const struct {
        K kind;
        D direction;
        std::vector<std::string> drawn;  // the old picture first
    } cases[] = {
        {K::Wipe, D::Left, {"old at 0,0 clip 0,0,300,200", "new at 0,0 clip 300,0,100,200"}},
        {K::Wipe, D::Right, {"old at 0,0 clip 100,0,300,200", "new at 0,0 clip 0,0,100,200"}},
        {K::Wipe, D::Up, {"old at 0,0 clip 0,0,400,150", "new at 0,0 clip 0,150,400,50"}},
        {K::Wipe, D::Down, {"old at 0,0 clip 0,50,400,150", "new at 0,0 clip 0,0,400,50"}},
        {K::Slide, D::Left, {"old at 0,0", "new at 300,0 clip 0,0,400,200"}},
        {K::Slide, D::Up, {"old at 0,0", "new at 0,150 clip 0,0,400,200"}},
        {K::Push, D::Left, {"old at -100,0 clip 0,0,400,200", "new at 300,0 clip 0,0,400,200"}},
        {K::Push, D::Down, {"old at 0,50 clip 0,0,400,200", "new at 0,-150 clip 0,0,400,200"}},
        {K::Iris, D::Out, {"old at 0,0 outside 56", "new at 0,0 inside 56"}},
        {K::Iris, D::In, {"old at 0,0 inside 168", "new at 0,0 outside 168"}},
        // Through a colour and in blocks, the old picture has the first half.
        {K::Fade, D::Left, {"old at 0,0", "old at 0,0 shape 50%"}},
        {K::Pixellate, D::Left, {"old at 0,0 blocks 5"}},
        {K::Dissolve, D::Left, {"old at 0,0", "new at 0,0 dissolved 275"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + "/" + std::to_string(static_cast<int>(c.direction)));
        World world;
        world.screen().width = 400;
        world.screen().height = 200;
        Camera::Main(world).orthographicSize = 1;  // 100 pixels a unit
        const auto sprite = [](const char* name) {
            auto s = std::make_shared<Sprite>();
            s->name = name;
            s->path = std::string("images/") + name + ".png";
            s->pixelWidth = 400;
            s->pixelHeight = 200;
            return s;
        };
        const auto mask = sprite("mask");
        SpriteRenderer* layers[2] = {};
        for (int i = 0; i < 2; ++i) {
            auto& r = world.CreateObject(i == 0 ? "Old" : "New").AddComponent<SpriteRenderer>();
            r.sprite = sprite(i == 0 ? "old" : "new");
            r.sortingLayerName = "Background";
            r.sortingOrder = i;
            layers[i] = &r;
        }
        layers[1]->color.a = 0.25f;
        for (int i = 0; i < 2; ++i) {
            auto& t = layers[i]->gameObject().AddComponent<SpriteTransition>();
            t.look.kind = c.kind;
            t.look.direction = c.direction;
            t.look.mask = mask;
            t.look.color = {1, 1, 1, 1};
            t.paired = true;
            t.screenFrame = true;
            t.leaving = i == 0;
            if (i == 0) t.driver = layers[1];
        }
        DrawList list;
        BuildDrawList(world, list);
        std::vector<std::string> drawn;
        for (const DrawItem& item : list.items) drawn.push_back(text(item));
        EXPECT_EQ(drawn, c.drawn);
    }
}

// GIVEN a character of a body and a smaller face, both half wiped in, the
// face framed by the body.
TEST(DrawTransitions, TheSpritesOfACharacterAreUncoveredInOneFrame) {
    World world;
    world.screen().width = 400;
    world.screen().height = 200;
    Camera::Main(world).orthographicSize = 1;  // 100 pixels a unit
    const auto sprite = [](const char* name, int w, int h) {
        auto s = std::make_shared<Sprite>();
        s->name = name;
        s->path = std::string("images/") + name + ".png";
        s->pixelWidth = w;
        s->pixelHeight = h;
        return s;
    };
    GameObject& root = world.CreateObject("Mira");
    auto& body = root.AddComponent<SpriteRenderer>();
    body.sprite = sprite("body", 60, 140);
    GameObject& face = world.CreateObject("calm", &root);
    face.transform.localPosition = {0.1f, 0.4f, 0};
    auto& eyes = face.AddComponent<SpriteRenderer>();
    eyes.sprite = sprite("face", 20, 20);
    for (SpriteRenderer* r : {&body, &eyes}) {
        r->color.a = 0.5f;
        auto& t = r->gameObject().AddComponent<SpriteTransition>();
        t.look.kind = TransitionKind::Wipe;
        t.frameOf = &body;
    }
    DrawList list;
    BuildDrawList(world, list);
    ASSERT_EQ(list.items.size(), 2u);
    // THEN both show the right half of the body's rectangle: one edge.
    for (const DrawItem& item : list.items) {
        SCOPED_TRACE(item.sprite->name);
        ASSERT_TRUE(item.clipped);
        EXPECT_NEAR(item.clip.x, 200, 0.01f);
        EXPECT_NEAR(item.clip.width, 30, 0.01f);
        EXPECT_NEAR(item.clip.y, 30, 0.01f);
        EXPECT_NEAR(item.clip.height, 140, 0.01f);
    }
}

}  // namespace
}  // namespace taleon
