#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tolvane {

// The 6-byte real in which every stored number is kept, least significant
// byte first: byte 0 is the exponent biased by 129 (0 means zero), bytes 1 to 5
// a 39-bit mantissa with an implied leading 1, the sign in the top bit of
// byte 5. Arithmetic is done in double; conversion back rounds to the nearest
// 39-bit mantissa.
class Real48 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  // The largest value the format holds: (2 - 2^-39) * 2^126, just below 2^127.
  static constexpr double kMax = 0x1.fffffffffep+126;

  constexpr Real48() = default;
  // Rounds to the nearest representable value (ties to even); a value too
  // large (or not a number) saturates to the largest value of its sign, a
  // value below the smallest normal one (2^-128) becomes zero, and so does a
  // negative zero. Use FromDouble where overflow must be noticed.
  explicit Real48(double value);

  // Nothing when the value is too large for the format or not finite.
  static std::optional<Real48> FromDouble(double value);
  // The bytes are kept as they are; an exponent byte of 0 reads as zero
  // whatever the other bytes hold.
  static Real48 FromBytes(std::span<const std::uint8_t, 6> bytes);
  static Real48 FromBytes(const std::uint8_t* bytes);

  double ToDouble() const;
  const Bytes& bytes() const { return bytes_; }
  bool IsZero() const { return bytes_[0] == 0; }

  friend bool operator==(const Real48&, const Real48&) = default;

 private:
  Bytes bytes_{};
};
static_assert(sizeof(Real48) == 6 && alignof(Real48) == 1);

// Rounds a double to the value the 6-byte real would hold (saturating).
inline double RoundToReal48(double value) { return Real48(value).ToDouble(); }

}  // namespace tolvane
