#pragma once
// Storage providers: typed values on a flat key/value store of strings.
#include <cstdint>
#include <string>

#include "platform/math/Vector.h"

namespace taleon {

// The provider family. Every typed operation of the base goes through the
// virtual SetString / GetString, so a provider that overrides only the string
// pair, HasKey, DeleteKey, DeleteAll and Save gets all types. The base itself
// stores nothing: its reads return their defaults and HasKey is false.
//
// Encodings of the base: integers as decimal text, floats in the general form
// with up to 7 significant digits, booleans as "1" / "0", vectors and
// rectangles as their numbers in the "N3" form joined by "|"
// ((1234.5, -0.25) is "1,234.500|-0.250"; a rectangle is x|y|width|height).
// A stored text that does not parse as the asked type reads as the default.
class LoadSaveProviderBase {
public:
    virtual ~LoadSaveProviderBase() = default;

    virtual void Load() {}
    // Makes the writes so far durable (a flush of the underlying store).
    // False when they did not reach it (a full disk, a read-only file, a
    // lock held by someone else); the failure is logged by the provider.
    virtual bool Save() { return true; }
    virtual bool HasKey(const std::string& key);
    virtual void DeleteKey(const std::string& key);
    virtual void DeleteAll();

    virtual void SetString(const std::string& key, const std::string& value);
    virtual void SetInt(const std::string& key, std::int32_t value);
    virtual void SetFloat(const std::string& key, float value);
    virtual void SetBool(const std::string& key, bool value);
    virtual void SetVector2(const std::string& key, Vector2 value);
    virtual void SetVector3(const std::string& key, Vector3 value);
    virtual void SetVector4(const std::string& key, Vector4 value);
    virtual void SetRect(const std::string& key, Rect value);

    // The text under `key`, or `defaultVal` when there is none. The typed
    // reads ask with an empty default: a missing key and an empty text both
    // give their caller's default.
    virtual std::string GetString(const std::string& key, const std::string& defaultVal = "");
    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultVal = 0);
    virtual float GetFloat(const std::string& key, float defaultVal = 0);
    // True exactly when the text is "1" (a missing key reads as defaultVal).
    virtual bool GetBool(const std::string& key, bool defaultVal = false);
    virtual Vector2 GetVector2(const std::string& key, Vector2 defaultVal = {});
    virtual Vector3 GetVector3(const std::string& key, Vector3 defaultVal = {});
    virtual Vector4 GetVector4(const std::string& key, Vector4 defaultVal = {});
    virtual Rect GetRect(const std::string& key, Rect defaultVal = {});
};

// The provider over the platform preference store (PreferenceStore::Current
// at the time of each call). Each operation is the one matching store call:
// integers and floats are kept as native store integers and floats, not as
// text, so GetInt of a key written with SetString reads as the default.
// Booleans, vectors and rectangles use the base's text encodings.
class LoadSave_PlayerPrefs : public LoadSaveProviderBase {
public:
    bool Save() override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void SetString(const std::string& key, const std::string& value) override;
    std::string GetString(const std::string& key, const std::string& defaultVal = "") override;
    void SetInt(const std::string& key, std::int32_t value) override;
    std::int32_t GetInt(const std::string& key, std::int32_t defaultVal = 0) override;
    void SetFloat(const std::string& key, float value) override;
    float GetFloat(const std::string& key, float defaultVal = 0) override;
};

}  // namespace taleon
