// Lock and thread layer: a thin layer over the platform's threads.  The library itself
// uses only the lock (the environment's model-list lock); threads, conditions,
// deadlines and the sleep are offered beside it.
#pragma once
#include <pthread.h>

#include <cstdint>

// Spins a waiter makes on a taken lock before it blocks.
constexpr int THR_LOCK_SPIN_COUNT = 4000;

// Mutual exclusion.  The owner allocates and frees the block; this layer initialises,
// takes, releases and destroys what is in it.
struct Lock {
  pthread_mutex_t mutex;
  int spinCount;
};

// An auto-reset event: a wait consumes the signal; a signal wakes at most one waiter.
struct ThrEvent;

typedef std::uint64_t (*ThrFunc)(void *arg);

struct ThreadRecord {
  pthread_t thread;
  int hasThread;       // 1 while `thread` names a started, not yet joined thread
  std::uint32_t id;
  std::uint64_t result;
  ThrFunc func;
  void *arg;
  ThrEvent *done;      // signalled when func has returned
};

struct Condition {
  ThrEvent *event;
};

struct Deadline {
  std::int64_t seconds;  // Unix time
  std::int32_t zero;
};

// Lock operations: 0, or 1 for a null pointer (nothing done).
int thr_lock_init(Lock *lock);
int thr_lock(Lock *lock);
int thr_unlock(Lock *lock);
int thr_lock_destroy(Lock *lock);

// Threads: thr_start returns 0 when the thread runs, 1 when it could not be started.
// thr_join waits for the thread, stores its result when `result` is given, and
// releases the record's thread and event; 0, or 1 when the wait failed.
int thr_start(ThreadRecord *rec, void *unused, ThrFunc func, void *arg);
void *thr_entry(void *rec);
int thr_join(ThreadRecord *rec, std::uint64_t *result);

// Conditions over an auto-reset event, used with a Lock that the waiter holds.
int thr_cond_init(Condition *c);
int thr_cond_signal(Condition *c);
// 0 signalled, 5 the wait failed, 6 a null argument or event.
int thr_cond_wait(Condition *c, Lock *lock);
// 0 signalled, 1 timed out, 5 the wait failed, 6 a null argument or event.
int thr_cond_timedwait(Condition *c, Lock *lock, const Deadline *d);
int thr_cond_destroy(Condition *c);

// Deadline `seconds` from now.
void thr_deadline(Deadline *d, int seconds);
void thr_sleep(int milliseconds);
