// The replacement operator new behind kxtest::AllocFailure (see api_alloc_failure.h).
#include "api_alloc_failure.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long g_countdown = 0;  // allocations left before the failing one; 0: off
thread_local bool g_fired = false;
thread_local bool g_counting = false;
thread_local long g_count = 0;

}  // namespace

#ifndef __SANITIZE_ADDRESS__
// The replacement operator new and delete pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t n) {
  if (g_counting) ++g_count;
  if (g_countdown > 0 && --g_countdown == 0) {
    g_fired = true;
    throw std::bad_alloc();
  }
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
  if (g_counting) ++g_count;
  if (g_countdown > 0 && --g_countdown == 0) {
    g_fired = true;
    return nullptr;
  }
  return std::malloc(n ? n : 1);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
#endif

namespace kxtest {

bool alloc_failure_available() {
#ifdef __SANITIZE_ADDRESS__
  return false;
#else
  return true;
#endif
}

AllocFailure::AllocFailure(long k) {
  g_fired = false;
  g_countdown = k > 0 ? k : 0;
}

AllocFailure::~AllocFailure() { g_countdown = 0; }

bool AllocFailure::fired() { return g_fired; }

AllocCount::AllocCount() {
  g_count = 0;
  g_counting = true;
}

AllocCount::~AllocCount() { g_counting = false; }

long AllocCount::count() { return g_count; }

}  // namespace kxtest
