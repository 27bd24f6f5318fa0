#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tolvane {

// A zero-terminated text in a fixed field of N bytes, holding at most N - 1
// characters. The bytes after the terminator are kept as they are: records are
// copied whole, so what a file held there comes back unchanged.
template <std::size_t N>
struct FixedText {
  static constexpr std::size_t kCapacity = N - 1;
  char bytes[N]{};

  // The characters up to the first zero; a field read from a damaged file
  // that holds no zero gives its first N - 1 characters.
  std::string_view View() const {
    const void* end = std::memchr(bytes, 0, kCapacity);
    return {bytes,
            end ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes) : kCapacity};
  }
  std::string Str() const { return std::string(View()); }

  // Copies at most N - 1 characters and terminates; the bytes beyond the
  // terminator are left as they were.
  void Assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity);
    std::memcpy(bytes, text.data(), n);
    bytes[n] = 0;
  }
  bool Empty() const { return bytes[0] == 0; }
};

}  // namespace tolvane
