#include "common/loadsave/LoadSaveController.h"

#include <algorithm>
#include <utility>

#include "common/loadsave/DateTime.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

void RemoveLast(std::vector<LoadSaveListener>& listeners, const LoadSaveListener& listener) {
    if (!listener) return;
    auto it = std::find(listeners.rbegin(), listeners.rend(), listener);
    if (it != listeners.rend()) listeners.erase(std::next(it).base());
}

void CollectReaders(GameObject& object, std::vector<Handle<LoadSave_DateTimeReader>>& out) {
    if (!object.activeInHierarchy()) return;
    for (auto* reader : object.GetComponents<LoadSave_DateTimeReader>()) out.emplace_back(reader);
    for (auto* child : object.children()) CollectReaders(*child, out);
}

}  // namespace

LoadSaveController* LoadSaveController::Instance() {
    if (instanceWorld_ == nullptr || instanceWorld_ != World::Current()) return nullptr;
    return dynamic_cast<LoadSaveController*>(ResolveObject(instance_.Id()));
}

LoadSaveController& LoadSaveController::Create(std::unique_ptr<LoadSaveProviderBase> provider) {
    World* world = World::Current();
    assert(world && "LoadSaveController::Create needs a world");
    GameObject& object = world->CreateObject("[LoadSaveController]");
    auto& controller = object.AddComponent<LoadSaveController>();
    instance_ = &controller;
    instanceWorld_ = world;
    if (provider) controller.provider_ = std::move(provider);
    controller.provider_->Load();
    return controller;
}

std::string LoadSaveController::SlotDateKey(std::int32_t slot) { return std::to_string(slot) + ".savedate"; }

void LoadSaveController::RegisterLoadSaveListener(LoadSaveListener save, LoadSaveListener load) {
    if (save) onSave_.push_back(std::move(save));
    if (load) onLoad_.push_back(std::move(load));
}

void LoadSaveController::RemoveLoadSaveListener(const LoadSaveListener& save, const LoadSaveListener& load) {
    RemoveLast(onSave_, save);
    RemoveLast(onLoad_, load);
}

bool LoadSaveController::SaveToSlot(std::int32_t slot) {
    // The date goes first: a slot counts as saved even when a listener fails
    // part way through. A listener that refuses the save does so before it
    // writes: the date goes back to what it was.
    const std::string dateKey = SlotDateKey(slot);
    const bool dated = provider_->HasKey(dateKey);
    const std::string before = dated ? provider_->GetString(dateKey, "") : std::string();
    provider_->SetString(dateKey, FormatGeneral(DateTime::Now()));
    saveRefused_ = false;
    const std::vector<LoadSaveListener> snapshot = onSave_;  // as InvokeEach: listeners may change the list
    for (const auto& listener : snapshot) {
        listener.Invoke(slot);
        if (saveRefused_) break;
    }
    const bool refused = std::exchange(saveRefused_, false);
    if (refused) {
        if (dated) provider_->SetString(dateKey, before);
        else provider_->DeleteKey(dateKey);
    }
    const bool flushed = provider_->Save() && !refused;
    std::vector<Handle<LoadSave_DateTimeReader>> readers;
    for (GameObject* root : world().Roots()) CollectReaders(*root, readers);
    for (const auto& reader : readers)
        if (reader) reader->UpdateText();
    return flushed;
}

void LoadSaveController::LoadFromSlot(std::int32_t slot) {
    if (provider_->HasKey(SlotDateKey(slot))) {
        InvokeEach(onLoad_, slot);
        return;
    }
    Log::Info("There is no data saved to slot: " + std::to_string(slot));
}

bool LoadSaveController::SlotHasData(std::int32_t slot) { return provider_->HasKey(SlotDateKey(slot)); }

std::string LoadSaveController::GetSaveDateForSlot(std::int32_t slot, std::string_view format,
                                                   const std::string& empty) {
    const std::string text = provider_->GetString(SlotDateKey(slot), "");
    if (text.empty()) return empty;
    const DateTime when = ParseGeneral(text).value_or(DateTime::Now());
    return FormatDateTime(when, format);
}

void LoadSaveController::DeleteAll() { provider_->DeleteAll(); }

}  // namespace taleon
