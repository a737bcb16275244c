#pragma once
// Save slots over one storage provider. A save writes the slot's date key and
// asks the save listeners to write the slot's content; a load asks the load
// listeners to read it back. The controller also forwards typed reads and
// writes to its provider.
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/loadsave/LoadSaveProvider.h"
#include "platform/core/Delegate.h"
#include "platform/core/World.h"

namespace taleon {

// A save or load listener: called with the slot number.
using LoadSaveListener = Delegate<std::int32_t>;

class LoadSaveController final : public Component {
public:
    // Information separators that pack lists into one stored text. They are
    // never escaped: a text that contains one cannot be told from structure.
    static constexpr char SEP_UNIT = '\x1F';    // fields of one record
    static constexpr char SEP_RECORD = '\x1E';  // records of one value
    static constexpr char SEP_GROUP = '\x1D';   // unused here
    static constexpr char SEP_FILE = '\x1C';    // unused here

    // The controller made by the latest Create (or made the instance since
    // with MakeInstance), or nullptr when none was made, its object has been
    // destroyed since or another world is the current one.
    static LoadSaveController* Instance();
    // Makes `controller` the Instance again: a game session entering its own
    // world while several live in one process.
    static void MakeInstance(LoadSaveController& controller) {
        instance_ = &controller;
        instanceWorld_ = &controller.world();
    }

    // Makes a scene object "[LoadSaveController]" in the current world with a
    // controller that owns `provider`, makes it the Instance and calls
    // provider->Load(). The object does not survive a scene unload.
    static LoadSaveController& Create(std::unique_ptr<LoadSaveProviderBase> provider);

    // The key that marks slot N as saved: "3.savedate", "-2.savedate".
    static std::string SlotDateKey(std::int32_t slot);
    // The key of slot N's picture of the frame: "3.thumbnail". A key of its
    // own beside the slot's content, so that a slot loads the same with or
    // without one (and a runtime that knows none passes it over).
    static std::string SlotThumbnailKey(std::int32_t slot);

    // What a presenter that draws gives each save: the frame as a small PNG
    // picture (its bytes; empty when it could not draw it). None: saves keep
    // no picture (a headless run).
    std::function<std::string()> thumbnailSource;
    // The PNG bytes of the picture saved with slot N; empty when it has none
    // (saved without a presenter that draws, or before pictures were kept)
    // or the stored picture is damaged.
    std::string ThumbnailForSlot(std::int32_t slot);
    // Counts the saves and deletions so far: what shows a slot's picture or
    // date looks again when it changes.
    std::uint64_t changes() const { return changes_; }

    LoadSaveProviderBase& provider() const { return *provider_; }

    // Appends `save` to the save listeners and `load` to the load listeners;
    // an empty delegate adds nothing. Adding a listener twice calls it twice.
    void RegisterLoadSaveListener(LoadSaveListener save, LoadSaveListener load);
    // Removes the most recently added equal entry from each list; a listener
    // that is not there is ignored.
    void RemoveLoadSaveListener(const LoadSaveListener& save, const LoadSaveListener& load);

    // Writes the slot date key with the local time in the general form, calls
    // each save listener in order, stores the thumbnail source's picture of
    // the frame (or removes an older one when it gives none), flushes the provider, then refreshes every
    // date label on an active object. False when the flush failed: the save
    // is not on disk (it stays pending, and the next flush tries again), and
    // the caller can tell the player; false too when a listener refused the
    // save (RefuseSave): the slot is left as it was.
    bool SaveToSlot(std::int32_t slot);
    // Called by a save listener during SaveToSlot, before it writes anything,
    // when the slot cannot be written as a save that a load takes (it has
    // logged why): no further listener is called, the slot keeps the date
    // it had (or has none again) and SaveToSlot returns false.
    void RefuseSave() { saveRefused_ = true; }
    // Calls each load listener in order when the slot has data; otherwise logs
    // "There is no data saved to slot: N" and calls none.
    void LoadFromSlot(std::int32_t slot);
    bool SlotHasData(std::int32_t slot);
    // The slot's save time in `format` (see FormatDateTime), `empty` when the
    // slot has no date; a stored date that does not parse shows as now.
    std::string GetSaveDateForSlot(std::int32_t slot, std::string_view format, const std::string& empty);
    // A few words that a date label shows after the date of a slot, or ""
    // (the story sets it: " (older version)" for a slot saved with another
    // version of the story). Unset: no words.
    void SetSlotNote(std::function<std::string(std::int32_t slot)> note) { slotNote_ = std::move(note); }
    std::string SlotNote(std::int32_t slot) const { return slotNote_ ? slotNote_(slot) : std::string(); }
    // Removes every key of the provider, settings included. No flush.
    void DeleteAll();

