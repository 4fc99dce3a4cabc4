#pragma once
// FrameKey: a 64-bit digest of what a picture is drawn from, built by adding the values the
// drawing reads one after the other (numbers, texts, raw bytes). Two pictures drawn from inputs
// that give the same digest are taken to be the same picture; any value that differs changes the
// digest (short of a 64-bit collision). The order of the values counts. Not a cryptographic hash.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class FrameKey
{
  public:
    FrameKey() = default;
    explicit FrameKey(uint64_t start) : m_state(start ^ kSeed) {}

    // The bytes of a block of memory, by value (padding bytes included: pass plain arrays and
    // structures without padding).
    FrameKey& AddBytes(const void* data, size_t size);
    // A value of a trivially copyable type without padding (numbers, pointers, enumerations).
    template <typename T> FrameKey& Add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (sizeof(T) <= sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, &value, sizeof(T));
            mix(word);
            return *this;
        } else {
            return AddBytes(&value, sizeof(T));
        }
    }
    // A text, its length first (so that "ab" + "c" and "a" + "bc" differ).
    FrameKey& AddText(const std::wstring& text);

    uint64_t Value() const;

  private:
    static constexpr uint64_t kSeed = 0x9e3779b97f4a7c15ull;
    void mix(uint64_t word);
    uint64_t m_state = kSeed;
    uint64_t m_count = 0;
};
