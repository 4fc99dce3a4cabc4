#pragma once
// A map from int keys to values whose iteration order is part of its contract: 17 buckets, the
// bucket of a key is (key as unsigned 32-bit, shifted right by 4 bits) modulo 17; buckets are
// visited in ascending order and, within a bucket, the most recently inserted key comes first.
// So keys below 16 all share bucket 0 and are visited in reverse order of insertion. Replacing the
// value of an existing key keeps its place. The object lists of the floor layout are built in this
// order, so it decides which object wins a tie.
//
// Pointers to values stay valid until their key is removed or the map is cleared. Values are
// stored as copies made by the value's copy constructor, or taken over from a temporary (exact for
// a variable set either way).

#include <array>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

template <typename Value> class BucketMap
{
  public:
    static constexpr int kBucketCount = 17;

    static int BucketOf(int key) { return static_cast<int>((static_cast<uint32_t>(key) >> 4) % kBucketCount); }

    // Stores value under key: an existing key keeps its place, a new key goes first in its bucket.
    Value& Set(int key, const Value& value) { return store(key, value); }
    // The same, taking value over instead of copying it.
    Value& Set(int key, Value&& value) { return store(key, std::move(value)); }

    // The value of key, inserted default-constructed when missing.
    Value& operator[](int key)
    {
        if (Value* existing = Find(key))
            return *existing;
        return Set(key, Value());
    }

    Value* Find(int key)
    {
        for (auto& entry : m_buckets[BucketOf(key)])
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
    const Value* Find(int key) const
    {
        for (const auto& entry : m_buckets[BucketOf(key)])
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }

    bool Contains(int key) const { return Find(key) != nullptr; }

    bool Remove(int key)
    {
        auto& bucket = m_buckets[BucketOf(key)];
        for (auto it = bucket.begin(); it != bucket.end(); ++it)
            if (it->first == key) {
                bucket.erase(it);
                --m_count;
                return true;
            }
        return false;
    }

    void Clear()
    {
        for (auto& bucket : m_buckets)
            bucket.clear();
        m_count = 0;
    }

    int Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // Calls fn(key, value) for every entry in iteration order.
    template <typename Fn> void ForEach(Fn&& fn)
    {
        for (auto& bucket : m_buckets)
            for (auto& entry : bucket)
                fn(entry.first, entry.second);
    }
    template <typename Fn> void ForEach(Fn&& fn) const
    {
        for (const auto& bucket : m_buckets)
            for (const auto& entry : bucket)
                fn(entry.first, entry.second);
    }

    // The keys in iteration order.
    std::vector<int> Keys() const
    {
        std::vector<int> keys;
        keys.reserve(m_count);
        ForEach([&keys](int key, const Value&) { keys.push_back(key); });
        return keys;
    }

  private:
    template <typename Source> Value& store(int key, Source&& value)
    {
        if (Value* existing = Find(key)) {
            assignValue(*existing, std::forward<Source>(value));
            return *existing;
        }
        auto& bucket = m_buckets[BucketOf(key)];
        bucket.emplace_front(key, std::forward<Source>(value));
        ++m_count;
        return bucket.front().second;
    }

    // A variable set is copied or taken over exactly (Assign), empty names included, like every
    // copy the library stores; other values use their assignment.
    template <typename Source> static void assignValue(Value& target, Source&& source)
    {
        if constexpr (requires { target.Assign(std::forward<Source>(source)); })
            target.Assign(std::forward<Source>(source));
        else
            target = std::forward<Source>(source);
    }

    std::array<std::list<std::pair<int, Value>>, kBucketCount> m_buckets;
    int m_count = 0;
};
