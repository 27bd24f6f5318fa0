#include "print/report_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tolvane {
namespace {

bool SameBytes(const LogFont& a, const LogFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ReportFont, TheStoredDefaultReadsAsItsFieldsAndComesBackByteForByte) {
  const LogFont stored = DefaultCommonSettings().ReportFont;
  const platform::Font font = ToFont(stored);
  EXPECT_EQ(font.height, 12);
  EXPECT_EQ(font.weight, 0);
  EXPECT_FALSE(font.italic);
  EXPECT_EQ(font.outPrecision, 3);
  EXPECT_EQ(font.clipPrecision, 2);
  EXPECT_EQ(font.quality, 2);
  EXPECT_EQ(font.faceName, "Times New Roman");
  EXPECT_TRUE(SameBytes(ToLogFont(font), stored));
}

TEST(ReportFont, EveryFieldSurvivesTheWayThereAndBack) {
  platform::Font font;
  font.height = -27;
  font.width = 11;
  font.escapement = 900;
  font.orientation = -900;
  font.weight = 700;
  font.italic = true;
  font.underline = true;
  font.strikeOut = true;
  font.charSet = 238;
  font.outPrecision = 7;
  font.clipPrecision = 4;
  font.quality = 5;
  font.pitchAndFamily = 0x22;
  font.faceName = std::string(31, 'F');  // as long as the record holds
  const LogFont record = ToLogFont(font);
  EXPECT_EQ(record.Height.Get(), -27);
  EXPECT_EQ(record.Weight.Get(), 700);
  EXPECT_EQ(record.StrikeOut, 1);
  EXPECT_EQ(ToFont(record), font);
}

TEST(ReportFont, WhatTheRecordCannotHoldIsCutOrHeldAtItsEnds) {
  platform::Font font;
  font.height = 100000;
  font.width = -100000;
  font.faceName = std::string(40, 'x');
  const LogFont record = ToLogFont(font);
  EXPECT_EQ(record.Height.Get(), 32767);
  EXPECT_EQ(record.Width.Get(), -32768);
  EXPECT_EQ(record.FaceName.View(), std::string(31, 'x'));
  EXPECT_EQ(record.FaceName.bytes[31], 0);

  // A foreign file's flag byte other than 1 still counts as set.
  LogFont foreign{};
  foreign.Italic = 0xFF;
  EXPECT_TRUE(ToFont(foreign).italic);
}

}  // namespace
}  // namespace tolvane
