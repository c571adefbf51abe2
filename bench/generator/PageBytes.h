// Little helpers that put numbers into page buffers in the byte orders the
// Jet format uses: little-endian almost everywhere, big-endian in index keys.
#pragma once

#include <cstdint>
#include <cstring>

namespace PageBytes {

inline void putU8(std::uint8_t *at, std::uint8_t v) { at[0] = v; }
inline void putU16(std::uint8_t *at, std::uint16_t v)
{
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}
inline void putU32(std::uint8_t *at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(v >> (8 * i));
}
inline void putU64(std::uint8_t *at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = std::uint8_t(v >> (8 * i));
}
inline void putDouble(std::uint8_t *at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    putU64(at, bits);
}
inline void putFloat(std::uint8_t *at, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putU32(at, bits);
}
inline void putU24BigEndian(std::uint8_t *at, std::uint32_t v)
{
    at[0] = std::uint8_t(v >> 16);
    at[1] = std::uint8_t(v >> 8);
    at[2] = std::uint8_t(v);
}
inline void putU32BigEndian(std::uint8_t *at, std::uint32_t v)
{
    at[0] = std::uint8_t(v >> 24);
    at[1] = std::uint8_t(v >> 16);
    at[2] = std::uint8_t(v >> 8);
    at[3] = std::uint8_t(v);
}

} // namespace PageBytes
