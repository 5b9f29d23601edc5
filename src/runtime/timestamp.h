// Time stamps: whole seconds and milliseconds, read from the wall clock (counted from
// 1998-12-25 00:00:00 UTC) or from the process clock (counted from the start of the
// process).  Differences of stamps are durations; every time limit is measured with
// them.
#pragma once
#include <cstdint>

struct TimeStamp {
  std::int32_t seconds;
  std::int32_t milliseconds;  // 0 to 999 in a stamp read from a clock
};

// Unix time of the wall clock's origin, 1998-12-25 00:00:00 UTC.
constexpr std::int64_t TIM_WALL_ORIGIN = 914544000;

TimeStamp tim_now();
TimeStamp tim_now_twin();
TimeStamp tim_clock_now();
double tim_clock_seconds();

// a - b, with one borrow of 1000 milliseconds when a's milliseconds are smaller.
TimeStamp tim_diff(const TimeStamp *a, const TimeStamp *b);
// a + b, with one carry when the milliseconds reach 1000.
TimeStamp tim_add(const TimeStamp *a, const TimeStamp *b);
inline TimeStamp tim_diff(TimeStamp a, TimeStamp b) { return tim_diff(&a, &b); }
inline TimeStamp tim_add(TimeStamp a, TimeStamp b) { return tim_add(&a, &b); }

// The later of two stamps; a when they are equal.
TimeStamp tim_max(TimeStamp a, TimeStamp b);
std::int32_t tim_seconds(TimeStamp t);
// seconds * 100 + milliseconds / 10.
std::int32_t tim_centiseconds(TimeStamp t);
double tim_to_seconds(TimeStamp t);
void tim_copy(TimeStamp *dst, const TimeStamp *src);

// Splits a count of milliseconds into a stamp the way the process clock does.
TimeStamp tim_from_ticks(int ticks);
// Wall-clock stamp of a Unix time given in seconds and milliseconds.
TimeStamp tim_from_unix(std::int64_t unixSeconds, std::int32_t milliseconds);
