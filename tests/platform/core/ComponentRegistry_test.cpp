// The registry of component kinds: what the platform's modules register, and
// how a reader attaches to a kind that a module registered.
#include "platform/core/ComponentRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/PlatformKinds.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Widgets.h"
#include "tests/support/ScopedKind.h"

namespace taleon {
namespace {

class Gadget final : public CloneableComponent<Gadget> {
public:
    std::string_view KindName() const override { return "Gadget"; }
};
class Unlisted final : public CloneableComponent<Unlisted> {
public:
    std::string_view KindName() const override { return "Unlisted"; }
};

bool ReadGadget(ComponentSource&, GameObject&) { return true; }

TEST(ComponentRegistry, EveryPlatformModuleRegistersItsKindsByNameAndClass) {
    RegisterPlatformKinds();
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (const char* name : {"Animator", "AudioSource", "BoxCollider2D", "Camera", "SpriteRenderer", "Canvas",
                             "CanvasGroup", "RectTransform", "Text", "Image", "Button", "Toggle", "Slider",
                             "InputField"}) {
        const ComponentKind* kind = registry.Find(name);
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(kind->fullName, "TesselEngine." + std::string(name));
        EXPECT_EQ(registry.Find(kind->fullName, kEngineModule), kind) << name;
        EXPECT_EQ(kind->create()->KindName(), name);  // the class it makes is the kind's
    }
    EXPECT_EQ(registry.Find(typeid(Button))->name, "Button");
}

TEST(ComponentRegistry, AReaderStaysWhenTheModuleRegistersItsKindsAgain) {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    const testing::ScopedKind<Gadget> gadget("Gadget", "Game", std::string(kGameModule));
    registry.SetReader<Gadget>(&ReadGadget);
    registry.Register<Gadget>("Gadget", "Game", std::string(kGameModule));
    EXPECT_EQ(registry.Find("Game.Gadget")->read, &ReadGadget);
    // A reader for a class no module registered is a missing registration.
    EXPECT_THROW(registry.SetReader<Unlisted>(&ReadGadget), std::logic_error);
    EXPECT_EQ(registry.Find(typeid(Unlisted)), nullptr);
}

TEST(Camera, TheMainCameraIsMadeOnceAWorldAndKeptAcrossSceneLoads) {
    World world;
    Camera& main = Camera::Main(world);
    EXPECT_EQ(main.gameObject().name, "Main Camera");
    EXPECT_EQ(main.gameObject().transform.localPosition, Vector3(0, 0, -10));
    world.UnloadScene();
    EXPECT_EQ(&Camera::Main(world), &main);
    World other;
    EXPECT_NE(&Camera::Main(other), &main);
    // Destroyed, it is made anew when next asked for.
    world.DestroyImmediate(main.gameObject());
    Camera& again = Camera::Main(world);
    EXPECT_EQ(world.Find("Main Camera"), &again.gameObject());
}

}  // namespace
}  // namespace taleon
