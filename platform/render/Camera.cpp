#include "platform/render/Camera.h"

namespace taleon {

namespace {

// Where a world keeps its main camera: a service of the world, so the camera
// goes with it, with nothing to do in the frame.
class MainCameraSlot final : public WorldService {
public:
    static constexpr std::string_view kServiceName = "main camera";
    static constexpr int kServiceOrder = 0;  // nothing to step
    explicit MainCameraSlot(World&) {}
    void Step(float) override {}
    Handle<Camera> camera;
};

}  // namespace

Camera& Camera::Main(World& world) {
    MainCameraSlot& slot = world.Service<MainCameraSlot>();
    if (Camera* cam = slot.camera.Get()) return *cam;
    GameObject& object = world.CreateObject("Main Camera");
    object.DontDestroyOnLoad();
    object.transform.localPosition = {0, 0, -10};
    Camera& cam = object.AddComponent<Camera>();
    slot.camera = &cam;
    return cam;
}

}  // namespace taleon