    void SetString(const std::string& key, const std::string& value) { provider_->SetString(key, value); }
    void SetInt(const std::string& key, std::int32_t value) { provider_->SetInt(key, value); }
    void SetFloat(const std::string& key, float value) { provider_->SetFloat(key, value); }
    void SetBool(const std::string& key, bool value) { provider_->SetBool(key, value); }
    void SetVector2(const std::string& key, Vector2 value) { provider_->SetVector2(key, value); }
    void SetVector3(const std::string& key, Vector3 value) { provider_->SetVector3(key, value); }
    void SetVector4(const std::string& key, Vector4 value) { provider_->SetVector4(key, value); }
    void SetRect(const std::string& key, Rect value) { provider_->SetRect(key, value); }
    std::string GetString(const std::string& key, const std::string& defaultVal = "") {
        return provider_->GetString(key, defaultVal);
    }
    std::int32_t GetInt(const std::string& key, std::int32_t defaultVal = 0) { return provider_->GetInt(key, defaultVal); }
    float GetFloat(const std::string& key, float defaultVal = 0) { return provider_->GetFloat(key, defaultVal); }
    bool GetBool(const std::string& key, bool defaultVal = false) { return provider_->GetBool(key, defaultVal); }
    Vector2 GetVector2(const std::string& key, Vector2 defaultVal = {}) { return provider_->GetVector2(key, defaultVal); }
    Vector3 GetVector3(const std::string& key, Vector3 defaultVal = {}) { return provider_->GetVector3(key, defaultVal); }
    Vector4 GetVector4(const std::string& key, Vector4 defaultVal = {}) { return provider_->GetVector4(key, defaultVal); }
    Rect GetRect(const std::string& key, Rect defaultVal = {}) { return provider_->GetRect(key, defaultVal); }

    const std::vector<LoadSaveListener>& OnSave() const { return onSave_; }
    const std::vector<LoadSaveListener>& OnLoad() const { return onLoad_; }

    std::string_view KindName() const override { return "LoadSaveController"; }

private:
    std::function<std::string(std::int32_t)> slotNote_;
    static inline Handle<LoadSaveController> instance_;
    static inline const World* instanceWorld_ = nullptr;  // a handle is only good in its own world
    std::unique_ptr<LoadSaveProviderBase> provider_ = std::make_unique<LoadSaveProviderBase>();
    std::vector<LoadSaveListener> onSave_;
    std::vector<LoadSaveListener> onLoad_;
    bool saveRefused_ = false;  // set by RefuseSave during the save under way
    std::uint64_t changes_ = 0;
};

// Objects that store themselves through the controller under a key of their
// own. Nothing in the runtime implements or calls it yet.
class IPersistable {
public:
    virtual ~IPersistable() = default;
    virtual void Save(LoadSaveController& controller, const std::string& key) = 0;
    virtual void Load(LoadSaveController& controller, const std::string& key) = 0;
    virtual void DeleteSaveData(LoadSaveController& controller, const std::string& key) = 0;
    virtual void DisablePersistence(LoadSaveController& controller) = 0;
};

}  // namespace taleon
