// The built-in defaults, byte for byte as they reach the configuration file.
#include "data/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolvane {
namespace {

const std::uint8_t* Bytes(const void* record) { return static_cast<const std::uint8_t*>(record); }

std::string TextAt(const void* record, std::size_t offset) {
  return reinterpret_cast<const char*>(Bytes(record) + offset);
}

TEST(Records, DefaultMeasurementSettingsBytes) {
  const MeasurementSettings s = DefaultMeasurementSettings();
  for (std::size_t i = 0; i < 1001; ++i) ASSERT_EQ(Bytes(&s)[i], 0) << i;
  const struct {
    std::size_t offset;
    const char* text;
  } texts[] = {{1001, "0"}, {1022, "100 s"}, {1043, "0"}, {1064, "20 MHz"}, {1085, "0 Hz"}};
  for (const auto& t : texts) {
    EXPECT_EQ(TextAt(&s, t.offset), t.text) << t.offset;
    // The rest of each 21-byte field is zero.
    for (std::size_t i = t.offset + std::strlen(t.text); i < t.offset + 21; ++i) {
      EXPECT_EQ(Bytes(&s)[i], 0) << i;
    }
  }
  const std::uint8_t one[6] = {129, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(Bytes(&s) + 1106, one, 6), 0);
}

TEST(Records, DefaultCommonSettingsBytes) {
  const CommonSettings c = DefaultCommonSettings();
  const std::uint8_t* b = Bytes(&c);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], 0);  // no damping
  EXPECT_EQ(b[6], 1);                              // input 1
  EXPECT_EQ(b[7], 0);                              // no stop at the time maximum
  EXPECT_EQ(b[8] | (b[9] << 8), 0);                // slope analysis off
  EXPECT_EQ(b[10] | (b[11] << 8), 2);              // dotted marks
  EXPECT_EQ(b[12] | (b[13] << 8), 10);             // ten partitions
  const std::uint8_t red[4] = {255, 0, 0, 0}, grey[4] = {128, 128, 128, 0},
                     white[4] = {255, 255, 255, 0};
  EXPECT_EQ(std::memcmp(b + 14, red, 4), 0);
  EXPECT_EQ(std::memcmp(b + 18, grey, 4), 0);
  EXPECT_EQ(std::memcmp(b + 22, white, 4), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::memcmp(b + 26 + 4 * i, white, 4), 0) << i;
  for (int i = 90; i < 158; ++i) EXPECT_EQ(b[i], 0) << i;  // no last folder
  EXPECT_EQ(c.FrameWidth.ToDouble(), 16.0);
  EXPECT_EQ(c.FrameHeight.ToDouble(), 24.0);
  EXPECT_EQ(c.MarginLeft.ToDouble(), 2.0);
  EXPECT_EQ(c.MarginTop.ToDouble(), 1.0);
  // The report font: height 12, precisions 3 and 2, quality 2, "Times New Roman".
  const std::uint8_t font[18] = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 2, 0};
  EXPECT_EQ(std::memcmp(b + 182, font, 18), 0);
  EXPECT_EQ(TextAt(&c, 200), "Times New Roman");
  for (int i = 232; i < 240; ++i) EXPECT_EQ(b[i], 0) << i;  // black text and lines
}

TEST(Records, DefaultConfigurationHoldsOneStandardMethod) {
  const ConfigurationRecord r = DefaultConfiguration();
  const MeasurementSettings s = DefaultMeasurementSettings();
  for (int i = 0; i < kMethodSlots; ++i) {
    EXPECT_EQ(std::memcmp(&r.Methods[i], &s, sizeof s), 0) << i;
  }
  EXPECT_EQ(TextAt(&r, 11120), "Standard");
  for (std::size_t i = 11120 + 8; i < 11330; ++i) EXPECT_EQ(Bytes(&r)[i], 0) << i;
  EXPECT_EQ(r.LastMethodIndex, 0);
  EXPECT_EQ(r.CurrentMethodIndex, 0);
  const CommonSettings c = DefaultCommonSettings();
  EXPECT_EQ(std::memcmp(&r.Common, &c, sizeof c), 0);
}

TEST(Records, TextsAreCutToTheirFieldAndKeepTheBytesAfterTheTerminator) {
  QuantityText t;
  std::memset(t.bytes, 'x', sizeof t.bytes);
  t.Assign("0123456789012345678901234");
  EXPECT_EQ(t.View(), "01234567890123456789");
  EXPECT_EQ(t.bytes[20], 0);
  t.Assign("ab");
  EXPECT_EQ(t.View(), "ab");
  EXPECT_EQ(t.bytes[3], '3');  // what stood behind the terminator stays
}

}  // namespace
}  // namespace tolvane
