#pragma once

#include <cstdint>

namespace tolvane {

// Integers as they stand in the stored records: little-endian, byte aligned.
template <typename T, int N>
class LittleEndian {
 public:
  constexpr LittleEndian() = default;
  constexpr LittleEndian(T value) { Set(value); }  // NOLINT: plain value semantics

  constexpr void Set(T value) {
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < N; ++i) bytes_[i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  constexpr T Get() const {
    std::uint32_t u = 0;
    for (int i = 0; i < N; ++i) u |= std::uint32_t{bytes_[i]} << (8 * i);
    return static_cast<T>(u);
  }
  constexpr operator T() const { return Get(); }  // NOLINT
  constexpr LittleEndian& operator=(T value) {
    Set(value);
    return *this;
  }

 private:
  std::uint8_t bytes_[N]{};
};

using LeU16 = LittleEndian<std::uint16_t, 2>;
using LeI16 = LittleEndian<std::int16_t, 2>;
using LeU32 = LittleEndian<std::uint32_t, 4>;
static_assert(sizeof(LeU16) == 2 && sizeof(LeI16) == 2 && sizeof(LeU32) == 4);
static_assert(alignof(LeU16) == 1 && alignof(LeU32) == 1);

// Writes and reads little-endian integers at a byte position.
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace tolvane
