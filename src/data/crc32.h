#pragma once

#include <array>
#include <cstdint>
#include <span>

// The common CRC-32 (the one of zip and PNG: reflected, polynomial
// 0xEDB88320, starting and ending with all bits inverted), with which the run
// journal checks each of its records.
namespace tolvane {

namespace detail {
constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
inline constexpr std::array<std::uint32_t, 256> kCrc32Table = MakeCrc32Table();
}  // namespace detail

// The CRC of `bytes`; passing the CRC of what came before continues it, so
// Crc32(b, Crc32(a)) is the CRC of a followed by b.
constexpr std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t before = 0) {
  std::uint32_t c = ~before;
  for (const std::uint8_t b : bytes) c = detail::kCrc32Table[(c ^ b) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace tolvane
