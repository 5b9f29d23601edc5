// The replacement operator new behind kxtest::AllocFailure (see api_alloc_failure.h).
#include "api_alloc_failure.h"

#include <malloc.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

thread_local long g_countdown = 0;  // allocations left before the failing one; 0: off
thread_local bool g_fired = false;
thread_local bool g_cHeap = false;  // malloc, calloc and realloc count and fail too
thread_local bool g_counting = false;
thread_local long g_count = 0;
thread_local bool g_balancing = false;
thread_local long g_balance = 0;  // bytes taken minus bytes given back while balancing

}  // namespace

// The sanitizers keep their own heaps (a C heap bypassed here would be freed into
// theirs), so under them nothing is replaced and nothing fails.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KXTEST_OWN_HEAP 0
#else
#define KXTEST_OWN_HEAP 1
#endif

#if KXTEST_OWN_HEAP
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
}

namespace {

// Counts one allocation; true when it is the one that fails (with errno ENOMEM, as the
// C library's allocator leaves it).
bool fails_now() {
  if (g_counting) ++g_count;
  if (g_countdown > 0 && --g_countdown == 0) {
    g_fired = true;
    errno = ENOMEM;
    return true;
  }
  return false;
}

// A block handed out, counted in the balance.
void *taken(void *p) {
  if (g_balancing && p) g_balance += static_cast<long>(malloc_usable_size(p));
  return p;
}

}  // namespace

// The C heap functions of the process (the library's allocation helpers use them) fail
// on demand only in the mode that asks for it; operator new goes to the C library's own
// malloc, so that one allocation counts once.
extern "C" void *malloc(std::size_t n) {
  if (g_cHeap && fails_now()) return nullptr;
  return taken(__libc_malloc(n));
}
extern "C" void *calloc(std::size_t n, std::size_t size) {
  if (g_cHeap && fails_now()) return nullptr;
  return taken(__libc_calloc(n, size));
}
extern "C" void *realloc(void *p, std::size_t n) {
  if (g_cHeap && n && fails_now()) return nullptr;
  const long before = g_balancing && p ? static_cast<long>(malloc_usable_size(p)) : 0;
  void *q = __libc_realloc(p, n);
  if (q || n == 0) g_balance -= before;
  return taken(q);
}
extern "C" void free(void *p) {
  if (g_balancing && p) g_balance -= static_cast<long>(malloc_usable_size(p));
  __libc_free(p);
}

// The replacement operator new and delete pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t n) {
  if (fails_now()) throw std::bad_alloc();
  if (void *p = __libc_malloc(n ? n : 1)) return taken(p);
  throw std::bad_alloc();
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
  if (fails_now()) return nullptr;
  return taken(__libc_malloc(n ? n : 1));
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
#endif

namespace kxtest {

bool alloc_failure_available() { return KXTEST_OWN_HEAP != 0; }

AllocFailure::AllocFailure(long k, bool cHeapToo) {
  g_fired = false;
  g_cHeap = cHeapToo;
  g_countdown = k > 0 ? k : 0;
}

AllocFailure::~AllocFailure() {
  g_countdown = 0;
  g_cHeap = false;
}

bool AllocFailure::fired() { return g_fired; }

AllocCount::AllocCount(bool cHeapToo) {
  g_count = 0;
  g_cHeap = cHeapToo;
  g_counting = true;
}

AllocCount::~AllocCount() {
  g_counting = false;
  g_cHeap = false;
}

long AllocCount::count() { return g_count; }

HeapBalance::HeapBalance() {
  g_balance = 0;
  g_balancing = true;
}

HeapBalance::~HeapBalance() { g_balancing = false; }

long HeapBalance::bytes() const { return g_balance; }

}  // namespace kxtest
