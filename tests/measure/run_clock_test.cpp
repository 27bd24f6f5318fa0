#include "measure/run_clock.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace tolvane {
namespace {

using testing::FakeClock;

TEST(RunClockTest, HeldIntervalsAreLeftOutOfTheRunsTimes) {
  FakeClock counter(5000);
  RunClock clock(counter);
  counter.Advance(2000);
  clock.Start();
  counter.Advance(10000);
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 10.0);
  clock.Hold();
  counter.Advance(5000);
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 15.0);  // the counter goes on while held
  clock.Resume();
  counter.Advance(1000);
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 11.0);
  // A second hold counts from its own moment.
  clock.Hold();
  counter.Advance(250);
  clock.Resume();
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 11.0);
  // A new run starts from zero.
  clock.Start();
  counter.Advance(500);
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 0.5);
}

TEST(RunClockTest, ARunAcrossTheCounterWrapCountsOn) {
  FakeClock counter(0xFFFFFFFFu - 999);  // one second before the wrap
  RunClock clock(counter);
  clock.Start();
  counter.Advance(3000);
  EXPECT_DOUBLE_EQ(clock.Elapsed(), 3.0);
  EXPECT_DOUBLE_EQ(clock.Now(), 3.0);
}

}  // namespace
}  // namespace tolvane
