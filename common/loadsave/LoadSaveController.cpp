/*
 * Saves and loads numbered slots through a key-value provider. The controller stores a slot's date
 * and thumbnail itself, while registered listeners do the rest, each called with the slot number.
 * The date key doubles as the mark that a slot is in use: loading, the data query and the date
 * text all depend on it. A save therefore writes the date, runs the listeners, undoes the date if
 * one refuses, and then flushes the store and refreshes the date displays.
 */
#include "common/loadsave/LoadSaveController.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "common/loadsave/DateTime.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "platform/core/Log.h"

namespace taleon {
namespace {

// The thumbnail's bytes as stored: a store's texts are text, and a PNG is not.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest is padding: the single byte "M" (0x4D) becomes
        // "TQ==".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kBase64[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// None for a text that is not base64 (a damaged or edited store).
std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const char* at = c == '=' ? nullptr : std::strchr(kBase64, c);
            // Padding is accepted only in the last two places of the last group, and a digit after
            // it fails. The check for '\0' is needed because strchr finds the terminator of the
            // alphabet too.
            if (c == '=' && i + 4 == text.size() && k >= 2) ++pad;
            else if (at == nullptr || c == '\0' || pad > 0) return std::nullopt;
            v = (v << 6) | (at != nullptr ? static_cast<std::uint32_t>(at - kBase64) : 0u);
        }
        // Each padding character takes one byte off the group, so "TQ==" gives back one byte.
        for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

void RemoveLast(std::vector<LoadSaveListener>& listeners, const LoadSaveListener& listener) {
    if (!listener) return;
    auto it = std::find(listeners.rbegin(), listeners.rend(), listener);
    // Removes one registration, the latest. A reverse iterator's base() lies one element further
    // on, so it is advanced first to erase the element that was found.
    if (it != listeners.rend()) listeners.erase(std::next(it).base());
}

void CollectReaders(GameObject& object, std::vector<Handle<LoadSave_DateTimeReader>>& out) {
    // An inactive object ends the walk for everything below it.
    if (!object.activeInHierarchy()) return;
    for (auto* reader : object.GetComponents<LoadSave_DateTimeReader>()) out.emplace_back(reader);
    for (auto* child : object.children()) CollectReaders(*child, out);
}

}  // namespace

LoadSaveController* LoadSaveController::Instance() {
    // The stored instance counts only in the world it was created in; in another world the answer
    // is null.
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
    // A null argument leaves the controller with the provider it already has.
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
    // Remembers whether the key existed, so that a refused first save removes it again instead of
    // leaving an empty date that would mark the slot as used.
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
    // Runs only for an accepted save, so a refused one keeps the old picture. An empty picture
    // removes the stored one, which would no longer match the save.
    if (!refused && thumbnailSource) {
        const std::string png = thumbnailSource();
        if (png.empty()) provider_->DeleteKey(SlotThumbnailKey(slot));
        else provider_->SetString(SlotThumbnailKey(slot), EncodeBase64(png));
    }
    ++changes_;
    // Save() stands first so that the store is flushed after a refusal too, with the old date back
    // in place; the result is still false.
    const bool flushed = provider_->Save() && !refused;
    std::vector<Handle<LoadSave_DateTimeReader>> readers;
    for (GameObject* root : world().Roots()) CollectReaders(*root, readers);
    // The readers are held by handle and tested one by one, since updating one may destroy
    // another.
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

std::string LoadSaveController::SlotThumbnailKey(std::int32_t slot) { return std::to_string(slot) + ".thumbnail"; }

std::string LoadSaveController::ThumbnailForSlot(std::int32_t slot) {
    const std::string key = SlotThumbnailKey(slot);
    if (!provider_->HasKey(key)) return {};
    // A damaged thumbnail gives the same empty result as a missing one.
    return DecodeBase64(provider_->GetString(key, "")).value_or(std::string());
}

bool LoadSaveController::SlotHasData(std::int32_t slot) { return provider_->HasKey(SlotDateKey(slot)); }

std::string LoadSaveController::GetSaveDateForSlot(std::int32_t slot, std::string_view format,
                                                   const std::string& empty) {
    const std::string text = provider_->GetString(SlotDateKey(slot), "");
    if (text.empty()) return empty;
    // A stored date that cannot be parsed shows as the current time, not as `empty`, which is for
    // slots without a date.
    const DateTime when = ParseGeneral(text).value_or(DateTime::Now());
    return FormatDateTime(when, format);
}

void LoadSaveController::DeleteAll() {
    ++changes_;
    provider_->DeleteAll();
}

}  // namespace taleon
