/*
 * Checks arithmetic on seconds and milliseconds pairs, then the two clocks that produce them.
 * Results stay normalised, with milliseconds from 0 to 999 and any negative sign carried by the
 * seconds alone. The wall clock counts from a fixed origin in 1998, while the process clock is
 * judged by how far it advances over a short sleep.
 */
#include <gtest/gtest.h>

#include <time.h>

#include "runtime/timestamp.h"

namespace {

TimeStamp ts(int s, int ms) { return TimeStamp{s, ms}; }

TEST(TimeStamp, DifferenceBorrowsOnce) {
  TimeStamp a = ts(5, 100), b = ts(3, 900);
  TimeStamp d = tim_diff(&a, &b);
  EXPECT_EQ(d.seconds, 1);
  EXPECT_EQ(d.milliseconds, 200);

  TimeStamp c = ts(3, 100), e = ts(5, 900);
  d = tim_diff(&c, &e);
  // 3.100 - 5.900 gives -2 s and -800 ms; borrowing one second makes it -3 s and +200 ms, which
  // reads back as -3 + 0.2 = -2.8.
  EXPECT_EQ(d.seconds, -3);
  EXPECT_EQ(d.milliseconds, 200);
  EXPECT_DOUBLE_EQ(tim_to_seconds(d), -2.8);

  d = tim_diff(ts(4, 500), ts(4, 500));
  EXPECT_EQ(d.seconds, 0);
  EXPECT_EQ(d.milliseconds, 0);
}

TEST(TimeStamp, SumCarriesOnce) {
  TimeStamp a = ts(1, 600), b = ts(2, 700);
  TimeStamp s = tim_add(&a, &b);
  // 600 + 700 = 1300 ms leaves 300 and carries one second into 1 + 2.
  EXPECT_EQ(s.seconds, 4);
  EXPECT_EQ(s.milliseconds, 300);
  s = tim_add(ts(1, 999), ts(0, 1));
  EXPECT_EQ(s.seconds, 2);
  EXPECT_EQ(s.milliseconds, 0);
}

TEST(TimeStamp, ConversionsAndMax) {
  // Truncated, not rounded: 2.345 s is 234.5 hundredths.
  EXPECT_EQ(tim_centiseconds(ts(2, 345)), 234);
  EXPECT_DOUBLE_EQ(tim_to_seconds(ts(2, 345)), 2.345);
  EXPECT_EQ(tim_seconds(ts(7, 999)), 7);

  TimeStamp m = tim_max(ts(3, 10), ts(3, 20));
  EXPECT_EQ(m.milliseconds, 20);
  // Seconds decide first, so 4.000 beats 3.999 although its millisecond part is smaller.
  m = tim_max(ts(4, 0), ts(3, 999));
  EXPECT_EQ(m.seconds, 4);

  TimeStamp dst = ts(0, 0), src = ts(9, 8);
  tim_copy(&dst, &src);
  EXPECT_EQ(dst.seconds, 9);
  EXPECT_EQ(dst.milliseconds, 8);
}

TEST(TimeStamp, WallClockCountsFromChristmas1998) {
  // 914544000 is midnight UTC on 25 December 1998 in Unix seconds.
  TimeStamp origin = tim_from_unix(914544000, 0);
  EXPECT_EQ(origin.seconds, 0);
  EXPECT_EQ(origin.milliseconds, 0);

  time_t before = time(nullptr);
  TimeStamp now = tim_now();
  time_t after = time(nullptr);
  // time() may read a coarser clock, so allow it one second either way.
  EXPECT_GE(now.seconds, before - 914544000 - 1);
  EXPECT_LE(now.seconds, after - 914544000 + 1);
  EXPECT_GE(now.milliseconds, 0);
  EXPECT_LE(now.milliseconds, 999);
  TimeStamp twin = tim_now_twin();
  // The twin is read after now, so it may equal it but not precede it.
  EXPECT_GE(tim_to_seconds(tim_diff(twin, now)), 0.0);
}

TEST(TimeStamp, ProcessClockSplitsTicksAndAdvances) {
  // A tick is one millisecond, so 1001 ticks split into 1 s and 1 ms.
  TimeStamp t = tim_from_ticks(1001);
  EXPECT_EQ(t.seconds, 1);
  EXPECT_EQ(t.milliseconds, 1);
  t = tim_from_ticks(12345);
  EXPECT_EQ(t.seconds, 12);
  EXPECT_EQ(t.milliseconds, 345);

  TimeStamp a = tim_clock_now();
  double sa = tim_clock_seconds();
  EXPECT_GE(a.seconds, 0);
  EXPECT_GE(sa, 0.0);
  struct timespec pause = {0, 30 * 1000000L};
  // Sleeping uses almost no processor time, so the clock must count elapsed time to pass. The
  // bound of 25 ms for a 30 ms pause leaves room for rounding to whole milliseconds.
  nanosleep(&pause, nullptr);
  TimeStamp b = tim_clock_now();
  double elapsed = tim_to_seconds(tim_diff(b, a));
  EXPECT_GE(elapsed, 0.025);
  EXPECT_LT(elapsed, 5.0);
  EXPECT_GE(tim_clock_seconds() - sa, 0.025);
}

}  // namespace
