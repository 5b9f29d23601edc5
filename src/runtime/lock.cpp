/*
 * Wraps a spinning mutex, joinable threads and condition-style waiting over pthreads. Threads and
 * conditions both rest on one event: a flag guarded by its own mutex, set by event_set and cleared
 * by the wait that sees it. A started thread stores its result in its record and then sets the
 * event, which thr_join waits for before it reads the result and releases the thread. The
 * condition waits clear the event, let go of the caller's lock, wait, and take the lock again
 * before returning.
 */
#include "runtime/lock.h"

#include <errno.h>
#include <time.h>

#include <atomic>
#include <new>

struct ThrEvent {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  bool signalled;
};

namespace {

enum WaitResult { kSignalled = 0, kTimedOut = 1, kFailed = 2 };

ThrEvent *event_create() {
  ThrEvent *e = new (std::nothrow) ThrEvent;
  if (!e) return nullptr;
  e->signalled = false;
  if (pthread_mutex_init(&e->mutex, nullptr) != 0) {
    delete e;
    return nullptr;
  }
  pthread_condattr_t attr;
  bool ok = pthread_condattr_init(&attr) == 0;
  if (ok) {
    // Timed waits on this condition must use the same clock as event_wait, which computes its end
    // time from CLOCK_MONOTONIC. Changes to the wall clock then do not stretch or cut a wait.
    ok = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 &&
         pthread_cond_init(&e->cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
  }
  if (!ok) {
    pthread_mutex_destroy(&e->mutex);
    delete e;
    return nullptr;
  }
  return e;
}

void event_destroy(ThrEvent *e) {
  if (!e) return;
  pthread_cond_destroy(&e->cond);
  pthread_mutex_destroy(&e->mutex);
  delete e;
}

void event_set(ThrEvent *e) {
  pthread_mutex_lock(&e->mutex);
  e->signalled = true;
  pthread_cond_signal(&e->cond);
  pthread_mutex_unlock(&e->mutex);
}

void event_reset(ThrEvent *e) {
  pthread_mutex_lock(&e->mutex);
  e->signalled = false;
  pthread_mutex_unlock(&e->mutex);
}

// Waits for the event and consumes the signal; a negative timeout waits without limit.
WaitResult event_wait(ThrEvent *e, std::int64_t timeoutMs) {
  struct timespec until;
  if (timeoutMs >= 0) {
    if (clock_gettime(CLOCK_MONOTONIC, &until) != 0) return kFailed;
    until.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    until.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // tv_nsec must stay below one second or the timed wait rejects it. Adding 1500 ms to 10 s and
    // 700000000 ns gives 11 s and 1200000000 ns, carried to 12 s and 200000000 ns.
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
  }
  if (pthread_mutex_lock(&e->mutex) != 0) return kFailed;
  WaitResult r = kSignalled;
  // The flag is tested again after each wake because a condition variable may wake without a
  // signal. The end time is absolute, so waiting again does not lengthen the timeout.
  while (!e->signalled) {
    int rc = timeoutMs >= 0 ? pthread_cond_timedwait(&e->cond, &e->mutex, &until)
                            : pthread_cond_wait(&e->cond, &e->mutex);
    if (rc == ETIMEDOUT) {
      r = kTimedOut;
      break;
    }
    if (rc != 0) {
      r = kFailed;
      break;
    }
  }
  // Clearing under the mutex gives the signal to one waiter; a wait that timed out or failed
  // leaves the flag alone.
  if (r == kSignalled) e->signalled = false;
  pthread_mutex_unlock(&e->mutex);
  return r;
}

std::int64_t unix_seconds() {
  struct timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
  return static_cast<std::int64_t>(ts.tv_sec);
}

// Ids start at 1, and a number is used up only when a thread has been created.
std::atomic<std::uint32_t> g_nextThreadId{1};

}  // namespace

int thr_lock_init(Lock *lock) {
  if (!lock) return 1;
  lock->spinCount = THR_LOCK_SPIN_COUNT;
  return pthread_mutex_init(&lock->mutex, nullptr) == 0 ? 0 : 1;
}

int thr_lock(Lock *lock) {
  if (!lock) return 1;
  // Spin a while before blocking: the lock is held only around a list push or unlink.
  for (int i = 0; i < lock->spinCount; ++i) {
    if (pthread_mutex_trylock(&lock->mutex) == 0) return 0;
  }
  return pthread_mutex_lock(&lock->mutex) == 0 ? 0 : 1;
}

int thr_unlock(Lock *lock) {
  if (!lock) return 1;
  return pthread_mutex_unlock(&lock->mutex) == 0 ? 0 : 1;
}

int thr_lock_destroy(Lock *lock) {
  if (!lock) return 1;
  return pthread_mutex_destroy(&lock->mutex) == 0 ? 0 : 1;
}

void *thr_entry(void *p) {
  ThreadRecord *rec = static_cast<ThreadRecord *>(p);
  // The result is stored before the event is set; the event's mutex makes it visible to the thread
  // that wakes in thr_join.
  rec->result = rec->func(rec->arg);
  event_set(rec->done);
  return nullptr;
}

int thr_start(ThreadRecord *rec, void *, ThrFunc func, void *arg) {
  if (!rec) return 1;
  rec->hasThread = 0;
  rec->func = func;
  rec->arg = arg;
  rec->result = 0;
  rec->done = event_create();
  if (!rec->done || !func) return 1;
  // The new thread may run before the next two lines do, so all that thr_entry reads is set above.
  // The record must stay in place until thr_join returns.
  if (pthread_create(&rec->thread, nullptr, thr_entry, rec) != 0) return 1;
  rec->hasThread = 1;
  rec->id = g_nextThreadId.fetch_add(1);
  return 0;
}

// For a record whose start failed after the event was made, this releases the event, leaves
// *result untouched and returns 0.
int thr_join(ThreadRecord *rec, std::uint64_t *result) {
  if (!rec) return 1;
  int status = 0;
  if (rec->hasThread) {
    if (rec->done && event_wait(rec->done, -1) != kSignalled) status = 1;
    if (status == 0 && result) *result = rec->result;
  }
  if (rec->done) {
    // Close the event only once the thread can no longer touch it.
    if (rec->hasThread) pthread_join(rec->thread, nullptr);
    event_destroy(rec->done);
    rec->done = nullptr;
  } else if (rec->hasThread) {
    pthread_join(rec->thread, nullptr);
  }
  // Cleared so that a second call does not join the same thread again.
  rec->hasThread = 0;
  return status;
}

int thr_cond_init(Condition *c) {
  if (!c) return 1;
  c->event = event_create();
  return c->event ? 0 : 1;
}

int thr_cond_signal(Condition *c) {
  if (!c || !c->event) return 1;
  event_set(c->event);
  return 0;
}

int thr_cond_wait(Condition *c, Lock *lock) {
  if (!c || !c->event || !lock) return 6;
  // A signal sent before this call is discarded, so the caller has to test its own condition under
  // the lock before waiting. With one waiter, a signal that arrives between the unlock and
  // event_wait is held by the flag.
  event_reset(c->event);
  thr_unlock(lock);
  WaitResult r = event_wait(c->event, -1);
  thr_lock(lock);
  return r == kSignalled ? 0 : 5;
}

int thr_cond_timedwait(Condition *c, Lock *lock, const Deadline *d) {
  if (!c || !c->event || !lock || !d) return 6;
  event_reset(c->event);
  thr_unlock(lock);
  // The deadline is read against the wall clock in whole seconds, then waited out on the monotonic
  // one: deadline 1000 at time 997 waits 3000 ms. One already reached returns 1 without looking at
  // the event.
  std::int64_t remaining = d->seconds - unix_seconds();
  if (remaining <= 0) {
    thr_lock(lock);
    return 1;
  }
  WaitResult r = event_wait(c->event, remaining * 1000);
  thr_lock(lock);
  if (r == kSignalled) return 0;
  return r == kTimedOut ? 1 : 5;
}

int thr_cond_destroy(Condition *c) {
  if (!c || !c->event) return 1;
  event_destroy(c->event);
  c->event = nullptr;
  return 0;
}

void thr_deadline(Deadline *d, int seconds) {
  if (!d) return;
  d->seconds = unix_seconds() + seconds;
  d->zero = 0;
}

void thr_sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // An interrupted nanosleep writes the time left into ts, so the loop sleeps the rest and not the
  // whole period again.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
