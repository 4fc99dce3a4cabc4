#include "view3d/model/FrameKey.h"

namespace
{
uint64_t rotate(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

// The final scramble of a 64-bit word (every input bit reaches every output bit).
uint64_t finish(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
} // namespace

void FrameKey::mix(uint64_t word)
{
    // Each word is scrambled on its own, then folded into the state with a rotation, so that
    // the same words in another order give another digest.
    word *= 0x87c37b91114253d5ull;
    word = rotate(word, 31);
    word *= 0x4cf5ad432745937full;
    m_state ^= word;
    m_state = rotate(m_state, 27) * 5 + 0x52dce729;
    ++m_count;
}

FrameKey& FrameKey::AddBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        mix(word);
    }
    if (i < size) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, size - i);
        // The length of the tail apart from its bytes: a tail of zeros still counts.
        mix(word ^ (static_cast<uint64_t>(size - i) << 56));
    }
    mix(size);
    return *this;
}

FrameKey& FrameKey::AddText(const std::wstring& text)
{
    return AddBytes(text.data(), text.size() * sizeof(wchar_t));
}

uint64_t FrameKey::Value() const
{
    return finish(m_state ^ finish(m_count));
}
