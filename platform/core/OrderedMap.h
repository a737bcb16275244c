#pragma once
// A name-keyed table that walks in table order: entries in the order they were
// added, except that an entry added after a removal takes the most recently
// freed place first. Saved games and listener walks rely on that order.
#include <cassert>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace taleon {

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;

    size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }

    // Find with a remembered place: `hint` is where `key` stood when it was
    // last found (kNoHint before). The place is checked against the key
    // before it is used, so a stale hint (the entry removed, its place
    // taken by another, the table replaced) only costs the plain Find,
    // which then updates it. For look-ups of the same key again and again,
    // where hashing the key would be the larger part of the work.
    static constexpr size_t kNoHint = static_cast<size_t>(-1);
    V* Find(const K& key, size_t& hint) { return const_cast<V*>(std::as_const(*this).Find(key, hint)); }
    const V* Find(const K& key, size_t& hint) const {
        if (hint < slots_.size() && slots_[hint] && SameKey(slots_[hint]->first, key)) return &slots_[hint]->second;
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        hint = it->second;
        return &slots_[it->second]->second;
    }

    // The value under `key`, added with a default value when missing.
    V& operator[](const K& key) {
        if (V* v = Find(key)) return *v;
        return Insert(key, V{});
    }

    // Adds a new entry; the key must not be present.
    V& Insert(const K& key, V value) {
        assert(!Contains(key));
        size_t place;
        if (!freed_.empty()) {
            place = freed_.back();
            freed_.pop_back();
            slots_[place].emplace(key, std::move(value));
        } else {
            place = slots_.size();
            slots_.emplace_back(std::in_place, key, std::move(value));
        }
        index_.emplace(key, place);
        return slots_[place]->second;
    }

    bool Erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        slots_[it->second].reset();
        freed_.push_back(it->second);
        index_.erase(it);
        return true;
    }

    void Clear() {
        slots_.clear();
        freed_.clear();
        index_.clear();
    }

    // Visits the entries in table order.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& slot : slots_)
            if (slot) f(slot->first, slot->second);
    }
    template <class F>
    void ForEach(F&& f) {
        for (auto& slot : slots_)
            if (slot) f(slot->first, slot->second);
    }
    std::vector<K> Keys() const {
        std::vector<K> keys;
        keys.reserve(size());
        ForEach([&](const K& k, const V&) { keys.push_back(k); });
        return keys;
    }

private:
    // Names compared byte by byte in place: the keys checked against a hint
    // are a few bytes long, shorter than what a call to memcmp costs.
    static bool SameKey(const K& a, const K& b) {
        if constexpr (std::is_same_v<K, std::string>) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) return false;
            return true;
        } else {
            return a == b;
        }
    }

    std::vector<std::optional<value_type>> slots_;
    std::vector<size_t> freed_;
    std::unordered_map<K, size_t, Hash> index_;
};

}  // namespace taleon
