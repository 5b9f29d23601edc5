/*
 * Tests the lock, thread and condition wrappers, first for their return codes on null or
 * uninitialised arguments, then with real threads. A thread record is filled by start and emptied
 * by join, which passes on the thread's result. Conditions do not remember signals, so a waiter
 * must already be waiting when one is sent. Locks and conditions shared with a thread are
 * destroyed only after it is joined.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <atomic>

#include "runtime/lock.h"
#include "runtime/timestamp.h"

namespace {

TEST(Lock, NullLockIsReportedAndIgnored) {
  EXPECT_EQ(thr_lock_init(nullptr), 1);
  EXPECT_EQ(thr_lock(nullptr), 1);
  EXPECT_EQ(thr_unlock(nullptr), 1);
  EXPECT_EQ(thr_lock_destroy(nullptr), 1);
}

// The counter is a plain long, so only the lock keeps concurrent increments from being lost.
struct Shared {
  Lock lock;
  long counter = 0;
};

std::uint64_t add_many(void *arg) {
  Shared *s = static_cast<Shared *>(arg);
  for (int i = 0; i < 20000; ++i) {
    thr_lock(&s->lock);
    ++s->counter;
    thr_unlock(&s->lock);
  }
  // An arbitrary marker that lets the test see the return value arrive through thr_join.
  return 7;
}

TEST(Lock, GuardsACounterAcrossThreads) {
  Shared s;
  ASSERT_EQ(thr_lock_init(&s.lock), 0);
  EXPECT_EQ(s.lock.spinCount, 4000);
  ThreadRecord t[4] = {};
  for (ThreadRecord &r : t) ASSERT_EQ(thr_start(&r, nullptr, add_many, &s), 0);
  for (ThreadRecord &r : t) {
    std::uint64_t result = 0;
    EXPECT_EQ(thr_join(&r, &result), 0);
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(r.done, nullptr);
  }
  // Reading without the lock is fine here because all four threads have been joined.
  EXPECT_EQ(s.counter, 4 * 20000);
  EXPECT_EQ(thr_lock_destroy(&s.lock), 0);
}

TEST(Thread, JoinOfUnstartedRecordClosesTheEvent) {
  Condition c = {};
  ASSERT_EQ(thr_cond_init(&c), 0);
  ThreadRecord r = {};
  r.done = c.event;  // an event but no thread, as after a failed start
  std::uint64_t result = 99;
  // Join closes the event, so c still points at a closed one and must not be destroyed afterwards.
  // With no thread to report, result keeps its 99.
  EXPECT_EQ(thr_join(&r, &result), 0);
  EXPECT_EQ(result, 99u);
  EXPECT_EQ(r.done, nullptr);
}

TEST(Condition, NullArgumentsAndPastDeadline) {
  Lock l;
  ASSERT_EQ(thr_lock_init(&l), 0);
  Condition c = {};
  Deadline d = {};
  // The condition is zeroed but not initialised: signal and destroy answer 1, while the waits
  // answer 6 for a missing event, lock or deadline.
  EXPECT_EQ(thr_cond_signal(&c), 1);
  EXPECT_EQ(thr_cond_destroy(&c), 1);
  EXPECT_EQ(thr_cond_wait(&c, &l), 6);
  ASSERT_EQ(thr_cond_init(&c), 0);
  EXPECT_EQ(thr_cond_wait(&c, nullptr), 6);
  EXPECT_EQ(thr_cond_timedwait(&c, &l, nullptr), 6);

  thr_deadline(&d, -1);
  EXPECT_EQ(d.zero, 0);
  thr_lock(&l);
  // Here 1 means the deadline passed, distinct from the 6 for bad arguments.
  EXPECT_EQ(thr_cond_timedwait(&c, &l, &d), 1);
  // The lock is held again on return.
  EXPECT_EQ(pthread_mutex_trylock(&l.mutex), EBUSY);
  thr_unlock(&l);

  // A signal given before the wait is forgotten: the wait times out.
  thr_cond_signal(&c);
  thr_deadline(&d, 1);
  thr_lock(&l);
  EXPECT_EQ(thr_cond_timedwait(&c, &l, &d), 1);
  thr_unlock(&l);

  EXPECT_EQ(thr_cond_destroy(&c), 0);
  EXPECT_EQ(c.event, nullptr);
  thr_lock_destroy(&l);
}

// The main thread polls finished while the waiter runs, so it is atomic; result is plain and is
// read only after the join.
struct Waiter {
  Lock lock;
  Condition cond;
  std::atomic<int> finished{0};
  int result = -1;
};

std::uint64_t wait_for_signal(void *arg) {
  Waiter *w = static_cast<Waiter *>(arg);
  Deadline d;
  thr_deadline(&d, 30);
  thr_lock(&w->lock);
  w->result = thr_cond_timedwait(&w->cond, &w->lock, &d);
  thr_unlock(&w->lock);
  w->finished = 1;
  return 0;
}

TEST(Condition, SignalWakesAWaiter) {
  Waiter w;
  ASSERT_EQ(thr_lock_init(&w.lock), 0);
  ASSERT_EQ(thr_cond_init(&w.cond), 0);
  ThreadRecord r = {};
  ASSERT_EQ(thr_start(&r, nullptr, wait_for_signal, &w), 0);
  // Signals given before the waiter waits are lost, so keep signalling.
  TimeStamp start = tim_now();
  // The 20 second limit keeps a broken wake-up from looping forever; the waiter's own deadline
  // then lets the join return, and result shows the timeout.
  while (!w.finished && tim_to_seconds(tim_diff(tim_now(), start)) < 20.0) {
    thr_cond_signal(&w.cond);
    thr_sleep(5);
  }
  EXPECT_EQ(thr_join(&r, nullptr), 0);
  EXPECT_EQ(w.result, 0);
  thr_cond_destroy(&w.cond);
  thr_lock_destroy(&w.lock);
}

}  // namespace
