/*
 * Binds the UI component classes to their kind names in the registry handed in. The engine module
 * string, built once, serves as both module and namespace for each kind, so a new UI component
 * needs its own line here.
 */
#include "platform/ui/UiKinds.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace taleon {

void RegisterUiKinds(ComponentRegistry& registry) {
    const std::string engine(kEngineModule);
    registry.Register<Canvas>("Canvas", engine, engine);
    registry.Register<CanvasGroup>("CanvasGroup", engine, engine);
    registry.Register<RectTransform>("RectTransform", engine, engine);
    registry.Register<Text>("Text", engine, engine);
    registry.Register<Image>("Image", engine, engine);
    registry.Register<Button>("Button", engine, engine);
    registry.Register<Toggle>("Toggle", engine, engine);
    registry.Register<Slider>("Slider", engine, engine);
    registry.Register<InputField>("InputField", engine, engine);
}

}  // namespace taleon
