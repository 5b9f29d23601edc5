#include "runtime/timestamp.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

std::int64_t monotonic_ms(clockid_t id) {
  struct timespec ts;
  if (clock_gettime(id, &ts) != 0) return -1;
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Milliseconds since boot at which this process started, from the process's own
// status record; -1 when that cannot be read.
std::int64_t process_start_boot_ms() {
  std::FILE *f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // The command name in parentheses may hold blanks; fields are counted after it.
  char *p = std::strrchr(buf, ')');
  if (!p) return -1;
  p += 2;  // skip ") ", now at field 3 (state)
  for (int field = 3; field < 22 && *p; ++field) {
    p = std::strchr(p, ' ');
    if (!p) return -1;
    ++p;
  }
  unsigned long long ticks = 0;
  if (std::sscanf(p, "%llu", &ticks) != 1) return -1;
  long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) return -1;
  return static_cast<std::int64_t>(ticks * 1000ULL / static_cast<unsigned long long>(hz));
}

// Origin of the process clock on the boot-time clock: the start of the process, or the
// first reading when the start is not known.
struct ProcessOrigin {
  clockid_t clock;
  std::int64_t originMs;
  ProcessOrigin() {
    clock = CLOCK_BOOTTIME;
    std::int64_t now = monotonic_ms(clock);
    std::int64_t start = process_start_boot_ms();
    if (now < 0) {
      clock = CLOCK_MONOTONIC;
      now = monotonic_ms(clock);
      start = -1;
    }
    originMs = (start >= 0 && start <= now) ? start : now;
  }
};

int process_ticks() {
  static const ProcessOrigin origin;
  std::int64_t ms = monotonic_ms(origin.clock) - origin.originMs;
  if (ms < 0) ms = 0;
  if (ms > INT32_MAX) ms = INT32_MAX;
  return static_cast<int>(ms);
}

}  // namespace

TimeStamp tim_from_unix(std::int64_t unixSeconds, std::int32_t milliseconds) {
  TimeStamp t;
  t.seconds = static_cast<std::int32_t>(unixSeconds - TIM_WALL_ORIGIN);
  t.milliseconds = milliseconds;
  return t;
}

TimeStamp tim_now() {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return TimeStamp{0, 0};
  return tim_from_unix(static_cast<std::int64_t>(ts.tv_sec),
                       static_cast<std::int32_t>(ts.tv_nsec / 1000000));
}

TimeStamp tim_now_twin() { return tim_now(); }

// Split in integers: going through ticks / 1000.0 would lose a millisecond to rounding
// for counts such as 1001.
TimeStamp tim_from_ticks(int ticks) {
  TimeStamp t;
  t.seconds = ticks / 1000;
  t.milliseconds = ticks % 1000;
  return t;
}

TimeStamp tim_clock_now() { return tim_from_ticks(process_ticks()); }

double tim_clock_seconds() { return process_ticks() / 1000.0; }

TimeStamp tim_diff(const TimeStamp *a, const TimeStamp *b) {
  TimeStamp t;
  t.seconds = a->seconds - b->seconds;
  t.milliseconds = a->milliseconds - b->milliseconds;
  if (a->milliseconds < b->milliseconds) {
    t.seconds -= 1;
    t.milliseconds += 1000;
  }
  return t;
}

TimeStamp tim_add(const TimeStamp *a, const TimeStamp *b) {
  TimeStamp t;
  t.seconds = a->seconds + b->seconds;
  t.milliseconds = a->milliseconds + b->milliseconds;
  if (t.milliseconds >= 1000) {
    t.seconds += 1;
    t.milliseconds -= 1000;
  }
  return t;
}

TimeStamp tim_max(TimeStamp a, TimeStamp b) {
  if (b.seconds > a.seconds) return b;
  if (b.seconds == a.seconds && b.milliseconds > a.milliseconds) return b;
  return a;
}

std::int32_t tim_seconds(TimeStamp t) { return t.seconds; }

std::int32_t tim_centiseconds(TimeStamp t) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(t.seconds) * 100 +
                                   t.milliseconds / 10);
}

double tim_to_seconds(TimeStamp t) { return t.seconds + t.milliseconds / 1000.0; }

void tim_copy(TimeStamp *dst, const TimeStamp *src) {
  if (!dst || !src) return;
  dst->seconds = src->seconds;
  dst->milliseconds = src->milliseconds;
}
